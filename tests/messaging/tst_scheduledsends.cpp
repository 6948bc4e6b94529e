/*
 * Checks sends planned for a later time: how they are resolved and stored, who may claim them, and
 * how local times become moments in UTC. A stored send starts as Pending; a claim turns it to
 * Sending, and Finish settles it as Done or Failed. It can also be canceled, be missed when too
 * late, or be interrupted when the claiming process ended. Several store objects on one file share
 * their state only through that file. The time is passed in as an argument, so the tests can move
 * it freely without waiting.
 */
#include "messaging/QSClock.h"
#include "messaging/QSMessage.h"
#include "messaging/QSScheduledSends.h"
#include "messaging/QSSendHistory.h"
#include "messaging/ScheduledSending.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"

#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimeZone>
#include <memory>
#include <optional>

using State = QSScheduledSend::State;

namespace {

// The moment that the reminders are due, or are counted from. It is in UTC, so the tests using it
// do not depend on the time zone of the machine.
const QDateTime kNine = QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC);
// How late, in seconds, a send may still go out: 12 * 3600 = 43200, or twelve hours.
constexpr qint64 kGrace = 12 * 3600;

// Reads a file from the test data folder, whose path the build passes in as a string literal. A
// missing file ends the whole run with qFatal, because the Qt Test macros return without a value
// and so cannot be used in a function that returns one.
QByteArray Fixture(const QString &strName)
{
    QFile objFile(QStringLiteral(QS_TEST_DATA_DIR "/messaging/") + strName);
    if (!objFile.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(strName));
    return objFile.readAll();
}

// Builds a send as it looks after resolving, with names, numbers and texts already filled in, so
// that tests of the store need no contacts. It is created a day before it is due and has two
// recipients with one message each.
QSScheduledSend Reminder(const QDateTime &objDue, const QString &strText = QStringLiteral("Dentist at ten"))
{
    QSScheduledSend objSend;
    objSend.DueAt = objDue;
    objSend.Zone = QStringLiteral("Europe/London");
    objSend.CreatedAt = objDue.addDays(-1);
    objSend.Text = strText;
    objSend.Description = QStringLiteral("To: Ann");
    // The quotes in this name are there on purpose: the claim test reads the name back and would
    // notice if storing it damaged them.
    objSend.Recipients = {{QStringLiteral("Ann \"A\" Smith"), QStringLiteral("+447700900001")},
                          {QStringLiteral("Bob"), QStringLiteral("+447700900002")}};
    for (const QSScheduledSend::Recipient &objRecipient : objSend.Recipients)
        objSend.Messages.append({objRecipient.InternationalMobile, objRecipient.Name, strText, std::nullopt});
    return objSend;
}

// Reads the time from a variable the test moves.
class SetClock
{
public:
    // Puts this object in as the source of the time and keeps the one that was there before, for
    // the destructor to put back.
    explicit SetClock(const QDateTime &objNow) : m_objNow(objNow)
    {
        // The lambda holds a pointer to this object, so a copy or move would leave the clock
        // reading the wrong one. Deleting the copy operations below also keeps the compiler from
        // adding moves.
        m_fnPrevious = QSClock::SetSource([this] { return m_objNow; });
    }
    // Puts the old source back before m_objNow is gone. This also happens when a failing check
    // returns from the test early, so later tests do not read a dead object.
    ~SetClock() { QSClock::SetSource(m_fnPrevious); }
    SetClock(const SetClock &) = delete;
    SetClock &operator=(const SetClock &) = delete;
    // Works at once: the lambda reads the member on each call instead of keeping a copy of the
    // time.
    void Set(const QDateTime &objNow) { m_objNow = objNow; }

private:
    QDateTime m_objNow;
    QSClock::Source m_fnPrevious;
};

// Writes a claim into the file as another process would have left it.
void ClaimAs(const QString &strFile, qint64 lngID, const QSScheduledSends::ProcessIdentity &objProcess)
{
    {
        // A connection with its own name stays apart from that of the store under test. The block
        // makes sure the database and query objects are gone before removeDatabase() is called.
        QSqlDatabase objDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("claimer"));
        objDatabase.setDatabaseName(strFile);
        QVERIFY(objDatabase.open());
        QSqlQuery objQuery(objDatabase);
        // State 1 is the value read back as State::Sending. The question marks are filled in the
        // order of the addBindValue calls below, so the two must be kept in step.
        QVERIFY(objQuery.prepare(QStringLiteral(
            "UPDATE scheduled SET state = 1, claim_pid = ?, claim_boot = ?, claim_start = ? WHERE id = ?")));
        objQuery.addBindValue(objProcess.Pid);
        objQuery.addBindValue(objProcess.BootID);
        objQuery.addBindValue(objProcess.StartTime);
        objQuery.addBindValue(lngID);
        QVERIFY(objQuery.exec());
        // Makes sure the ID matched a row; an UPDATE that matches nothing is no error in SQL.
        QCOMPARE(objQuery.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("claimer"));
}

// The identity /proc gives a running process.
QSScheduledSends::ProcessIdentity IdentityOf(qint64 lngPid)
{
    QFile objStat(QStringLiteral("/proc/%1/stat").arg(lngPid));
    if (!objStat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytStat = objStat.readAll();
    // The second field of the stat file is the program name in brackets, which may itself hold
    // spaces or brackets. Splitting therefore starts after the last closing bracket, skipping it
    // and the space behind it.
    const QList<QByteArray> aFields = bytStat.mid(bytStat.lastIndexOf(')') + 2).split(' ');
    // The split list begins with field 3, so index 19 is field 22, the start time counted from
    // boot. If it is missing, value() gives an empty array and the start time is 0. The boot ID
    // can be taken from this process, as both run since the same boot.
    return {lngPid, QSScheduledSends::CurrentProcess().BootID, aFields.value(19).toLongLong()};
}

} // namespace

class TestScheduledSends : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keepsWhatWasResolved();
    void eachRecipientKeepsTheirOwnText();
    void dueSendIsClaimedOnceAndFinished();
    void notClaimedBeforeItsTime();
    void lateBeyondTheGraceIsMissedNotSent_data();
    void lateBeyondTheGraceIsMissedNotSent();
    void clockSetBackwardsSendsNothingAgain();
    void claimOfAnEndedProcessIsInterruptedNotTaken();
    void claimOfARunningProcessIsLeftAlone();
    void userCommandsOnlyTouchWhatNobodyPosts();
    void summerTimeNamesTheRightMoment_data();
    void summerTimeNamesTheRightMoment();
    void nextFullHourAcrossTheChange_data();
    void nextFullHourAcrossTheChange();
    void pastOrSkippedTimeIsRefused();
    void versionOneFileIsUpgraded();
    void newerFileIsLeftAlone();

private:
    std::unique_ptr<TestFolders> m_objFolders;
    QString m_strFile;
};

void TestScheduledSends::init()
{
    // Keep this before the next line, so that the folders are in place when the default file name
    // is worked out.
    m_objFolders = std::make_unique<TestFolders>();
    m_strFile = QSScheduledSends::DefaultFileName();
}

void TestScheduledSends::cleanup()
{
    m_objFolders.reset();
}

// A scheduled send is a copy of what was resolved when it was made, not a link to the contacts.
// What the user agreed to is what goes out, even when a contact is edited in between.
void TestScheduledSends::keepsWhatWasResolved()
{
    QSContactList objList;
    objList.SetName(QStringLiteral("Team"));
    QSContactPtr objAnn = QSContact::Create();
    objAnn->SetName(QStringLiteral("Ann"));
    objAnn->SetUserMobile(QStringLiteral("7700900001"));
    objList.Add(*objAnn);
    QSMessage objMessage;
    const QString strLong = QString(200, u'x');
    objMessage.SetText(strLong);
    const QSScheduledSend objMade =
        ScheduledSending::Make(objList, objMessage, kNine, QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    // The contact changing afterwards changes nothing stored.
    objAnn->SetName(QStringLiteral("Ann Changed"));

    QSScheduledSends objStore(m_strFile);
    const qint64 lngID = objStore.Add(objMade);
    QVERIFY2(lngID > 0, qPrintable(objStore.Error()));
    // Reading through a fresh store object shows that the values come from the file and not from
    // memory of the first one.
    const std::optional<QSScheduledSend> objRead = QSScheduledSends(m_strFile).Find(lngID);
    QVERIFY(objRead);
    QCOMPARE(objRead->DueAt, kNine);
    QCOMPARE(objRead->Zone, QStringLiteral("Europe/Berlin"));
    QCOMPARE(objRead->Text, strLong);
    QCOMPARE(objRead->Description, QStringLiteral("To: Team"));
    QCOMPARE(objRead->RecipientNames(), QStringLiteral("Ann"));
    QCOMPARE(objRead->SendState, State::Pending);
    const QSMessageRequests aRequests = objRead->Requests();
    QCOMPARE(aRequests.size(), objMessage.MessageParts().size());
    // Makes sure that 200 characters really need more than one part, or the comparison of the
    // counts above would say little about splitting.
    QVERIFY(aRequests.size() > 1);
    QCOMPARE(aRequests.first().Message, objMessage.MessageParts().first());
    QCOMPARE(aRequests.first().Name, QStringLiteral("Ann"));
    QCOMPARE(aRequests.first().InternationalMobile, objAnn->InternationalMobile());
}

void TestScheduledSends::eachRecipientKeepsTheirOwnText()
{
    QSContactList objList;
    objList.SetName(QStringLiteral("Team"));
    for (const auto &[strName, strMobile] : {std::pair{QStringLiteral("Ann"), QStringLiteral("7700900001")},
                                             std::pair{QStringLiteral("Bob"), QStringLiteral("7700900002")}}) {
        QSContactPtr objContact = QSContact::Create();
        objContact->SetName(strName);
        objContact->SetUserMobile(strMobile);
        objList.Add(*objContact);
    }
    QSMessage objMessage;
    // The field is filled when the send is made, so the stored requests already hold "Hi Ann" and
    // "Hi Bob" and no <name> is left to fill at sending time.
    objMessage.SetText(QStringLiteral("Hi <name>, see you at ten"));
    QSScheduledSends objStore(m_strFile);
    const qint64 lngID =
        objStore.Add(ScheduledSending::Make(objList, objMessage, kNine, QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
    const QSMessageRequests aRequests = objStore.Find(lngID)->Requests();
    QCOMPARE(aRequests.size(), 2);
    QCOMPARE(aRequests[0].Message, QStringLiteral("Hi Ann, see you at ten"));
    QCOMPARE(aRequests[1].Message, QStringLiteral("Hi Bob, see you at ten"));
    QCOMPARE(objStore.Find(lngID)->RecipientNames(), QStringLiteral("Ann, Bob"));
}

void TestScheduledSends::dueSendIsClaimedOnceAndFinished()
{
    QSScheduledSends objStore(m_strFile);
    const qint64 lngID = objStore.Add(Reminder(kNine));
    // This second object stands for another window or process working on the same file. A message
    // must not go out twice, so a claim made through one has to be seen by the other.
    QSScheduledSends objOther(m_strFile);
    const std::optional<QSScheduledSend> objClaim = objStore.ClaimNextDue(kNine, kGrace);
    QVERIFY(objClaim);
    QCOMPARE(objClaim->ID, lngID);
    QCOMPARE(objClaim->Recipients.first().Name, QStringLiteral("Ann \"A\" Smith"));
    // Claimed: no second connection gets it, nor this one again.
    QVERIFY(!objOther.ClaimNextDue(kNine.addSecs(60), kGrace));
    QVERIFY(!objStore.ClaimNextDue(kNine.addSecs(60), kGrace));
    // Claiming by hand follows the same rule: a send that is being posted cannot be claimed again,
    // and neither can one that is done, as checked further down.
    QVERIFY(!objOther.ClaimNow(lngID));
    QCOMPARE(objOther.Find(lngID)->SendState, State::Sending);
    QVERIFY(objStore.Finish(lngID, true, 0));
    QCOMPARE(objOther.Find(lngID)->SendState, State::Done);
    QVERIFY(!objOther.ClaimNow(lngID));
    QVERIFY(objOther.Waiting().isEmpty());
}

// The due time itself counts as due: one millisecond earlier gives nothing, the exact moment gives
// the send.
void TestScheduledSends::notClaimedBeforeItsTime()
{
    QSScheduledSends objStore(m_strFile);
    objStore.Add(Reminder(kNine));
    QVERIFY(!objStore.ClaimNextDue(kNine.addMSecs(-1), kGrace));
    QVERIFY(objStore.ClaimNextDue(kNine, kGrace));
}

void TestScheduledSends::lateBeyondTheGraceIsMissedNotSent_data()
{
    QTest::addColumn<qint64>("late");
    QTest::addColumn<bool>("sent");
    QTest::newRow("an hour late") << qint64(3600) << true;
    // The grace includes its last second: 43200 seconds late is still sent, while 43201 in the
    // next row is missed.
    QTest::newRow("just within") << kGrace << true;
    QTest::newRow("a second beyond") << kGrace + 1 << false;
    QTest::newRow("days late") << qint64(3 * 86400) << false;
}

void TestScheduledSends::lateBeyondTheGraceIsMissedNotSent()
{
    QFETCH(qint64, late);
    QFETCH(bool, sent);
    QSScheduledSends objStore(m_strFile);
    const qint64 lngID = objStore.Add(Reminder(kNine));
    // The same call that looks for due sends also marks those that are too late. A missed send
    // yields no claim here, but its state has changed from Pending to Missed.
    QCOMPARE(bool(objStore.ClaimNextDue(kNine.addSecs(late), kGrace)), sent);
    QCOMPARE(objStore.Find(lngID)->SendState, sent ? State::Sending : State::Missed);
    // A missed send waits for the user to decide; one that is being sent needs no answer.
    QCOMPARE(objStore.NeedingAnswer().size(), sent ? 0 : 1);
    // A missed one goes only at the user's word.
    QVERIFY(!objStore.ClaimNextDue(kNine.addSecs(late), kGrace));
    if (!sent)
        QVERIFY(objStore.ClaimNow(lngID));
}

// What has been sent is remembered by its state, not by comparing times, so a clock that runs
// through the same hour twice cannot bring it back. The first send is due at 9:00 and the later
// one at 9:10.
void TestScheduledSends::clockSetBackwardsSendsNothingAgain()
{
    SetClock objClock(kNine.addSecs(30));
    QSScheduledSends objStore(m_strFile);
    objStore.Add(Reminder(kNine));
    const qint64 lngLater = objStore.Add(Reminder(kNine.addSecs(600), QStringLiteral("Later")));
    std::optional<QSScheduledSend> objClaim = objStore.ClaimNextDue(QSClock::NowUtc(), kGrace);
    QVERIFY(objClaim);
    QVERIFY(objStore.Finish(objClaim->ID, true, 0));
    // Back an hour: the sent one stays sent, the later one waits for its own time.
    objClock.Set(kNine.addSecs(-3600));
    QVERIFY(!objStore.ClaimNextDue(QSClock::NowUtc(), kGrace));
    // One second before the later send is due. The sent one is due again by the clock, so this
    // also shows that its state keeps it from being claimed.
    objClock.Set(kNine.addSecs(599));
    QVERIFY(!objStore.ClaimNextDue(QSClock::NowUtc(), kGrace));
    objClock.Set(kNine.addSecs(600));
    objClaim = objStore.ClaimNextDue(QSClock::NowUtc(), kGrace);
    QVERIFY(objClaim);
    QCOMPARE(objClaim->ID, lngLater);
}

// After a claim, the store cannot tell whether the process posted the messages before it ended.
// Sending again by itself could deliver them twice, so the send is marked Interrupted and left for
// the user to decide.
void TestScheduledSends::claimOfAnEndedProcessIsInterruptedNotTaken()
{
    QSScheduledSends objStore(m_strFile);
    const qint64 lngID = objStore.Add(Reminder(kNine));
    QProcess objChild;
    // The child does nothing but exist: its process ID and start time make a claim owner that is
    // alive and can be ended at will.
    objChild.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(objChild.waitForStarted());
    // Has to be read while the child runs, as its entry in /proc goes away with it. The check
    // below catches a stat file that could not be read, which would give a start time of 0.
    const QSScheduledSends::ProcessIdentity objChildIdentity = IdentityOf(objChild.processId());
    QVERIFY(objChildIdentity.StartTime > 0);
    ClaimAs(m_strFile, lngID, objChildIdentity);
    QVERIFY(QSScheduledSends::IsRunning(objChildIdentity));
    // Killed between its claim and its post.
    objChild.kill();
    // Waiting also collects the ended child. Until then Linux keeps it as a zombie with its entry
    // still in /proc, and it could pass for running.
    QVERIFY(objChild.waitForFinished());
    QVERIFY(!QSScheduledSends::IsRunning(objChildIdentity));

    // No claim is handed out, but the call notices that the owner has ended and changes the state,
    // as the next line shows.
    QVERIFY(!objStore.ClaimNextDue(kNine.addSecs(60), kGrace));
    QCOMPARE(objStore.Find(lngID)->SendState, State::Interrupted);
    const QList<QSScheduledSend> aAsk = objStore.NeedingAnswer();
    QCOMPARE(aAsk.size(), 1);
    QCOMPARE(aAsk.first().ID, lngID);
    // The user may send it again.
    QVERIFY(objStore.ClaimNow(lngID));
}

// The counterpart of the test above: while the owner is alive its claim holds, and neither the
// search for due sends nor Cancel may touch it.
void TestScheduledSends::claimOfARunningProcessIsLeftAlone()
{
    QSScheduledSends objStore(m_strFile);
    const qint64 lngID = objStore.Add(Reminder(kNine));
    QProcess objChild;
    objChild.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(objChild.waitForStarted());
    QSScheduledSends::ProcessIdentity objIdentity = IdentityOf(objChild.processId());
    ClaimAs(m_strFile, lngID, objIdentity);
    QVERIFY(!objStore.ClaimNextDue(kNine.addSecs(60), kGrace));
    QCOMPARE(objStore.Find(lngID)->SendState, State::Sending);
    QVERIFY(!objStore.Cancel(lngID));
    // The same number after a reboot, or started at another time, is another process.
    objIdentity.BootID = QStringLiteral("another-boot");
    QVERIFY(!QSScheduledSends::IsRunning(objIdentity));
    // Read again to get the true boot ID back, so that only the start time differs this time.
    objIdentity = IdentityOf(objChild.processId());
    objIdentity.StartTime += 1;
    QVERIFY(!QSScheduledSends::IsRunning(objIdentity));
    objChild.kill();
    objChild.waitForFinished();
}

void TestScheduledSends::userCommandsOnlyTouchWhatNobodyPosts()
{
    QSScheduledSends objStore(m_strFile);
    const qint64 lngFirst = objStore.Add(Reminder(kNine));
    const qint64 lngSecond = objStore.Add(Reminder(kNine.addSecs(60)));
    QVERIFY(objStore.Reschedule(lngFirst, kNine.addDays(1)));
    QCOMPARE(objStore.Find(lngFirst)->DueAt, kNine.addDays(1));
    QVERIFY(objStore.Cancel(lngSecond));
    QCOMPARE(objStore.Find(lngSecond)->SendState, State::Canceled);
    QVERIFY(!objStore.ClaimNow(lngSecond));
    QVERIFY(!objStore.Reschedule(lngSecond, kNine));
    // At 10:00 both original times have passed, yet nothing is claimed: the first send now waits
    // for the next day and the second is canceled. Waiting() below therefore counts just the
    // first.
    QVERIFY(!objStore.ClaimNextDue(kNine.addSecs(3600), kGrace));
    QCOMPARE(objStore.Waiting().size(), 1);
    // Send Now: whatever its time.
    const std::optional<QSScheduledSend> objNow = objStore.ClaimNow(lngFirst);
    QVERIFY(objNow);
    QCOMPARE(objNow->SendState, State::Sending);
    // Passing false settles the send as Failed. Unlike a send that is done or canceled, a failed
    // one may be claimed by hand again.
    QVERIFY(objStore.Finish(lngFirst, false, 5));
    QCOMPARE(objStore.Find(lngFirst)->SendState, State::Failed);
    // A failed one can be sent again.
    QVERIFY(objStore.ClaimNow(lngFirst));
}

// Each row gives a local date and time and the UTC moment it means. An invalid date in the last
// column says that there is no such moment.
void TestScheduledSends::summerTimeNamesTheRightMoment_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QDateTime>("utc");
    const QDate objSpring(2026, 3, 29);
    const QDate objAutumn(2026, 10, 25);
    QTest::newRow("winter") << QByteArray("Europe/Berlin") << QDate(2026, 1, 10) << QTime(9, 0)
                            << QDateTime(QDate(2026, 1, 10), QTime(8, 0), Qt::UTC);
    QTest::newRow("summer") << QByteArray("Europe/Berlin") << QDate(2026, 7, 10) << QTime(9, 0)
                            << QDateTime(QDate(2026, 7, 10), QTime(7, 0), Qt::UTC);
    // On this day clocks in Berlin go from 2:00 straight to 3:00, so 2:30 does not exist. It gives
    // no value rather than being moved to a neighbouring time the user did not choose.
    QTest::newRow("skipped hour") << QByteArray("Europe/Berlin") << objSpring << QTime(2, 30) << QDateTime();
    QTest::newRow("after the skip") << QByteArray("Europe/Berlin") << objSpring << QTime(3, 0)
                                    << QDateTime(objSpring, QTime(1, 0), Qt::UTC);
    // On this day 2:30 comes twice, at 00:30 UTC in summer time and at 01:30 UTC in winter time.
    // The earlier one is taken.
    QTest::newRow("hour twice: the first")
        << QByteArray("Europe/Berlin") << objAutumn << QTime(2, 30) << QDateTime(objAutumn, QTime(0, 30), Qt::UTC);
    QTest::newRow("after the repeat") << QByteArray("Europe/Berlin") << objAutumn << QTime(3, 0)
                                      << QDateTime(objAutumn, QTime(2, 0), Qt::UTC);
    // In January Sydney is eleven hours ahead, so 9:00 there is 22:00 UTC on the day before: the
    // date changes along with the time.
    QTest::newRow("southern summer") << QByteArray("Australia/Sydney") << QDate(2026, 1, 10) << QTime(9, 0)
                                     << QDateTime(QDate(2026, 1, 9), QTime(22, 0), Qt::UTC);
}

void TestScheduledSends::summerTimeNamesTheRightMoment()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QDateTime, utc);
    const QTimeZone objZone(zone);
    QVERIFY(objZone.isValid());
    const std::optional<QDateTime> objMoment = ScheduledSending::FromLocal(date, time, objZone);
    // Having no value is right only in the row without a valid UTC time, so this is compared
    // before the moment itself is looked at.
    QCOMPARE(objMoment.has_value(), utc.isValid());
    if (objMoment)
        QCOMPARE(*objMoment, utc);
}

void TestScheduledSends::nextFullHourAcrossTheChange_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("offered");
    QTest::newRow("ordinary") << QDateTime(QDate(2026, 6, 1), QTime(7, 20), Qt::UTC)
                              << QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC);
    // A time exactly on the hour moves on to the next one, since the present moment would be
    // refused as not in the future.
    QTest::newRow("on the hour") << QDateTime(QDate(2026, 6, 1), QTime(7, 0), Qt::UTC)
                                 << QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC);
    // 00:40 UTC is 1:40 in Berlin. The next full hour on the clock there is 3:00, as 2:00 is
    // skipped, and that is 01:00 UTC.
    QTest::newRow("before the skip") << QDateTime(QDate(2026, 3, 29), QTime(0, 40), Qt::UTC)
                                     << QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC);
    // 00:40 UTC is 2:40 in summer time. Twenty minutes later the clock shows 2:00 again, and this
    // second 2:00 is the next full hour, not 3:00.
    QTest::newRow("in the first of two") << QDateTime(QDate(2026, 10, 25), QTime(0, 40), Qt::UTC)
                                         << QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC);
    QTest::newRow("in the second of two") << QDateTime(QDate(2026, 10, 25), QTime(1, 40), Qt::UTC)
                                          << QDateTime(QDate(2026, 10, 25), QTime(2, 0), Qt::UTC);
}

void TestScheduledSends::nextFullHourAcrossTheChange()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, offered);
    const QDateTime objOffered = ScheduledSending::NextFullHour(now, QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    QCOMPARE(objOffered.toUTC(), offered);
    QCOMPARE(objOffered.time().minute(), 0);
}

// Refusal returns the reason for the user, or an empty string if the time is accepted. The present
// moment already counts as past. An invalid date must get a reason too, whose wording is left open
// here.
void TestScheduledSends::pastOrSkippedTimeIsRefused()
{
    QCOMPARE(ScheduledSending::Refusal(kNine, kNine), QStringLiteral("Please choose a time in the future."));
    QCOMPARE(ScheduledSending::Refusal(kNine.addSecs(-60), kNine),
             QStringLiteral("Please choose a time in the future."));
    QVERIFY(!ScheduledSending::Refusal(QDateTime(), kNine).isEmpty());
    QCOMPARE(ScheduledSending::Refusal(kNine.addSecs(60), kNine), QString());
}

void TestScheduledSends::versionOneFileIsUpgraded()
{
    // QFile does not create missing folders, so the one for the store file has to be made first.
    QDir().mkpath(QFileInfo(m_strFile).path());
    {
        // The block closes the file, which writes out what is still buffered, before the store
        // opens it.
        QFile objFile(m_strFile);
        QVERIFY(objFile.open(QIODevice::WriteOnly));
        objFile.write(Fixture(QStringLiteral("history_v1.sqlite")));
    }
    QSScheduledSends objStore(m_strFile);
    QVERIFY2(objStore.Open(), qPrintable(objStore.Error()));
    // Adding works only if the upgrade has made the table for scheduled sends, on top of raising
    // the version number.
    QVERIFY(objStore.Add(Reminder(kNine)) > 0);
    QSSendHistory objHistory(m_strFile);
    QCOMPARE(objHistory.FileSchemaVersion(), QSSendHistory::SchemaVersion);
    // The old sends are still there.
    QCOMPARE(objHistory.Sends(QString(), 0, 10).size(), 1);
}

// A file from a newer version may hold things this one does not know, so every call must fail and
// leave it alone. Add reports this with -1 and the claim with no value.
void TestScheduledSends::newerFileIsLeftAlone()
{
    QByteArray bytNewer = Fixture(QStringLiteral("history_v1.sqlite"));
    // user_version is the big-endian number at offset 60 of the header.
    bytNewer[63] = char(QSSendHistory::SchemaVersion + 1);
    QDir().mkpath(QFileInfo(m_strFile).path());
    {
        QFile objFile(m_strFile);
        QVERIFY(objFile.open(QIODevice::WriteOnly));
        objFile.write(bytNewer);
    }
    QSScheduledSends objStore(m_strFile);
    QVERIFY(!objStore.Open());
    QCOMPARE(objStore.Error(), QStringLiteral("It was written by a newer version of Quillsend."));
    QCOMPARE(objStore.Add(Reminder(kNine)), qint64(-1));
    QVERIFY(!objStore.ClaimNextDue(kNine, kGrace));
    QFile objFile(m_strFile);
    QVERIFY(objFile.open(QIODevice::ReadOnly));
    // Comparing all the bytes shows that even the failed attempts to open, add and claim wrote
    // nothing.
    QCOMPARE(objFile.readAll(), bytNewer);
}

QTEST_GUILESS_MAIN(TestScheduledSends)
#include "tst_scheduledsends.moc"
