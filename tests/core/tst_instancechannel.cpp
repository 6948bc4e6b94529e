// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/QSInstanceChannel.h"
#include "core/QSInstanceLock.h"

#include "TestFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// What a hand-written client saw of the server.
struct RawOutcome
{
    bool blnConnected = false;
    // Stays false if the connection was never made, so a client that could not get in is not
    // mistaken for one that was thrown out.
    bool blnClosedByServer = false;
    QByteArray bytReply;
};

// Sends bytPayload as it is and waits up to lngWaitMs for the server to hang up.
RawOutcome SendRaw(const QString &strPath, const QByteArray &bytPayload, std::atomic<bool> &blnSent, int lngWaitMs)
{
    RawOutcome objOutcome;
    QLocalSocket objSocket;
    objSocket.connectToServer(strPath);
    objOutcome.blnConnected = objSocket.waitForConnected(1000);
    if (objOutcome.blnConnected && !bytPayload.isEmpty()) {
        objSocket.write(bytPayload);
        // Ends when all is written or when a wait fails. The second case is expected, as the
        // server may hang up in the middle of a flood.
        while (objSocket.bytesToWrite() > 0 && objSocket.waitForBytesWritten(lngWaitMs)) {
        }
    }
    // Set even when connecting or writing failed, because the test thread waits for it before it
    // goes on.
    blnSent = true;
    QDeadlineTimer objDeadline(lngWaitMs);
    while (objSocket.state() == QLocalSocket::ConnectedState && !objDeadline.hasExpired()) {
        // The wait is kept at 1 ms or more even if the deadline passes between the loop's check
        // and this call.
        objSocket.waitForReadyRead(int(qMax<qint64>(1, objDeadline.remainingTime())));
        objOutcome.bytReply += objSocket.readAll();
    }
    objOutcome.bytReply += objSocket.readAll();
    // A socket that never connected is not in ConnectedState either, hence the extra test of
    // blnConnected.
    objOutcome.blnClosedByServer = objOutcome.blnConnected && objSocket.state() != QLocalSocket::ConnectedState;
    return objOutcome;
}

// Asks for a raise from another thread while this one serves the channel.
bool RequestFromThread(const QString &strPath, const QByteArray &bytToken = QByteArray())
{
    // RequestRaise blocks its thread until it is answered or gives up. The channel lives in the
    // calling thread and needs its event loop, which qWaitFor keeps running, so a direct call
    // would wait for a server that cannot answer.
    std::atomic<bool> blnDone = false;
    bool blnResult = false;
    std::thread objClient([&] {
        blnResult = QSInstanceChannel::RequestRaise(strPath, QSInstanceChannel::kRequestTimeoutMs, bytToken);
        blnDone = true;
    });
    const bool blnFinished = QTest::qWaitFor([&] { return blnDone.load(); }, 5000);
    // Joined whether or not the wait succeeded, since destroying a std::thread that is still
    // joinable ends the program. The join also makes it correct to read the plain bool blnResult
    // afterwards.
    objClient.join();
    return blnFinished && blnResult;
}

// A socket file whose server has gone, as a copy that crashed leaves it.
bool MakeStaleSocket(const QString &strPath)
{
    // bind creates the socket file and close does not remove it. As listen is never called, a
    // later connection is refused just as after a crash.
    const int lngSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un objAddress{};
    objAddress.sun_family = AF_UNIX;
    const QByteArray bytPath = QFile::encodeName(strPath);
    std::memcpy(objAddress.sun_path, bytPath.constData(), size_t(bytPath.size()));
    const bool blnBound = ::bind(lngSocket, reinterpret_cast<sockaddr *>(&objAddress), sizeof(objAddress)) == 0;
    ::close(lngSocket);
    return blnBound;
}

// Uses lstat, so a symbolic link is judged itself and not its target. A path that cannot be
// examined gives 0, which matches no file type, so S_ISSOCK is then false.
mode_t ModeOf(const QString &strPath)
{
    struct stat objStat
    {
    };
    return ::lstat(QFile::encodeName(strPath).constData(), &objStat) == 0 ? objStat.st_mode : 0;
}

} // namespace

// Each test gets fresh folders and a lock already held, since Listen demands the lock. Tests that
// need it free release or reset it themselves. Requests to a channel in this process go through
// RequestFromThread; RequestRaise is called directly only where no server here has to answer.
class TestInstanceChannel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void eachRequestRaisesOnce();
    void handsOnTheActivationToken_data();
    void handsOnTheActivationToken();
    void socketIsTheUsersOwnAndGoesWithTheChannel();
    void deliversToAChildProcess();
    void refusesAnotherUser();
    void dropsClientsThatDoNotAskProperly_data();
    void dropsClientsThatDoNotAskProperly();
    void requestToAServerThatNeverAnswersGivesUp();
    void requestWithoutAServerFails();
    void listensOnlyWhileHoldingTheLock();
    void replacesOnlyAStaleSocket();
    void socketLiesOnlyInAPrivateFolder_data();
    void socketLiesOnlyInAPrivateFolder();
    void lockLiesOnlyInAPrivateFolder_data();
    void lockLiesOnlyInAPrivateFolder();
    void lockOwnedByAnotherUserIsNotHonoured();

private:
    // The first test checks that this is also what DefaultPath returns, so the others may use
    // either.
    QString SocketPath() const { return m_folders->Path(QStringLiteral("runtime/quillsend.socket")); }

    std::unique_ptr<TestFolders> m_folders;
    // Declared after the folders and therefore destroyed before them, the same order that cleanup
    // follows.
    std::unique_ptr<QSInstanceLock> m_lock;
};

void TestInstanceChannel::initTestCase()
{
    // A server that hangs up on a flood must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
}

// The folders come first because the lock's default path lies inside them. If the lock cannot be
// taken, Qt Test does not run the test function.
void TestInstanceChannel::init()
{
    m_folders = std::make_unique<TestFolders>();
    m_lock = std::make_unique<QSInstanceLock>();
    QVERIFY(m_lock->TryAcquire());
}

// The lock goes while the folder holding its file still exists.
void TestInstanceChannel::cleanup()
{
    m_lock.reset();
    m_folders.reset();
}

void TestInstanceChannel::eachRequestRaisesOnce()
{
    QCOMPARE(QSInstanceChannel::DefaultPath(), SocketPath());
    QSInstanceChannel objChannel;
    QSignalSpy objRaised(&objChannel, &QSInstanceChannel::raiseRequested);
    QVERIFY(objChannel.Listen(*m_lock, QSInstanceChannel::DefaultPath()));
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(RequestFromThread(SocketPath()));
        // Counted right after the client's call returns: a request may report success only once
        // its signal has been emitted.
        QCOMPARE(objRaised.count(), i);
    }
    // Nothing more arrives later.
    QTest::qWait(50);
    QCOMPARE(objRaised.count(), 3);
}

void TestInstanceChannel::handsOnTheActivationToken_data()
{
    QTest::addColumn<QByteArray>("bytToken");
    QTest::addColumn<QByteArray>("bytReceived");
    QTest::newRow("none") << QByteArray() << QByteArray();
    QTest::newRow("a compositor's token")
        << QByteArrayLiteral("kwin-4f1c_9a:22.7=") << QByteArrayLiteral("kwin-4f1c_9a:22.7=");
    // This row and the next one sit on either side of the limit: kMaxTokenBytes goes through
    // whole, one byte more is left out altogether and not cut short.
    QTest::newRow("longest") << QByteArray(QSInstanceChannel::kMaxTokenBytes, 't')
                             << QByteArray(QSInstanceChannel::kMaxTokenBytes, 't');
    // A token that cannot be sent is left out; the window still comes up.
    QTest::newRow("too long") << QByteArray(QSInstanceChannel::kMaxTokenBytes + 1, 't') << QByteArray();
    QTest::newRow("with a blank") << QByteArrayLiteral("two words") << QByteArray();
    // Passed on as it is, this token would end the request line early and put a second RAISE
    // behind it.
    QTest::newRow("with a line end") << QByteArrayLiteral("one\nRAISE") << QByteArray();
    QTest::newRow("not ASCII") << QByteArrayLiteral("t\xc3\xa9") << QByteArray();
}

void TestInstanceChannel::handsOnTheActivationToken()
{
    QFETCH(QByteArray, bytToken);
    QFETCH(QByteArray, bytReceived);
    QSInstanceChannel objChannel;
    QSignalSpy objRaised(&objChannel, &QSInstanceChannel::raiseRequested);
    QVERIFY(objChannel.Listen(*m_lock, SocketPath()));
    // The request must succeed in every row, even where the token is left out. Only the signal's
    // argument, compared below, tells the rows apart.
    QVERIFY(RequestFromThread(SocketPath(), bytToken));
    QCOMPARE(objRaised.count(), 1);
    QCOMPARE(objRaised.first().first().toByteArray(), bytReceived);
}

// The inner block ends the channel's life, after which its socket file must be gone and a request
// must fail. While it listens, group and others have no permission bits on the socket.
void TestInstanceChannel::socketIsTheUsersOwnAndGoesWithTheChannel()
{
    {
        QSInstanceChannel objChannel;
        QVERIFY(objChannel.Listen(*m_lock, SocketPath()));
        const mode_t lngMode = ModeOf(SocketPath());
        QVERIFY(S_ISSOCK(lngMode));
        QCOMPARE(lngMode & (S_IRWXG | S_IRWXO), mode_t(0));
    }
    QVERIFY(!QFileInfo::exists(SocketPath()));
    QVERIFY(!QSInstanceChannel::RequestRaise(SocketPath()));
}

// The peer has an event loop of its own, so RequestRaise can be called from this thread. It takes
// a lock beside its socket, outside the runtime folder, and does not collide with m_lock.
void TestInstanceChannel::deliversToAChildProcess()
{
    QProcess objPeer;
    objPeer.start(QStringLiteral(QS_PEER_PATH), {m_folders->Path(QStringLiteral("peer.socket"))});
    QVERIFY(objPeer.waitForStarted(5000));
    QVERIFY(objPeer.waitForReadyRead(5000));
    // The peer prints this only after Listen has succeeded, so the request cannot come too early.
    QCOMPARE(objPeer.readLine(), QByteArray("listening\n"));
    QVERIFY(QSInstanceChannel::RequestRaise(m_folders->Path(QStringLiteral("peer.socket"))));
    QVERIFY(objPeer.waitForReadyRead(5000));
    QCOMPARE(objPeer.readLine(), QByteArray("raised\n"));
    objPeer.kill();
    objPeer.waitForFinished(5000);
}

void TestInstanceChannel::refusesAnotherUser()
{
    if (geteuid() != 0)
        QSKIP("a second user is only at hand when the test runs as root");
    // nobody's private folder, reachable through a folder root only lets it pass.
    QTemporaryDir objDir;
    QVERIFY(objDir.isValid());
    // QTemporaryDir makes its folder for the owner alone. 0711 lets others pass through to the
    // folder inside without listing this one.
    QVERIFY(::chmod(QFile::encodeName(objDir.path()).constData(), 0711) == 0);
    const QString strFolder = objDir.filePath(QStringLiteral("nobody"));
    QVERIFY(QDir().mkdir(strFolder));
    QVERIFY(::chown(QFile::encodeName(strFolder).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(QFile::encodeName(strFolder).constData(), 0700) == 0);
    const QString strSocket = strFolder + QStringLiteral("/quillsend.socket");

    QProcess objPeer;
    objPeer.start(QStringLiteral(QS_PEER_PATH), {strSocket, QStringLiteral("--as-nobody")});
    QVERIFY(objPeer.waitForStarted(5000));
    QVERIFY(objPeer.waitForReadyRead(5000));
    QCOMPARE(objPeer.readLine(), QByteArray("listening\n"));
    // Root may open nobody's socket, but the peer check turns it away.
    QVERIFY(!QSInstanceChannel::RequestRaise(strSocket));
    // Silence for 300 ms shows that no raise was printed, and the state check below shows that the
    // peer is quiet because it refused and not because it died.
    QVERIFY(!objPeer.waitForReadyRead(300));
    QCOMPARE(objPeer.readAll(), QByteArray());
    QCOMPARE(objPeer.state(), QProcess::Running);
    objPeer.kill();
    objPeer.waitForFinished(5000);
}

// Each payload departs from the two accepted forms, RAISE or RAISE, one blank and a token, either
// ended by a single line feed. The server must hang up without a reply and without a raise, even
// where a valid request comes first and more bytes follow.
void TestInstanceChannel::dropsClientsThatDoNotAskProperly_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("silent") << QByteArray();
    QTest::newRow("request begun, never ended") << QByteArrayLiteral("RAI");
    // Without the line feed the server cannot know whether more is to come, so it must not act on
    // what looks like a complete word.
    QTest::newRow("request without its line end") << QByteArrayLiteral("RAISE");
    QTest::newRow("another command") << QByteArrayLiteral("QUIT\n");
    QTest::newRow("lower case") << QByteArrayLiteral("raise\n");
    QTest::newRow("request twice at once") << QByteArrayLiteral("RAISE\nRAISE\n");
    QTest::newRow("request in a flood") << QByteArrayLiteral("RAISE\n") + QByteArray(1 << 20, 'x');
    QTest::newRow("flood") << QByteArray(4 << 20, 'R');
    QTest::newRow("empty token") << QByteArrayLiteral("RAISE \n");
    QTest::newRow("token with a blank") << QByteArrayLiteral("RAISE two words\n");
    QTest::newRow("token with a control character") << QByteArrayLiteral("RAISE to\x01ken\n");
    QTest::newRow("token too long") << QByteArrayLiteral("RAISE ") + QByteArray(600, 't') + QByteArrayLiteral("\n");
    QTest::newRow("token never ended") << QByteArrayLiteral("RAISE token");
    QTest::newRow("more after the token") << QByteArrayLiteral("RAISE token\nRAISE\n");
    QTest::newRow("no blank before the token") << QByteArrayLiteral("RAISEtoken\n");
}

void TestInstanceChannel::dropsClientsThatDoNotAskProperly()
{
    QFETCH(QByteArray, payload);
    QSInstanceChannel objChannel;
    QSignalSpy objRaised(&objChannel, &QSInstanceChannel::raiseRequested);
    QVERIFY(objChannel.Listen(*m_lock, SocketPath()));

    std::atomic<bool> blnSent = false;
    std::atomic<bool> blnDone = false;
    RawOutcome objOutcome;
    std::thread objBadClient([&] {
        // The client waits three of the server's timeouts, so a silent connection is ended by the
        // server and not by the client. The test itself waits four, so the client has finished by
        // then.
        objOutcome = SendRaw(SocketPath(), payload, blnSent, 3 * QSInstanceChannel::kClientTimeoutMs);
        blnDone = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return blnSent.load(); }, 5000));
    // While it is connected, a proper request is still answered.
    const bool blnProperAnswered = RequestFromThread(SocketPath());
    const bool blnFinished = QTest::qWaitFor([&] { return blnDone.load(); }, 4 * QSInstanceChannel::kClientTimeoutMs);
    objBadClient.join();

    QVERIFY(blnFinished);
    QVERIFY(blnProperAnswered);
    // The one raise belongs to the proper request; a second would mean that the bad payload was
    // obeyed as well.
    QCOMPARE(objRaised.count(), 1);
    QVERIFY(objOutcome.blnConnected);
    QVERIFY(objOutcome.blnClosedByServer);
    QCOMPARE(objOutcome.bytReply, QByteArray());
}

void TestInstanceChannel::requestToAServerThatNeverAnswersGivesUp()
{
    // A copy that is frozen: the socket takes the connection, nobody reads it.
    QLocalServer objFrozen;
    QVERIFY(objFrozen.listen(SocketPath()));
    // Called in the server's own thread on purpose: no event loop runs meanwhile, so the system
    // completes the connection but nothing answers, and the call has to return after its 200 ms.
    QVERIFY(!QSInstanceChannel::RequestRaise(SocketPath(), 200));
}

// Covers three cases in turn: no socket file, a file whose server is gone, and an empty path,
// which is what DefaultPath returns when there is no private folder.
void TestInstanceChannel::requestWithoutAServerFails()
{
    QVERIFY(!QSInstanceChannel::RequestRaise(SocketPath()));
    QVERIFY(MakeStaleSocket(SocketPath()));
    QVERIFY(!QSInstanceChannel::RequestRaise(SocketPath()));
    QVERIFY(!QSInstanceChannel::RequestRaise(QString()));
}

void TestInstanceChannel::listensOnlyWhileHoldingTheLock()
{
    QVERIFY(MakeStaleSocket(SocketPath()));
    m_lock->Release();
    QSInstanceChannel objChannel;
    QVERIFY(!objChannel.Listen(*m_lock, SocketPath()));
    // Another copy may own it: it is left alone.
    QVERIFY(S_ISSOCK(ModeOf(SocketPath())));
    QVERIFY(m_lock->TryAcquire());
    // The same channel object can try again after a refusal, and with the lock held it may now
    // replace the stale socket.
    QVERIFY(objChannel.Listen(*m_lock, SocketPath()));
    QVERIFY(RequestFromThread(SocketPath()));
}

// Holding the lock permits clearing away a dead socket but not an ordinary file at the same path.
// Listen must fail and leave the contents as they were.
void TestInstanceChannel::replacesOnlyAStaleSocket()
{
    QFile objFile(SocketPath());
    QVERIFY(objFile.open(QIODevice::WriteOnly));
    objFile.write("mine");
    objFile.close();
    QSInstanceChannel objChannel;
    QVERIFY(!objChannel.Listen(*m_lock, SocketPath()));
    QVERIFY(objFile.open(QIODevice::ReadOnly));
    QCOMPARE(objFile.readAll(), QByteArray("mine"));
}

void TestInstanceChannel::socketLiesOnlyInAPrivateFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("isPrivate");
    QTest::newRow("private") << QStringLiteral("private") << true;
    QTest::newRow("others may enter") << QStringLiteral("shared") << false;
    // The link's target would pass, but the link itself is refused.
    QTest::newRow("link to a private folder") << QStringLiteral("link") << false;
    QTest::newRow("missing") << QStringLiteral("missing") << false;
    QTest::newRow("a file") << QStringLiteral("file") << false;
}

void TestInstanceChannel::socketLiesOnlyInAPrivateFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, isPrivate);
    const QDir objRoot(m_folders->Root());
    QVERIFY(objRoot.mkdir(QStringLiteral("private")) && objRoot.mkdir(QStringLiteral("shared")));
    // The mode that mkdir gives depends on the umask, so both folders get theirs explicitly.
    QVERIFY(::chmod(QFile::encodeName(objRoot.filePath(QStringLiteral("private"))).constData(), 0700) == 0);
    QVERIFY(::chmod(QFile::encodeName(objRoot.filePath(QStringLiteral("shared"))).constData(), 0755) == 0);
    QVERIFY(QFile::link(objRoot.filePath(QStringLiteral("private")), objRoot.filePath(QStringLiteral("link"))));
    QFile objFile(objRoot.filePath(QStringLiteral("file")));
    QVERIFY(objFile.open(QIODevice::WriteOnly));
    objFile.close();
    // With 0600 the permissions give no ground for refusal, so the row tests that a file is not
    // accepted as a folder.
    QVERIFY(::chmod(QFile::encodeName(objFile.fileName()).constData(), 0600) == 0);

    const QString strFolder = objRoot.filePath(folder);
    QCOMPARE(QSInstanceChannel::PathIn(strFolder),
             isPrivate ? strFolder + QStringLiteral("/quillsend.socket") : QString());
}

void TestInstanceChannel::lockLiesOnlyInAPrivateFolder_data()
{
    // Where XDG_RUNTIME_DIR points, and where the lock must then lie ("" none).
    QTest::addColumn<QString>("runtime");
    // 0 leaves the runtime folder as it is, for rows where the variable is unset or names a folder
    // that does not exist.
    QTest::addColumn<int>("runtimeMode");
    QTest::addColumn<int>("cacheRunMode"); // of an existing cache folder; -1 absent
    QTest::addColumn<QString>("lockFolder");
    const QString strCacheRun = QStringLiteral("cache/Orvanto/Quillsend/run");
    QTest::newRow("private runtime folder") << QStringLiteral("runtime") << 0700 << -1 << QStringLiteral("runtime");
    // Qt would fall back to a folder in /tmp whose name anyone can take first.
    QTest::newRow("no runtime folder") << QString() << 0 << -1 << strCacheRun;
    QTest::newRow("runtime folder others may enter") << QStringLiteral("runtime") << 0755 << -1 << strCacheRun;
    QTest::newRow("runtime folder missing") << QStringLiteral("gone") << 0 << -1 << strCacheRun;
    QTest::newRow("cache folder made earlier") << QString() << 0 << 0700 << strCacheRun;
    QTest::newRow("cache folder others may enter") << QString() << 0 << 0755 << QString();
}

void TestInstanceChannel::lockLiesOnlyInAPrivateFolder()
{
    QFETCH(QString, runtime);
    QFETCH(int, runtimeMode);
    QFETCH(int, cacheRunMode);
    QFETCH(QString, lockFolder);
    // The first row locks the same file that init locked, so that lock has to be given up before
    // objLock can take it.
    m_lock.reset();
    const QDir objRoot(m_folders->Root());
    if (runtime.isEmpty()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(objRoot.filePath(runtime)));
        if (runtimeMode != 0)
            QCOMPARE(::chmod(QFile::encodeName(objRoot.filePath(runtime)).constData(), mode_t(runtimeMode)), 0);
    }
    const QString strCacheRun = objRoot.filePath(QStringLiteral("cache/Orvanto/Quillsend/run"));
    if (cacheRunMode >= 0) {
        QVERIFY(QDir().mkpath(strCacheRun));
        QCOMPARE(::chmod(QFile::encodeName(strCacheRun).constData(), mode_t(cacheRunMode)), 0);
    }

    const QString strExpected =
        lockFolder.isEmpty() ? QString() : objRoot.filePath(lockFolder) + QStringLiteral("/quillsend.lock");
    QCOMPARE(QSInstanceLock::DefaultPath(), strExpected);
    QCOMPARE(QSInstanceChannel::DefaultPath(),
             lockFolder.isEmpty() ? QString() : objRoot.filePath(lockFolder) + QStringLiteral("/quillsend.socket"));
    // Where the cache folder did not exist, asking for the path must have created it, and with
    // access for the owner only.
    if (!lockFolder.isEmpty())
        QCOMPARE(ModeOf(objRoot.filePath(lockFolder)) & 0777, mode_t(0700));
    // Without a private folder there is nothing to lock, and nothing keeps the program from starting.
    QSInstanceLock objLock;
    QVERIFY(objLock.TryAcquire());
    // TryAcquire returns true both when the lock was taken and when there is no place for one;
    // only IsHeld tells these apart.
    QCOMPARE(objLock.IsHeld(), !lockFolder.isEmpty());
    if (!lockFolder.isEmpty()) {
        QSInstanceLock objSecond;
        // A second lock object is refused even within the same process.
        QVERIFY(!objSecond.TryAcquire());
    }
}

void TestInstanceChannel::lockOwnedByAnotherUserIsNotHonoured()
{
    if (geteuid() != 0)
        QSKIP("a second user is only at hand when the test runs as root");
    m_lock.reset();
    // A lock naming a process that lives (this one), owned by nobody: to
    // anyone but root it could not even be read, and it cannot come from a
    // copy of this user's.
    const QString strPath = QSInstanceLock::DefaultPath();
    QVERIFY(!strPath.isEmpty());
    {
        QFile objFile(strPath);
        QVERIFY(objFile.open(QIODevice::WriteOnly));
        // Process number, program name and host name, one to a line, describe a holder that is
        // alive. Only the file's owner marks the lock as one to disregard.
        objFile.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                      QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
                      '\n');
    }
    QCOMPARE(::chown(QFile::encodeName(strPath).constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(QFile::encodeName(strPath).constData(), 0600), 0);
    QSInstanceLock objLock;
    QVERIFY(objLock.TryAcquire());
    QVERIFY(objLock.IsHeld());
    struct stat objStat
    {
    };
    QCOMPARE(::stat(QFile::encodeName(strPath).constData(), &objStat), 0);
    // Rewriting the file in place would have kept nobody as its owner. The new owner shows that
    // the foreign file was removed and a fresh one created.
    QCOMPARE(objStat.st_uid, ::geteuid());
}

// The channel and qWaitFor need an event loop but no windows, so a core application will do.
QTEST_GUILESS_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
