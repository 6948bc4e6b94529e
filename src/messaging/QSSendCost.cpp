// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSSendCost.h"

#include "messaging/QSMessage.h"
#include "messaging/QSSendPlan.h"
#include "phonebook/QSContactList.h"

#include <algorithm>

// Everyone gets the same text, so the fewest and the most parts are equal and the total is a plain
// product: 3 recipients with 2 parts make 6 messages.
QSSendCost QSSendCost::Of(const QSContactList &objRecipients, const QSMessage &objMessage)
{
    QSSendCost objCost;
    objCost.m_lngRecipients = objRecipients.Count();
    objCost.m_lngParts = objCost.m_lngFewestParts = objMessage.MessageParts().size();
    objCost.m_lngMessages = objCost.m_lngRecipients * objCost.m_lngParts;
    return objCost;
}

QSSendCost QSSendCost::Of(qint64 lngRecipients, qint64 lngParts)
{
    QSSendCost objCost;
    objCost.m_lngRecipients = lngRecipients;
    objCost.m_lngParts = objCost.m_lngFewestParts = lngParts;
    objCost.m_lngMessages = lngRecipients * lngParts;
    return objCost;
}

QSSendCost QSSendCost::Of(const QSSendPlan &objPlan)
{
    QSSendCost objCost;
    objCost.m_lngRecipients = objPlan.Recipients;
    objCost.m_lngParts = objPlan.MostParts;
    objCost.m_lngFewestParts = objPlan.FewestParts;
    // Parts can differ between recipients, so the total is the number of requests, not a product.
    objCost.m_lngMessages = objPlan.Requests.size();
    return objCost;
}

// Counts runs of neighbouring requests with the same name and number. For A, A, B the runs are 2
// and 1: 2 recipients, 1 to 2 parts, 3 messages.
QSSendCost QSSendCost::Of(const QSMessageRequests &aRequests)
{
    QSSendCost objCost;
    objCost.m_lngMessages = aRequests.size();
    // A recipient's parts follow one another.
    qsizetype lngRun = 0;
    for (qsizetype i = 0; i < aRequests.size(); ++i) {
        ++lngRun;
        // The end of the list is tested first, so element i + 1 is never read past it.
        const bool blnLast = i + 1 == aRequests.size() || aRequests[i + 1].Name != aRequests[i].Name ||
                             aRequests[i + 1].InternationalMobile != aRequests[i].InternationalMobile;
        if (!blnLast)
            continue;
        // The first run sets the minimum, because the initial 0 would otherwise always win.
        objCost.m_lngFewestParts =
            objCost.m_lngRecipients == 0 ? lngRun : std::min<qint64>(objCost.m_lngFewestParts, lngRun);
        objCost.m_lngParts = std::max<qint64>(objCost.m_lngParts, lngRun);
        ++objCost.m_lngRecipients;
        lngRun = 0;
    }
    return objCost;
}

// With a limit of 10 and an unknown balance, 10 messages pass and 11 ask. With a balance of 5, 6
// messages ask and 5 do not.
bool QSSendCost::NeedsQuestion(qint32 lngBalance, qint32 lngAskAbove) const
{
    if (m_lngRecipients == 0 || Messages() == 0)
        return false;
    return lngAskAbove <= 0 || Messages() > lngAskAbove || (lngBalance >= 0 && Messages() > lngBalance);
}

// An unknown balance switches the balance test off, so this is true only while the limit alone
// raises no question. With a limit of 10 that holds for 8 messages but not for 11, which are asked
// about anyway.
bool QSSendCost::BalanceDecides(qint32 lngAskAbove) const
{
    return Messages() > 0 && !NeedsQuestion(UnknownBalance, lngAskAbove);
}

namespace {

// Only exactly 1 takes the singular; 0 takes the plural.
QString Counted(qint64 lngCount, const QString &strOne, const QString &strMany)
{
    return QString::number(lngCount) + u' ' + (lngCount == 1 ? strOne : strMany);
}

} // namespace

QString QSSendCost::Question(qint32 lngBalance) const
{
    const QString strBalance = lngBalance >= 0 ? QString::number(lngBalance) : QStringLiteral("unknown");
    // Differing part counts cannot be written as a product, so this form shows the range instead.
    if (m_lngFewestParts != m_lngParts)
        return QStringLiteral("This will send %1 (%2, %3\u2013%4 parts each); your balance is %5.")
            .arg(Counted(Messages(), QStringLiteral("message"), QStringLiteral("messages")),
                 Counted(m_lngRecipients, QStringLiteral("recipient"), QStringLiteral("recipients")))
            .arg(m_lngFewestParts)
            .arg(m_lngParts)
            .arg(strBalance);
    return QStringLiteral("This will send %1 (%2 \u00D7 %3); your balance is %4.")
        .arg(Counted(Messages(), QStringLiteral("message"), QStringLiteral("messages")),
             Counted(m_lngRecipients, QStringLiteral("recipient"), QStringLiteral("recipients")),
             Counted(m_lngParts, QStringLiteral("part"), QStringLiteral("parts")), strBalance);
}
