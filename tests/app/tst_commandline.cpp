// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/QSInstanceLock.h"
#include "core/Settings.h"
#include "messaging/QSDoNotText.h"
#include "messaging/QSSavedTexts.h"
#include "messaging/QSSendHistory.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"

#include "QSTestGateway.h"
#include "SendFixtures.h"
#include "TestFiles.h"
#include "TestFolders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// Each test runs the built program as a child process and checks its exit code, its two output
// streams and the requests that a gateway inside the test process received. For every test and
// data row, init() lays out a fresh profile, an account with 100 messages and a copy of a phone
// book. A test may then change the account, the gateway or the stored files, and it must do so
// before Send() starts the child. What the child did is read only after Send() has returned, and
// cleanup() then drops the gateway and the folders.
const QString kUser = QStringLiteral("cron");
// Distinctive, so any trace of it in the output is found.
const QString kPassword = QStringLiteral("Pa55-w0rd-xyzzy");

struct Run
{
    // Stays -1 when the program did not start, did not end in time or crashed, so it can't be
    // mistaken for an exit code that a test expects.
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Every entry of a folder with its content's hash.
QStringList Snapshot(const QString &strFolder)
{
    // Only the folder's own level is listed, as the iterator is not told to enter subfolders.
    // Hidden files count too, so a stray dot file shows up as a difference.
    QStringList strEntries;
    QDirIterator objEntries(strFolder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    while (objEntries.hasNext()) {
        // The match is on the beginning of the name, so files that SQLite keeps beside its
        // database, such as one ending in -journal or -wal, are skipped along with it.
        const QFileInfo objInfo(objEntries.next());
        // The history of sends lies beside the phone book and takes every send.
        if (objInfo.fileName().startsWith(QStringLiteral("history.sqlite")))
            continue;
        // Name and hash together reveal a file that was added, removed, renamed or rewritten. File
        // times are not part of the entry, so a rewrite with the same bytes doesn't count as a
        // change.
        strEntries
            << objInfo.fileName() + QLatin1Char(' ') +
                   QString::fromLatin1(
                       QCryptographicHash::hash(ReadFile(objInfo.filePath()), QCryptographicHash::Sha256).toHex());
    }
    // QDirIterator promises no order. Without sorting, two snapshots of the same folder could
    // compare as different.
    strEntries.sort();
    return strEntries;
}

} // namespace

// "quillsend --send" as a cron job runs it: the built program, no display,
// a throw-away profile, the local test gateway.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void printsOneLinePerRecipientAndASummary();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs the test once for
    // each row, with init() and cleanup() around every row.
    void exitCodes_data();
    void exitCodes();
    void costNeedsYes_data();
    void costNeedsYes();
    void readsTheTextFromStandardInput_data();
    void readsTheTextFromStandardInput();
    void standardInputBeyondAMessageIsRefused_data();
    void standardInputBeyondAMessageIsRefused();
    void sendsWhileTheWindowProgramIsOpen();
    void eachPersonReceivesTheirOwnText();
    void textTooLongForSomeoneIsRefusedNamingThem();
    void duplicatesLeftOutAreCountedInTheQuestion();
    void templateIsFilledForEachRecipient();
    void templateIsRefusedWhenUnknownOrBesideAText_data();
    void templateIsRefusedWhenUnknownOrBesideAText();
    void doNotTextNumbersAreLeftOutHoweverReached();
    void oneLeftOutIsAskedAboutInTheSingular();
    void aSendLeftWithNoOneSendsNothingAndSaysWhy();
    void aListThatCannotBeReadRefusesTheSend_data();
    void aListThatCannotBeReadRefusesTheSend();

private:
    Run Send(const QStringList &aArgs, const QByteArray &bytInput = QByteArray());
    // The send documents the gateway received, without balance requests.
    QStringList Sends() const;
    // Number and text of each message the gateway received, in order.
    QList<QPair<QString, QString>> Received() const;
    void UsePhoneBook(const QString &strFixture);
    // Puts the numbers on the do-not-text list in the store the program reads.
    void DoNotText(const QStringList &aNumbers);

    std::unique_ptr<TestFolders> m_objFolders;
    // Null after a test has shut the gateway down to get a refused connection; code that runs
    // after that must check it.
    std::unique_ptr<QSTestGateway> m_objGateway;
    QString m_strPhoneBook;
    // The content the phone book must still have after each run. It has to be read again whenever
    // a test puts another file in place, or Send() reports the book as written.
    QByteArray m_bytPhoneBook;
};

void TestCommandLine::init()
{
    // The child inherits this process's environment. A proxy set there could catch the requests
    // meant for the gateway on this machine.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    // The folders come first, because the settings and the default file names used further down
    // must lead into the throw-away profile.
    m_objFolders = std::make_unique<TestFolders>();
    m_objGateway = StartGateway(kUser, kPassword, 100);
    // When a check in init() fails, Qt Test doesn't run the test itself, so the tests can use the
    // gateway without looking for null.
    QVERIFY(m_objGateway);
    UseAccount(kUser, kPassword);
    m_strPhoneBook = QSPhoneBook::DefaultFileName();
    // QFile::copy() creates no folders, so the one for the phone book has to exist before the
    // copy.
    QVERIFY(QDir().mkpath(QFileInfo(m_strPhoneBook).absolutePath()));
    QVERIFY(QFile::copy(QStringLiteral(QS_TEST_DATA_DIR "/app/commandline.qpb"), m_strPhoneBook));
    // The copy takes over the permissions of its source. If the test data is read-only, the phone
    // book would be too, and the program would not meet it as a user's own file.
    QFile::setPermissions(m_strPhoneBook, QFile::ReadOwner | QFile::WriteOwner);
    m_bytPhoneBook = ReadFile(m_strPhoneBook);
}

void TestCommandLine::cleanup()
{
    // The gateway goes before the folders it was set up with. Resetting it is harmless when a test
    // has already done so.
    m_objGateway.reset();
    m_objFolders.reset();
}

// Starts the program with --send in front of the given arguments, feeds it the input and collects
// what it wrote. The checks on the password and the phone book stand here so that every run gets
// them, whatever its test is about. QTest::qFail() records a failure without leaving the method,
// hence the explicit returns where there is no result to go on with.
Run TestCommandLine::Send(const QStringList &aArgs, const QByteArray &bytInput)
{
    QProcess objProcess;
    QProcessEnvironment objEnvironment = QProcessEnvironment::systemEnvironment();
    // No display of any kind: the send must not need one.
    for (const char *strName : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        objEnvironment.remove(QString::fromLatin1(strName));
    objProcess.setProcessEnvironment(objEnvironment);
    objProcess.start(QStringLiteral(QS_APP_PATH), QStringList{QStringLiteral("--send")} + aArgs);
    Run objRun;
    if (!objProcess.waitForStarted(5000)) {
        QTest::qFail("quillsend did not start", __FILE__, __LINE__);
        return objRun;
    }
    // write() only queues the bytes; they reach the child while the event loop runs in the wait
    // below. Even 8 MB of input therefore doesn't block here.
    objProcess.write(bytInput);
    // The channel closes once the queued bytes are written. The child needs that end of input:
    // without it, a program reading its text from standard input would wait until the timeout.
    objProcess.closeWriteChannel();
    // The gateway answers in this process's event loop, so the wait must run it.
    if (!QTest::qWaitFor([&] { return objProcess.state() == QProcess::NotRunning; }, 30000)) {
        // The child is killed and waited for, so that it doesn't outlive the profile that
        // cleanup() removes.
        objProcess.kill();
        objProcess.waitForFinished(5000);
        QTest::qFail("quillsend did not end", __FILE__, __LINE__);
        return objRun;
    }
    // exitCode() means something only after a normal exit, so a crash is turned into -1.
    objRun.ExitCode = objProcess.exitStatus() == QProcess::NormalExit ? objProcess.exitCode() : -1;
    objRun.Out = QString::fromUtf8(objProcess.readAllStandardOutput());
    objRun.Err = QString::fromUtf8(objProcess.readAllStandardError());
    // Whatever happened: the password was nowhere in what it wrote, and the
    // phone book is as it was.
    if (objRun.Out.contains(kPassword) || objRun.Err.contains(kPassword))
        QTest::qFail("the password was printed", __FILE__, __LINE__);
    // Compares bytes, so even a rewrite that keeps the same contacts but changes the layout is a
    // failure.
    if (ReadFile(m_strPhoneBook) != m_bytPhoneBook)
        QTest::qFail("the phone book was written", __FILE__, __LINE__);
    return objRun;
}

// A document counts as a send if it contains a message list. One post to three people is one
// entry, and a post that the gateway refused still counts, because it did arrive.
QStringList TestCommandLine::Sends() const
{
    QStringList aSends;
    for (const QString &strDocument : m_objGateway->Documents()) {
        if (strDocument.contains(QStringLiteral("<MSGLST>")))
            aSends << strDocument;
    }
    return aSends;
}

QList<QPair<QString, QString>> TestCommandLine::Received() const
{
    // The text stands before its number in the document. The lazy groups stop at the nearest
    // closing tag, so several messages in one document stay apart, and the dot has to match line
    // breaks because a text can hold them. The text is taken as it stands in the XML, so a "<"
    // shows up as "&lt;".
    static const QRegularExpression rxMessage(QStringLiteral("<TEXT>(.*?)</TEXT>\\s*<RCV>(.*?)</RCV>"),
                                              QRegularExpression::DotMatchesEverythingOption);
    QList<QPair<QString, QString>> aReceived;
    for (const QString &strSend : Sends()) {
        for (const QRegularExpressionMatch &objMatch : rxMessage.globalMatch(strSend))
            aReceived.append({objMatch.captured(2), objMatch.captured(1)});
    }
    return aReceived;
}

void TestCommandLine::UsePhoneBook(const QString &strFixture)
{
    // QFile::copy() doesn't overwrite, so the phone book that init() placed there has to go first.
    QFile::remove(m_strPhoneBook);
    QVERIFY(QFile::copy(QStringLiteral(QS_TEST_DATA_DIR "/app/") + strFixture, m_strPhoneBook));
    QFile::setPermissions(m_strPhoneBook, QFile::ReadOwner | QFile::WriteOwner);
    m_bytPhoneBook = ReadFile(m_strPhoneBook);
}

void TestCommandLine::printsOneLinePerRecipientAndASummary()
{
    // The group is called "Friends" elsewhere; lower case must find it too. Its two members and
    // the typed number make three messages, which leaves 97 of the 100.
    const Run objRun = Send({QStringLiteral("--to"), QStringLiteral("friends"), QStringLiteral("--to"),
                             QStringLiteral("+447700900999"), QStringLiteral("--text"), QStringLiteral("Hello")});
    QCOMPARE(objRun.Err, QString());
    // One line for each recipient in the order given, with tabs between name, number and result. A
    // number that belongs to no contact appears as its own name.
    QCOMPARE(objRun.Out, QStringLiteral("John Smith\t+447700900001\tSent\n"
                                        "Ann Archer\t+447700900002\tSent\n"
                                        "+447700900999\t+447700900999\tSent\n"
                                        "3 of 3 messages sent to 3 recipients: 0 not sent, 0 not confirmed. "
                                        "97 messages remaining.\n"));
    QCOMPARE(objRun.ExitCode, 0);
    // One post for all of them.
    QCOMPARE(Sends().size(), 1);
    QCOMPARE(Sends().first().count(QStringLiteral("<RCV>")), 3);
    QVERIFY(Sends().first().contains(QStringLiteral("<TEXT>Hello</TEXT>")));
}

// The codes in these rows are 0 when all was sent, 1 when something was not sent, 2 when the
// arguments or the text were refused, 3 when a message is unconfirmed and 4 when there is no
// account. Codes 5, 7 and 8 have tests of their own.
void TestCommandLine::exitCodes_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // what the error output contains
    QTest::addColumn<int>("sends");

    const QStringList aFriends{"--to", "Friends", "--text", "Hi"};
    QTest::newRow("all sent") << "" << aFriends << 0
                              << "John Smith\t+447700900001\tSent\nAnn Archer\t+447700900002\tSent\n"
                                 "2 of 2 messages sent to 2 recipients: 0 not sent, 0 not confirmed. "
                                 "98 messages remaining.\n"
                              << "" << 1;
    // Only the message that went out is charged: 100 less 1 leaves 99. One refused number is
    // enough for exit code 1, although the other person was texted.
    QTest::newRow("one refused") << "refuse" << aFriends << 1
                                 << "John Smith\t+447700900001\tSent\n"
                                    "Ann Archer\t+447700900002\tNot sent: Number refused\n"
                                    "1 of 2 messages sent to 2 recipients: 1 not sent, 0 not confirmed. "
                                    "99 messages remaining.\n"
                                 << "" << 1;
    // The send count is 1 because the document reached the gateway, which then refused the logon.
    // With no balance in the answer, the summary ends without the remaining messages.
    QTest::newRow("logon refused") << "password" << QStringList{"--to", "John Smith", "--text", "Hi"} << 1
                                   << "John Smith\t+447700900001\tNot sent: Invalid username or password\n"
                                      "0 of 1 message sent to 1 recipient: 1 not sent, 0 not confirmed.\n"
                                   << "Invalid username or password" << 1;
    QTest::newRow("no connection") << "closed" << QStringList{"--to", "John Smith", "--text", "Hi"} << 1
                                   << "John Smith\t+447700900001\tNot sent: Connection refused\n"
                                      "0 of 1 message sent to 1 recipient: 1 not sent, 0 not confirmed.\n"
                                   << "Could not connect over the internet to Orvanto." << 0;
    // The gateway took the body and broke down before answering: it may have been sent.
    QTest::newRow("delivered, no answer") << "http500" << QStringList{"--to", "John Smith", "--text", "Hi"} << 3
                                          << "John Smith\t+447700900001\tNot confirmed\n"
                                             "0 of 1 message sent to 1 recipient: 0 not sent, 1 not confirmed.\n"
                                          << "" << 1;
    // Both messages were charged, so 98 remain, but the answer holds a result for the first only.
    // The second must be reported as unconfirmed rather than as failed, or a script might send it
    // again.
    QTest::newRow("not confirmed") << "one result" << aFriends << 3
                                   << "John Smith\t+447700900001\tSent\nAnn Archer\t+447700900002\tNot confirmed\n"
                                      "1 of 2 messages sent to 2 recipients: 0 not sent, 1 not confirmed. "
                                      "98 messages remaining.\n"
                                   << "" << 1;
    QTest::newRow("no recipient") << "" << QStringList{"--text", "Hi"} << 2 << ""
                                  << "Give at least one recipient with --to." << 0;
    // One unknown name stops the whole send: the members of the group named before it get nothing
    // either.
    QTest::newRow("unknown recipient") << "" << QStringList{"--to", "Friends", "--to", "Nobody", "--text", "Hi"} << 2
                                       << ""
                                       << "No contact, group or mobile number is called \"Nobody\"." << 0;
    // Typed as the Compose window's box would take it.
    QTest::newRow("number with spaces") << "" << QStringList{"--to", "+44 7700 900999", "--text", "Hi"} << 0
                                        << "+44 7700 900999\t+447700900999\tSent\n"
                                           "1 of 1 message sent to 1 recipient: 0 not sent, 0 not confirmed. "
                                           "99 messages remaining.\n"
                                        << "" << 1;
    // A "(0)" with nothing before it is the national trunk zero, as in the contact dialog.
    QTest::newRow("trunk zero in brackets") << "" << QStringList{"--to", "(0)7700-900321", "--text", "Hi"} << 0
                                            << "(0)7700-900321\t+447700900321\tSent\n"
                                               "1 of 1 message sent to 1 recipient: 0 not sent, 0 not confirmed. "
                                               "99 messages remaining.\n"
                                            << "" << 1;
    // One digit over the limit of 15, so this row guards the boundary itself.
    QTest::newRow("16 digits") << "" << QStringList{"--to", "+4477009009991234", "--text", "Hi"} << 2 << ""
                               << "\"+4477009009991234\" is not a mobile number: it has more than 15 digits." << 0;
    // The error is matched without the number in front of it. The length stays below the 128 KiB
    // that Linux usually allows for a single argument; a longer one would keep the program from
    // starting at all.
    QTest::newRow("120,000 digits") << "" << QStringList{"--to", QString(120000, u'7'), "--text", "Hi"} << 2 << ""
                                    << "is not a mobile number: it has more than 15 digits." << 0;
    QTest::newRow("unknown option") << "" << QStringList{"--to", "Friends", "--txt", "Hi"} << 2 << ""
                                    << "Unknown argument: --txt" << 0;
    QTest::newRow("text not allowed") << "" << QStringList{"--to", "Friends", "--text", "a_b"} << 2 << ""
                                      << "Character _ not allowed in text messages!" << 0;
    // One character over the limit of 472.
    QTest::newRow("text too long") << "" << QStringList{"--to", "Friends", "--text", QString(473, u'a')} << 2 << ""
                                   << "The text has 473 characters; a message holds at most 472." << 0;
    QTest::newRow("no account") << "no account" << aFriends << 4 << ""
                                << "No account is set up." << 0;
}

void TestCommandLine::exitCodes()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, sends);
    // The setups change what the child will meet. "password" registers the same user again with
    // another password, so the one saved in the profile no longer fits.
    if (setup == QStringLiteral("refuse"))
        m_objGateway->AddFailingNumber(QStringLiteral("447700900002"));
    else if (setup == QStringLiteral("password"))
        m_objGateway->AddAccount(kUser, QStringLiteral("something else"), 100);
    else if (setup == QStringLiteral("http500"))
        m_objGateway->SetMode(QSTestGateway::Mode::Http500);
    else if (setup == QStringLiteral("one result"))
        m_objGateway->SetResultLimit(1);
    else if (setup == QStringLiteral("no account"))
        Settings::SaveSetting(QStringLiteral("Account"), QStringLiteral("Username"), QString());
    // The port is read before the gateway is destroyed, and the profile is then pointed at it.
    // Nothing listens there any more, so the connection is refused at once and the program doesn't
    // have to wait for a timeout.
    if (setup == QStringLiteral("closed")) {
        const quint16 intPort = m_objGateway->Port();
        m_objGateway.reset();
        Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"),
                              QStringLiteral("http://127.0.0.1:%1").arg(intPort));
    }

    const Run objRun = Send(args);
    QCOMPARE(objRun.Out, out);
    // contains() is true for an empty string, so a row that expects no error needs the exact
    // comparison that follows.
    QVERIFY2(objRun.Err.contains(err), qPrintable(objRun.Err));
    if (err.isEmpty())
        QCOMPARE(objRun.Err, QString());
    QCOMPARE(objRun.ExitCode, exitCode);
    // In the "closed" row there is no gateway left to ask, so its expected count of sends is not
    // compared.
    if (m_objGateway)
        QCOMPARE(Sends().size(), sends);
    // Every send tried, failed or not, is in the history when the program has ended.
    const bool blnTried = exitCode == 0 || exitCode == 1 || exitCode == 3;
    QSSendHistory objHistory(QSSendHistory::DefaultFileName());
    // A send that never got a connection has its entry as well, while codes 2 and 4 leave the
    // history empty.
    QCOMPARE(objHistory.Sends(QString(), 0, 10).size(), blnTried ? 1 : 0);
}

void TestCommandLine::costNeedsYes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("balance");
    QTest::addColumn<int>("askAbove"); // -1: as a fresh profile has it
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("question"); // empty: none
    QTest::addColumn<int>("requests");     // balance requests and sends

    // At 320 letters the text takes 3 parts, so two recipients make 2 × 3 = 6 messages, one more
    // than the setting of 5 used in the first rows.
    const QString strLong = QString(320, u'a');
    const QString strNoYes = QStringLiteral(" Nothing was sent: add --yes to send.");
    // The balance is asked for only where it can decide.
    QTest::newRow("more than the setting")
        << QStringList{"--to", "Friends", "--text", strLong} << 100 << 5 << 5
        << QStringLiteral("This will send 6 messages (2 recipients \u00D7 3 parts); your balance is unknown.") +
               strNoYes
        << 0;
    // With --yes the balance is not asked for, so the send is the only request.
    QTest::newRow("more than the setting, --yes")
        << QStringList{"--to", "Friends", "--text", strLong, "--yes"} << 100 << 5 << 0 << "" << 1;
    // The same 6 messages pass in a fresh profile. The two requests are the one for the balance
    // and then the send.
    QTest::newRow("within the setting") << QStringList{"--to", "Friends", "--text", strLong} << 100 << -1 << 0 << ""
                                        << 2;
    // Two messages against a balance of 1: the one request is for the balance, and its answer
    // stops the send.
    QTest::newRow("over the balance")
        << QStringList{"--to", "Friends", "--text", "Hi"} << 1 << -1 << 5
        << QStringLiteral("This will send 2 messages (2 recipients \u00D7 1 part); your balance is 1.") + strNoYes << 1;
    // A balance that covers the send exactly, 2 for 2, is enough and raises no question.
    QTest::newRow("within the balance") << QStringList{"--to", "Friends", "--text", "Hi"} << 2 << -1 << 0 << "" << 2;
    QTest::newRow("one message, nothing left")
        << QStringList{"--to", "John Smith", "--text", "Hi"} << 0 << -1 << 5
        << QStringLiteral("This will send 1 message (1 recipient \u00D7 1 part); your balance is 0.") + strNoYes << 1;
    // With the setting at 0 even a single message is above it. The question is then certain, so no
    // balance is fetched and it is given as unknown.
    QTest::newRow("always ask")
        << QStringList{"--to", "John Smith", "--text", "Hi"} << 100 << 0 << 5
        << QStringLiteral("This will send 1 message (1 recipient \u00D7 1 part); your balance is unknown.") + strNoYes
        << 0;
}

void TestCommandLine::costNeedsYes()
{
    QFETCH(QStringList, args);
    QFETCH(int, balance);
    QFETCH(int, askAbove);
    QFETCH(int, exitCode);
    QFETCH(QString, question);
    QFETCH(int, requests);
    // Registers the account from init() again, so that the row's balance takes the place of the
    // 100.
    m_objGateway->AddAccount(kUser, kPassword, balance);
    // For -1 nothing is saved, which leaves the program to its own default.
    if (askAbove >= 0)
        Settings::SaveSetting(QStringLiteral("Account"), QStringLiteral("AskAboveMessages"), QString::number(askAbove));
    const Run objRun = Send(args);
    // The message carries both outputs, because an exit code alone wouldn't tell why a row failed.
    QVERIFY2(objRun.ExitCode == exitCode,
             qPrintable(QStringLiteral("exit %1\n%2%3").arg(objRun.ExitCode).arg(objRun.Out, objRun.Err)));
    if (!question.isEmpty()) {
        QCOMPARE(objRun.Err, QStringLiteral("quillsend: ") + question + QLatin1Char('\n'));
        QCOMPARE(objRun.Out, QString());
        QCOMPARE(Sends().size(), 0);
    } else {
        QVERIFY(objRun.Out.contains(QStringLiteral(" messages sent to ")));
    }
    // Counts balance requests as well as sends, which shows whether the program asked for the
    // balance needlessly.
    QCOMPARE(m_objGateway->RequestCount(), requests);
}

// Line breaks at the end are dropped, however many there are, and those inside the text reach the
// gateway as CR LF. A CR LF in the input must not be doubled.
void TestCommandLine::readsTheTextFromStandardInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text"); // as the gateway reads it
    QTest::newRow("line") << QByteArray("From cron\n") << "From cron";
    QTest::newRow("no newline") << QByteArray("From cron") << "From cron";
    QTest::newRow("two lines") << QByteArray("Line one\nLine two\n\n") << "Line one\r\nLine two";
    QTest::newRow("CR LF") << QByteArray("Line one\r\nLine two\r\n") << "Line one\r\nLine two";
    // The "e" is written as \x65 because a hex escape takes in every hex digit that follows, so a
    // plain "e" would become part of \x9f. The pound sign, C2 A3 in UTF-8, is character 163 and
    // reaches the gateway as a numeric reference.
    QTest::newRow("UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f\x65 \xc2\xa3") << QStringLiteral("Gr\u00FC\u00DFe &#163;");
    // More line breaks after the text than a script would leave are still within the bound.
    QTest::newRow("many line breaks") << QByteArray(150, 'a') + QByteArray(5000, '\n') << QString(150, u'a');
}

void TestCommandLine::readsTheTextFromStandardInput()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    // There is no --text here, which makes the program take the text from standard input.
    const Run objRun = Send({QStringLiteral("--to"), QStringLiteral("John Smith")}, input);
    QCOMPARE(objRun.Err, QString());
    QCOMPARE(objRun.ExitCode, 0);
    QCOMPARE(Sends().size(), 1);
    // The tags on both sides make this a check of the whole text: a line break left at either end
    // would fail it.
    QVERIFY2(Sends().first().contains(QStringLiteral("<TEXT>") + text + QStringLiteral("</TEXT>")),
             qPrintable(Sends().first()));
}

void TestCommandLine::standardInputBeyondAMessageIsRefused_data()
{
    QTest::addColumn<QByteArray>("input");
    // 1 << 20 is 1,048,576 bytes, far beyond the 472 characters a message holds.
    QTest::newRow("1 MB of text") << QByteArray(1 << 20, 'a');
    // As from /dev/zero: never read to its end.
    QTest::newRow("8 MB of zero bytes") << QByteArray(8 << 20, '\0');
}

void TestCommandLine::standardInputBeyondAMessageIsRefused()
{
    QFETCH(QByteArray, input);
    // --yes rules out the question about the cost, so the refusal can only come from the input.
    const Run objRun = Send({QStringLiteral("--to"), QStringLiteral("John Smith"), QStringLiteral("--yes")}, input);
    QCOMPARE(objRun.ExitCode, 2);
    QCOMPARE(objRun.Out, QString());
    QCOMPARE(objRun.Err, QStringLiteral("quillsend: The text on standard input is longer than a message can hold "
                                        "(472 characters at most); nothing was sent.\n"));
    // The input is judged before any contact with the gateway; not even the balance was asked for.
    QCOMPARE(m_objGateway->RequestCount(), 0);
}

void TestCommandLine::sendsWhileTheWindowProgramIsOpen()
{
    // A second copy of the program, with its window drawn off screen. It stays open during the
    // send, so both work on the same profile at the same time.
    QProcess objWindow;
    QProcessEnvironment objEnvironment = QProcessEnvironment::systemEnvironment();
    objEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    objWindow.setProcessEnvironment(objEnvironment);
    // What the window program writes to its error output appears in the test's own, where it helps
    // to explain a failed start.
    objWindow.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    objWindow.start(QStringLiteral(QS_APP_PATH), QStringList());
    QVERIFY(objWindow.waitForStarted(5000));
    // Up once it holds the one-copy lock and the phone book open, and has asked for the balance.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QSInstanceLock::DefaultPath()) &&
                                 QFileInfo::exists(m_strPhoneBook + QStringLiteral(".lock")) &&
                                 m_objGateway->Documents().size() == 1,
                             15000);
    const QString strFolder = QFileInfo(m_strPhoneBook).absolutePath();
    // Taken only after the window program is up, so that the files it makes while starting don't
    // count as changes.
    const QStringList aBefore = Snapshot(strFolder);

    const Run objRun = Send({QStringLiteral("--to"), QStringLiteral("Friends"), QStringLiteral("--text"),
                             QStringLiteral("While the window is open")});
    QCOMPARE(objRun.Err, QString());
    QCOMPARE(objRun.ExitCode, 0);
    QVERIFY(objRun.Out.endsWith(
        QStringLiteral("2 of 2 messages sent to 2 recipients: 0 not sent, 0 not confirmed. 98 messages remaining.\n")));
    // The gateway also has the window's balance request by now; Sends() leaves it out.
    QCOMPARE(Sends().size(), 1);
    // Nothing beside the phone book changed either: no lock taken over, no copy of the line it cannot read.
    QCOMPARE(Snapshot(strFolder), aBefore);
    // The send from the command line is recorded as the window's sends are.
    QSSendHistory objHistory(QSSendHistory::DefaultFileName());
    const QList<QSSendSummary> aRecorded = objHistory.Sends(QString(), 0, 10);
    QCOMPARE(aRecorded.size(), 1);
    QCOMPARE(aRecorded.first().Text, QStringLiteral("While the window is open"));
    QCOMPARE(aRecorded.first().Sent, 2);
    // The send must neither close nor crash the window program.
    QCOMPARE(objWindow.state(), QProcess::Running);
    // It has to be gone before cleanup() takes away the gateway and the profile it is using.
    objWindow.kill();
    objWindow.waitForFinished(5000);
}

void TestCommandLine::templateIsFilledForEachRecipient()
{
    UsePhoneBook(QStringLiteral("namefields.qpb"));
    {
        // The inner block closes the store again before the program opens the same file.
        QSSavedTexts objTexts(QSSavedTexts::DefaultFileName());
        QCOMPARE(objTexts.Save(QStringLiteral("Ready"), QStringLiteral("Dear <first name>,\nyour table"), false),
                 QSSavedTexts::Result::Done);
    }
    // The template is saved as "Ready"; the spaces around the name and its lower case must not
    // keep it from being found.
    const Run objRun = Send(
        {QStringLiteral("--to"), QStringLiteral("Clients"), QStringLiteral("--template"), QStringLiteral(" ready ")});
    QCOMPARE(objRun.Err, QString());
    QCOMPARE(objRun.ExitCode, 0);
    using Message = QPair<QString, QString>;
    // The second number has no name. Its placeholder vanishes together with the space before it,
    // so "Dear <first name>," becomes "Dear," with no gap before the comma.
    const QList<Message> aExpected{
        {QStringLiteral("447700900011"), QStringLiteral("Dear Zoe,\r\nyour table")},
        {QStringLiteral("447700900012"), QStringLiteral("Dear,\r\nyour table")},
        {QStringLiteral("447700900013"), QStringLiteral("Dear Ann,\r\nyour table")},
    };
    QCOMPARE(Received(), aExpected);
}

void TestCommandLine::templateIsRefusedWhenUnknownOrBesideAText_data()
{
    QTest::addColumn<QStringList>("aArgs");
    QTest::addColumn<QByteArray>("bytInput");
    QTest::addColumn<QString>("strError");
    const QStringList aTo{QStringLiteral("--to"), QStringLiteral("07700 900001")};
    QTest::newRow("unknown") << aTo + QStringList{QStringLiteral("--template"), QStringLiteral("Nope")} << QByteArray()
                             << QStringLiteral("No text is saved as \"Nope\".");
    // This row also covers the form with an equals sign; the others give the name as a separate
    // argument.
    QTest::newRow("with --text") << aTo + QStringList{QStringLiteral("--template=Ready"), QStringLiteral("--text"),
                                                      QStringLiteral("Hi")}
                                 << QByteArray() << QStringLiteral("Give either --template or --text, not both.");
    // Only this row sends something on standard input. In the others the input is empty and
    // closed, which counts as no text, so it doesn't clash with --template.
    QTest::newRow("with standard input") << aTo + QStringList{QStringLiteral("--template"), QStringLiteral("Ready")}
                                         << QByteArray("Hi\n")
                                         << QStringLiteral(
                                                "Give either --template or a text on standard input, not both.");
    // Repeating the option is refused even though both name the same text.
    QTest::newRow("twice") << aTo + QStringList{QStringLiteral("--template"), QStringLiteral("Ready"),
                                                QStringLiteral("--template"), QStringLiteral("Ready")}
                           << QByteArray() << QStringLiteral("--template may be given once only.");
}

void TestCommandLine::templateIsRefusedWhenUnknownOrBesideAText()
{
    QFETCH(QStringList, aArgs);
    QFETCH(QByteArray, bytInput);
    QFETCH(QString, strError);
    {
        QSSavedTexts objTexts(QSSavedTexts::DefaultFileName());
        // The text is saved for every row, so the clashing rows can't fail merely because "Ready"
        // is unknown.
        QCOMPARE(objTexts.Save(QStringLiteral("Ready"), QStringLiteral("Your table"), false),
                 QSSavedTexts::Result::Done);
    }
    const Run objRun = Send(aArgs, bytInput);
    QCOMPARE(objRun.Err, QStringLiteral("quillsend: ") + strError + QLatin1Char('\n'));
    QCOMPARE(objRun.ExitCode, 2);
    QCOMPARE(Sends(), QStringList());
}

// This main creates a QCoreApplication, which gives the gateway its event loop without needing a
// display. The methods defined below it still run: Qt Test takes the slots from the class
// declaration, in the order they are declared there.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

void TestCommandLine::eachPersonReceivesTheirOwnText()
{
    UsePhoneBook(QStringLiteral("namefields.qpb"));
    // The group holds one number twice; the typed number is Zoë's again; the
    // last number names no one, so its name is the number itself.
    const Run objRun = Send({QStringLiteral("--to"), QStringLiteral("Clients"), QStringLiteral("--to"),
                             QStringLiteral("07700 900011"), QStringLiteral("--to"), QStringLiteral("+447700900099"),
                             QStringLiteral("--text"), QStringLiteral("Dear <name>, hi <FIRST NAME>. <b>")});
    QCOMPARE(objRun.Err, QString());
    QCOMPARE(objRun.ExitCode, 0);
    using Message = QPair<QString, QString>;
    // Placeholders are found in any case. "<b>" is none, so it stays in the text, escaped for the
    // XML. The contact's name is spelled with plain letters in the text, while the output keeps it
    // as it stands in the phone book. A number that stands for its own name must not end up in the
    // greeting.
    const QList<Message> aExpected{
        {QStringLiteral("447700900011"), QStringLiteral("Dear Zoe Lukasik, hi Zoe. &lt;b&gt;")},
        {QStringLiteral("447700900012"), QStringLiteral("Dear, hi. &lt;b&gt;")},
        {QStringLiteral("447700900013"), QStringLiteral("Dear Ann Archer, hi Ann. &lt;b&gt;")},
        {QStringLiteral("447700900099"), QStringLiteral("Dear, hi. &lt;b&gt;")},
    };
    QCOMPARE(Received(), aExpected);
    // Each phone is listed once, with the first contact's name.
    QCOMPARE(objRun.Out, QStringLiteral("Zo\u00EB \u0141ukasik\t+447700900011\tSent\n"
                                        "07700900012\t+447700900012\tSent\n"
                                        "Ann Archer\t+447700900013\tSent\n"
                                        "+447700900099\t+447700900099\tSent\n"
                                        "4 of 4 messages sent to 4 recipients: 0 not sent, 0 not confirmed. "
                                        "96 messages remaining.\n"));
}

void TestCommandLine::textTooLongForSomeoneIsRefusedNamingThem()
{
    UsePhoneBook(QStringLiteral("namefields.qpb"));
    // The length is judged after the name is filled in. Bartholomew's name has 34 characters, so
    // his text is 440 + 1 + 34 = 475, over the limit of 472; Ann Archer's is 440 + 1 + 10 = 451
    // and would fit.
    const Run objRun =
        Send({QStringLiteral("--to"), QStringLiteral("Long"), QStringLiteral("--to"), QStringLiteral("Ann Archer"),
              QStringLiteral("--yes"), QStringLiteral("--text"), QString(440, u'x') + QStringLiteral(" <name>")});
    QCOMPARE(objRun.ExitCode, 1);
    QVERIFY2(objRun.Err.contains(QStringLiteral("Bartholomew Fitzgerald-Worthington (+447700900014)")),
             qPrintable(objRun.Err));
    // Only the people whose text is too long may be named, though nobody is sent anything.
    QVERIFY(!objRun.Err.contains(QStringLiteral("Ann Archer")));
    QCOMPARE(m_objGateway->RequestCount(), 0);
}

void TestCommandLine::duplicatesLeftOutAreCountedInTheQuestion()
{
    UsePhoneBook(QStringLiteral("namefields.qpb"));
    // A balance of 2 is below the 3 messages that remain, which forces the question whose wording
    // is checked here.
    m_objGateway->AddAccount(kUser, kPassword, 2);
    // A typed number, then the group that holds it; Ann's shop shares her number.
    const QStringList aArgs{QStringLiteral("--to"),   QStringLiteral("07700 900012"),
                            QStringLiteral("--to"),   QStringLiteral("Clients"),
                            QStringLiteral("--text"), QStringLiteral("Hi <first name>")};
    const Run objRun = Send(aArgs);
    QCOMPARE(objRun.ExitCode, 5);
    QVERIFY2(objRun.Err.contains(QStringLiteral("This will send 3 messages (3 recipients \u00D7 1 part)")),
             qPrintable(objRun.Err));
    // The typed number plus the four entries of the group make 5 recipients. The group's entry for
    // the typed number and Ann's shop repeat a phone, so 2 are left out and 3 remain.
    QVERIFY2(objRun.Err.contains(QStringLiteral("2 recipients have a number already in this send and are left out")),
             qPrintable(objRun.Err));
    QCOMPARE(Sends().size(), 0);
}

void TestCommandLine::DoNotText(const QStringList &aNumbers)
{
    // The table is read once: this process's numbers are read as the program's are.
    static const bool s_blnLoaded = [] {
        // Without the country table this process couldn't bring a number such as 07700 900013 to
        // the form that the program compares. The static variable makes later calls skip the load.
        gCountries.LoadCountries(QStringLiteral(QS_COUNTRIES_CSV), QString());
        return true;
    }();
    Q_UNUSED(s_blnLoaded);
    // A local object, so the store is closed again before the test starts the program.
    QSDoNotText objList(QSDoNotText::DefaultFileName());
    for (const QString &strNumber : aNumbers)
        QVERIFY2(objList.Add(strNumber), qPrintable(objList.Error()));
}

void TestCommandLine::doNotTextNumbersAreLeftOutHoweverReached()
{
    UsePhoneBook(QStringLiteral("namefields.qpb"));
    // Through the group (07700900012, and Ann's Shop sharing Ann's number),
    // a contact by name (Ann Archer) and a typed number.
    DoNotText({QStringLiteral("+447700900012"), QStringLiteral("07700 900013"), QStringLiteral("0044 7700 900099")});
    const QStringList aArgs{QStringLiteral("--to"),   QStringLiteral("Clients"),
                            QStringLiteral("--to"),   QStringLiteral("Ann Archer"),
                            QStringLiteral("--to"),   QStringLiteral("07700 900099"),
                            QStringLiteral("--to"),   QStringLiteral("+447700900098"),
                            QStringLiteral("--text"), QStringLiteral("Hi <first name>")};
    // Two messages would need no question; leaving people out always asks.
    const Run objAsked = Send(aArgs);
    QCOMPARE(objAsked.ExitCode, 5);
    // The four are 07700900012, Ann Archer, her shop and the typed number. Ann is reached through
    // the group and again by name but counts once, while the shop counts separately although it
    // shares her number.
    QVERIFY2(objAsked.Err.contains(QStringLiteral("4 recipients asked not to be texted and are left out")),
             qPrintable(objAsked.Err));
    QCOMPARE(Sends().size(), 0);

    // --yes agrees to leaving those people out; it doesn't bring them back into the send.
    const Run objRun = Send(aArgs + QStringList{QStringLiteral("--yes")});
    QCOMPARE(objRun.Err, QString());
    QCOMPARE(objRun.ExitCode, 0);
    using Message = QPair<QString, QString>;
    QCOMPARE(Received(), QList<Message>({{QStringLiteral("447700900011"), QStringLiteral("Hi Zoe")},
                                         {QStringLiteral("447700900098"), QStringLiteral("Hi")}}));
    // Only the beginning is compared, which leaves the rest of the summary line free.
    QVERIFY2(objRun.Out.startsWith(QStringLiteral("Zo\u00EB \u0141ukasik\t+447700900011\tSent\n"
                                                  "+447700900098\t+447700900098\tSent\n"
                                                  "2 of 2 messages sent to 2 recipients")),
             qPrintable(objRun.Out));
}

void TestCommandLine::oneLeftOutIsAskedAboutInTheSingular()
{
    UsePhoneBook(QStringLiteral("namefields.qpb"));
    DoNotText({QStringLiteral("07700900014")});
    // Leaving Ann Archer alone makes a single message, well within the balance. The question can
    // therefore only come from the person left out.
    const Run objRun = Send({QStringLiteral("--to"), QStringLiteral("Long"), QStringLiteral("--to"),
                             QStringLiteral("Ann Archer"), QStringLiteral("--text"), QStringLiteral("Hi")});
    QCOMPARE(objRun.ExitCode, 5);
    QVERIFY2(objRun.Err.contains(QStringLiteral("1 recipient asked not to be texted and is left out")),
             qPrintable(objRun.Err));
    QCOMPARE(Sends().size(), 0);
}

void TestCommandLine::aSendLeftWithNoOneSendsNothingAndSaysWhy()
{
    UsePhoneBook(QStringLiteral("namefields.qpb"));
    DoNotText({QStringLiteral("07700900013"), QStringLiteral("+447700900099")});
    const Run objOne = Send({QStringLiteral("--to"), QStringLiteral("Ann Archer"), QStringLiteral("--yes"),
                             QStringLiteral("--text"), QStringLiteral("Hi")});
    // Exit code 7 tells a script that there was no one left to text. --yes can't change that.
    QCOMPARE(objOne.ExitCode, 7);
    QVERIFY2(objOne.Err.contains(QStringLiteral("The only recipient asked not to be texted. Message was not sent.")),
             qPrintable(objOne.Err));
    // Ann and her shop share a number but are counted as two recipients, which makes 3 with the
    // typed one.
    const Run objAll = Send({QStringLiteral("--to"), QStringLiteral("Ann Archer"), QStringLiteral("--to"),
                             QStringLiteral("Ann's Shop"), QStringLiteral("--to"), QStringLiteral("07700900099"),
                             QStringLiteral("--yes"), QStringLiteral("--text"), QStringLiteral("Hi")});
    QCOMPARE(objAll.ExitCode, 7);
    QVERIFY2(objAll.Err.contains(QStringLiteral("All 3 recipients asked not to be texted. Message was not sent.")),
             qPrintable(objAll.Err));
    QCOMPARE(objAll.Out, QString());
    // Covers both runs: with no one left, not even the balance is asked for.
    QCOMPARE(m_objGateway->RequestCount(), 0);
}

void TestCommandLine::aListThatCannotBeReadRefusesTheSend_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("reason");
    QTest::newRow("damaged") << QStringLiteral("history_garbage.sqlite")
                             << QStringLiteral("It is damaged, or it is not a history of sent messages.");
    // "newer" names no file; the test builds that case from an older fixture.
    QTest::newRow("newer version") << QStringLiteral("newer")
                                   << QStringLiteral("It was written by a newer version of Quillsend.");
}

// The do-not-text list is kept in the same file as the history of sends. A file that can't be read
// therefore has to stop the send, even for a number that may not be on the list.
void TestCommandLine::aListThatCannotBeReadRefusesTheSend()
{
    QFETCH(QString, fixture);
    QFETCH(QString, reason);
    const FixtureFolder objFixtures(QStringLiteral("messaging"));
    QByteArray bytHistory =
        objFixtures.Read(fixture == QStringLiteral("newer") ? QStringLiteral("history_v1.sqlite") : fixture);
    // The version takes the four bytes from 60 to 63 with the lowest last, so changing byte 63 is
    // enough as long as the number fits in one byte. One above the current version is the smallest
    // that counts as newer.
    if (fixture == QStringLiteral("newer"))
        bytHistory[63] = char(QSSendHistory::SchemaVersion + 1); // user_version, big-endian at offset 60
    const QString strHistory = QSSendHistory::DefaultFileName();
    // No run has taken place yet, so the folder may not exist.
    QVERIFY(QDir().mkpath(QFileInfo(strHistory).path()));
    QVERIFY(WriteFile(strHistory, bytHistory));
    // One typed number: a send that would need no question at all.
    const Run objRun = Send({QStringLiteral("--to"), QStringLiteral("07700 900001"), QStringLiteral("--yes"),
                             QStringLiteral("--text"), QStringLiteral("Hi")});
    QCOMPARE(objRun.ExitCode, 8);
    // The path is printed with the separators of the platform, so the expected one has to be
    // converted as well.
    QVERIFY2(objRun.Err.contains(QStringLiteral("The do-not-text list cannot be read from ") +
                                 QDir::toNativeSeparators(strHistory)),
             qPrintable(objRun.Err));
    QVERIFY2(objRun.Err.contains(reason), qPrintable(objRun.Err));
    QVERIFY2(objRun.Err.contains(QStringLiteral("Message was not sent, so that no one on the list is texted.")),
             qPrintable(objRun.Err));
    QCOMPARE(objRun.Out, QString());
    QCOMPARE(m_objGateway->RequestCount(), 0);
    // The file must be left byte for byte as it was: neither repaired, replaced nor converted, so
    // nothing in it is lost.
    QCOMPARE(ReadFile(strHistory), bytHistory);
}
