// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSAccount.h"
#include "messaging/QSMessageRequest.h"
#include "messaging/QSSendCost.h"
#include "messaging/QSSendOutcome.h"

#include <QString>
#include <QStringList>
#include <functional>

class QSContactList;
class QSMessage;

// One send as the user orders it: a text to resolved recipients, or the
// requests of a send again, with the account it goes out on. Every window
// and the command line send through it, so the cost question, the balance it
// asks against and the empty-group refusal are the same everywhere.
class QSSendOrder
{
public:
    // Answers the cost question: true to send. Without one the send goes ahead.
    using Confirm = std::function<bool(const QString &strQuestion)>;

    // Each contact's own text (its name in the fields), every part of it, one
    // contact for each number, none to a number on the do-not-text list;
    // described "To: " and the list's name.
    QSSendOrder(QSAccount objAccount, const QSContactList &objRecipients, const QSMessage &objMessage);
    // Requests already made, such as those chosen to send again; those to a
    // number put on the do-not-text list since are left out.
    QSSendOrder(QSAccount objAccount, QSMessageRequests aRequests, QString strDescription);
    // The windows' way: the question in a box with Send and Cancel.
    static bool AskInBox(const QString &strQuestion);
    // What the user chose after objOutcome, on the same account.
    static QSSendOrder Again(const QSAccount &objAccount, const QSSendOutcome &objOutcome);

    const QSMessageRequests &Requests() const { return m_aRequests; }
    const QString &Description() const { return m_strDescription; }
    QSSendCost Cost() const { return m_objCost; }
    // Whether the balance, not known yet, could decide whether the question is asked.
    bool BalanceDecides() const;
    // The cost question against the known balance; "" when the send needs none.
    QString CostQuestion() const;
    // Recipients left out because their number had a message already.
    qint64 Duplicates() const { return m_lngDuplicates; }
    // Recipients left out because their number is on the do-not-text list.
    qint64 DoNotText() const { return m_lngDoNotText; }
    // Whether everyone was left out for the do-not-text list: nothing to send.
    bool NoOneLeft() const { return m_lngDoNotText > 0 && m_aRequests.isEmpty(); }

    // Whether the do-not-text list could not be read: the send is refused.
    bool ListUnreadable() const { return !m_strListProblem.isEmpty(); }
    // The refusal a send would meet now for the list; "" when it reads.
    static QString ListProblem();
    // The refusal for a list that cannot be read, naming its file and why.
    static QString UnreadableListText(const QString &strFileName, const QString &strReason);

    // "N recipients asked not to be texted and are left out", worded for one as well.
    static QString DoNotTextLine(qint64 lngCount);

    enum class Approval { Refused, Declined, Approved };
    // Everything Send checks before it posts: refuses in a box what cannot
    // be sent, then asks fnConfirm the cost question when there is one. A send
    // kept for later is approved here, when the user orders it.
    Approval Approve(const Confirm &fnConfirm) const;

    // Refuses a list without contacts in a box, asks fnConfirm the cost
    // question when there is one, then posts (SendingSMS::Post). Returns
    // once the send and its results window have ended.
    QSSendOutcome Send(const Confirm &fnConfirm = {}) const;
    // Send, then each send again the user chooses in a results window, each
    // started after the one before has returned. The outcome of the last send
    // the user started: a send again declined at its cost question leaves
    // the one before it.
    QSSendOutcome SendWithRetries(const Confirm &fnConfirm) const;

private:
    QSAccount m_objAccount;
    QSMessageRequests m_aRequests;
    QString m_strDescription;
    QSSendCost m_objCost;
    // A list without contacts, refused with the empty-group message.
    bool m_blnEmptyGroup = false;
    qint64 m_lngDuplicates = 0;
    qint64 m_lngDoNotText = 0;
    // Why the do-not-text list could not be read; "" when it was.
    QString m_strListProblem;
    // Recipients whose own text is too long: the send is refused, naming them.
    QStringList m_aTooLong;
};
