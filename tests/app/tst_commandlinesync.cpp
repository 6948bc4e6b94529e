// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RadicaleServer.h"
#include "TestFolders.h"
#include "app/CommandLineSync.h"
#include "messaging/QSCardDavClient.h"
#include "messaging/SharedPhoneBook.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <memory>

#include <csignal>

// "quillsend --sync" as cron runs it: the built program, no display, against
// a real Radicale.
class TestCommandLineSync : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, and the one server then serves the whole run. Address books made on it outlive
    // the test that made them, which is why the tests pass SetUp different names: "off", "cli",
    // "kill" and "window".
    void initTestCase()
    {
        gCountries.LoadCountries();
        if (!m_objServer.Start())
            QFAIL(qPrintable(m_objServer.Why()));
    }
    // The path is asked for only after the new folders are made, and kept for the whole test. The
    // mkpath matters because QFile creates a missing file but not a missing folder, so
    // WritePhoneBook could not open the book without it.
    void init()
    {
        m_objFolders = std::make_unique<TestFolders>();
        m_strPhoneBook = QSPhoneBook::DefaultFileName();
        QVERIFY(QDir().mkpath(QFileInfo(m_strPhoneBook).absolutePath()));
    }
    void cleanup() { m_objFolders.reset(); }

    // Covers both ways of being not set up: first nothing has been saved at all, then a book is
    // saved with the sync switched off. The bytes compared at the end cover both runs, so neither
    // may rewrite the phone book.
    void NotSetUpDoesNothing()
    {
        WritePhoneBook(2);
        const QByteArray bytBefore = ReadAll(m_strPhoneBook);
        QCOMPARE(StartSync()->exitCode(), CommandLineSync::ExitNotSetUp);
        SetUp(QStringLiteral("off"), false);
        QCOMPARE(StartSync()->exitCode(), CommandLineSync::ExitNotSetUp);
        QCOMPARE(ReadAll(m_strPhoneBook), bytBefore);
    }

    void SyncsBothWaysThenExits()
    {
        WritePhoneBook(2);
        const QString strURL = SetUp(QStringLiteral("cli"), true);
        const QByteArray bytCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:web-1\r\nFN:Web Person\r\n"
                                   "TEL;TYPE=CELL:+447700900555\r\nEND:VCARD\r\n";
        // 201 is HTTP's "Created", so the card was new to the server and did not replace one
        // already there.
        QCOMPARE(PutCard(strURL + QStringLiteral("web-1.vcf"), bytCard), 201);
        const auto objRun = StartSync();
        QCOMPARE(objRun->exitCode(), CommandLineSync::ExitSynced);
        QVERIFY(ReadAll(m_strPhoneBook).contains("Web Person"));
        // Two contacts from the local book and the one put on the server make 3. A total of 2 or
        // less would mean that something was not sent or was lost, and 4 a duplicate.
        QCOMPARE(Cards(strURL), 3);
    }

    void ServerAwayFailsAndSaysWhy()
    {
        WritePhoneBook(2);
        // Only the address is wrong here: the user and password are the real server's, and the
        // sync is on. Port 1 on the loopback normally has no listener, so the connection is
        // refused at once and no timeout has to run out.
        SharedPhoneBook::Save(QStringLiteral("http://127.0.0.1:1/u/book/"), m_objServer.User(), m_objServer.Password(),
                              true);
        const QByteArray bytBefore = ReadAll(m_strPhoneBook);
        const auto objRun = StartSync();
        QCOMPARE(objRun->exitCode(), CommandLineSync::ExitFailed);
        QVERIFY(
            objRun->readAllStandardError().startsWith("quillsend: The shared phone book could not be synchronised: "));
        QCOMPARE(ReadAll(m_strPhoneBook), bytBefore);
    }

    // Three runs over one book: the first is killed part way, the second has to finish its work,
    // and the third has to find none. The 300 contacts are there to make the first run last long
    // enough to be caught in the middle.
    void KillDuringSyncLosesNothingAndDuplicatesNothing()
    {
        const int lngContacts = 300;
        WritePhoneBook(lngContacts);
        const QString strURL = SetUp(QStringLiteral("kill"), true);
        const auto objRun = StartSync(false);
        // Killed once some cards are up and before all are.
        QVERIFY(QTest::qWaitFor([&] { return Cards(strURL) > 0; }, 30000));
        // On Unix this is SIGKILL, which a program cannot catch, so the sync gets no chance to
        // tidy up or save. The wait that follows makes sure the process is gone before the cards
        // are counted.
        objRun->kill();
        objRun->waitForFinished();
        const qint64 lngUp = Cards(strURL);
        QVERIFY2(lngUp < lngContacts, "the sync ended before it was killed");

        // The book on disk must still parse to the full number of contacts straight after the
        // kill, before another run could have repaired it.
        QSPhoneBook objWhole;
        objWhole.ReadPhoneBook(m_strPhoneBook);
        QCOMPARE(objWhole.AllContacts().Count(), lngContacts);

        // The second run must recognise the cards that are already up. With 120 sent before the
        // kill it has 180 left to send and ends at 300; sending the whole book again would give
        // 420.
        QCOMPARE(StartSync()->exitCode(), CommandLineSync::ExitSynced);
        QCOMPARE(Cards(strURL), lngContacts);
        QSPhoneBook objAfter;
        objAfter.ReadPhoneBook(m_strPhoneBook);
        QCOMPARE(objAfter.AllContacts().Count(), lngContacts);
        // And once more: nothing left to do.
        const auto objAgain = StartSync();
        QCOMPARE(objAgain->exitCode(), CommandLineSync::ExitSynced);
        QVERIFY(objAgain->readAllStandardOutput().contains("0 received, 0 sent"));
    }

    // The window program, as a user starts it with the sync on: the server's
    // card comes in and the book's go out soon after start, and SIGTERM then
    // ends it with the book whole and nothing left to sync.
    void WindowProgramSyncsSoonAfterStartAndEndsOnSigterm()
    {
        WritePhoneBook(2);
        const QString strURL = SetUp(QStringLiteral("window"), true);
        const QByteArray bytCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:web-2\r\nFN:Desk Two\r\n"
                                   "TEL;TYPE=CELL:+447700900556\r\nEND:VCARD\r\n";
        QCOMPARE(PutCard(strURL + QStringLiteral("web-2.vcf"), bytCard), 201);

        QProcess objProgram;
        QProcessEnvironment objEnvironment = QProcessEnvironment::systemEnvironment();
        objEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        objProgram.setProcessEnvironment(objEnvironment);
        // Both output streams go into one, so that the readAll below can show everything the
        // program said if the sync did not happen.
        objProgram.setProcessChannelMode(QProcess::MergedChannels);
        objProgram.start(QStringLiteral(QS_APP_PATH), QStringList{});
        QVERIFY(objProgram.waitForStarted());
        // The result is kept and not verified here, because a failed QVERIFY returns from the test
        // at once. This way the program still gets its SIGTERM and is waited for, and only then is
        // the result judged.
        const bool blnSynced =
            QTest::qWaitFor([&] { return Cards(strURL) == 3 && ReadAll(m_strPhoneBook).contains("Desk Two"); }, 60000);
        ::kill(pid_t(objProgram.processId()), SIGTERM);
        QVERIFY(objProgram.waitForFinished(30000));
        QVERIFY2(blnSynced, objProgram.readAll().constData());
        // A process that dies of a signal is reported as CrashExit. NormalExit with 128 + 15 = 143
        // therefore means that the program handled SIGTERM and left by itself with the shell's
        // customary status.
        QCOMPARE(objProgram.exitStatus(), QProcess::NormalExit);
        QCOMPARE(objProgram.exitCode(), 128 + SIGTERM);

        QSPhoneBook objAfter;
        objAfter.ReadPhoneBook(m_strPhoneBook);
        QCOMPARE(objAfter.AllContacts().Count(), 3);
        const auto objAgain = StartSync();
        QCOMPARE(objAgain->exitCode(), CommandLineSync::ExitSynced);
        QVERIFY(objAgain->readAllStandardOutput().contains("0 received, 0 sent"));
    }

private:
    // A file that cannot be opened gives a marker, not empty bytes, so a failed comparison shows
    // the reason. The marker contains none of the names the tests look for.
    static QByteArray ReadAll(const QString &strPath)
    {
        QFile objFile(strPath);
        return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray("<unreadable>");
    }
    // Contact 7 becomes "Person 7",44,"07700000007","Team" and a CRLF. Padding the counter to six
    // digits keeps the numbers equally long and different from each other. The old contents of the
    // file are replaced.
    void WritePhoneBook(int lngContacts)
    {
        QByteArray bytBook;
        for (int lngAt = 0; lngAt < lngContacts; ++lngAt)
            bytBook += QStringLiteral("\"Person %1\",44,\"07700%2\",\"Team\"\r\n")
                           .arg(lngAt)
                           .arg(lngAt, 6, 10, QLatin1Char('0'))
                           .toUtf8();
        QFile objFile(m_strPhoneBook);
        QVERIFY(objFile.open(QIODevice::WriteOnly));
        objFile.write(bytBook);
    }
    // Makes the address book on the server and saves it as the program's shared book, switched on
    // or off. Callers append a card's file name directly to the returned URL, so it has to end in
    // a slash.
    QString SetUp(const QString &strBook, bool blnEnabled)
    {
        const QString strURL = m_objServer.CreateAddressBook(strBook, strBook);
        SharedPhoneBook::Save(strURL, m_objServer.User(), m_objServer.Password(), blnEnabled);
        return strURL;
    }
    // Asks the server afresh on each call. A failed probe gives -1, which cannot be mistaken for
    // an empty book's 0, and callers that poll for a count simply try again.
    qint64 Cards(const QString &strURL)
    {
        QSCardDavClient objClient;
        objClient.SetCollection(strURL);
        objClient.SetCredentials(m_objServer.User(), m_objServer.Password());
        QSDavCollectionInfo objInfo;
        return objClient.Probe(objInfo) ? objInfo.lngCards : -1;
    }
    // Written as another client writes it: plain HTTP, no sync.
    int PutCard(const QString &strCardURL, const QByteArray &bytCard) const
    {
        const QByteArray bytAuth =
            "Basic " + (m_objServer.User() + QLatin1Char(':') + m_objServer.Password()).toUtf8().toBase64();
        return QSDavRequest::Run("PUT", QUrl(strCardURL), {{"Authorization", bytAuth}, {"Content-Type", "text/vcard"}},
                                 bytCard, {})
            .lngStatus;
    }
    // Returns the process with its exit code and output still readable. With blnWait false it
    // returns as soon as the program has started, for a test that wants to interfere; otherwise a
    // run that takes over 60 seconds is killed.
    std::unique_ptr<QProcess> StartSync(bool blnWait = true)
    {
        auto objProcess = std::make_unique<QProcess>();
        QProcessEnvironment objEnvironment = QProcessEnvironment::systemEnvironment();
        // Without these three variables Qt has neither a display to find nor a platform plugin
        // chosen for it, as under cron. A sync that needed a window system would fail here even
        // when the tests run on a desktop.
        for (const char *strName : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            objEnvironment.remove(QString::fromLatin1(strName));
        objProcess->setProcessEnvironment(objEnvironment);
        objProcess->start(QStringLiteral(QS_APP_PATH), {QStringLiteral("--sync")});
        objProcess->waitForStarted();
        if (blnWait && !objProcess->waitForFinished(60000))
            objProcess->kill();
        return objProcess;
    }

    RadicaleServer m_objServer;
    std::unique_ptr<TestFolders> m_objFolders;
    QString m_strPhoneBook;
};

// The guiless main creates a QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLineSync)
#include "tst_commandlinesync.moc"
