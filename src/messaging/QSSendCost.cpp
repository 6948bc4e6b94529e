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

bool QSSendCost::NeedsQuestion(qint32 lngBalance) const
{
    if (m_lngRecipients == 0 || Messages() <= 1)
        return false;
    return m_lngParts > 1 || (lngBalance >= 0 && Messages() > lngBalance);
}

bool QSSendCost::BalanceDecides() const
{
    return !NeedsQuestion(UnknownBalance) && Messages() > 1;
}

QString QSSendCost::Question(qint32 lngBalance) const
{
    const QString strBalance = lngBalance >= 0 ? QString::number(lngBalance) : QStringLiteral("unknown");
    return QStringLiteral("This will send %1 messages (%2 recipients \u00D7 %3 parts); your balance is %4.")
        .arg(Messages())
        .arg(m_lngRecipients)
        .arg(m_lngParts)
        .arg(strBalance);
}
