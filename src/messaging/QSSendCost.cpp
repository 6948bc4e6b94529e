#include "messaging/QSSendCost.h"

#include "messaging/QSMessage.h"
#include "phonebook/QSContactList.h"

QSSendCost QSSendCost::Of(const QSContactList &objRecipients, const QSMessage &objMessage)
{
    QSSendCost objCost;
    objCost.m_lngRecipients = objRecipients.Count();
    objCost.m_lngParts = objMessage.MessageParts().size();
    return objCost;
}

QSSendCost QSSendCost::Of(qint64 lngRecipients, qint64 lngParts)
{
    QSSendCost objCost;
    objCost.m_lngRecipients = lngRecipients;
    objCost.m_lngParts = lngParts;
    return objCost;
}

bool QSSendCost::NeedsQuestion(qint32 lngBalance, qint32 lngAskAbove) const
{
    if (m_lngRecipients == 0 || Messages() == 0)
        return false;
    return lngAskAbove <= 0 || Messages() > lngAskAbove || (lngBalance >= 0 && Messages() > lngBalance);
}

bool QSSendCost::BalanceDecides(qint32 lngAskAbove) const
{
    return Messages() > 0 && !NeedsQuestion(UnknownBalance, lngAskAbove);
}

namespace {

QString Counted(qint64 lngCount, const QString &strOne, const QString &strMany)
{
    return QString::number(lngCount) + u' ' + (lngCount == 1 ? strOne : strMany);
}

} // namespace

QString QSSendCost::Question(qint32 lngBalance) const
{
    const QString strBalance = lngBalance >= 0 ? QString::number(lngBalance) : QStringLiteral("unknown");
    return QStringLiteral("This will send %1 (%2 \u00D7 %3); your balance is %4.")
        .arg(Counted(Messages(), QStringLiteral("message"), QStringLiteral("messages")),
             Counted(m_lngRecipients, QStringLiteral("recipient"), QStringLiteral("recipients")),
             Counted(m_lngParts, QStringLiteral("part"), QStringLiteral("parts")), strBalance);
}
