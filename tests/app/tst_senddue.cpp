// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PasswordStore.h"
#include "core/Settings.h"
#include "messaging/QSAccount.h"
#include "messaging/QSQuietHttpPoster.h"
#include "messaging/QSScheduledSends.h"
#include "messaging/QSSendHistory.h"
#include "messaging/ScheduledSending.h"

#include "QSTestGateway.h"
#include "TestFolders.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <memory>
#include <vector>

using State = QSScheduledSend::State;

namespace {

// The same name and password go to the gateway as an account and into the stored settings, so a
// run started by the tests can log in with what it reads from the profile.
const QString kUser = QStringLiteral("timer");
const QString kPassword = QStringLiteral("Pa55-due-secret");

// Builds a send to one recipient. The number is in both Recipients and Messages, so a test that
// wants another number passes it here once and the two stay in step.
QSScheduledSend Reminder(const QDateTime &objDue, const QString &strText,
                         const QString &strMobile = QStringLiteral("+447700900001"))
{
    QSScheduledSend objSend;
    objSend.DueAt = objDue.toUTC();
    objSend.Zone = QStringLiteral("Europe/London");
    objSend.CreatedAt = QDateTime::currentDateTimeUtc();
    objSend.Text = strText;
    objSend.Description = QStringLiteral("To: Ann");
    objSend.Recipients = {{QStringLiteral("Ann"), strMobile}};
    objSend.Messages = {{strMobile, QStringLiteral("Ann"), strText, std::nullopt}};
    return objSend;
}

} // namespace

// "quillsend --send-due" as the user timer runs it: the built program, no
// display, a throw-away profile, the local test gateway.
class TestSendDue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sendsTheDueOnesOnceAndLeavesTheMissed();
    void aFailedSendIsRecordedAndSaysSo();
    void windowProgramAndThreeRunsSendEachOnce();
    void timeZoneOfTheRunDoesNotMoveTheTime();
    void newerHistoryIsLeftAlone();
    void aDueSendWaitsWhileTheDoNotTextListCannotBeRead();
    void withoutAHistoryNothingIsMade();

private:
    // The returned pointer is borrowed: m_aProcesses owns the process, and cleanup() ends it if it
    // still runs. Callers must not delete it.
    QProcess *Start(const QStringList &aArgs = {}, const QByteArray &bytZone = QByteArray());
    // Gives the program's exit code, -1 if it crashed, or -2 if it was still running after a
    // minute. The negative values keep both cases apart from the exit codes the tests compare
    // with.
    int Finish(QProcess *objProcess, QString *strOut = nullptr);
    // How often each text was posted to the gateway.
    int Posted(const QString &strText) const;

    std::unique_ptr<TestFolders> m_objFolders;
    std::unique_ptr<QSTestGateway> m_objGateway;
    // Held by pointer, so the addresses given out by Start() stay valid when the vector grows, as
    // it does with several runs at once.
    std::vector<std::unique_ptr<QProcess>> m_aProcesses;
};

void TestSendDue::init()
{
    // The started program inherits this environment, and a proxy set in it could come between the
    // program and the local gateway.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    // The folders come first, so that the settings and the password written below land in the
    // throw-away profile.
    m_objFolders = std::make_unique<TestFolders>();
    m_objGateway = std::make_unique<QSTestGateway>();
    QVERIFY(m_objGateway->Listen());
    m_objGateway->AddAccount(kUser, kPassword, 1000);
    // The program is a separate process and learns of the gateway only through the stored
    // settings. The address is taken after Listen() has succeeded.
    Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"), m_objGateway->BaseURL());
    Settings::SaveSetting(QStringLiteral("Account"), QStringLiteral("Username"), kUser);
    PasswordStore::Write(QStringLiteral("Account"), QStringLiteral("Password"), kPassword);
}

void TestSendDue::cleanup()
{
    // A process is still running here when a check failed early or Finish() gave up. It is killed
    // before the gateway and the folders go, so that no run outlives what it works on.
    for (const std::unique_ptr<QProcess> &objProcess : m_aProcesses) {
        if (objProcess->state() != QProcess::NotRunning) {
            objProcess->kill();
            objProcess->waitForFinished(5000);
        }
    }
    m_aProcesses.clear();
    m_objGateway.reset();
    m_objFolders.reset();
}

// Returns without waiting for the program to start, so several runs can be under way together. An
// empty zone leaves the inherited TZ as it is.
QProcess *TestSendDue::Start(const QStringList &aArgs, const QByteArray &bytZone)
{
    auto objProcess = std::make_unique<QProcess>();
    QProcessEnvironment objEnvironment = QProcessEnvironment::systemEnvironment();
    // Without these the run has neither a display nor a platform choice taken over from the test's
    // own environment, which could hide that it needs one.
    for (const char *strName : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        objEnvironment.remove(QString::fromLatin1(strName));
    if (!bytZone.isEmpty())
        objEnvironment.insert(QStringLiteral("TZ"), QString::fromLatin1(bytZone));
    objProcess->setProcessEnvironment(objEnvironment);
    objProcess->start(QStringLiteral(QS_APP_PATH), QStringList{QStringLiteral("--send-due")} + aArgs);
    m_aProcesses.push_back(std::move(objProcess));
    return m_aProcesses.back().get();
}

// On a time-out strOut is left untouched; otherwise it is overwritten, so one variable can serve
// for several runs in a row.
int TestSendDue::Finish(QProcess *objProcess, QString *strOut)
{
    // The gateway answers in this process's event loop, so the wait must run it.
    if (!QTest::qWaitFor([&] { return objProcess->state() == QProcess::NotRunning; }, 60000))
        return -2;
    if (strOut)
        *strOut = QString::fromUtf8(objProcess->readAllStandardOutput());
    // Error output is only logged. It does not fail a test, but helps to explain an unexpected
    // exit code.
    const QByteArray bytErr = objProcess->readAllStandardError();
    if (!bytErr.isEmpty())
        qInfo("quillsend --send-due: %s", bytErr.constData());
    // exitCode() means something only after a normal exit, so a crash is told apart first.
    return objProcess->exitStatus() == QProcess::NormalExit ? objProcess->exitCode() : -1;
}

int TestSendDue::Posted(const QString &strText) const
{
    // Occurrences are counted, not documents, so a text twice in one document counts as two. The
    // closing tag keeps "Reminder 1" from matching "Reminder 10".
    int lngCount = 0;
    for (const QString &strDocument : m_objGateway->Documents())
        lngCount += strDocument.count(QStringLiteral("<TEXT>") + strText + QStringLiteral("</TEXT>"));
    return lngCount;
}

void TestSendDue::sendsTheDueOnesOnceAndLeavesTheMissed()
{
    const QDateTime objNow = QDateTime::currentDateTimeUtc();
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    // One send on each side of both limits: five minutes late is still sent, an hour ahead is not
    // yet due, and thirteen hours late is past the grace period.
    const qint64 lngDue = objStore.Add(Reminder(objNow.addSecs(-300), QStringLiteral("Due now")));
    const qint64 lngLater = objStore.Add(Reminder(objNow.addSecs(3600), QStringLiteral("Due later")));
    const qint64 lngMissed = objStore.Add(Reminder(objNow.addSecs(-13 * 3600), QStringLiteral("Long gone")));

    QString strOut;
    QCOMPARE(Finish(Start(), &strOut), 0);
    QVERIFY2(strOut.endsWith(QStringLiteral("\tAnn\tSent\n")), qPrintable(strOut));
    // Only the send that went out gets a line; the missed one and the later one are not reported.
    QCOMPARE(strOut.count(u'\n'), 1);
    QCOMPARE(Posted(QStringLiteral("Due now")), 1);
    QCOMPARE(Posted(QStringLiteral("Due later")), 0);
    QCOMPARE(Posted(QStringLiteral("Long gone")), 0);
    // The states were written by the other process, so these checks read back what it stored.
    QCOMPARE(objStore.Find(lngDue)->SendState, State::Done);
    QCOMPARE(objStore.Find(lngLater)->SendState, State::Pending);
    QCOMPARE(objStore.Find(lngMissed)->SendState, State::Missed);

    // The history has it, marked as scheduled.
    const QList<QSSendSummary> aSends = QSSendHistory(QSSendHistory::DefaultFileName()).Sends(QString(), 0, 10);
    QCOMPARE(aSends.size(), 1);
    QCOMPARE(aSends.first().Text, QStringLiteral("Due now"));
    QCOMPARE(aSends.first().Description, QStringLiteral("To: Ann (scheduled)"));

    // The next minute's run finds nothing to send.
    QCOMPARE(Finish(Start(), &strOut), 0);
    QCOMPARE(strOut, QString());
    QCOMPARE(Posted(QStringLiteral("Due now")), 1);
}

void TestSendDue::aFailedSendIsRecordedAndSaysSo()
{
    m_objGateway->AddFailingNumber(QStringLiteral("447700900666"));
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    const qint64 lngID = objStore.Add(Reminder(QDateTime::currentDateTimeUtc().addSecs(-60), QStringLiteral("Refused"),
                                               QStringLiteral("+447700900666")));
    QString strOut;
    // A refused send gives exit code 1, while the run after it, with nothing left to try, gives 0.
    QCOMPARE(Finish(Start(), &strOut), 1);
    QVERIFY2(strOut.endsWith(QStringLiteral("\tAnn\tNot sent\n")), qPrintable(strOut));
    QCOMPARE(objStore.Find(lngID)->SendState, State::Failed);
    // Failed is not missed: the timer does not try it again on its own, the user may.
    QCOMPARE(Finish(Start(), &strOut), 0);
    QCOMPARE(Posted(QStringLiteral("Refused")), 1);
    // A failed send can still be claimed by hand, which is how the user may try it again.
    QVERIFY(objStore.ClaimNow(lngID));
}

void TestSendDue::windowProgramAndThreeRunsSendEachOnce()
{
    const QDateTime objNow = QDateTime::currentDateTimeUtc();
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    constexpr int kSends = 20;
    // Due from 60 seconds ago (i = 0) to 41 seconds ago (i = 19), so all of them are due before
    // the first run starts.
    for (int i = 0; i < kSends; ++i)
        QVERIFY(objStore.Add(Reminder(objNow.addSecs(-60 + i), QStringLiteral("Reminder %1").arg(i))) > 0);

    std::vector<QProcess *> aRuns;
    for (int i = 0; i < 3; ++i)
        aRuns.push_back(Start());
    // All three programs are running before this process begins to send, so that the four senders
    // compete for the same entries.
    for (QProcess *objRun : aRuns)
        QVERIFY(objRun->waitForStarted(5000));
    // This process plays the window program, sending through its own quiet post.
    QSQuietHttpPoster objPoster;
    // Install() hands back the poster it replaces. That one is put back after the sending, because
    // objPoster is a local and must not stay installed when it goes.
    QSHttpPoster *objPrevious = QSHttpPoster::Install(&objPoster);
    QSScheduledSends objWindow(QSScheduledSends::DefaultFileName());
    const QList<ScheduledSending::Sent> aMine = ScheduledSending::SendDue(objWindow, QSAccount::Stored());
    QSHttpPoster::Install(objPrevious);
    for (QProcess *objRun : aRuns)
        QCOMPARE(Finish(objRun), 0);

    // A count of 0 would be a send that was claimed but lost, and 2 one that two senders both
    // took.
    for (int i = 0; i < kSends; ++i)
        QCOMPARE(Posted(QStringLiteral("Reminder %1").arg(i)), 1);
    QCOMPARE(objStore.Waiting().size(), 0);
    // The limit of 100 is well above the 20 sends, so extra history entries would show up in the
    // size.
    QCOMPARE(QSSendHistory(QSSendHistory::DefaultFileName()).Sends(QString(), 0, 100).size(), kSends);
    // How many fall to this process depends on timing, so the number is logged and not checked.
    qInfo("the window program sent %d of %d", int(aMine.size()), kSends);
}

void TestSendDue::timeZoneOfTheRunDoesNotMoveTheTime()
{
    // Suppose it is due at 12:00:02 UTC. Clocks in Kiritimati then show 02:00:02 the next day, so
    // comparing by wall clock would send it early. Honolulu shows 02:00:02 the same day, so the
    // last run would hold it back ten hours.
    const QDateTime objDue = QDateTime::currentDateTimeUtc().addSecs(2);
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    const qint64 lngID = objStore.Add(Reminder(objDue, QStringLiteral("On time")));
    // Fourteen hours ahead of UTC, and ten behind: neither moves the moment.
    QCOMPARE(Finish(Start({}, QByteArrayLiteral("Pacific/Kiritimati"))), 0);
    QCOMPARE(Finish(Start({}, QByteArrayLiteral("Pacific/Honolulu"))), 0);
    QCOMPARE(Posted(QStringLiteral("On time")), 0);
    QVERIFY(QTest::qWaitFor([&] { return QDateTime::currentDateTimeUtc() > objDue; }, 5000));
    QCOMPARE(Finish(Start({}, QByteArrayLiteral("Pacific/Honolulu"))), 0);
    QCOMPARE(Posted(QStringLiteral("On time")), 1);
    QCOMPARE(objStore.Find(lngID)->SendState, State::Done);
}

void TestSendDue::newerHistoryIsLeftAlone()
{
    {
        // Opening the history creates it with the current schema. The block closes it again before
        // the version is changed through a second connection.
        QSSendHistory objHistory(QSSendHistory::DefaultFileName());
        QCOMPARE(objHistory.FileSchemaVersion(), QSSendHistory::SchemaVersion);
    }
    {
        // The inner block ends the query and the database handle before removeDatabase(), which Qt
        // requires to be called with no handle to the connection left.
        QSqlDatabase objDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        objDatabase.setDatabaseName(QSSendHistory::DefaultFileName());
        QVERIFY(objDatabase.open());
        QSqlQuery objQuery(objDatabase);
        QVERIFY(objQuery.exec(QStringLiteral("PRAGMA user_version = %1").arg(QSSendHistory::SchemaVersion + 1)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    QCOMPARE(Finish(Start()), 6);
    QCOMPARE(m_objGateway->Documents().size(), 0);
}

void TestSendDue::aDueSendWaitsWhileTheDoNotTextListCannotBeRead()
{
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    const qint64 lngID =
        objStore.Add(Reminder(QDateTime::currentDateTimeUtc().addSecs(-60), QStringLiteral("Waits for the list")));
    // Runs one statement on the history file over a short-lived connection, and returns false if
    // opening or running it fails. The handle is replaced by an empty one before removeDatabase(),
    // since it would otherwise still refer to the connection.
    const auto Exec = [](const QString &strStatement) {
        QSqlDatabase objDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("list"));
        objDatabase.setDatabaseName(QSSendHistory::DefaultFileName());
        const bool blnDone = objDatabase.open() && QSqlQuery(objDatabase).exec(strStatement);
        objDatabase.close();
        objDatabase = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("list"));
        return blnDone;
    };
    // The scheduled sends read, the list beside them does not.
    QVERIFY(Exec(QStringLiteral("ALTER TABLE do_not_text RENAME TO do_not_text_kept")));
    QCOMPARE(Finish(Start()), 8);
    QCOMPARE(m_objGateway->Documents().size(), 0);
    // Still pending, not failed: a failed send is not tried again by the timer, so that state
    // would keep it from going out once the list is back.
    QCOMPARE(objStore.Find(lngID)->SendState, State::Pending);

    // Once the list reads again the send goes, within its grace period.
    QVERIFY(Exec(QStringLiteral("ALTER TABLE do_not_text_kept RENAME TO do_not_text")));
    QCOMPARE(Finish(Start()), 0);
    QCOMPARE(Posted(QStringLiteral("Waits for the list")), 1);
    QCOMPARE(objStore.Find(lngID)->SendState, State::Done);
}

void TestSendDue::withoutAHistoryNothingIsMade()
{
    QString strOut;
    QCOMPARE(Finish(Start(), &strOut), 0);
    QCOMPARE(strOut, QString());
    // The test opens no store of its own, so a file found here could only have been made by the
    // run.
    QVERIFY(!QFileInfo::exists(QSScheduledSends::DefaultFileName()));
    QCOMPARE(m_objGateway->Documents().size(), 0);
}

// No display is needed for the test itself, but its application object still supplies the event
// loop in which the gateway answers.
QTEST_GUILESS_MAIN(TestSendDue)
#include "tst_senddue.moc"
