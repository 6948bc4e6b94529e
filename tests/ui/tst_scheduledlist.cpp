/*
 * Runs the dialog of scheduled sends against a store file, a local gateway that records what it
 * receives, and a toolkit whose message boxes are answered by script. Before a test, the store is
 * given one send due in an hour, one two days overdue and one canceled, and then the dialog opens
 * on it. The tests select a row, click buttons found by object name, and compare the store, the
 * gateway and the rows with what the command should have done. Answers must be scripted before the
 * click that needs them.
 */
#include "core/PasswordStore.h"
#include "core/Settings.h"
#include "messaging/QSHttpPoster.h"
#include "messaging/QSQuietHttpPoster.h"
#include "messaging/QSScheduledSends.h"
#include "messaging/QSSendHistory.h"
#include "messaging/SendingSMS.h"
#include "ui/History.h"
#include "ui/ScheduledList.h"

#include "QSTestGateway.h"
#include "ScriptedToolkit.h"
#include "TestFolders.h"
#include "WhenModalShows.h"

#include <QDateTimeEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using State = QSScheduledSend::State;

namespace {

const QString kUser = QStringLiteral("lister");
const QString kPassword = QStringLiteral("Pa55-list-secret");

// The due time may come in any time zone, since it is turned into UTC here. The text is the same
// for both recipients, and their messages start without a result.
QSScheduledSend Reminder(const QDateTime &objDue, const QString &strText)
{
    QSScheduledSend objSend;
    objSend.DueAt = objDue.toUTC();
    objSend.Zone = QStringLiteral("Europe/London");
    objSend.CreatedAt = QDateTime::currentDateTimeUtc();
    objSend.Text = strText;
    objSend.Description = QStringLiteral("To: Team");
    objSend.Recipients = {{QStringLiteral("Ann"), QStringLiteral("+447700900001")},
                          {QStringLiteral("Bob"), QStringLiteral("+447700900002")}};
    for (const QSScheduledSend::Recipient &objRecipient : objSend.Recipients)
        objSend.Messages.append({objRecipient.InternationalMobile, objRecipient.Name, strText, std::nullopt});
    return objSend;
}

} // namespace

// The list of scheduled sends and its three commands.
class TestScheduledList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsEachWaitingSend();
    void cancelChangeTimeAndSendNow();
    void sendNowLeavesOneAnotherIsSending();
    void historyOpensTheList();

private:
    QTreeWidget *List() const { return m_dlg->findChild<QTreeWidget *>(QStringLiteral("lvwScheduled")); }
    void Click(const QString &strName) { m_dlg->findChild<QPushButton *>(strName)->click(); }
    // Row numbers follow the due time: after init(), row 0 is the overdue send and row 1 the one
    // due in an hour. The command buttons act on the row chosen here.
    void Select(int lngRow) { List()->setCurrentItem(List()->topLevelItem(lngRow)); }

    std::unique_ptr<TestFolders> m_objFolders;
    std::unique_ptr<ScriptedToolkit> m_objToolkit;
    std::unique_ptr<QSTestGateway> m_objGateway;
    std::unique_ptr<QSQuietHttpPoster> m_objPoster;
    std::unique_ptr<QSScheduledSends> m_objStore;
    std::unique_ptr<ScheduledList> m_dlg;
    // The poster that was installed before the test, kept so that cleanup() can put it back.
    QSHttpPoster *m_objPrevious = nullptr;
    qint64 m_lngFirst = 0;
    qint64 m_lngMissed = 0;
};

void TestScheduledList::init()
{
    // A proxy named in the environment could draw away the requests meant for the local gateway.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    m_objFolders = std::make_unique<TestFolders>();
    m_objToolkit = std::make_unique<ScriptedToolkit>();
    SendingSMS::ForgetBalance();
    m_objGateway = std::make_unique<QSTestGateway>();
    QVERIFY(m_objGateway->Listen());
    m_objGateway->AddAccount(kUser, kPassword, 100);
    Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"), m_objGateway->BaseURL());
    Settings::SaveSetting(QStringLiteral("Account"), QStringLiteral("Username"), kUser);
    PasswordStore::Write(QStringLiteral("Account"), QStringLiteral("Password"), kPassword);
    m_objPoster = std::make_unique<QSQuietHttpPoster>();
    // Install() gets a bare pointer and m_objPoster stays the owner, so the object must live until
    // another poster is installed.
    m_objPrevious = QSHttpPoster::Install(m_objPoster.get());
    m_objStore = std::make_unique<QSScheduledSends>(QSScheduledSends::DefaultFileName());
    const QDateTime objNow = QDateTime::currentDateTimeUtc();
    // The line break is there for listsEachWaitingSend(), which expects it as a single space in
    // the row.
    m_lngFirst = m_objStore->Add(Reminder(objNow.addSecs(3600), QStringLiteral("Soon\r\nat ten")));
    m_lngMissed = m_objStore->Add(Reminder(objNow.addDays(-2), QStringLiteral("Old")));
    const qint64 lngGone = m_objStore->Add(Reminder(objNow.addSecs(7200), QStringLiteral("Gone")));
    // Nothing may be claimed here: two sends are still to come, and the old one is 172800 seconds
    // late, far over the limit of 12 * 3600 = 43200.
    QVERIFY(!m_objStore->ClaimNextDue(objNow, 12 * 3600));
    QVERIFY(m_objStore->Cancel(lngGone));
    // Created after the store is filled, so that the list finds the sends when it opens.
    m_dlg = std::make_unique<ScheduledList>();
    m_dlg->show();
}

void TestScheduledList::cleanup()
{
    EndModalWatchers();
    m_dlg.reset();
    m_objStore.reset();
    // The earlier poster goes back before m_objPoster is destroyed, or the installed pointer would
    // dangle.
    QSHttpPoster::Install(m_objPrevious);
    m_objPoster.reset();
    m_objGateway.reset();
    if (m_objToolkit)
        m_objToolkit->VerifyAllUsed();
    m_objToolkit.reset();
    // Goes last, because the objects released above work with files in these folders.
    m_objFolders.reset();
}

void TestScheduledList::listsEachWaitingSend()
{
    // Soonest first; a canceled one is not listed.
    QCOMPARE(List()->topLevelItemCount(), 2);
    const QTreeWidgetItem *objMissed = List()->topLevelItem(0);
    QCOMPARE(objMissed->text(1), QStringLiteral("Ann, Bob"));
    QCOMPARE(objMissed->text(2), QStringLiteral("Old"));
    QCOMPARE(objMissed->text(3), QStringLiteral("Missed"));
    const QTreeWidgetItem *objPending = List()->topLevelItem(1);
    // The store holds UTC while the list shows local time in the short format of the locale, so
    // the expected text is built the same way.
    QCOMPARE(objPending->text(0),
             QLocale().toString(m_objStore->Find(m_lngFirst)->DueAt.toLocalTime(), QLocale::ShortFormat));
    QCOMPARE(objPending->text(2), QStringLiteral("Soon at ten"));
    QCOMPARE(objPending->text(3), QStringLiteral("Pending"));
}

// The three commands build on each other. Changing the time keeps two rows, sending row 0 removes
// the overdue send, and the moved send is then row 0 for the cancel.
void TestScheduledList::cancelChangeTimeAndSendNow()
{
    // Change Time: the dialog offers the send's own time.
    const QDateTime objNew = QDateTime::currentDateTimeUtc().addDays(3);
    const QDateTime objNewLocal = objNew.toLocalTime();
    QDateTime objOffered;
    const QDateTime objOwn = m_objStore->Find(m_lngFirst)->DueAt.toLocalTime();
    // Set up before the click, because the click does not return until the modal dialog is closed.
    WhenModalShows(QStringLiteral("ScheduleSend"), [&](QWidget *dlgSchedule) {
        auto *dtpWhen = dlgSchedule->findChild<QDateTimeEdit *>(QStringLiteral("dtpWhen"));
        objOffered = dtpWhen->dateTime();
        // The minutes are dropped, which does no harm: the check below compares the date alone,
        // three days ahead.
        dtpWhen->setDateTime(QDateTime(objNewLocal.date(), QTime(objNewLocal.time().hour(), 0)));
        dlgSchedule->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    Select(1);
    Click(QStringLiteral("cmdChangeTime"));
    QCOMPARE(objOffered, QDateTime(objOwn.date(), objOwn.time()));
    QCOMPARE(m_objStore->Find(m_lngFirst)->DueAt.toLocalTime().date(), objNewLocal.date());
    QCOMPARE(m_objStore->Find(m_lngFirst)->SendState, State::Pending);

    // Send Now: the missed one goes at once, marked as scheduled in the history.
    Select(0);
    Click(QStringLiteral("cmdSendNow"));
    QCOMPARE(m_objStore->Find(m_lngMissed)->SendState, State::Done);
    // filter() counts documents and not occurrences, so a size of 1 means that one document
    // carried the text for Ann and Bob.
    QCOMPARE(m_objGateway->Documents().filter(QStringLiteral("<TEXT>Old</TEXT>")).size(), 1);
    const QList<QSSendSummary> aSends = QSSendHistory(QSSendHistory::DefaultFileName()).Sends(QString(), 0, 10);
    QCOMPARE(aSends.size(), 1);
    QCOMPARE(aSends.first().Description, QStringLiteral("To: Team (scheduled)"));
    QCOMPARE(List()->topLevelItemCount(), 1);

    // Cancel: gone from the list, and never sent.
    Select(0);
    Click(QStringLiteral("cmdCancelSend"));
    QCOMPARE(m_objStore->Find(m_lngFirst)->SendState, State::Canceled);
    QCOMPARE(List()->topLevelItemCount(), 0);
    QVERIFY(!m_dlg->findChild<QPushButton *>(QStringLiteral("cmdSendNow"))->isEnabled());
    QVERIFY(m_objToolkit->Boxes().isEmpty());
}

void TestScheduledList::sendNowLeavesOneAnotherIsSending()
{
    // The timer's run claims it while the list is open.
    QSScheduledSends objTimer(QSScheduledSends::DefaultFileName());
    // A second store object on the same file stands for the timer. With the clock put an hour
    // ahead, the send due in an hour is claimed, while the old one is still beyond the 12 hours.
    QVERIFY(objTimer.ClaimNextDue(QDateTime::currentDateTimeUtc().addSecs(3600), 12 * 3600));
    // One answer for each refused command: Send Now and then Cancel.
    m_objToolkit->Answer(Toolkit::Answer::OK).Answer(Toolkit::Answer::OK);
    Select(1);
    Click(QStringLiteral("cmdSendNow"));
    Click(QStringLiteral("cmdCancelSend"));
    QCOMPARE(m_objToolkit->Boxes().size(), 2);
    QCOMPARE(m_objToolkit->Boxes().first().Text,
             QStringLiteral("This send is being sent now, or has been sent or canceled meanwhile."));
    QCOMPARE(m_objGateway->Documents().size(), 0);
    QCOMPARE(m_objStore->Find(m_lngFirst)->SendState, State::Sending);
    // The refused commands also bring the row up to date, so it shows the state set through the
    // other store object.
    QCOMPARE(List()->topLevelItem(1)->text(3), QStringLiteral("Sending"));
}

void TestScheduledList::historyOpensTheList()
{
    // The list from init() goes first, so that the watcher can meet only the one opened from the
    // history. List(), Click() and Select() can't be used after this.
    m_dlg.reset();
    History dlgHistory;
    bool blnShown = false;
    // The count is kept in a flag and checked outside, since a failing QVERIFY in the lambda would
    // leave just the lambda. Closing the list lets the click below return.
    WhenModalShows(QStringLiteral("ScheduledList"), [&](QWidget *dlgList) {
        blnShown = dlgList->findChild<QTreeWidget *>(QStringLiteral("lvwScheduled"))->topLevelItemCount() == 2;
        dlgList->close();
    });
    dlgHistory.show();
    dlgHistory.findChild<QPushButton *>(QStringLiteral("cmdScheduled"))->click();
    QVERIFY(blnShown);
}

QTEST_MAIN(TestScheduledList)
#include "tst_scheduledlist.moc"
