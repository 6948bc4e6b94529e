// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Encodings.h"
#include "core/Settings.h"
#include "messaging/QSDoNotText.h"
#include "messaging/QSSendHistory.h"
#include "messaging/QSSendOrder.h"
#include "messaging/QSSendPlan.h"
#include "messaging/Retry.h"
#include "messaging/SendingSMS.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"

#include "QSTestGateway.h"
#include "ScriptedToolkit.h"
#include "SendFixtures.h"
#include "SendingWindows.h"
#include "TestFiles.h"
#include "TestFolders.h"
#include "WhenModalShows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <array>
#include <memory>
#include <vector>

namespace {

// Checks what the history of sent messages keeps after a send, how it is searched, paged and
// retried from, and what happens when its file is damaged, newer, old or impossible to write. Most
// tests put a file in place if they need one, send to three made-up contacts through the test
// gateway, and then read the result back from the shared history or the raw file. Others open a
// history of their own under the test's folders and fill it directly. Answers to message boxes and
// handlers for modal windows are set up before the send that brings them up.
const FixtureFolder kFixtures(QStringLiteral("messaging"));

// These two values are unusual enough to be searched for in the raw bytes of the history's files,
// where a short word could turn up by chance.
const QString kUser = QStringLiteral("history-user");
const QString kPassword = QStringLiteral("pa55-history-secret");

// Must run before anything opens the shared history. The folder is made first, because a fresh
// profile may not have it. A failed check in here returns from this helper only: the failure is
// recorded, but the calling test goes on.
void PutHistoryFile(const QByteArray &bytContent)
{
    const QString strPath = QSSendHistory::DefaultFileName();
    QDir().mkpath(QFileInfo(strPath).path());
    QFile objFile(strPath);
    QVERIFY(objFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(objFile.write(bytContent), bytContent.size());
}

// The caller must hold on to the returned object for as long as it uses List. The second name
// contains & and angle brackets, so a name that is not escaped on its way to the gateway, or not
// kept as it was, shows up. The numbers have no country code; the records show them with +44.
std::unique_ptr<TestRecipients> ThreeContacts()
{
    return MakeRecipients({{QStringLiteral("Ann Smith"), QStringLiteral("7700900001")},
                           {QStringLiteral("Bob & Co <UK>"), QStringLiteral("7700900002")},
                           {QStringLiteral("Cy"), QStringLiteral("7700900003")}});
}

// The fixture's bytes are Windows-1252, so they are decoded before use. The text is long enough
// for two parts, which is why a send to the three contacts makes 3 × 2 = 6 messages.
QString MessageText()
{
    return Encodings::FromWindows1252(kFixtures.Read(QStringLiteral("message_200.txt")));
}

// "status|name|mobile|info" of each recorded message.
QStringList Rows(const QSMessageRequests &aRequests)
{
    QStringList aRows;
    for (const QSMessageRequest &objRequest : aRequests) {
        // The missing response is tested first, since there is no IsOK to read without one. It is
        // a third outcome and not a kind of failure.
        const QString strStatus = !objRequest.Response        ? QStringLiteral("Not confirmed")
                                  : objRequest.Response->IsOK ? QStringLiteral("Sent")
                                                              : QStringLiteral("Not sent");
        aRows.append(QStringList{strStatus, objRequest.Name, objRequest.InternationalMobile,
                                 objRequest.Response ? objRequest.Response->Info : QString()}
                         .join(u'|'));
    }
    return aRows;
}

// Builds a message as it looks after a send. True or false for blnOK gives it a response with ID 1
// and an empty Info; std::nullopt leaves it without a response, which is how an unconfirmed
// message is told apart.
QSMessageRequest Request(const QString &strName, const QString &strMobile, const QString &strText,
                         std::optional<bool> blnOK)
{
    QSMessageRequest objRequest;
    objRequest.Name = strName;
    objRequest.InternationalMobile = strMobile;
    objRequest.Message = strText;
    if (blnOK)
        objRequest.Response = QSMessageResponse{1, *blnOK, QString()};
    return objRequest;
}

} // namespace

// QObject has to be the first base for moc to work. The gateway, the toolkit and the folders used
// through m_ members come from the other base.
class TestSendHistory : public QObject, public SendingTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sendIsRecordedWithEveryResult();
    void eachPersonsOwnTextIsRecorded();
    void unansweredSendsAreRecordedAsNotConfirmed();
    void sendsThatReachedNoGatewayAreRecordedAsNotSent();
    void noAccountDataGoesIntoTheHistory();
    void damagedFileIsKeptBesideAndANewOneStarted_data();
    void damagedFileIsKeptBesideAndANewOneStarted();
    void damagedSendsKeepTheDoNotTextListInTheNewHistory();
    void unwritableHistoryIsToldOnceAndSendGoesOn();
    void versionOneFileIsReadAndWritten();
    void newerFileIsLeftUntouched();
    void sendIsRefusedWhileTheDoNotTextListCannotBeRead_data();
    void sendIsRefusedWhileTheDoNotTextListCannotBeRead();
    void searchFindsTextNameOrNumber_data();
    void searchFindsTextNameOrNumber();
    void listIsNewestFirstInPages();
    void gatewayInfoIsKeptAsGiven();
    void partsJoinBackIntoTheText_data();
    void partsJoinBackIntoTheText();
    void retryChoosesByOutcome();
    void twoSendsAtOnceOnAFreshProfileLoseNothing();

private:
    bool Send();
    // Posts the send's messages as they are, as a send the order has let through does.
    bool Post();
};

void TestSendHistory::init()
{
    // Every warning but the offscreen platform's own fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support propagateSizeHints)")));
    // Qt Test calls init() and cleanup() around each test function, and around each row of a test
    // with data, so one row's gateway and boxes are not counted in the next.
    StartSending(kUser, kPassword);
}

void TestSendHistory::cleanup()
{
    StopSending();
}

// Goes the whole way of a normal send, including the check of the do-not-text list, and so is
// refused when that list cannot be read. The result is false as soon as one message is not
// confirmed as sent. The remaining balance is handed back through intRemaining, which the tests do
// not need, as they read the balance from the history.
bool TestSendHistory::Send()
{
    const auto objRecipients = ThreeContacts();
    QSMessage objMessage;
    objMessage.SetText(MessageText());
    qint16 intRemaining = -1;
    return SendingSMS::SendMessage(kUser, kPassword, QStringLiteral("me@example.org"), objRecipients->List, objMessage,
                                   intRemaining);
}

// Plans the same six messages as Send() but hands them straight to SendingSMS::Post(), past the
// check of the do-not-text list. The tests with a bad history file need this: through Send() they
// would be refused and never get as far as recording.
bool TestSendHistory::Post()
{
    const auto objRecipients = ThreeContacts();
    QSMessage objMessage;
    objMessage.SetText(MessageText());
    const QSSendPlan objPlan = QSSendPlan::Of(objRecipients->List, objMessage);
    return SendingSMS::Post({kUser, kPassword, QStringLiteral("me@example.org")}, objPlan.Requests,
                            QStringLiteral("To: three"))
        .Succeeded();
}

void TestSendHistory::sendIsRecordedWithEveryResult()
{
    // Bob's number fails for both of his parts, so of the 6 messages 4 are sent and 2 are not.
    m_objGateway->AddFailingNumber(QStringLiteral("447700900002"));
    // Set up before the send, because the results window is modal and has to be closed while
    // Send() is still running.
    WhenModalShows(QStringLiteral("SendResults"), [](QWidget *frmResults) {
        frmResults->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
    QVERIFY(!Send());
    // A partly failed send is told in the results window alone, without a message box on top.
    QVERIFY(m_objToolkit->Boxes().isEmpty());

    QSSendHistory &objHistory = QSSendHistory::Shared();
    const QList<QSSendSummary> aSends = objHistory.Sends(QString(), 0, 10);
    QCOMPARE(aSends.size(), 1);
    const QSSendSummary &objSend = aSends.first();
    QCOMPARE(objSend.Text, MessageText());
    QCOMPARE(objSend.Description, QStringLiteral("To: Friends"));
    QCOMPARE(objSend.Recipients, 3);
    QCOMPARE(objSend.Sent, 4);
    QCOMPARE(objSend.NotSent, 2);
    QCOMPARE(objSend.NotConfirmed, 0);
    QCOMPARE(objSend.Balance, qint16(96));
    QCOMPARE(objSend.ResultCode, SendingSMS::CodeSomeFailed);
    QCOMPARE(objSend.Error, QStringLiteral("2 messages failed out of 6"));
    // Compared in UTC with a minute's leeway in either direction. A local time stored as if it
    // were UTC would be off by far more in most time zones.
    QVERIFY(qAbs(objSend.SentAt.secsTo(QDateTime::currentDateTimeUtc())) < 60);

    const QSMessageRequests aMessages = objHistory.Messages(objSend.ID);
    QCOMPARE(aMessages.size(), 6);
    // The messages come back in the order they were sent, person by person with two parts each:
    // rows 0 and 1 are Ann's, 2 and 3 Bob's, 4 and 5 Cy's.
    QStringList aRows = Rows(aMessages);
    QCOMPARE(aRows[0], QStringLiteral("Sent|Ann Smith|+447700900001|Queued"));
    QVERIFY2(aRows[2].startsWith(QStringLiteral("Not sent|Bob & Co <UK>|+447700900002|")), qPrintable(aRows[2]));
    // The row checked just above began with "Not sent", which Rows() writes only when there is a
    // response, so it can be dereferenced here.
    QVERIFY(!aMessages[2].Response->Info.isEmpty());
    QCOMPARE(aRows[5], QStringLiteral("Sent|Cy|+447700900003|Queued"));
    QSMessage objMessage;
    objMessage.SetText(MessageText());
    // Each message keeps its own part as it was sent, while the summary checked earlier gives the
    // whole text.
    QCOMPARE(aMessages[4].Message, objMessage.MessageParts()[0]);
    QCOMPARE(aMessages[5].Message, objMessage.MessageParts()[1]);

    const QFileInfo objFile(objHistory.FileName());
    QCOMPARE(objFile.absoluteFilePath(),
             QFileInfo(m_objFolders->Path(QStringLiteral("data/Orvanto/Quillsend/history.sqlite"))).absoluteFilePath());
    // The mask 0x7077 keeps the owner, group and other bits and drops the 0x0700 ones, which Qt
    // reports for the current user and which repeat the owner's here. What is left must be read
    // and write for the owner and nothing for anyone else, mode 600; the folder below also needs
    // the execute bit, mode 700.
    QCOMPARE(objFile.permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(QFileInfo(objFile.absolutePath()).permissions() & 0x7077,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(objHistory.FileSchemaVersion(), QSSendHistory::SchemaVersion);
}

void TestSendHistory::eachPersonsOwnTextIsRecorded()
{
    const auto objRecipients = ThreeContacts();
    QSMessage objMessage;
    // With the placeholder as typed the text has 150 + 13 = 163 characters, too long for one part
    // of 160. Filled in, Ann's has 154. The three messages expected below therefore also show that
    // names are put in before the text is split.
    objMessage.SetText(QString(150, u'x') + QStringLiteral(" <first name>"));
    // Each person's text is their own, none like another's.
    const QSMessageRequests aSent = QSSendPlan::Of(objRecipients->List, objMessage).Requests;
    // A file of its own, filled through Add(), keeps this test clear of the gateway and the shared
    // history.
    QSSendHistory objHistory(m_objFolders->Path(QStringLiteral("own.sqlite")));
    const qint64 lngID = objHistory.Add(aSent, QStringLiteral("To: Friends"), 0, QString(), -1);
    QVERIFY(lngID > 0);
    const QSMessageRequests aRead = objHistory.Messages(lngID);
    QCOMPARE(aRead.size(), 3);
    QCOMPARE(aRead[0].Message, QString(150, u'x') + QStringLiteral(" Ann"));
    QCOMPARE(aRead[1].Message, QString(150, u'x') + QStringLiteral(" Bob"));
    QCOMPARE(aRead[2].Message, QString(150, u'x') + QStringLiteral(" Cy"));
}

void TestSendHistory::unansweredSendsAreRecordedAsNotConfirmed()
{
    // The answer breaks off after the first result: the rest may have gone out.
    m_objGateway->SetMode(QSTestGateway::Mode::CutClose);
    WhenModalShows(QStringLiteral("SendResults"), [](QWidget *frmResults) {
        frmResults->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
    QVERIFY(!Send());
    const QList<QSSendSummary> aSends = QSSendHistory::Shared().Sends(QString(), 0, 10);
    QCOMPARE(aSends.size(), 1);
    // One result arrived before the break, so 1 of the 6 messages counts as sent and the other 5
    // stay open. The balance was not received either and is recorded as -1.
    QCOMPARE(aSends.first().Sent, 1);
    QCOMPARE(aSends.first().NotConfirmed, 5);
    QCOMPARE(aSends.first().Balance, qint16(-1));
    const QStringList aRows = Rows(QSSendHistory::Shared().Messages(aSends.first().ID));
    // The row ends in a bare separator because a message without a response has no Info to show.
    QCOMPARE(aRows.last(), QStringLiteral("Not confirmed|Cy|+447700900003|"));
}

void TestSendHistory::sendsThatReachedNoGatewayAreRecordedAsNotSent()
{
    // Told "Message was not sent", so recorded so, and sent again by default.
    const quint16 intPort = m_objGateway->Port();
    // The port was read first, because it cannot be asked for once the gateway is gone. With
    // nothing listening there, the connection is refused at once, which proves that no message can
    // have gone out.
    m_objGateway.reset();
    Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"),
                          QStringLiteral("http://127.0.0.1:%1").arg(intPort));
    m_objToolkit->Answer(Toolkit::Answer::OK);
    QVERIFY(!Send());
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QVERIFY(
        m_objToolkit->Boxes().first().Text.endsWith(QStringLiteral("Message was not sent.\r\n\r\n"
                                                                   "Please check you are connected to the internet.")));
    const QList<QSSendSummary> aSends = QSSendHistory::Shared().Sends(QString(), 0, 10);
    QCOMPARE(aSends.size(), 1);
    QCOMPARE(aSends.first().Sent, 0);
    // All 6 count as not sent and none as unconfirmed, unlike after an answer that breaks off. The
    // reason for the failure is kept with the messages, as the last row shows.
    QCOMPARE(aSends.first().NotSent, 6);
    QCOMPARE(aSends.first().NotConfirmed, 0);
    QCOMPARE(Rows(QSSendHistory::Shared().Messages(aSends.first().ID)).last(),
             QStringLiteral("Not sent|Cy|+447700900003|Connection refused"));
}

void TestSendHistory::noAccountDataGoesIntoTheHistory()
{
    QVERIFY(Send());
    QCOMPARE(QSSendHistory::Shared().Sends(QString(), 0, 10).size(), 1);
    QByteArray bytAll;
    // Every file in the folder is read, not just the database, because SQLite can hold recent
    // changes in files beside it, such as the write-ahead log.
    for (const QString &strName : QDir(QFileInfo(QSSendHistory::DefaultFileName()).path()).entryList(QDir::Files)) {
        QFile objFile(QFileInfo(QSSendHistory::DefaultFileName()).path() + u'/' + strName);
        QVERIFY(objFile.open(QIODevice::ReadOnly));
        bytAll += objFile.readAll();
    }
    // This is the control for the checks that follow: a recorded name is found in the bytes, so
    // the send is really in them and the absence of the account's data means something.
    QVERIFY(bytAll.contains("Ann Smith"));
    QVERIFY(!bytAll.contains(kPassword.toUtf8()));
    QVERIFY(!bytAll.contains(kUser.toUtf8()));
    QVERIFY(!bytAll.contains("me@example.org"));
}

void TestSendHistory::damagedFileIsKeptBesideAndANewOneStarted_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("not a database") << QStringLiteral("history_garbage.sqlite");
    QTest::newRow("damaged pages") << QStringLiteral("history_corrupt.sqlite");
}

// Puts a bad file in place and posts past the list check, so that the damage is met while
// recording. The old file must then be found beside the new one, unchanged and named after the
// time, the user must be told once, and the new history must work for a normal send.
void TestSendHistory::damagedFileIsKeptBesideAndANewOneStarted()
{
    QFETCH(QString, fixture);
    const QByteArray bytDamaged = kFixtures.Read(fixture);
    PutHistoryFile(bytDamaged);
    m_objToolkit->Answer(Toolkit::Answer::OK);
    // A send ordered now is refused (the list in the file cannot be read); one
    // posted as the file goes bad finds it so when it is recorded.
    QVERIFY(Post());
    // Flushed before the boxes are counted, so that whatever this still brings up is counted too.
    QSSendHistory::Flush();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);

    const QString strFolder = QFileInfo(QSSendHistory::DefaultFileName()).path();
    const QStringList aKept =
        QDir(strFolder).entryList({QStringLiteral("history.sqlite.damaged-*")}, QDir::Files, QDir::Name);
    QCOMPARE(aKept.size(), 1);
    // The name ends in eight digits, a dash and six digits with nothing after them. The exact
    // value depends on the clock, so only its form is checked.
    QVERIFY2(QRegularExpression(QStringLiteral("^history\\.sqlite\\.damaged-\\d{8}-\\d{6}$"))
                 .match(aKept.first())
                 .hasMatch(),
             qPrintable(aKept.first()));
    QFile objKept(strFolder + u'/' + aKept.first());
    QVERIFY(objKept.open(QIODevice::ReadOnly));
    // Compared byte for byte: a file that may still be rescued must be moved aside without being
    // repaired or written to on the way.
    QCOMPARE(objKept.readAll(), bytDamaged);
    // Neither file gives a do-not-text list to carry over, and the user is told so.
    QCOMPARE(m_objToolkit->Boxes().first().Text,
             QStringLiteral("The history of sent messages was damaged. It has been kept as ") +
                 QDir::toNativeSeparators(objKept.fileName()) +
                 QStringLiteral(" and a new history has been started.\r\n\r\nThe do-not-text list in it could "
                                "not be read, so the new list is empty: please add its numbers again."));
    QCOMPARE(m_objToolkit->Boxes().first().MsgIcon, Toolkit::Icon::Exclamation);

    // The new history took the send, and the next one goes in without a word.
    QCOMPARE(QSSendHistory::Shared().Sends(QString(), 0, 10).size(), 1);
    // This one goes through Send(), which also shows that the new file's do-not-text list can be
    // read again. The number of boxes must stay at 1 and the number of sends grow to 2.
    QVERIFY(Send());
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(QSSendHistory::Shared().Sends(QString(), 0, 10).size(), 2);
}

void TestSendHistory::damagedSendsKeepTheDoNotTextListInTheNewHistory()
{
    // Numbers are listed in international form, which needs the countries.
    gCountries.LoadCountries();
    // The country list is global, so it is cleared on any way out, including the early return of a
    // failed check.
    const auto objNoCountries = qScopeGuard([] { gCountries.Clear(); });
    // A history whose sends table is damaged while its do-not-text list reads whole.
    const QString strBuilt = m_objFolders->Path(QStringLiteral("built.sqlite"));
    QList<QSDoNotText::Entry> aListed;
    {
        // The list and the history are opened on the same file, each making its own part of it.
        // The block closes both before the file is handled as raw bytes.
        QSDoNotText objList(strBuilt);
        QVERIFY2(objList.Add(QStringLiteral("+447700900001")), qPrintable(objList.Error()));
        QVERIFY(objList.Add(QStringLiteral("+33612345678")));
        aListed = objList.List().value();
        QSSendHistory objHistory(strBuilt);
        QVERIFY(objHistory.Add({Request(QStringLiteral("Cy"), QStringLiteral("447700900003"), MessageText(), true)},
                               QStringLiteral("To: Cy"), 1, QString(), 10) > 0);
    }
    qint64 lngPage = 0;
    qint64 lngPageSize = 0;
    {
        // A named connection leaves the default one alone. The inner block matters: the query and
        // the database object must be gone before removeDatabase(), or Qt warns that the
        // connection is still in use, and a warning fails the test.
        QSqlDatabase objDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("built"));
        objDatabase.setDatabaseName(strBuilt);
        QVERIFY(objDatabase.open());
        QSqlQuery objQuery(objDatabase);
        // Brings everything from the write-ahead log into the main file and empties the log. Only
        // the main file is read and damaged below, so content left in the log would be missing
        // from the copy.
        QVERIFY(objQuery.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        // The root page is where SQLite starts reading a table. Its number and the page size are
        // enough to find the bytes of the sends table in the file.
        QVERIFY(objQuery.exec(QStringLiteral("SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                                             "sqlite_master WHERE name = 'sends'")) &&
                objQuery.next());
        lngPage = objQuery.value(0).toLongLong();
        lngPageSize = objQuery.value(1).toLongLong();
        objQuery.finish();
        objDatabase.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("built"));
    QByteArray bytFile = ReadFile(strBuilt);
    // Page 1 holds the file header and the schema. Damaging it would make the whole file
    // unreadable, do-not-text list included, which is a different case from the one tested here.
    QVERIFY(lngPage > 1 && lngPage * lngPageSize <= bytFile.size());
    // Pages are numbered from 1, so with pages of 4096 bytes page 5 would start at 4 × 4096 =
    // 16384. The filler is exactly one page long, which leaves the other pages where they were.
    bytFile.replace((lngPage - 1) * lngPageSize, lngPageSize, QByteArray(lngPageSize, '\xA5'));
    PutHistoryFile(bytFile);

    m_objToolkit->Answer(Toolkit::Answer::OK);
    QVERIFY(Post());
    QSSendHistory::Flush();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    // Only the end is compared, since the start names the kept file and so contains the time.
    QVERIFY2(m_objToolkit->Boxes().first().Text.endsWith(
                 QStringLiteral(" and a new history has been started.\r\n\r\n"
                                "Its do-not-text list (2 numbers) has been carried over.")),
             qPrintable(m_objToolkit->Boxes().first().Text));
    // The numbers, with the times they were listed, and the next send leaves them out.
    const std::optional<QList<QSDoNotText::Entry>> aNow = QSDoNotText(QSSendHistory::DefaultFileName()).List();
    QVERIFY(aNow);
    QCOMPARE(aNow->size(), aListed.size());
    for (qsizetype i = 0; i < aListed.size(); ++i) {
        QCOMPARE(aNow->at(i).Mobile, aListed.at(i).Mobile);
        QCOMPARE(aNow->at(i).AddedAt, aListed.at(i).AddedAt);
    }
    // Counted before the send, because the Post() above has already left its own document at the
    // gateway.
    const qsizetype lngDocuments = m_objGateway->Documents().size();
    m_objToolkit->Answer(Toolkit::Answer::Yes);
    const auto objRecipients = ThreeContacts();
    QSMessage objMessage;
    objMessage.SetText(MessageText());
    const QSSendOrder objOrder({kUser, kPassword, QString()}, objRecipients->List, objMessage);
    QVERIFY(objOrder.SendWithRetries(&QSSendOrder::AskInBox).Succeeded());
    // One document went out, with Bob's number and without Ann's. She is on the list as
    // +447700900001 and in the contacts as 7700900001, so the two forms have to be recognised as
    // the same number.
    QCOMPARE(m_objGateway->Documents().size(), lngDocuments + 1);
    QVERIFY(!m_objGateway->Documents().last().contains(QStringLiteral("447700900001")));
    QVERIFY(m_objGateway->Documents().last().contains(QStringLiteral("447700900002")));
}

void TestSendHistory::unwritableHistoryIsToldOnceAndSendGoesOn()
{
    // A folder where the file should be: nothing to move aside, nothing to write.
    QVERIFY(QDir().mkpath(QSSendHistory::DefaultFileName()));
    // One answer for two posts: the second failure to write must not bring up another box.
    m_objToolkit->Answer(Toolkit::Answer::OK);
    QVERIFY(Post());
    QVERIFY(Post());
    QSSendHistory::Flush();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QVERIFY2(m_objToolkit->Boxes().first().Text.startsWith(
                 QStringLiteral("The history of sent messages could not be written:\r\n\r\n")),
             qPrintable(m_objToolkit->Boxes().first().Text));
    QVERIFY(QFileInfo(QSSendHistory::DefaultFileName()).isDir());
    // Both posts reached the gateway. Failing to record a send does not stop it.
    QCOMPARE(m_objGateway->Bodies().size(), 2);
}

void TestSendHistory::versionOneFileIsReadAndWritten()
{
    // The bytes 60 to 63 hold the version, most significant first, so a small number such as 1 is
    // found in byte 63 alone. Checking it guards against a fixture that was brought up to date by
    // accident, which would leave the upgrade untested.
    const QByteArray bytOld = kFixtures.Read(QStringLiteral("history_v1.sqlite"));
    // user_version is the big-endian number at offset 60 of the header.
    QCOMPARE(int(bytOld[63]), 1);
    PutHistoryFile(bytOld);
    QSSendHistory &objHistory = QSSendHistory::Shared();
    // Opening it brings it up to date.
    QCOMPARE(objHistory.FileSchemaVersion(), QSSendHistory::SchemaVersion);
    QList<QSSendSummary> aSends = objHistory.Sends(QString(), 0, 10);
    QCOMPARE(aSends.size(), 1);
    QCOMPARE(aSends.first().Text, QStringLiteral("Old news"));
    QCOMPARE(aSends.first().Balance, qint16(40));
    QCOMPARE(Rows(objHistory.Messages(aSends.first().ID)),
             (QStringList{QStringLiteral("Sent|Carol King|+447700900101|"),
                          QStringLiteral("Not sent|Dan Reed|+447700900102|Number barred")}));

    // A normal send into the upgraded file shows that it can be written as well as read, and that
    // its do-not-text list is usable, as no box comes up.
    QVERIFY(Send());
    QVERIFY(m_objToolkit->Boxes().isEmpty());
    aSends = objHistory.Sends(QString(), 0, 10);
    QCOMPARE(aSends.size(), 2);
    // The list is newest first, so the old send has moved to the end.
    QCOMPARE(aSends.last().Text, QStringLiteral("Old news"));
    QCOMPARE(objHistory.FileSchemaVersion(), QSSendHistory::SchemaVersion);
    // The people of the old file are found by the new index as well.
    QCOMPARE(objHistory.Sends(QStringLiteral("Dan"), 0, 10).size(), 1);
}

// Raises the version in an old fixture by hand to one more than the program knows. Such a file
// must not be written to or moved aside: the posts still go out, the user is told once, and the
// bytes stay as they were.
void TestSendHistory::newerFileIsLeftUntouched()
{
    QByteArray bytNewer = kFixtures.Read(QStringLiteral("history_v1.sqlite"));
    // user_version is the big-endian number at offset 60 of the header.
    bytNewer[63] = char(QSSendHistory::SchemaVersion + 1);
    PutHistoryFile(bytNewer);
    m_objToolkit->Answer(Toolkit::Answer::OK);
    QVERIFY(Post());
    QVERIFY(Post());
    QSSendHistory::Flush();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QVERIFY(
        m_objToolkit->Boxes().first().Text.endsWith(QStringLiteral("It was written by a newer version of Quillsend.")));
    QFile objFile(QSSendHistory::DefaultFileName());
    QVERIFY(objFile.open(QIODevice::ReadOnly));
    QCOMPARE(objFile.readAll(), bytNewer);
    QCOMPARE(QSSendHistory::Shared().FileSchemaVersion(), QSSendHistory::SchemaVersion + 1);
}

void TestSendHistory::sendIsRefusedWhileTheDoNotTextListCannotBeRead_data()
{
    // The kind is either the name of a fixture to copy or one of the words "newer" and "folder",
    // for which the test makes the obstacle itself.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a database") << QStringLiteral("history_garbage.sqlite")
                                    << QStringLiteral("It is damaged, or it is not a history of sent messages.");
    QTest::newRow("damaged pages") << QStringLiteral("history_corrupt.sqlite")
                                   << QStringLiteral("It is damaged, or it is not a history of sent messages.");
    QTest::newRow("newer version") << QStringLiteral("newer")
                                   << QStringLiteral("It was written by a newer version of Quillsend.");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("It is a folder, not a file.");
}

// While the list cannot be read, no one can be ruled out, so the send is stopped before the
// gateway. That is the difference from Post(), where a damaged file is moved aside: here it has to
// stay in place.
void TestSendHistory::sendIsRefusedWhileTheDoNotTextListCannotBeRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString strFile = QSSendHistory::DefaultFileName();
    QByteArray bytBefore;
    if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkpath(strFile));
    } else if (kind == QStringLiteral("newer")) {
        bytBefore = kFixtures.Read(QStringLiteral("history_v1.sqlite"));
        // user_version is the big-endian number at offset 60 of the header.
        bytBefore[63] = char(QSSendHistory::SchemaVersion + 1);
        PutHistoryFile(bytBefore);
    } else {
        bytBefore = kFixtures.Read(kind);
        PutHistoryFile(bytBefore);
    }
    const QString strRefusal = QStringLiteral("The do-not-text list cannot be read from ") +
                               QDir::toNativeSeparators(strFile) + QStringLiteral(":\r\n\r\n") + reason +
                               QStringLiteral("\r\n\r\nMessage was not sent, so that no one on the list is texted. "
                                              "Restore the file from a backup, or move it aside to start a new, "
                                              "empty list.");
    // A new send, and a send again of requests already made.
    m_objToolkit->Answer(Toolkit::Answer::OK).Answer(Toolkit::Answer::OK);
    QVERIFY(!Send());
    // Built from a finished message instead of contacts and a text, as when an earlier send is
    // repeated. That way in has to make the same check.
    const QSSendOrder objAgain(
        QSAccount{kUser, kPassword, QString()},
        {Request(QStringLiteral("Ann Smith"), QStringLiteral("+447700900001"), QStringLiteral("Hi"), false)},
        QStringLiteral("To: Ann Smith"));
    QVERIFY(objAgain.ListUnreadable());
    // Attempted is false, which tells a refusal from a send that was tried and failed.
    QVERIFY(!objAgain.Send(&QSSendOrder::AskInBox).Attempted);
    QSSendHistory::Flush();
    QCOMPARE(m_objToolkit->Boxes().size(), 2);
    for (const Toolkit::MessageBox &objBox : m_objToolkit->Boxes())
        QCOMPARE(objBox.Text, strRefusal);
    QCOMPARE(QSSendOrder::ListProblem(), strRefusal);
    QCOMPARE(m_objGateway->Bodies().size(), 0);
    // Nothing was moved aside or written over: the list in it is still there to restore.
    if (kind == QStringLiteral("folder")) {
        QVERIFY(QFileInfo(strFile).isDir());
    } else {
        QFile objFile(strFile);
        QVERIFY(objFile.open(QIODevice::ReadOnly));
        QCOMPARE(objFile.readAll(), bytBefore);
    }
    // No copy was set aside either, so the user finds the file under its usual name, as the
    // message says.
    QCOMPARE(QDir(QFileInfo(strFile).path()).entryList({QStringLiteral("*.damaged-*")}).size(), 0);
}

void TestSendHistory::searchFindsTextNameOrNumber_data()
{
    // The expected texts are written in sorted order, because the test sorts what it finds before
    // comparing.
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("empty finds all") << QString()
                                     << QStringList{"Bring A_B", "Meet at 8", "Sale 50 off", "Sale 50% off"};
    // In an SQL LIKE pattern % and _ are wildcards. Taken as one, the lone % would find all four
    // sends, and "50%" would also find "Sale 50 off".
    QTest::newRow("percent is literal") << QStringLiteral("%") << QStringList{"Sale 50% off"};
    QTest::newRow("percent inside") << QStringLiteral("50%") << QStringList{"Sale 50% off"};
    QTest::newRow("underscore is literal") << QStringLiteral("A_B") << QStringList{"Bring A_B"};
    QTest::newRow("underscore in a name") << QStringLiteral("o_n") << QStringList{"Meet at 8"};
    // Found through the contact named Back\slash, whose send has the text "Sale 50 off". The
    // backslash must count as a character to look for, even if the search uses it to escape
    // others.
    QTest::newRow("backslash is literal") << QStringLiteral("\\") << QStringList{"Sale 50 off"};
    QTest::newRow("text ignores case") << QStringLiteral("sale") << QStringList{"Sale 50 off", "Sale 50% off"};
    QTest::newRow("name") << QStringLiteral("zoe") << QStringList{"Sale 50% off"};
    // Part of a number is enough, and two sends to the same number are both found.
    QTest::newRow("number part") << QStringLiteral("900222") << QStringList{"Bring A_B", "Sale 50 off"};
    QTest::newRow("quote") << QStringLiteral("'") << QStringList{"Meet at 8"};
    QTest::newRow("nothing") << QStringLiteral("xyz") << QStringList{};
}

void TestSendHistory::searchFindsTextNameOrNumber()
{
    QFETCH(QString, search);
    QFETCH(QStringList, texts);
    QSSendHistory objHistory(m_objFolders->Path(QStringLiteral("search.sqlite")));
    // As in any lambda, a failed check leaves only this one; the test goes on and then also fails
    // on the missing text.
    const auto Add = [&](const QString &strText, const QString &strName, const QString &strMobile) {
        QVERIFY(objHistory.Add({Request(strName, strMobile, strText, true)}, QStringLiteral("To: ") + strName, 0,
                               QString(), 10) > 0);
    };
    Add(QStringLiteral("Sale 50% off"), QStringLiteral("Zoe Park"), QStringLiteral("+447700900111"));
    Add(QStringLiteral("Sale 50 off"), QStringLiteral("Back\\slash"), QStringLiteral("+447700900222"));
    Add(QStringLiteral("Meet at 8"), QStringLiteral("Jo_n O'Hara"), QStringLiteral("+447700900333"));
    Add(QStringLiteral("Bring A_B"), QStringLiteral("AxB"), QStringLiteral("+447700900222"));
    QStringList aFound;
    for (const QSSendSummary &objSend : objHistory.Sends(search, 0, 100))
        aFound.append(objSend.Text);
    aFound.sort();
    QCOMPARE(aFound, texts);
    QVERIFY(m_objToolkit->Boxes().isEmpty());
}

void TestSendHistory::listIsNewestFirstInPages()
{
    QSSendHistory objHistory(m_objFolders->Path(QStringLiteral("pages.sqlite")));
    // Text and balance both follow from the counter, the first send having "1" and 99 and the last
    // "5" and 95, so a mixed-up row can be recognised.
    for (int i = 1; i <= 5; ++i)
        QVERIFY(objHistory.Add({Request(QStringLiteral("Ann"), QStringLiteral("+4477"), QString::number(i), true)},
                               QString(), 0, QString(), qint16(100 - i)) > 0);
    const QList<QSSendSummary> aFirst = objHistory.Sends(QString(), 0, 2);
    QCOMPARE(aFirst.size(), 2);
    QCOMPARE(aFirst[0].Text, QStringLiteral("5"));
    QCOMPARE(aFirst[1].Text, QStringLiteral("4"));
    // The last ID of one page is passed to get the next, and 0 starts at the newest. After 5 and 4
    // the rest must be 3, 2, 1, with nothing repeated or skipped.
    const QList<QSSendSummary> aRest = objHistory.Sends(QString(), aFirst.last().ID, 10);
    QCOMPARE(aRest.size(), 3);
    QCOMPARE(aRest.first().Text, QStringLiteral("3"));
    QCOMPARE(aRest.last().Text, QStringLiteral("1"));
    QCOMPARE(aRest.last().Balance, qint16(99));
    QCOMPARE(objHistory.Send(aRest.first().ID)->Text, QStringLiteral("3"));
    // An ID that is not in the file gives an empty result, so callers have to test it before use.
    QVERIFY(!objHistory.Send(999).has_value());
}

void TestSendHistory::gatewayInfoIsKeptAsGiven()
{
    QSSendHistory objHistory(m_objFolders->Path(QStringLiteral("info.sqlite")));
    // Quotes, a backslash, a line break, a tab and characters outside ASCII: each could be lost or
    // changed if the text were pasted into a statement or stored in the wrong encoding.
    const QString strInfo = QStringLiteral("Quote \" back \\ line\r\nTab\t\u00e9\u20ac end");
    QSMessageRequest objRequest = Request(QStringLiteral("Ann"), QStringLiteral("+441"), QStringLiteral("Hi"), false);
    objRequest.Response->Info = strInfo;
    objRequest.Response->ID = -7;
    const qint64 lngID = objHistory.Add(
        {objRequest, Request(QStringLiteral("Bob"), QStringLiteral("+442"), QStringLiteral("Hi"), std::nullopt)},
        QString(), 6, QString(), 3);
    QVERIFY(lngID > 0);
    const QSMessageRequests aMessages = objHistory.Messages(lngID);
    QCOMPARE(aMessages.size(), 2);
    QCOMPARE(aMessages[0].Response->Info, strInfo);
    QCOMPARE(aMessages[0].Response->ID, qint16(-7));
    QVERIFY(!aMessages[0].Response->IsOK);
    // The missing response must come back as missing. Stored as a plain false, it would turn "not
    // confirmed" into "not sent".
    QVERIFY(!aMessages[1].Response);
}

void TestSendHistory::partsJoinBackIntoTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one part") << QString(160, u'a');
    QTest::newRow("two parts") << QString(161, u'b');
    // With two dots added on each side of a cut, three parts of 160 have room for 158 + 156 + 158
    // = 472 characters, so this text would just fill them.
    QTest::newRow("three parts") << QString(472, u'c');
    // The text has dots of its own at both ends and as characters 160 to 163, near the first cut.
    // Joining may take away only the dots that splitting added.
    QTest::newRow("markers of its own") << QStringLiteral("..") + QString(157, u'd') + QStringLiteral("....") +
                                               QString(200, u'e') + QStringLiteral("..");
}

void TestSendHistory::partsJoinBackIntoTheText()
{
    QFETCH(QString, text);
    QSMessage objMessage;
    objMessage.SetText(text);
    QCOMPARE(QSSendHistory::JoinParts(objMessage.MessageParts()), text);
}

void TestSendHistory::retryChoosesByOutcome()
{
    const QSMessageRequests aRequests = {
        Request(QStringLiteral("Ann"), QStringLiteral("+441"), QStringLiteral("p1.."), true),
        Request(QStringLiteral("Ann"), QStringLiteral("+441"), QStringLiteral("..p2"), true),
        Request(QStringLiteral("Bob"), QStringLiteral("+442"), QStringLiteral("p1.."), true),
        Request(QStringLiteral("Bob"), QStringLiteral("+442"), QStringLiteral("..p2"), false),
        Request(QStringLiteral("Cy"), QStringLiteral("+443"), QStringLiteral("p1.."), true),
        Request(QStringLiteral("Cy"), QStringLiteral("+443"), QStringLiteral("..p2"), std::nullopt),
        Request(QStringLiteral("Di"), QStringLiteral("+444"), QStringLiteral("p1.."), std::nullopt),
        Request(QStringLiteral("Di"), QStringLiteral("+444"), QStringLiteral("..p2"), false),
    };
    // Eight messages become four people. One failed part makes the person not sent, even beside a
    // part that went out (Bob) or one without an answer (Di); a part without an answer beside a
    // sent one makes the person not confirmed (Cy).
    const QList<QSRecipientOutcome> aRecipients = Retry::Recipients(aRequests);
    QCOMPARE(aRecipients.size(), 4);
    using Status = QSRecipientOutcome::Status;
    QCOMPARE(aRecipients[0].Outcome, Status::Sent);
    QCOMPARE(aRecipients[1].Outcome, Status::NotSent);
    QCOMPARE(aRecipients[2].Outcome, Status::NotConfirmed);
    QCOMPARE(aRecipients[3].Outcome, Status::NotSent);

    const QSMessageRequests aAgain = Retry::BuildRequests(aRequests, {aRecipients[1], aRecipients[3]});
    // Both parts are sent again for each of the two people, Bob's first part included although it
    // had gone out, since half a text is of no use alone.
    QCOMPARE(aAgain.size(), 4);
    QCOMPARE(aAgain[0].Name, QStringLiteral("Bob"));
    QCOMPARE(aAgain[0].Message, QStringLiteral("p1.."));
    QCOMPARE(aAgain[1].Message, QStringLiteral("..p2"));
    QCOMPARE(aAgain[3].Name, QStringLiteral("Di"));
    // The copies must start without a response, or the outcome of the earlier send would pass for
    // that of the new one.
    for (const QSMessageRequest &objRequest : aAgain)
        QVERIFY(!objRequest.Response);
    QCOMPARE(Retry::Description({aRecipients[1]}), QStringLiteral("To: Bob"));
    QCOMPARE(Retry::Description({aRecipients[1], aRecipients[3]}), QStringLiteral("To: Bob and 1 more"));
}

// A full application object is needed, because the sends open windows and message boxes. The test
// defined below this line still runs: it is declared in the class, which is all that moc goes by.
QTEST_MAIN(TestSendHistory)
#include "tst_sendhistory.moc"

void TestSendHistory::twoSendsAtOnceOnAFreshProfileLoseNothing()
{
    // Two copies of the program (here two threads, each with its own
    // connection, as SQLite locks the same way) record their first sends at
    // the same moment: one creates the file and sets it up while the other
    // finds it half made. Both sends reach the same people.
    const QString strFolder = m_objFolders->Path(QStringLiteral("pairs"));
    QVERIFY(QDir().mkpath(strFolder));
    QSMessageRequests aRequests;
    for (int i = 0; i < 3; ++i)
        aRequests.append(QSMessageRequest{QStringLiteral("+44770090000%1").arg(i), QStringLiteral("P%1").arg(i),
                                          QStringLiteral("Hello"), QSMessageResponse{qint16(i), true, QString()}});
    // Setting up a file happens once in its life, so each round uses a new one. Forty rounds give
    // the two threads more chances to meet at an awkward moment.
    for (int lngPair = 0; lngPair < 40; ++lngPair) {
        const QString strFile = strFolder + QStringLiteral("/history-%1.sqlite").arg(lngPair);
        // Starts with no permits, so both threads wait in acquire() until release(2) lets them go
        // together. A thread that gets there late still finds its permit.
        QSemaphore objStart;
        std::array<qint64, 2> aIDs = {0, 0};
        std::array<std::unique_ptr<QThread>, 2> aThreads;
        for (int t = 0; t < 2; ++t) {
            // The index is captured by value, because the loop changes it while the threads run.
            // The rest is captured by reference and outlives them, as they are waited for in the
            // same round; each thread writes only its own element of aIDs.
            aThreads[t].reset(QThread::create([&, t] {
                // Created inside the thread, because a Qt database connection may only be used by
                // the thread that opened it.
                QSSendHistory objHistory(strFile);
                objStart.acquire();
                aIDs[t] = objHistory.Add(aRequests, QStringLiteral("To: pair"), 0, QString(), 5);
            }));
            aThreads[t]->start();
        }
        objStart.release(2);
        // The IDs may be read only after both threads have ended. The limit of 20 seconds turns a
        // deadlock between the two into a failed test.
        for (auto &objThread : aThreads)
            QVERIFY(objThread->wait(20000));
        QVERIFY2(aIDs[0] > 0 && aIDs[1] > 0,
                 qPrintable(QStringLiteral("pair %1: %2, %3").arg(lngPair).arg(aIDs[0]).arg(aIDs[1])));
        // Two different IDs and two sends in the list show that neither send replaced the other.
        // The rows below must match because both threads recorded the same three messages.
        QVERIFY(aIDs[0] != aIDs[1]);
        QSSendHistory objRead(strFile);
        QCOMPARE(objRead.Sends(QString(), 0, 10).size(), 2);
        QCOMPARE(Rows(objRead.Messages(aIDs[0])), Rows(objRead.Messages(aIDs[1])));
        QCOMPARE(objRead.FileSchemaVersion(), QSSendHistory::SchemaVersion);
    }
}
