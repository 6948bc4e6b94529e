// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSMessageRequest.h"

#include <QString>

class QSContactList;
class QSMessage;
struct QSSendPlan;

// What a send will use, counted as the send counts it (one request for every
// part of the message for every recipient), and whether the user should be
// told before anything is posted.
class QSSendCost
{
public:
    // The balance as unknown, before the gateway has reported one.
    static constexpr qint32 UnknownBalance = -1;

    static QSSendCost Of(const QSContactList &objRecipients, const QSMessage &objMessage);
    // For requests already made, such as a send again to the failed.
    static QSSendCost Of(qint64 lngRecipients, qint64 lngParts);
    // Each recipient counted with their own parts, as the plan holds them.
    static QSSendCost Of(const QSSendPlan &objPlan);
    // Requests already made, recipient by recipient, each with their own parts.
    static QSSendCost Of(const QSMessageRequests &aRequests);

    qint64 Recipients() const { return m_lngRecipients; }
    // The most parts any recipient gets; FewestParts the fewest.
    qint64 Parts() const { return m_lngParts; }
    qint64 FewestParts() const { return m_lngFewestParts; }
    qint64 Messages() const { return m_lngMessages; }

    // The number of messages above which the user is asked unless set otherwise.
    static constexpr qint32 DefaultAskAbove = 10;

    // More messages than lngAskAbove (0: every send is asked about), or more
    // than the balance when one is known; a send with no recipient posts
    // nothing to ask about.
    bool NeedsQuestion(qint32 lngBalance, qint32 lngAskAbove) const;
    // Whether a balance, once known, could make NeedsQuestion true.
    bool BalanceDecides(qint32 lngAskAbove) const;
    // "This will send N messages (R recipients × P parts); your balance is B."
    // with "unknown" for B while no balance is known, and each count of one
    // in the singular ("1 recipient", "1 part"); "(R recipients, 1–2 parts
    // each)" when their own texts differ in length.
    QString Question(qint32 lngBalance) const;

private:
    qint64 m_lngRecipients = 0;
    qint64 m_lngParts = 0;
    qint64 m_lngFewestParts = 0;
    qint64 m_lngMessages = 0;
};
