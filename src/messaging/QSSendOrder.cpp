#include "messaging/QSSendOrder.h"

#include "core/Toolkit.h"
#include "messaging/AccountSettings.h"
#include "messaging/Recipients.h"
#include "messaging/Retry.h"
#include "messaging/SendingSMS.h"
#include "phonebook/QSContactList.h"

#include <utility>

QSSendOrder::QSSendOrder(QSAccount objAccount, const QSContactList &objRecipients, const QSMessage &objMessage)
    : m_objAccount(std::move(objAccount)), m_aRequests(SendingSMS::BuildRequests(objRecipients, objMessage)),
      m_strDescription(QStringLiteral("To: ") + objRecipients.Name()),
      m_objCost(QSSendCost::Of(objRecipients, objMessage)), m_blnEmptyGroup(objRecipients.Count() == 0)
{
}

QSSendOrder::QSSendOrder(QSAccount objAccount, QSMessageRequests aRequests, QString strDescription)
    : m_objAccount(std::move(objAccount)), m_aRequests(std::move(aRequests)),
      m_strDescription(std::move(strDescription))
{
    // Every recipient of a send again has the whole text, so the parts divide evenly.
    const qint64 lngRecipients = Retry::Recipients(m_aRequests).size();
    m_objCost = QSSendCost::Of(lngRecipients, lngRecipients == 0 ? 0 : m_aRequests.size() / lngRecipients);
}

QSSendOrder QSSendOrder::Again(const QSAccount &objAccount, const QSSendOutcome &objOutcome)
{
    return QSSendOrder(objAccount, objOutcome.Again.Requests, objOutcome.Again.Description);
}

bool QSSendOrder::AskInBox(const QString &strQuestion)
{
    return Toolkit::Ask(strQuestion, QStringLiteral("Send"), QStringLiteral("Cancel")) == Toolkit::Answer::Yes;
}

bool QSSendOrder::BalanceDecides() const
{
    return SendingSMS::KnownBalance() < 0 && m_objCost.BalanceDecides(AccountSettings::AskAboveMessages());
}

QString QSSendOrder::CostQuestion() const
{
    const qint32 lngBalance = SendingSMS::KnownBalance();
    return m_objCost.NeedsQuestion(lngBalance, AccountSettings::AskAboveMessages()) ? m_objCost.Question(lngBalance)
                                                                                    : QString();
}

QSSendOrder::Approval QSSendOrder::Approve(const Confirm &fnConfirm) const
{
    if (m_blnEmptyGroup) {
        SendingSMS::ShowProblem(QStringLiteral("Group contains no contacts. Message was not sent.") +
                                QStringLiteral("\r\n") + QStringLiteral("\r\n") +
                                QStringLiteral("Please add some contacts to this group."));
        return Approval::Refused;
    }
    if (m_aRequests.isEmpty())
        return Approval::Refused;
    // No number has more digits; the gateway must not be handed one to guess at.
    for (const QSMessageRequest &objRequest : m_aRequests) {
        if (Recipients::HasTooManyDigits(objRequest.InternationalMobile)) {
            SendingSMS::ShowProblem(QStringLiteral("The mobile number of ") + objRequest.Name +
                                    QStringLiteral(" has more than ") + QString::number(Recipients::MaxDigits) +
                                    QStringLiteral(" digits. Message was not sent."));
            return Approval::Refused;
        }
    }
    if (fnConfirm) {
        const QString strQuestion = CostQuestion();
        if (!strQuestion.isEmpty() && !fnConfirm(strQuestion))
            return Approval::Declined;
    }
    return Approval::Approved;
}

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

QSSendOutcome QSSendOrder::SendWithRetries(const Confirm &fnConfirm) const
{
    QSSendOutcome objLast = Send(fnConfirm);
    while (!objLast.Again.IsEmpty()) {
        QSSendOutcome objAgain = Again(m_objAccount, objLast).Send(fnConfirm);
        if (!objAgain.Attempted) {
            objLast.Again = {};
            break;
        }
        objLast = std::move(objAgain);
    }
    return objLast;
}
