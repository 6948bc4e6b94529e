// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSAccount.h"
#include "messaging/QSScheduledSend.h"
#include "messaging/QSSendOutcome.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <optional>

class QSContactList;
class QSMessage;
class QSScheduledSends;

// Sends scheduled for a time: making one from what Compose resolved, the
// times a user may choose, and sending the due ones through the same send
// order as any other send.
namespace ScheduledSending {

// The send as it will be stored, with the recipients as they are now.
QSScheduledSend Make(const QSContactList &objRecipients, const QSMessage &objMessage, const QDateTime &objDueAt,
                     const QTimeZone &objZone);

// The time first offered: the next full hour after objNow, in objZone.
QDateTime NextFullHour(const QDateTime &objNow, const QTimeZone &objZone);
// The moment a local date and time in objZone names; none for a time the
// clocks skip when summer time begins. An hour that comes twice is its first.
std::optional<QDateTime> FromLocal(const QDate &objDate, const QTime &objTime, const QTimeZone &objZone);
// "" when objDueAt may be chosen at objNow; otherwise why not.
QString Refusal(const QDateTime &objDueAt, const QDateTime &objNow);
// "Scheduled for <local date and time>".
QString ScheduledText(const QDateTime &objDueAt);

// What the history calls a scheduled send once it went out.
QString HistoryDescription(const QSScheduledSend &objSend);

// Posts one claimed send and ends the claim; the outcome as the send gave it.
QSSendOutcome SendClaimed(QSScheduledSends &objStore, const QSAccount &objAccount, const QSScheduledSend &objSend);

struct Sent
{
    QSScheduledSend Send;
    QSSendOutcome Outcome;
};

// Claims and posts every send due now (by QSClock), one after another, until
// none is left; those later than the grace period are marked missed instead.
QList<Sent> SendDue(QSScheduledSends &objStore, const QSAccount &objAccount);

// The missed and interrupted sends, in one question: send them now or
// cancel them. What was sent; empty when there were none or they were canceled.
QList<Sent> AskAboutMissed(QSScheduledSends &objStore, const QSAccount &objAccount);

// What the status and the notification say after a scheduled send.
QString OutcomeText(const Sent &objSent);

} // namespace ScheduledSending
