// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSSendOrder.h"

#include "core/Toolkit.h"
#include "messaging/AccountSettings.h"
#include "messaging/QSDoNotText.h"
#include "messaging/QSMessage.h"
#include "messaging/QSSendPlan.h"
#include "messaging/Recipients.h"
#include "messaging/SendingSMS.h"
#include "phonebook/QSContactList.h"

#include <QDir>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The listed numbers; strProblem says why when the list cannot be read.
QSet<QString> DoNotTextNumbers(QString &strProblem)
{
    // The list is opened again on each call, so every order and every ListProblem works from a
    // read of its own.
    const QString strFileName = QSDoNotText::DefaultFileName();
    QSDoNotText objList(strFileName);
    std::optional<QSet<QString>> colNumbers = objList.All();
    // No value means the read failed, while an empty set means no one is listed. Callers must look
    // at strProblem to tell the two apart, since both give them an empty set. It is written only
    // on failure, so it has to come in empty.
    if (!colNumbers) {
        strProblem = QSSendOrder::UnreadableListText(strFileName, objList.Error());
        return {};
    }
    return std::move(*colNumbers);
}

} // namespace

// The list is read while the plan is being made, which also fills m_strListProblem. After a failed
// read the plan leaves no one out, so its requests may hold listed numbers: Approve has to refuse
// on ListUnreadable before anything else.
QSSendOrder::QSSendOrder(QSAccount objAccount, const QSContactList &objRecipients, const QSMessage &objMessage)
    : m_objAccount(std::move(objAccount)), m_strDescription(QStringLiteral("To: ") + objRecipients.Name()),
      m_blnEmptyGroup(objRecipients.Count() == 0)
{
    QSSendPlan objPlan = QSSendPlan::Of(objRecipients, objMessage, true, DoNotTextNumbers(m_strListProblem));
    // The cost is worked out while the plan is whole; the moves below take its lists away.
    m_objCost = QSSendCost::Of(objPlan);
    m_lngDuplicates = objPlan.Duplicates;
    m_lngDoNotText = objPlan.DoNotText;
    m_aTooLong = std::move(objPlan.TooLong);
    m_aRequests = std::move(objPlan.Requests);
}

// No contact list is involved, so the empty-group flag, the duplicates and the too-long names keep
// their defaults, and Approve's checks on them pass.
QSSendOrder::QSSendOrder(QSAccount objAccount, QSMessageRequests aRequests, QString strDescription)
    : m_objAccount(std::move(objAccount)), m_aRequests(std::move(aRequests)),
      m_strDescription(std::move(strDescription))
{
    const QSet<QString> colDoNotText = DoNotTextNumbers(m_strListProblem);
    if (!colDoNotText.isEmpty()) {
        // Counts recipients, not messages. Three parts for Ann on a listed number are three
        // requests removed but one entry here, so m_lngDoNotText becomes 1. Two names sharing that
        // number count as 2.
        QSet<QString> colLeftOut;
        m_aRequests.removeIf([&](const QSMessageRequest &objRequest) {
            if (!colDoNotText.contains(objRequest.InternationalMobile))
                return false;
            colLeftOut.insert(objRequest.Name + u'\n' + objRequest.InternationalMobile);
            return true;
        });
        m_lngDoNotText = colLeftOut.size();
    }
    // Each recipient of a send again has their own text, with their own parts.
    m_objCost = QSSendCost::Of(m_aRequests);
}

// Goes through the constructor for ready-made requests, so the do-not-text list is read afresh and
// the cost covers the chosen requests alone.
QSSendOrder QSSendOrder::Again(const QSAccount &objAccount, const QSSendOutcome &objOutcome)
{
    return QSSendOrder(objAccount, objOutcome.Again.Requests, objOutcome.Again.Description);
}

bool QSSendOrder::AskInBox(const QString &strQuestion)
{
    return Toolkit::Ask(strQuestion, QStringLiteral("Send"), QStringLiteral("Cancel")) == Toolkit::Answer::Yes;
}

// A negative balance stands for one not known. Once it is known this is false, whatever the cost.
bool QSSendOrder::BalanceDecides() const
{
    return SendingSMS::KnownBalance() < 0 && m_objCost.BalanceDecides(AccountSettings::AskAboveMessages());
}

// Duplicates alone do not bring up the question; they only add a line to one that is asked anyway.
// With 2 duplicates, no one listed and a cost that needs no question, the result is "".
QString QSSendOrder::CostQuestion() const
{
    const qint32 lngBalance = SendingSMS::KnownBalance();
    // Leaving someone out is always asked about, whatever the cost.
    if (m_lngDoNotText == 0 && !m_objCost.NeedsQuestion(lngBalance, AccountSettings::AskAboveMessages()))
        return QString();
    QString strQuestion = m_objCost.Question(lngBalance);
    if (m_lngDoNotText > 0)
        strQuestion += QStringLiteral("\r\n\r\n") + DoNotTextLine(m_lngDoNotText);
    if (m_lngDuplicates > 0)
        strQuestion +=
            QStringLiteral("\r\n\r\n") + QString::number(m_lngDuplicates) +
            (m_lngDuplicates == 1 ? QStringLiteral(" recipient has a number already in this send and is")
                                  : QStringLiteral(" recipients have a number already in this send and are")) +
            QStringLiteral(" left out: each phone gets one message.");
    return strQuestion;
}

QString QSSendOrder::DoNotTextLine(qint64 lngCount)
{
    return QString::number(lngCount) +
           (lngCount == 1 ? QStringLiteral(" recipient asked not to be texted and is")
                          : QStringLiteral(" recipients asked not to be texted and are")) +
           QStringLiteral(" left out");
}

// Only the reason is wanted here, so the numbers read are dropped.
QString QSSendOrder::ListProblem()
{
    QString strProblem;
    DoNotTextNumbers(strProblem);
    return strProblem;
}

QString QSSendOrder::UnreadableListText(const QString &strFileName, const QString &strReason)
{
    return QStringLiteral("The do-not-text list cannot be read from ") + QDir::toNativeSeparators(strFileName) +
           QStringLiteral(":\r\n\r\n") + strReason +
           QStringLiteral("\r\n\r\nMessage was not sent, so that no one on the list is texted. Restore the file "
                          "from a backup, or move it aside to start a new, empty list.");
}

// The order of the checks matters, as each message relies on the earlier checks having passed.
// Refused comes from the checks themselves and Declined only from fnConfirm. The order is left
// unchanged, so it can be approved more than once, and Send runs this again.
QSSendOrder::Approval QSSendOrder::Approve(const Confirm &fnConfirm) const
{
    // Sending as if no one were listed could text someone who asked not to be.
    if (ListUnreadable()) {
        SendingSMS::ShowProblem(m_strListProblem);
        return Approval::Refused;
    }
    if (m_blnEmptyGroup) {
        SendingSMS::ShowProblem(QStringLiteral("Group contains no contacts. Message was not sent.") +
                                QStringLiteral("\r\n") + QStringLiteral("\r\n") +
                                QStringLiteral("Please add some contacts to this group."));
        return Approval::Refused;
    }
    // No one's text is cut without their knowing.
    if (!m_aTooLong.isEmpty()) {
        // Keeps the box short: with 7 names it shows the first five and "and 2 more". One such
        // recipient stops the send for everyone, also for those whose text fits.
        const qsizetype lngShown = std::min<qsizetype>(m_aTooLong.size(), 5);
        QString strNames = m_aTooLong.mid(0, lngShown).join(QStringLiteral("\r\n"));
        if (m_aTooLong.size() > lngShown)
            strNames +=
                QStringLiteral("\r\nand ") + QString::number(m_aTooLong.size() - lngShown) + QStringLiteral(" more");
        SendingSMS::ShowProblem(QStringLiteral("With the name filled in, the text is longer than a message can hold "
                                               "(%1 characters at most) for:")
                                    .arg(QSMessage::MaxLength()) +
                                QStringLiteral("\r\n\r\n") + strNames + QStringLiteral("\r\n\r\n") +
                                QStringLiteral("Message was not sent. Please shorten the text."));
        return Approval::Refused;
    }
    // Has to follow the too-long check. With one recipient listed and another too long there are
    // no requests either, and this text would wrongly speak of the only recipient.
    if (NoOneLeft()) {
        SendingSMS::ShowProblem(
            (m_lngDoNotText == 1 ? QStringLiteral("The only recipient asked not to be texted.")
                                 : QStringLiteral("All %1 recipients asked not to be texted.").arg(m_lngDoNotText)) +
            QStringLiteral(" Message was not sent."));
        return Approval::Refused;
    }
    // Reached with no requests and no one left out for the list, such as a send again with nothing
    // in it. It is refused without a box.
    if (m_aRequests.isEmpty())
        return Approval::Refused;
    // No number has more digits; the gateway must not be handed one to guess at.
    for (const QSMessageRequest &objRequest : m_aRequests) {
        // Checked before the cost question, so the user is not asked to pay for a send that is
        // then refused. The first such number ends the check.
        if (Recipients::HasTooManyDigits(objRequest.InternationalMobile)) {
            SendingSMS::ShowProblem(QStringLiteral("The mobile number of ") + objRequest.Name +
                                    QStringLiteral(" has more than ") + QString::number(Recipients::MaxDigits) +
                                    QStringLiteral(" digits. Message was not sent."));
            return Approval::Refused;
        }
    }
    // An empty fnConfirm must not be called, as std::function would throw. The question is then
    // not built at all and the send counts as approved.
    if (fnConfirm) {
        const QString strQuestion = CostQuestion();
        if (!strQuestion.isEmpty() && !fnConfirm(strQuestion))
            return Approval::Declined;
    }
    return Approval::Approved;
}

// A refusal and a declined cost both return an outcome with Attempted false and the code
// CodeCanceled; Declined is what tells them apart.
QSSendOutcome QSSendOrder::Send(const Confirm &fnConfirm) const
{
    QSSendOutcome objOutcome;
    const Approval enmApproval = Approve(fnConfirm);
    if (enmApproval != Approval::Approved) {
        objOutcome.Declined = enmApproval == Approval::Declined;
        return objOutcome;
    }
    // The window that ordered the send repaints before the post window comes up.
    Toolkit::DoEvents();
    return SendingSMS::Post(m_objAccount, m_aRequests, m_strDescription);
}

// Each turn sends what was chosen in the results of the turn before, and the loop ends when an
// outcome holds no further choice. Every send again passes all of Approve, its own cost question
// included.
QSSendOutcome QSSendOrder::SendWithRetries(const Confirm &fnConfirm) const
{
    QSSendOutcome objLast = Send(fnConfirm);
    while (!objLast.Again.IsEmpty()) {
        QSSendOutcome objAgain = Again(m_objAccount, objLast).Send(fnConfirm);
        if (!objAgain.Attempted) {
            // The outcome returned is that of the earlier send. Its choice has been taken up and
            // came to nothing, so it is cleared and the caller does not find a choice still
            // waiting.
            objLast.Again = {};
            break;
        }
        objLast = std::move(objAgain);
    }
    return objLast;
}
