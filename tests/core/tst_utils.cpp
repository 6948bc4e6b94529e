// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/QSError.h"
#include "core/Utils.h"

#include "ScriptedToolkit.h"
#include "TestFiles.h"
#include "TestFolders.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QSharedPointer>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "%R" in test data stands for the temporary root of the test's folders.
QString Expand(const QString &strText, const QString &strRoot)
{
    // replace() changes its string in place, so it works on a copy. Text without "%R" comes back
    // unchanged, which keeps the relative paths in the test data relative.
    return QString(strText).replace(QLatin1String("%R"), strRoot);
}

// Asks the system for the folder the process is really in. If getcwd fails, for instance because
// the path does not fit the buffer, it returns null and the result is an empty string.
QString WorkingDirectory()
{
    char chrPath[4096];
    return QFile::decodeName(getcwd(chrPath, sizeof chrPath));
}

// Gives the owner back every folder a test closed, so the temporary tree can
// be removed when the suite does not run as root.
void OpenUp(const QString &strFolder)
{
    // The folder's own rights come first: without read and execute for the owner, its entries
    // could be neither listed nor entered below.
    QFile::setPermissions(strFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Links are left out so that the walk stays inside the temporary tree and cannot run in
    // circles; hidden folders are included because they may be closed too.
    const QStringList strFolders =
        QDir(strFolder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString &strName : strFolders)
        OpenUp(strFolder + QLatin1Char('/') + strName);
}

// Builds the expected text from the errno value with strerror, so the comparison does not depend
// on one fixed wording of the system's message.
QString ErrorText(int lngErrno)
{
    return QString::fromLocal8Bit(std::strerror(lngErrno));
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and around each row of a
// data-driven one. A row therefore starts with a new root and an empty "work" folder as its
// working directory, and may create, lock or close files there without disturbing the next.
class TestUtils : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loginNameComesFromTheAccountDatabase();
    void specialFolders_data();
    void specialFolders();

    void fileExists_data();
    void fileExists();
    void fileExistsWhileLockedByAnotherProgram();
    void fileExistsWithoutOpeningTheFile();

    void createFolderPath_data();
    void createFolderPath();

    void readTextFile_data();
    void readTextFile();
    void readTextFileNotFound_data();
    void readTextFileNotFound();
    void readTextFileRaisesThePlatformsError_data();
    void readTextFileRaisesThePlatformsError();
    void readTextFileRefusesAHugeFile();

    void fileTitle_data();
    void fileTitle();
    void defaultIfEmpty_data();
    void defaultIfEmpty();
    void keyExists();
    void openDocument_data();
    void openDocument();

private:
    // Valid only between init() and cleanup(), as the pointer is null outside them. The _data
    // functions run before init(), which is why their rows carry "%R" instead of the real path.
    QString Root() const { return m_objFolders->Root(); }

    std::unique_ptr<TestFolders> m_objFolders;
    // The working directory from before the test, put back by cleanup() before the temporary one
    // goes away.
    QString m_strWorkingDir;
};

void TestUtils::init()
{
    m_objFolders = std::make_unique<TestFolders>();
    // Must be read before setCurrent() below, or cleanup() would return to the temporary folder.
    m_strWorkingDir = QDir::currentPath();
    QVERIFY(QDir(Root()).mkpath(QStringLiteral("work")));
    QVERIFY(QDir::setCurrent(Root() + QStringLiteral("/work")));
}

void TestUtils::cleanup()
{
    // The order matters: first the process leaves the tree, then closed folders are opened again,
    // and only then is the owner of the tree released.
    QDir::setCurrent(m_strWorkingDir);
    OpenUp(Root());
    m_objFolders.reset();
}

void TestUtils::loginNameComesFromTheAccountDatabase()
{
    QProcess objId;
    // The id program gives the effective user's name, an answer reached independently of the
    // function under test.
    objId.start(QStringLiteral("id"), {QStringLiteral("-un")});
    if (!objId.waitForFinished() || objId.exitCode() != 0)
        QSKIP("id -un is not available");
    const QString strExpected = QString::fromLocal8Bit(objId.readAllStandardOutput()).trimmed();

    // The environment is anyone's to set and must not name the user.
    qputenv("USER", "impostor");
    // Set only after id has finished, so the expected name cannot be touched by the false ones.
    qputenv("LOGNAME", "impostor");
    const QString strLogin = Utils::GetLoginName();
    // Cleared before the checks: a failing QVERIFY or QCOMPARE returns from the function at once
    // and would leave the false names set for later tests.
    qunsetenv("USER");
    qunsetenv("LOGNAME");
    QVERIFY(!strLogin.isEmpty());
    QCOMPARE(strLogin, strExpected);
}

void TestUtils::specialFolders_data()
{
    QTest::addColumn<bool>("blnDocuments");
    QTest::addColumn<QString>("strDataHome"); // null: unset
    // Empty means that no user-dirs.dirs file is written for the row.
    QTest::addColumn<QByteArray>("bytUserDirs");
    QTest::addColumn<QString>("strExpected");

    QTest::newRow("data folder is XDG_DATA_HOME itself") << false << "%R/data" << QByteArray() << "%R/data";
    QTest::newRow("data folder without trailing separator") << false << "%R/data/" << QByteArray() << "%R/data";
    // QString() is null and makes the test unset the variable; an empty literal would set it to an
    // empty value instead.
    QTest::newRow("data folder defaults to ~/.local/share")
        << false << QString() << QByteArray() << "%R/home/.local/share";
    QTest::newRow("relative XDG_DATA_HOME is ignored")
        << false << "relative/data" << QByteArray() << "%R/home/.local/share";
    QTest::newRow("documents default to ~/Documents") << true << "%R/data" << QByteArray() << "%R/home/Documents";
    QTest::newRow("documents from user-dirs.dirs")
        << true << "%R/data" << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n") << "%R/home/Papers";
    QTest::newRow("relative documents folder is ignored")
        << true << "%R/data" << QByteArray("XDG_DOCUMENTS_DIR=\"Papers\"\n") << "%R/home/Documents";
}

void TestUtils::specialFolders()
{
    QFETCH(bool, blnDocuments);
    QFETCH(QString, strDataHome);
    QFETCH(QByteArray, bytUserDirs);
    QFETCH(QString, strExpected);

    if (strDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", QFile::encodeName(Expand(strDataHome, Root())));
    if (!bytUserDirs.isEmpty()) {
        // The folder is made for the relative row as well. There "Papers" is refused although
        // home/Papers exists, so it is the relative form, not a missing folder, that leads back to
        // home/Documents.
        QVERIFY(QDir(Root()).mkpath(QStringLiteral("home/Papers")));
        QVERIFY(WriteFile(Root() + QStringLiteral("/config/user-dirs.dirs"), bytUserDirs));
    }

    const QString strFolder = blnDocuments ? Utils::GetDocumentsFolder() : Utils::GetAppDataFolder();
    QCOMPARE(strFolder, Expand(strExpected, Root()));
    // The general function must give the same folder as the named one for the same choice.
    QCOMPARE(Utils::GetSpecialFolder(blnDocuments ? Utils::SpecialFolder::Documents : Utils::SpecialFolder::AppData),
             strFolder);
}

void TestUtils::fileExists_data()
{
    QTest::addColumn<QString>("strPath");
    QTest::addColumn<bool>("blnExpected");

    QTest::newRow("file") << "%R/work/file.qpb" << true;
    QTest::newRow("empty file") << "%R/work/empty.qpb" << true;
    // Found because init() made "work" the working directory.
    QTest::newRow("relative path") << "file.qpb" << true;
    QTest::newRow("hidden file") << "%R/work/.hidden" << true;
    QTest::newRow("link to a file") << "%R/work/link.qpb" << true;
    QTest::newRow("folder") << "%R/work/folder" << false;
    QTest::newRow("folder with trailing separator") << "%R/work/folder/" << false;
    QTest::newRow("missing file") << "%R/work/missing.qpb" << false;
    QTest::newRow("missing folder on the way") << "%R/work/missing/file.qpb" << false;
    QTest::newRow("file used as a folder") << "%R/work/file.qpb/x" << false;
    // Links are followed to their target: link.qpb leads to file.qpb and counts as a file, while
    // dangling.qpb leads to gone.qpb, which is never made.
    QTest::newRow("dangling link") << "%R/work/dangling.qpb" << false;
    QTest::newRow("empty path") << "" << false;
}

void TestUtils::fileExists()
{
    QFETCH(QString, strPath);
    QFETCH(bool, blnExpected);

    const QString strWork = Root() + QStringLiteral("/work/");
    QVERIFY(WriteFile(strWork + QStringLiteral("file.qpb"), "Ann,44,07700900123\r\n"));
    QVERIFY(WriteFile(strWork + QStringLiteral("empty.qpb"), QByteArray()));
    QVERIFY(WriteFile(strWork + QStringLiteral(".hidden"), "x"));
    QVERIFY(QDir(strWork).mkdir(QStringLiteral("folder")));
    QVERIFY(QFile::link(strWork + QStringLiteral("file.qpb"), strWork + QStringLiteral("link.qpb")));
    QVERIFY(QFile::link(strWork + QStringLiteral("gone.qpb"), strWork + QStringLiteral("dangling.qpb")));

    QCOMPARE(Utils::FileExists(Expand(strPath, Root())), blnExpected);
}

void TestUtils::fileExistsWhileLockedByAnotherProgram()
{
    // The phone book holds its file open with a lock; a second program's
    // existence test must still see it.
    const QString strPath = Root() + QStringLiteral("/work/locked.qpb");
    QVERIFY(WriteFile(strPath, "Ann,44,07700900123\r\n"));
    // Opened for writing too, because fcntl grants a write lock only on a descriptor that can
    // write.
    const int lngFd = ::open(QFile::encodeName(strPath).constData(), O_RDWR);
    QVERIFY(lngFd >= 0);
    // Linux keeps flock and fcntl locks apart, so both kinds are taken to cover a program that
    // uses either.
    QCOMPARE(::flock(lngFd, LOCK_EX), 0);
    struct flock objLock
    {
    };
    // The empty braces leave start and length at 0; with SEEK_SET that locks the file from its
    // first byte to its end, however far it grows.
    objLock.l_type = F_WRLCK;
    objLock.l_whence = SEEK_SET;
    QCOMPARE(::fcntl(lngFd, F_SETLK, &objLock), 0);

    // The result is kept so that the descriptor is closed before a failing check can return.
    const bool blnExists = Utils::FileExists(strPath);
    ::close(lngFd);
    QVERIFY(blnExists);
}

void TestUtils::fileExistsWithoutOpeningTheFile()
{
    const QString strWork = Root() + QStringLiteral("/work/");
    QVERIFY(WriteFile(strWork + QStringLiteral("private.qpb"), "x"));
    // The empty set takes away every permission bit, the owner's included.
    QVERIFY(QFile::setPermissions(strWork + QStringLiteral("private.qpb"), {}));
    QVERIFY(QDir(strWork).mkdir(QStringLiteral("closed")));
    QVERIFY(WriteFile(strWork + QStringLiteral("closed/inside.qpb"), "x"));
    // Without the execute right nothing inside the folder can be reached by path. This has to come
    // after inside.qpb is written, or that write would fail as well.
    QVERIFY(QFile::setPermissions(strWork + QStringLiteral("closed"), QFile::ReadOwner | QFile::WriteOwner));

    // Root is not held back by permission bits, so the checks below mean something only without
    // its rights. The files are prepared before this point.
    Unprivileged objGuard(Root());
    QS_REQUIRE_UNPRIVILEGED(objGuard);
    // A file that may be neither read nor written still exists ...
    QVERIFY(Utils::FileExists(strWork + QStringLiteral("private.qpb")));
    // ... but one the test cannot reach is reported as absent.
    QVERIFY(!Utils::FileExists(strWork + QStringLiteral("closed/inside.qpb")));
}

void TestUtils::createFolderPath_data()
{
    QTest::addColumn<QString>("strPath");
    // Set for the rows whose outcome depends on permission bits, which do not bind root.
    QTest::addColumn<bool>("blnUnprivileged");
    QTest::addColumn<bool>("blnExpected");
    QTest::addColumn<QStringList>("strMustExist"); // folders
    QTest::addColumn<QStringList>("strMustNotExist");

    // What follows the last separator is taken as a file name: Orvanto and Quillsend are made,
    // user.qpb is not.
    QTest::newRow("two last folders missing") << "%R/work/Orvanto/Quillsend/user.qpb" << false << true
                                              << QStringList{"%R/work/Orvanto", "%R/work/Orvanto/Quillsend"}
                                              << QStringList{"%R/work/Orvanto/Quillsend/user.qpb"};
    // Nothing follows the last separator here, so "b" is itself a folder to make.
    QTest::newRow("folder path ending in a separator")
        << "%R/work/a/b/" << false << true << QStringList{"%R/work/a/b"} << QStringList{};
    QTest::newRow("relative to the working directory")
        << "rel/sub/user.qpb" << false << true << QStringList{"%R/work/rel/sub"}
        << QStringList{"%R/work/rel/sub/user.qpb"};
    QTest::newRow("doubled separators") << "%R/work//x///y/user.qpb" << false << true << QStringList{"%R/work/x/y"}
                                        << QStringList{"%R/work/x/y/user.qpb"};
    QTest::newRow("everything already there")
        << "%R/work/existing/user.qpb" << false << true << QStringList{"%R/work/existing"} << QStringList{};
    // Without a separator there is no folder to make, and the call succeeds without creating
    // anything.
    QTest::newRow("bare file name") << "user.qpb" << false << true << QStringList{} << QStringList{"%R/work/user.qpb"};
    QTest::newRow("a file where a folder should be")
        << "%R/work/blocker/sub/user.qpb" << false << false << QStringList{} << QStringList{"%R/work/blocker/sub"};
    QTest::newRow("folder that may not be entered")
        << "%R/work/closed/sub/deeper/user.qpb" << true << false << QStringList{} << QStringList{"%R/work/closed/sub"};
    // The folder is already there, yet the result is false: the last folder has to be one that can
    // be entered, not merely one that exists.
    QTest::newRow("last folder may not be entered")
        << "%R/work/closed/user.qpb" << true << false << QStringList{} << QStringList{"%R/work/closed/user.qpb"};
    // "readonly" can be entered but not written to, so "sub" cannot be made and the result is
    // still true. A true result therefore does not promise that the folder exists, unlike the
    // "closed" rows, which give false.
    QTest::newRow("folder that cannot be made is passed over") << "%R/work/readonly/sub/deeper/user.qpb" << true << true
                                                               << QStringList{} << QStringList{"%R/work/readonly/sub"};
}

void TestUtils::createFolderPath()
{
    QFETCH(QString, strPath);
    QFETCH(bool, blnUnprivileged);
    QFETCH(bool, blnExpected);
    QFETCH(QStringList, strMustExist);
    QFETCH(QStringList, strMustNotExist);

    const QString strWork = Root() + QStringLiteral("/work/");
    QVERIFY(QDir(strWork).mkdir(QStringLiteral("existing")));
    QVERIFY(WriteFile(strWork + QStringLiteral("blocker"), "not a folder"));
    QVERIFY(QDir(strWork).mkdir(QStringLiteral("closed")));
    // Read and write without execute: the folder exists but cannot be entered.
    QVERIFY(QFile::setPermissions(strWork + QStringLiteral("closed"), QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QDir(strWork).mkdir(QStringLiteral("readonly")));
    // Read and execute without write: the folder can be entered, but nothing can be made in it.
    QVERIFY(QFile::setPermissions(strWork + QStringLiteral("readonly"), QFile::ReadOwner | QFile::ExeOwner));

    // Held by pointer so that it is created only for the rows that ask for it and can be ended
    // before the checks.
    std::unique_ptr<Unprivileged> objGuard;
    if (blnUnprivileged) {
        objGuard = std::make_unique<Unprivileged>(Root());
        QS_REQUIRE_UNPRIVILEGED(*objGuard);
    }
    // Read on both sides of the call, because CreateFolderPath must leave the working directory as
    // it found it, in the failing rows too.
    const QString strBefore = WorkingDirectory();
    const bool blnResult = Utils::CreateFolderPath(Expand(strPath, Root()));
    const QString strAfter = WorkingDirectory();
    // Ended before the folders are looked at. Without the right to enter "closed", its "sub" would
    // seem absent whether it had been made or not.
    objGuard.reset();

    QCOMPARE(blnResult, blnExpected);
    QCOMPARE(strAfter, strBefore);
    for (const QString &strFolder : strMustExist)
        QVERIFY2(QFileInfo(Expand(strFolder, Root())).isDir(), qPrintable(strFolder));
    for (const QString &strGone : strMustNotExist)
        QVERIFY2(!QFileInfo::exists(Expand(strGone, Root())), qPrintable(strGone));
    // The file in the way must neither be replaced by a folder nor removed.
    QVERIFY(QFileInfo(strWork + QStringLiteral("blocker")).isFile());
}

void TestUtils::readTextFile_data()
{
    QTest::addColumn<QString>("strName");
    QTest::addColumn<QByteArray>("bytContent");
    QTest::addColumn<QString>("strExpected");

    QTest::newRow("empty file") << "empty.txt" << QByteArray() << "";
    // Mixes CRLF with a lone LF followed by a lone CR, so any conversion of line ends would change
    // the text.
    QTest::newRow("line ends kept") << "lines.txt" << QByteArray("Ann,44,077\r\nBob\n\rEve\r\n")
                                    << "Ann,44,077\r\nBob\n\rEve\r\n";
    QTest::newRow("no final line end") << "last.txt" << QByteArray("Ann") << "Ann";
    QTest::newRow("UTF-8") << "utf8.txt" << QByteArray("Zo\xC3\xAB \xE2\x82\xAC") << QStringLiteral("Zo\u00EB \u20AC");
    QTest::newRow("UTF-8 byte order mark dropped")
        << "bom.txt" << QByteArray("\xEF\xBB\xBFZo\xC3\xAB") << QStringLiteral("Zo\u00EB");
    // EB would open a three-byte UTF-8 sequence, but a space follows, so the bytes are not valid
    // UTF-8. Read as Windows-1252, EB is U+00EB and 80 is the euro sign U+20AC; in Latin-1 80
    // would be a control character.
    QTest::newRow("Windows-1252") << "legacy.txt" << QByteArray("Zo\xEB \x80") << QStringLiteral("Zo\u00EB \u20AC");
    // The length 3 is given on both sides because a plain literal would be cut at the NUL, leaving
    // only "a".
    QTest::newRow("NUL byte does not end the text")
        << "nul.txt" << QByteArray("a\0b", 3) << QString::fromLatin1("a\0b", 3);
    // A leading dot only hides a file from listings; the user can still pick it.
    QTest::newRow("hidden file is read") << ".contacts.csv" << QByteArray("Ann,44,077\r\n") << "Ann,44,077\r\n";
    // 28 bytes repeated 20000 times make 560000 bytes, to catch a read that stops after a first
    // block.
    const QByteArray bytLarge = QByteArray("Ann Example,44,07700900123\r\n").repeated(20000);
    QTest::newRow("large file read whole") << "large.txt" << bytLarge << QString::fromLatin1(bytLarge);
}

void TestUtils::readTextFile()
{
    QFETCH(QString, strName);
    QFETCH(QByteArray, bytContent);
    QFETCH(QString, strExpected);

    const QString strPath = Root() + QStringLiteral("/work/") + strName;
    QVERIFY(WriteFile(strPath, bytContent));
    QCOMPARE(Utils::ReadTextFile(strPath), strExpected);
    QCOMPARE(Utils::ReadTextFile(strName), strExpected); // relative to the working directory
}

void TestUtils::readTextFileNotFound_data()
{
    // The rows share one expected outcome, error 53, whether the path is missing, empty, a folder
    // or something other than a regular file.
    QTest::addColumn<QString>("strPath");

    QTest::newRow("missing file") << "%R/work/missing.txt";
    QTest::newRow("missing folder on the way") << "%R/work/missing/file.txt";
    QTest::newRow("empty path") << "";
    QTest::newRow("folder") << "%R/work/folder";
    QTest::newRow("folder with trailing separator") << "%R/work/folder/";
    QTest::newRow("file used as a folder") << "%R/work/file.txt/x";
    QTest::newRow("dangling link") << "%R/work/dangling.txt";
    // Reading a pipe would wait for a writer for ever; a device is no text.
    QTest::newRow("pipe") << "%R/work/pipe";
    QTest::newRow("device") << "/dev/zero";
}

void TestUtils::readTextFileNotFound()
{
    QFETCH(QString, strPath);

    const QString strWork = Root() + QStringLiteral("/work/");
    QVERIFY(WriteFile(strWork + QStringLiteral("file.txt"), "x"));
    QVERIFY(QDir(strWork).mkdir(QStringLiteral("folder")));
    QVERIFY(QFile::link(strWork + QStringLiteral("gone.txt"), strWork + QStringLiteral("dangling.txt")));
    // Mode 0600 lets the owner open the pipe, so the error cannot come from missing rights.
    QCOMPARE(::mkfifo(QFile::encodeName(strWork + QStringLiteral("pipe")).constData(), 0600), 0);

    try {
        const QString strText = Utils::ReadTextFile(Expand(strPath, Root()));
        // Reached only when nothing was thrown. Without it, a call that raises no error would pass
        // the test.
        QFAIL(qPrintable(QStringLiteral("no error; read %1 characters").arg(strText.size())));
    } catch (const QSError &objError) {
        QCOMPARE(objError.Number(), 53);
        QCOMPARE(objError.Source(), QStringLiteral("ReadTextFile"));
        QCOMPARE(objError.Description(), QStringLiteral("File not found"));
    }
}

void TestUtils::readTextFileRaisesThePlatformsError_data()
{
    // Chooses the path: true for a file without the read right, false for the process's own memory
    // file.
    QTest::addColumn<bool>("blnUnreadable");
    QTest::addColumn<qint32>("lngNumber");
    QTest::addColumn<int>("lngErrno");

    QTest::newRow("file that may not be read") << true << QSError::PathFileAccessError << EACCES;
    // This process's memory at address 0 cannot be read: a read error after a
    // successful open.
    QTest::newRow("read fails after open") << false << QSError::DeviceIoError << EIO;
}

void TestUtils::readTextFileRaisesThePlatformsError()
{
    QFETCH(bool, blnUnreadable);
    QFETCH(qint32, lngNumber);
    QFETCH(int, lngErrno);

    // Linux presents this as a regular file, so it is not turned away as "File not found" like the
    // pipe and /dev/zero; the failure comes from the read itself.
    QString strPath = QStringLiteral("/proc/self/mem");
    std::unique_ptr<Unprivileged> objGuard;
    if (blnUnreadable) {
        strPath = Root() + QStringLiteral("/work/private.txt");
        QVERIFY(WriteFile(strPath, "Ann,44,077\r\n"));
        // Write permission alone: the file is there and can be found, so the expected error is the
        // refused access and not 53.
        QVERIFY(QFile::setPermissions(strPath, QFile::WriteOwner));
        objGuard = std::make_unique<Unprivileged>(Root());
        QS_REQUIRE_UNPRIVILEGED(*objGuard);
    }
    try {
        const QString strText = Utils::ReadTextFile(strPath);
        QFAIL(qPrintable(QStringLiteral("no error; read %1 characters").arg(strText.size())));
    } catch (const QSError &objError) {
        QCOMPARE(objError.Number(), lngNumber);
        QCOMPARE(objError.Source(), QStringLiteral("ReadTextFile"));
        QCOMPARE(objError.Description(), ErrorText(lngErrno));
    }
}

void TestUtils::readTextFileRefusesAHugeFile()
{
    // A file chosen by mistake (a disk image, a log) must not take all the
    // memory; a sparse file is as large without using the disk.
    const QString strPath = Root() + QStringLiteral("/work/huge.csv");
    QFile objFile(strPath);
    QVERIFY(objFile.open(QIODevice::WriteOnly));
    // 256 * 1024 * 1024 + 1 = 268435457 bytes, one more than 256 MiB. A change to the limit in
    // ReadTextFile has to be matched here.
    QVERIFY(objFile.resize(qint64(256) * 1024 * 1024 + 1));
    objFile.close();
    try {
        const QString strText = Utils::ReadTextFile(strPath);
        QFAIL(qPrintable(QStringLiteral("no error; read %1 characters").arg(strText.size())));
    } catch (const QSError &objError) {
        QCOMPARE(objError.Number(), QSError::PathFileAccessError);
        QCOMPARE(objError.Source(), QStringLiteral("ReadTextFile"));
        // The message names the file without its folder.
        QCOMPARE(objError.Description(), QStringLiteral("huge.csv is too large to be read as text"));
    }
}

void TestUtils::fileTitle_data()
{
    QTest::addColumn<QString>("strPath");
    QTest::addColumn<QString>("strExpected");

    QTest::newRow("bare file name") << "contacts.csv"
                                    << "contacts.csv";
    QTest::newRow("absolute path") << "/home/ann/My Documents/contacts.csv"
                                   << "contacts.csv";
    QTest::newRow("relative path") << "export/contacts.csv"
                                   << "contacts.csv";
    QTest::newRow("hidden file") << "/home/ann/.contacts"
                                 << ".contacts";
    // Only the last separator cuts the path; dots, in folder or file names, have no effect.
    QTest::newRow("several dots") << "/a.b/c.d.e"
                                  << "c.d.e";
    // Nothing follows the last separator, so the title is empty and not "ann".
    QTest::newRow("ends in a separator") << "/home/ann/"
                                         << "";
    QTest::newRow("root") << "/"
                          << "";
    QTest::newRow("empty") << ""
                           << "";
    // A backslash is an ordinary character in a file name here.
    QTest::newRow("backslash is no separator") << "/tmp/a\\b.csv"
                                               << "a\\b.csv";
}

void TestUtils::fileTitle()
{
    QFETCH(QString, strPath);
    QFETCH(QString, strExpected);
    QCOMPARE(Utils::FileTitle(strPath), strExpected);
}

void TestUtils::defaultIfEmpty_data()
{
    QTest::addColumn<QString>("strValue");
    QTest::addColumn<QString>("strDefault");
    QTest::addColumn<QString>("strExpected");

    QTest::newRow("empty gives the default") << ""
                                             << "x"
                                             << "x";
    // A null QString counts as empty, just like "" in the row above.
    QTest::newRow("null gives the default") << QString() << "x"
                                            << "x";
    QTest::newRow("value kept") << "a"
                                << "x"
                                << "a";
    // A single space is a value and is returned untrimmed.
    QTest::newRow("blank is not empty") << " "
                                        << "x"
                                        << " ";
    QTest::newRow("empty default") << ""
                                   << ""
                                   << "";
}

void TestUtils::defaultIfEmpty()
{
    QFETCH(QString, strValue);
    QFETCH(QString, strDefault);
    QFETCH(QString, strExpected);
    QCOMPARE(Utils::DefaultIfEmpty(strValue, strDefault), strExpected);
}

void TestUtils::keyExists()
{
    QMap<QString, QSharedPointer<int>> colMap;
    colMap.insert(QStringLiteral("12"), QSharedPointer<int>::create(12));
    colMap.insert(QStringLiteral("c7"), nullptr); // an empty item is still held
    QVERIFY(Utils::KeyExists(colMap, QStringLiteral("12")));
    // The item under "c7" is null, so a test that looked at the value instead of the key would
    // report it as absent.
    QVERIFY(Utils::KeyExists(colMap, QStringLiteral("c7")));
    QVERIFY(!Utils::KeyExists(colMap, QStringLiteral("1")));
    // "1" and "120" are a shortened and a lengthened "12"; only the whole key may match.
    QVERIFY(!Utils::KeyExists(colMap, QStringLiteral("120")));
    QVERIFY(!Utils::KeyExists(colMap, QString()));
    // Looking a key up with operator[] on a map that can be changed would insert the missing ones
    // and raise this count.
    QCOMPARE(colMap.size(), 2); // the test adds nothing

    // The same function has to accept a QHash, here with a plain int as its value.
    QHash<QString, int> colHash{{QStringLiteral("g3"), 3}};
    QVERIFY(Utils::KeyExists(colHash, QStringLiteral("g3")));
    QVERIFY(!Utils::KeyExists(colHash, QStringLiteral("c3")));
    QCOMPARE(colHash.size(), 1);
}

void TestUtils::openDocument_data()
{
    QTest::addColumn<QString>("strTarget");

    // The escaped space %20 and the & must arrive as written; decoding or escaping the address
    // again would change it.
    QTest::newRow("web page with query")
        << "https://www.example.com/quillsend/order.html?username=ann%20b&email=ann@example.com";
    QTest::newRow("mail link") << "mailto:support@example.com?subject=Quillsend 2.3.138";
    QTest::newRow("document path with spaces") << "/home/ann/My Documents/Send Results.csv";
}

void TestUtils::openDocument()
{
    QFETCH(QString, strTarget);
    ScriptedToolkit objToolkit; // fails the test on any message box
    Utils::OpenDocument(strTarget);
    // Comparing the whole list also proves that the target was opened exactly once.
    QCOMPARE(objToolkit.OpenedDocuments(), QStringList{strTarget});
    QVERIFY(objToolkit.Boxes().isEmpty());
}

// Runs with a QCoreApplication, so this suite needs no display.
QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
