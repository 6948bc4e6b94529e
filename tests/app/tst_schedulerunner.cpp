// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/QSScheduleRunner.h"
#include "core/PasswordStore.h"
#include "core/Settings.h"
#include "messaging/QSHttpPoster.h"
#include "messaging/QSScheduledSends.h"
#include "messaging/QSSendHistory.h"
#include "messaging/SendingSMS.h"
#include "ui/CGIPost.h"
#include "ui/Compose.h"
#include "ui/PhoneBook.h"

#include "QSTestGateway.h"
#include "ScriptedToolkit.h"
#include "TestFolders.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using State = QSScheduledSend::State;

namespace {

const QString kUser = QStringLiteral("runner");
const QString kPassword = QStringLiteral("Pa55-runner-secret");
// Names a second connection to the same private bus. The service speaks through this one and the
// program through sessionBus(), so the calls between them really cross the bus as they would
// between two processes.
const QString kBus = QStringLiteral("notification-service");

// Stands in for the desktop's notification service on the private bus.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Keeps only those arguments of Notify that the tests may want to compare; the rest are
    // dropped.
    struct Shown
    {
        QString App;
        QString Summary;
        QString Body;
        QStringList Actions;
    };
    QList<Shown> aShown;

public slots:
    // The order and types of the parameters form the D-Bus signature of the desktop's Notify call,
    // so the ones without a name must stay. The return value is the notification's id: 1 for the
    // first after init has cleared the list, and not 0, which the specification rules out.
    uint Notify(const QString &strApp, uint, const QString &, const QString &strSummary, const QString &strBody,
                const QStringList &aActions, const QVariantMap &, int)
    {
        aShown.append({strApp, strSummary, strBody, aActions});
        return uint(aShown.size());
    }
};

// Builds a send to one person without storing it; the caller adds it to a store. The same number
// and text go into both the recipients and the messages, and the due time is converted to UTC
// whatever zone it came in.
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

// The window program's scheduled sends: quiet at the due time, told on the
// desktop through a notification service on a private session bus.
class TestScheduleRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void dueSendGoesQuietlyAndIsNotified();
    void failedSendIsRecordedAndCanGoAgain();
    void dueSendWaitsWhileTheDoNotTextListCannotBeRead();
    void missedSendsAreAskedAboutAtStart_data();
    void missedSendsAreAskedAboutAtStart();

private:
    int Posted(const QString &strText) const;

    // The bus and the service live as long as the whole run, because the program's session
    // connection is made once and cannot move to another bus. The members held by pointer are made
    // anew for each test.
    QProcess m_objBus;
    NotificationService m_objService;
    std::unique_ptr<TestFolders> m_objFolders;
    std::unique_ptr<ScriptedToolkit> m_objToolkit;
    std::unique_ptr<QSTestGateway> m_objGateway;
    std::unique_ptr<CGIPost> m_frmPost;
    QSHttpPoster *m_objPreviousPoster = nullptr;
};

void TestScheduleRunner::initTestCase()
{
    // With --nofork the daemon stays this process's child, so cleanupTestCase can kill it. The 1
    // in --print-address is standard output, from which the address is read below.
    m_objBus.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY2(m_objBus.waitForStarted(), "dbus-daemon is not installed");
    QVERIFY(m_objBus.waitForReadyRead(10000));
    const QString strAddress = QString::fromLatin1(m_objBus.readLine().trimmed());
    QVERIFY(!strAddress.isEmpty());
    // The program's own connection is made once, to the private bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", strAddress.toLatin1());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QDBusConnection objServiceBus = QDBusConnection::connectToBus(strAddress, kBus);
    QVERIFY(objServiceBus.isConnected());
    // The object is registered before the well-known name is claimed, so whoever finds the name on
    // the bus also finds something there that answers Notify.
    QVERIFY(objServiceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_objService,
                                         QDBusConnection::ExportAllSlots));
    QVERIFY(objServiceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
}

void TestScheduleRunner::cleanupTestCase()
{
    // The service leaves the bus while the daemon is still running, and the daemon is killed after
    // that.
    QDBusConnection::disconnectFromBus(kBus);
    m_objBus.kill();
    m_objBus.waitForFinished();
}

void TestScheduleRunner::init()
{
    // A proxy set in the tester's environment could otherwise catch the requests meant for the
    // gateway on this machine.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    m_objService.aShown.clear();
    m_objFolders = std::make_unique<TestFolders>();
    m_objToolkit = std::make_unique<ScriptedToolkit>();
    // SendingSMS is used through static calls, so a balance it remembers from one test would still
    // be there in the next.
    SendingSMS::ForgetBalance();
    m_objGateway = std::make_unique<QSTestGateway>();
    QVERIFY(m_objGateway->Listen());
    // The opening balance of 100 is what the "99 messages remaining" in the quiet send's outcome
    // is counted from.
    m_objGateway->AddAccount(kUser, kPassword, 100);
    Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"), m_objGateway->BaseURL());
    Settings::SaveSetting(QStringLiteral("Account"), QStringLiteral("Username"), kUser);
    PasswordStore::Write(QStringLiteral("Account"), QStringLiteral("Password"), kPassword);
    // The window program's post window: a scheduled send must never bring it up.
    m_frmPost = std::make_unique<CGIPost>();
    // The poster installed before is kept so that cleanup can put it back.
    m_objPreviousPoster = QSHttpPoster::Install(m_frmPost.get());
}

void TestScheduleRunner::cleanup()
{
    // Must come before m_frmPost is destroyed, or the installed poster would be a pointer to a
    // window that no longer exists.
    QSHttpPoster::Install(m_objPreviousPoster);
    m_frmPost.reset();
    m_objGateway.reset();
    PhoneBook::DestroyInstance();
    if (m_objToolkit)
        m_objToolkit->VerifyAllUsed();
    m_objToolkit.reset();
    m_objFolders.reset();
}

// Counts how often the gateway received exactly this text, over all documents and also within one.
// A document counts even if the gateway refused its number. The text is searched for as given, so
// it should contain nothing that XML would escape.
int TestScheduleRunner::Posted(const QString &strText) const
{
    int lngCount = 0;
    for (const QString &strDocument : m_objGateway->Documents())
        lngCount += strDocument.count(QStringLiteral("<TEXT>") + strText + QStringLiteral("</TEXT>"));
    return lngCount;
}

void TestScheduleRunner::dueSendGoesQuietlyAndIsNotified()
{
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    // One send is a second overdue and the other is due in an hour, so the same look must take the
    // first and leave the second.
    const qint64 lngID = objStore.Add(Reminder(QDateTime::currentDateTimeUtc().addSecs(-1), QStringLiteral("Quiet")));
    objStore.Add(Reminder(QDateTime::currentDateTimeUtc().addSecs(3600), QStringLiteral("Not yet")));
    PhoneBook::CreateInstance(std::make_unique<QSPhoneBook>());
    Compose frmCompose;
    frmCompose.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frmCompose));
    QSScheduleRunner objRunner;
    connect(&objRunner, &QSScheduleRunner::statusChanged, &frmCompose, &Compose::ShowSendStatus);
    QSignalSpy objResults(&objRunner, &QSScheduleRunner::resultsRequested);
    bool blnPostWindowShown = false;
    QTimer tmrWatch;
    // SendDueNow returns only after the sending is over, so windows have to be watched from a
    // timer that fires while events are being processed. The flag stays set once raised, so a
    // window that was open only for a moment is noticed too.
    connect(&tmrWatch, &QTimer::timeout, [&] {
        blnPostWindowShown = blnPostWindowShown || m_frmPost->isVisible() || QApplication::activeModalWidget();
    });
    tmrWatch.start(1);
    // Forgets the boxes recorded so far, so the check below speaks only of the scheduled send.
    m_objToolkit->Clear();
    objRunner.SendDueNow();

    QCOMPARE(Posted(QStringLiteral("Quiet")), 1);
    QCOMPARE(Posted(QStringLiteral("Not yet")), 0);
    QVERIFY(!blnPostWindowShown);
    QVERIFY(m_objToolkit->Boxes().isEmpty());
    QCOMPARE(objStore.Find(lngID)->SendState, State::Done);
    // The account began with 100 and one message went out, which leaves 99. The status bar and the
    // notification must carry the same sentence.
    const QString strOutcome = QStringLiteral("Scheduled message sent: To: Ann. 99 messages remaining");
    QCOMPARE(frmCompose.findChild<QLabel *>(QStringLiteral("StatusBar"))->text(), strOutcome);
    // The notification arrives over the bus and is handled in the event loop, so it may come a
    // little after SendDueNow has returned.
    QTRY_COMPARE(m_objService.aShown.size(), 1);
    QCOMPARE(m_objService.aShown.first().App, QStringLiteral("Quillsend"));
    QCOMPARE(m_objService.aShown.first().Body, strOutcome);
    // Actions are listed as pairs of key and label, so these two strings are a single action.
    // "default" is the key that comes back when the user clicks it.
    QCOMPARE(m_objService.aShown.first().Actions,
             (QStringList{QStringLiteral("default"), QStringLiteral("Show Results")}));
    const QList<QSSendSummary> aSends = QSSendHistory(QSSendHistory::DefaultFileName()).Sends(QString(), 0, 10);
    QCOMPARE(aSends.size(), 1);
    QCOMPARE(aSends.first().Description, QStringLiteral("To: Ann (scheduled)"));

    // The notification's action opens the results.
    QDBusMessage objSignal =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                   QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    // 1 is the id that Notify returned for the first notification, and "default" is the key of its
    // action. The signal goes out on the service's connection, where a real one would come from.
    objSignal << uint(1) << QStringLiteral("default");
    QVERIFY(QDBusConnection(kBus).send(objSignal));
    QTRY_COMPARE(objResults.size(), 1);

    // A second look finds nothing more to send.
    objRunner.SendDueNow();
    QCOMPARE(Posted(QStringLiteral("Quiet")), 1);
}

void TestScheduleRunner::failedSendIsRecordedAndCanGoAgain()
{
    // The gateway is given the number without the plus sign, while the send below carries it in
    // international form with the plus.
    m_objGateway->AddFailingNumber(QStringLiteral("447700900666"));
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    const qint64 lngID = objStore.Add(Reminder(QDateTime::currentDateTimeUtc().addSecs(-1), QStringLiteral("Refused"),
                                               QStringLiteral("+447700900666")));
    QSScheduleRunner objRunner;
    QSignalSpy objStatus(&objRunner, &QSScheduleRunner::statusChanged);
    objRunner.SendDueNow();
    QCOMPARE(objStatus.size(), 1);
    QVERIFY2(objStatus.first().first().toString().startsWith(QStringLiteral("Scheduled message failed: To: Ann")),
             qPrintable(objStatus.first().first().toString()));
    QCOMPARE(objStore.Find(lngID)->SendState, State::Failed);
    QVERIFY(m_objToolkit->Boxes().isEmpty());
    QTRY_COMPARE(m_objService.aShown.size(), 1);
    QCOMPARE(QSSendHistory(QSSendHistory::DefaultFileName()).Sends(QString(), 0, 10).first().NotSent, 1);
    // Not again on its own; again at the user's word.
    objRunner.SendDueNow();
    // Still the one document from the first attempt. A failed send is not pending any more, so the
    // second look must pass it by, although its due time is in the past.
    QCOMPARE(Posted(QStringLiteral("Refused")), 1);
    m_objGateway->RemoveFailingNumber(QStringLiteral("447700900666"));
    // Claiming by id is the way back for a failed send. The test ends at the claim, so nothing is
    // posted a second time here.
    const std::optional<QSScheduledSend> objAgain = objStore.ClaimNow(lngID);
    QVERIFY(objAgain);
}

void TestScheduleRunner::missedSendsAreAskedAboutAtStart_data()
{
    QTest::addColumn<bool>("sendNow");
    QTest::newRow("send now") << true;
    QTest::newRow("cancel them") << false;
}

void TestScheduleRunner::missedSendsAreAskedAboutAtStart()
{
    QFETCH(bool, sendNow);
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    const qint64 lngMissed =
        objStore.Add(Reminder(QDateTime::currentDateTimeUtc().addDays(-2), QStringLiteral("Old news")));
    // A --send-due run found it too late and marked it.
    QVERIFY(!objStore.ClaimNextDue(QDateTime::currentDateTimeUtc(), 12 * 3600));
    QCOMPARE(objStore.Find(lngMissed)->SendState, State::Missed);
    // The answer has to be ready beforehand, because Start puts the question before it returns;
    // the checks after it do not wait for anything.
    m_objToolkit->Answer(sendNow ? Toolkit::Answer::Yes : Toolkit::Answer::No);
    QSScheduleRunner objRunner;
    objRunner.Start(60000);
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    const Toolkit::MessageBox objBox = m_objToolkit->Boxes().first();
    QVERIFY2(objBox.Text.startsWith(QStringLiteral("These scheduled sends were not sent at their time:\r\n\r\n")),
             qPrintable(objBox.Text));
    QVERIFY(objBox.Text.contains(QStringLiteral("To: Ann: Old news")));
    QCOMPARE(objBox.YesText, QStringLiteral("Send Now"));
    QCOMPARE(objBox.NoText, QStringLiteral("Cancel Them"));
    // "Send Now" posts the old message once in spite of its age, and "Cancel Them" posts nothing.
    // Either answer settles the send, so it is not asked about again.
    QCOMPARE(Posted(QStringLiteral("Old news")), sendNow ? 1 : 0);
    QCOMPARE(objStore.Find(lngMissed)->SendState, sendNow ? State::Done : State::Canceled);
    QVERIFY(objStore.NeedingAnswer().isEmpty());
}

void TestScheduleRunner::dueSendWaitsWhileTheDoNotTextListCannotBeRead()
{
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    const qint64 lngID = objStore.Add(Reminder(QDateTime::currentDateTimeUtc().addSecs(-1), QStringLiteral("Held")));
    // Runs one statement on the history file through a connection of its own. The inner block ends
    // the database and query objects before removeDatabase, because Qt warns about a connection
    // that is removed while still in use.
    const auto Exec = [](const QString &strStatement) {
        bool blnDone = false;
        {
            QSqlDatabase objDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("list"));
            objDatabase.setDatabaseName(QSSendHistory::DefaultFileName());
            blnDone = objDatabase.open() && QSqlQuery(objDatabase).exec(strStatement);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("list"));
        return blnDone;
    };
    // Renaming the table makes the list unreadable but keeps its rows, so the same test can bring
    // it back later.
    QVERIFY(Exec(QStringLiteral("ALTER TABLE do_not_text RENAME TO do_not_text_kept")));
    QSScheduleRunner objRunner;
    QSignalSpy objStatus(&objRunner, &QSScheduleRunner::statusChanged);
    m_objToolkit->Clear();
    // Two looks in a row, because the second must neither send the message nor report the same
    // trouble again.
    objRunner.SendDueNow();
    objRunner.SendDueNow();
    // Held, not failed, and told once on the desktop, not every minute.
    QCOMPARE(Posted(QStringLiteral("Held")), 0);
    // The send has to stay pending: a failed one would not be taken up by itself once the list is
    // readable again.
    QCOMPARE(objStore.Find(lngID)->SendState, State::Pending);
    QCOMPARE(objStatus.size(), 1);
    QCOMPARE(objStatus.first().first().toString(),
             QStringLiteral("A scheduled send is waiting: the do-not-text list cannot be read."));
    QTRY_COMPARE(m_objService.aShown.size(), 1);
    QVERIFY2(m_objService.aShown.first().Body.startsWith(QStringLiteral("The do-not-text list cannot be read from ")),
             qPrintable(m_objService.aShown.first().Body));
    QVERIFY(m_objToolkit->Boxes().isEmpty());

    QVERIFY(Exec(QStringLiteral("ALTER TABLE do_not_text_kept RENAME TO do_not_text")));
    // With the table back under its name the next look sends the message, with no new claim or
    // answer from the user.
    objRunner.SendDueNow();
    QCOMPARE(Posted(QStringLiteral("Held")), 1);
    QCOMPARE(objStore.Find(lngID)->SendState, State::Done);
}

QTEST_MAIN(TestScheduleRunner)
#include "tst_schedulerunner.moc"
