// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSScheduledSends.h"

#include "core/QSError.h"
#include "core/Settings.h"
#include "messaging/QSClock.h"
#include "messaging/QSSendHistory.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

using State = QSScheduledSend::State;

// A /proc line is short; more is not the file we expect.
constexpr qint64 kProcLimit = 4096;

// Prefers the database's own message, falls back to Qt's combined text, and never returns an empty
// string, so Error() has something to show after a failed statement.
QString Why(const QSqlError &objError)
{
    const QString strText = objError.databaseText().isEmpty() ? objError.text() : objError.databaseText();
    return strText.isEmpty() ? QStringLiteral("Unknown error") : strText;
}

// Returns at most kProcLimit bytes. A file that cannot be opened gives an empty array, which
// StartTimeOf turns into -1 because it finds no closing parenthesis.
QByteArray ReadSmall(const QString &strFile)
{
    QFile objFile(strFile);
    if (!objFile.open(QIODevice::ReadOnly))
        return {};
    return objFile.read(kProcLimit);
}

// The kernel draws a new ID at every boot, so equal IDs mean that a stored process number and
// start time belong to the boot now running.
QString BootID()
{
    return QString::fromLatin1(ReadSmall(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed());
}

// The start time of a process in clock ticks after boot (field 22 of its
// stat line); -1 when it does not exist.
qint64 StartTimeOf(qint64 lngPid)
{
    const QByteArray bytStat = ReadSmall(QStringLiteral("/proc/%1/stat").arg(lngPid));
    // The command name in parentheses may hold spaces and parentheses itself.
    const qsizetype lngEnd = bytStat.lastIndexOf(')');
    // No parenthesis means that the file could not be read, normally because the process has
    // ended.
    if (lngEnd < 0)
        return -1;
    // Skips the parenthesis and the space after it. For "812 (a b) S 1 ..." the first element is
    // "S", which is field 3, so field 22 is at index 19 and the list needs at least 20 elements.
    const QList<QByteArray> aFields = bytStat.mid(lngEnd + 2).split(' ');
    // The fields after the name start with the third.
    constexpr qsizetype kStartField = 22 - 3;
    if (aFields.size() <= kStartField)
        return -1;
    bool blnOK = false;
    const qint64 lngStart = aFields[kStartField].toLongLong(&blnOK);
    return blnOK ? lngStart : -1;
}

// Each recipient becomes a pair [name, number]. RecipientsFrom reads the pair by position, so the
// order must change in both or in neither, and rows already stored keep the old one.
QString RecipientsJson(const QList<QSScheduledSend::Recipient> &aRecipients)
{
    QJsonArray aJson;
    for (const QSScheduledSend::Recipient &objRecipient : aRecipients)
        aJson.append(QJsonArray{objRecipient.Name, objRecipient.InternationalMobile});
    return QString::fromUtf8(QJsonDocument(aJson).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON array yields an empty list, and an element missing from a pair yields an
// empty string, so a malformed row raises no error here.
QList<QSScheduledSend::Recipient> RecipientsFrom(const QString &strJson)
{
    QList<QSScheduledSend::Recipient> aRecipients;
    for (const auto &objValue : QJsonDocument::fromJson(strJson.toUtf8()).array()) {
        const QJsonArray aPair = objValue.toArray();
        aRecipients.append({aPair.at(0).toString(), aPair.at(1).toString()});
    }
    return aRecipients;
}

// Each message as [name, number, text].
QString MessagesJson(const QSMessageRequests &aMessages)
{
    QJsonArray aJson;
    for (const QSMessageRequest &objMessage : aMessages)
        aJson.append(QJsonArray{objMessage.Name, objMessage.InternationalMobile, objMessage.Message});
    return QString::fromUtf8(QJsonDocument(aJson).toJson(QJsonDocument::Compact));
}

QSMessageRequests MessagesFrom(const QString &strJson)
{
    QSMessageRequests aMessages;
    for (const auto &objValue : QJsonDocument::fromJson(strJson.toUtf8()).array()) {
        const QJsonArray aFields = objValue.toArray();
        // The stored order is name, number, text, but the request is built with the number first,
        // hence the indexes 1, 0, 2. There is no response yet, because nothing has been posted.
        aMessages.append({aFields.at(1).toString(), aFields.at(0).toString(), aFields.at(2).toString(), std::nullopt});
    }
    return aMessages;
}

// Milliseconds since the epoch do not depend on the time zone, so due times entered in different
// zones compare correctly as plain integers in SQL. The zone is stored beside them as text.
qint64 Stamp(const QDateTime &objTime)
{
    return objTime.toMSecsSinceEpoch();
}

const QString kColumns =
    QStringLiteral("id, due_at, zone, created_at, text, description, recipients, parts, state, result_code");

// The states a user may send, cancel or move: nobody is posting them and they did not go.
const QString kUserMayAct = QStringLiteral("(%1, %2, %3, %4)")
                                .arg(qint32(State::Pending))
                                .arg(qint32(State::Missed))
                                .arg(qint32(State::Interrupted))
                                .arg(qint32(State::Failed));

} // namespace

// Only picks a connection name; the file is not touched until Open(). Qt keeps connections in one
// registry by name, so the atomic counter keeps two objects, even on different threads, from
// sharing one.
QSScheduledSends::QSScheduledSends(const QString &strFileName) : m_strFileName(strFileName)
{
    static std::atomic<qint64> s_lngNext{0};
    m_strConnection = QStringLiteral("qs_scheduled_") + QString::number(++s_lngNext);
}

QSScheduledSends::~QSScheduledSends()
{
    // An object that was never opened has no connection to remove.
    if (!QSqlDatabase::contains(m_strConnection))
        return;
    // The temporary handle is gone at the end of this statement. It must be, since removeDatabase
    // warns about a connection that is still in use.
    QSqlDatabase::database(m_strConnection, false).close();
    QSqlDatabase::removeDatabase(m_strConnection);
}

// The schema steps of QSSendHistory create the table used here, so both classes must name the same
// file.
QString QSScheduledSends::DefaultFileName()
{
    return QSSendHistory::DefaultFileName();
}

qint32 QSScheduledSends::GraceHours()
{
    try {
        bool blnOK = false;
        const qint32 lngHours =
            Settings::GetSetting(QStringLiteral("Schedule"), QStringLiteral("GraceHours"), QString()).toInt(&blnOK);
        // Zero is a valid setting and leaves no grace at all. A negative number, or text that is
        // not a whole number, falls through to the default.
        if (blnOK && lngHours >= 0)
            return lngHours;
    } catch (const QSError &) {
        // An unreadable store keeps the default.
    }
    return DefaultGraceHours;
}

bool QSScheduledSends::FileExists() const
{
    return QFileInfo::exists(m_strFileName);
}

// OpenStoreConnection first lets QSSendHistory create or migrate the file, then opens this
// object's own connection, which waits up to 30 seconds for another writer. After a success,
// further calls cost nothing, so the public methods simply call it first.
bool QSScheduledSends::Open()
{
    if (m_blnOpen)
        return true;
    if (!QSSendHistory::OpenStoreConnection(
            m_strFileName, m_strConnection,
            [] { return QStringLiteral("The history of sent messages cannot be read."); }, m_strError))
        return false;
    m_blnOpen = true;
    return true;
}

// Values bind to the question marks by position, so the list must follow the order in the
// statement. The connection must already be open: callers go through Open() or Begin() first.
bool QSScheduledSends::Exec(const QString &strStatement, const QVariantList &aValues)
{
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    if (!objQuery.prepare(strStatement)) {
        m_strError = Why(objQuery.lastError());
        return false;
    }
    for (const QVariant &objValue : aValues)
        objQuery.addBindValue(objValue);
    if (!objQuery.exec()) {
        m_strError = Why(objQuery.lastError());
        return false;
    }
    return true;
}

bool QSScheduledSends::Begin()
{
    // IMMEDIATE takes the write lock at once: two processes cannot both read a send as pending.
    return Open() && Exec(QStringLiteral("BEGIN IMMEDIATE"));
}

bool QSScheduledSends::Commit()
{
    if (Exec(QStringLiteral("COMMIT")))
        return true;
    // A failed COMMIT can leave the transaction open, and the next BEGIN on this connection would
    // then be refused.
    Rollback();
    return false;
}

void QSScheduledSends::Rollback()
{
    // Exec overwrites m_strError if the ROLLBACK itself fails. The caller needs the reason that
    // led here, so it is put back.
    const QString strError = m_strError;
    Exec(QStringLiteral("ROLLBACK"));
    m_strError = strError;
}

// A single INSERT needs no explicit transaction. The ID, state and result code in objSend are
// ignored: the database assigns the ID and the row starts as pending.
qint64 QSScheduledSends::Add(const QSScheduledSend &objSend)
{
    if (!Open())
        return -1;
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    objQuery.prepare(QStringLiteral("INSERT INTO scheduled (due_at, zone, created_at, text, description, recipients, "
                                    "parts, state) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    objQuery.addBindValue(Stamp(objSend.DueAt));
    // A null QString would bind as NULL, which the NOT NULL columns refuse, so it is replaced by
    // an empty string. The text and description below are treated alike.
    objQuery.addBindValue(objSend.Zone.isNull() ? QStringLiteral("") : objSend.Zone);
    objQuery.addBindValue(Stamp(objSend.CreatedAt));
    objQuery.addBindValue(objSend.Text.isNull() ? QStringLiteral("") : objSend.Text);
    objQuery.addBindValue(objSend.Description.isNull() ? QStringLiteral("") : objSend.Description);
    objQuery.addBindValue(RecipientsJson(objSend.Recipients));
    // The column named parts holds the complete requests, name and number included, not just the
    // pieces of text.
    objQuery.addBindValue(MessagesJson(objSend.Messages));
    objQuery.addBindValue(qint32(State::Pending));
    if (!objQuery.exec()) {
        m_strError = Why(objQuery.lastError());
        return -1;
    }
    return objQuery.lastInsertId().toLongLong();
}

// strWhere goes into the SQL as it stands, so it may hold only text built in this class; outside
// values belong in aValues. An empty list means either no match or a failure, and a failure leaves
// its reason in m_strError. A limit of 0 returns every match. The order by due time, then ID, is
// what makes a limit of 1 give the soonest send.
QList<QSScheduledSend> QSScheduledSends::Select(const QString &strWhere, const QVariantList &aValues, qint32 lngLimit)
{
    QList<QSScheduledSend> aSends;
    if (!Open())
        return aSends;
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    objQuery.setForwardOnly(true);
    if (!objQuery.prepare(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM scheduled WHERE ") + strWhere +
                          QStringLiteral(" ORDER BY due_at, id") +
                          (lngLimit > 0 ? QStringLiteral(" LIMIT %1").arg(lngLimit) : QString()))) {
        m_strError = Why(objQuery.lastError());
        return aSends;
    }
    for (const QVariant &objValue : aValues)
        objQuery.addBindValue(objValue);
    if (!objQuery.exec()) {
        m_strError = Why(objQuery.lastError());
        return aSends;
    }
    while (objQuery.next()) {
        QSScheduledSend objSend;
        // The indexes follow the order of kColumns, so a column added there must go at the end or
        // shift the numbers below.
        objSend.ID = objQuery.value(0).toLongLong();
        objSend.DueAt = QDateTime::fromMSecsSinceEpoch(objQuery.value(1).toLongLong(), Qt::UTC);
        objSend.Zone = objQuery.value(2).toString();
        objSend.CreatedAt = QDateTime::fromMSecsSinceEpoch(objQuery.value(3).toLongLong(), Qt::UTC);
        objSend.Text = objQuery.value(4).toString();
        objSend.Description = objQuery.value(5).toString();
        objSend.Recipients = RecipientsFrom(objQuery.value(6).toString());
        objSend.Messages = MessagesFrom(objQuery.value(7).toString());
        objSend.SendState = State(objQuery.value(8).toInt());
        // The column is NULL until Finish writes it, and NULL reads as 0 here.
        objSend.ResultCode = objQuery.value(9).toInt();
        aSends.append(std::move(objSend));
    }
    return aSends;
}

std::optional<QSScheduledSend> QSScheduledSends::Find(qint64 lngID)
{
    const QList<QSScheduledSend> aSends = Select(QStringLiteral("id = ?"), {lngID});
    if (aSends.isEmpty())
        return std::nullopt;
    return aSends.first();
}

// Names the states to leave out, so sends being posted right now and failed ones are listed too.
QList<QSScheduledSend> QSScheduledSends::Waiting()
{
    return Select(QStringLiteral("state NOT IN (%1, %2)").arg(qint32(State::Done)).arg(qint32(State::Canceled)), {});
}

QList<QSScheduledSend> QSScheduledSends::NeedingAnswer()
{
    // A send whose process has died still reads as Sending. Releasing such claims first lets them
    // show up in this very answer. If the lock cannot be had, the list is still read as it stands.
    if (Begin()) {
        ReleaseInterrupted();
        Commit();
    }
    return Select(QStringLiteral("state IN (%1, %2)").arg(qint32(State::Missed)).arg(qint32(State::Interrupted)), {});
}

// Must run inside a transaction started by Begin(), as its three callers do, so that no other
// process changes a claim between the check and the update.
void QSScheduledSends::ReleaseInterrupted()
{
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    objQuery.setForwardOnly(true);
    objQuery.prepare(QStringLiteral("SELECT id, claim_pid, claim_boot, claim_start FROM scheduled WHERE state = ?"));
    objQuery.addBindValue(qint32(State::Sending));
    if (!objQuery.exec())
        return;
    QList<qint64> aEnded;
    while (objQuery.next()) {
        const ProcessIdentity objClaimant{objQuery.value(1).toLongLong(), objQuery.value(2).toString(),
                                          objQuery.value(3).toLongLong()};
        if (!IsRunning(objClaimant))
            aEnded << objQuery.value(0).toLongLong();
    }
    // Ends the read before the same table is written. This is also why the IDs are collected first
    // instead of being updated inside the loop.
    objQuery.finish();
    // Whether such a send reached the gateway is unknown: the user decides.
    for (qint64 lngID : aEnded)
        Exec(QStringLiteral("UPDATE scheduled SET state = ? WHERE id = ? AND state = ?"),
             {qint32(State::Interrupted), lngID, qint32(State::Sending)});
}

// Everything from the release to the claim happens under one write lock. A second process waits at
// Begin() and then finds the send already marked as Sending, so it takes the next one or none.
std::optional<QSScheduledSend> QSScheduledSends::ClaimNextDue(const QDateTime &objNow, qint64 lngGraceSeconds)
{
    if (!Begin())
        return std::nullopt;
    ReleaseInterrupted();
    const qint64 lngNow = Stamp(objNow);
    // The grace is in seconds and the stamps in milliseconds. With 12 hours, 43,200 seconds, the
    // limit lies 43,200,000 ms before now: a send due exactly then can still be claimed, one due a
    // millisecond earlier is missed. This must come before the Select, or an overdue send would be
    // picked as the soonest.
    if (!Exec(QStringLiteral("UPDATE scheduled SET state = ? WHERE state = ? AND due_at < ?"),
              {qint32(State::Missed), qint32(State::Pending), lngNow - lngGraceSeconds * 1000})) {
        Rollback();
        return std::nullopt;
    }
    const QList<QSScheduledSend> aDue =
        Select(QStringLiteral("state = ? AND due_at <= ?"), {qint32(State::Pending), lngNow}, 1);
    if (aDue.isEmpty()) {
        // Commits although nothing is claimed, to keep the missed and interrupted marks made
        // above.
        Commit();
        return std::nullopt;
    }
    const ProcessIdentity objMe = CurrentProcess();
    if (!Exec(QStringLiteral("UPDATE scheduled SET state = ?, claim_pid = ?, claim_boot = ?, claim_start = ?, "
                             "claimed_at = ? WHERE id = ? AND state = ?"),
              {qint32(State::Sending), objMe.Pid, objMe.BootID, objMe.StartTime, Stamp(QSClock::NowUtc()),
               aDue.first().ID, qint32(State::Pending)}) ||
        !Commit()) {
        Rollback();
        return std::nullopt;
    }
    // The row was read before the update, so the copy still says Pending and is corrected by hand.
    QSScheduledSend objClaimed = aDue.first();
    objClaimed.SendState = State::Sending;
    return objClaimed;
}

// Uses the same claim as ClaimNextDue but never looks at due_at. The state test sits in the UPDATE
// itself, so the number of changed rows tells whether the claim was won.
std::optional<QSScheduledSend> QSScheduledSends::ClaimNow(qint64 lngID)
{
    if (!Begin())
        return std::nullopt;
    ReleaseInterrupted();
    const ProcessIdentity objMe = CurrentProcess();
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    objQuery.prepare(QStringLiteral("UPDATE scheduled SET state = ?, claim_pid = ?, claim_boot = ?, claim_start = ?, "
                                    "claimed_at = ? WHERE id = ? AND state IN ") +
                     kUserMayAct);
    for (const QVariant &objValue : QVariantList{qint32(State::Sending), objMe.Pid, objMe.BootID, objMe.StartTime,
                                                 Stamp(QSClock::NowUtc()), lngID})
        objQuery.addBindValue(objValue);
    // Zero rows without an SQL error means that the ID is unknown or its state is not in
    // kUserMayAct, for example because another process is sending it.
    if (!objQuery.exec() || objQuery.numRowsAffected() != 1) {
        if (objQuery.lastError().isValid())
            m_strError = Why(objQuery.lastError());
        Rollback();
        return std::nullopt;
    }
    objQuery.finish();
    if (!Commit())
        return std::nullopt;
    // Reads the row again after the commit, so the result already carries the Sending state.
    return Find(lngID);
}

// The state and all three claim values must match, so a process can close only a claim it still
// holds. A row already marked as interrupted or claimed by another process stays as it is.
bool QSScheduledSends::Finish(qint64 lngID, bool blnSucceeded, qint32 lngResultCode)
{
    const ProcessIdentity objMe = CurrentProcess();
    return Open() && Exec(QStringLiteral("UPDATE scheduled SET state = ?, finished_at = ?, result_code = ? "
                                         "WHERE id = ? AND state = ? AND claim_pid = ? AND claim_boot = ? "
                                         "AND claim_start = ?"),
                          {qint32(blnSucceeded ? State::Done : State::Failed), Stamp(QSClock::NowUtc()), lngResultCode,
                           lngID, qint32(State::Sending), objMe.Pid, objMe.BootID, objMe.StartTime});
}

// Test and change are one statement, so a claim made at the same moment wins or loses as a whole.
// If it came first, the state is Sending, no row matches and the result is false.
bool QSScheduledSends::Cancel(qint64 lngID)
{
    if (!Open())
        return false;
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    objQuery.prepare(QStringLiteral("UPDATE scheduled SET state = ? WHERE id = ? AND state IN ") + kUserMayAct);
    objQuery.addBindValue(qint32(State::Canceled));
    objQuery.addBindValue(lngID);
    return objQuery.exec() && objQuery.numRowsAffected() == 1;
}

// Works like Cancel, but sets the row back to pending with the new time. Old claim values may stay
// in the row, since they are read only while the state is Sending and each claim overwrites them.
bool QSScheduledSends::Reschedule(qint64 lngID, const QDateTime &objDueAt)
{
    if (!Open())
        return false;
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    objQuery.prepare(QStringLiteral("UPDATE scheduled SET state = ?, due_at = ? WHERE id = ? AND state IN ") +
                     kUserMayAct);
    objQuery.addBindValue(qint32(State::Pending));
    objQuery.addBindValue(Stamp(objDueAt));
    objQuery.addBindValue(lngID);
    return objQuery.exec() && objQuery.numRowsAffected() == 1;
}

// Reads the same values on every call within one process, which is what lets Finish recognize a
// claim made earlier. The start time is -1 if it cannot be read.
QSScheduledSends::ProcessIdentity QSScheduledSends::CurrentProcess()
{
    return {qint64(::getpid()), BootID(), StartTimeOf(::getpid())};
}

bool QSScheduledSends::IsRunning(const ProcessIdentity &objProcess)
{
    // A claim without a number reads as 0. The test also keeps 0 and negative numbers away from
    // kill(), where they address process groups.
    if (objProcess.Pid <= 0)
        return false;
    // Another boot's processes are all gone, and its numbers are reused.
    if (objProcess.BootID != BootID())
        return false;
    if (objProcess.StartTime >= 0) {
        // The same number started at another time is another process.
        return StartTimeOf(objProcess.Pid) == objProcess.StartTime;
    }
    // Reached only when no start time was recorded with the claim. Signal 0 delivers nothing and
    // just tests for existence; EPERM means that the process exists but belongs to another user.
    return ::kill(pid_t(objProcess.Pid), 0) == 0 || errno == EPERM;
}
