// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSAccount.h"
#include "messaging/QSRetryChoice.h"
#include "messaging/QSSendOutcome.h"
#include "messaging/SendingSMSProtocol.h"

#include <QString>

// The send itself: posts through the installed post window, records every
// send in the history, and tells the user in message boxes, or in the send
// results window when some messages failed. Windows reach a send through
// QSSendOrder, which asks the cost question first.
namespace SendingSMS {

// Posts the requests, records them with strDescription, shows what went
// wrong, and returns what happened, with the requests the user chose in the
// send results window to send again (the caller sends those, after this).
QSSendOutcome Post(const QSAccount &objAccount, QSMessageRequests aRequests, const QString &strDescription);

// Sends every part of objMessage to every contact without a cost question,
// as QSSendOrder does. true only for a complete success;
// intMessagesRemaining is the reported balance, -1 when none. A retry chosen
// in the results window is not sent.
bool SendMessage(const QString &strUsername, const QString &strPassword, const QString &strReplyEmail,
                 const QSContactList &objRecipients, const QSMessage &objMessage, qint16 &intMessagesRemaining);

// The result code; shows nothing.
qint32 GetBalance(const QString &strUsername, const QString &strPassword, qint16 &intBalance, QString &strError);

// The balance the gateway last reported in this run, to a send or a balance
// request: what every cost question asks against. -1 until one has.
qint32 KnownBalance();
// After the account changed: the balance reported was another account's.
void ForgetBalance();

// Shows the send results window, if one is installed, and returns what the
// user chose there to send again.
QSRetryChoice ShowSendResults(const QSMessageRequests &aRequests);

// An exclamation box with an OK button, the way the send reports a problem.
void ShowProblem(const QString &strText);

} // namespace SendingSMS
