// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/Retry.h"

#include <QHash>
#include <QSet>

namespace Retry {
namespace {

using Key = QPair<QString, QString>;

// Name and number together make a recipient: two names on one number stay apart, and so do two
// numbers under one name.
Key KeyOf(const QString &strName, const QString &strMobile)
{
    return {strName, strMobile};
}

} // namespace

// A recipient starts as Sent and can only get worse, to NotConfirmed for a part without a response
// and to NotSent for a refused one. Parts that were accepted, unanswered and refused end as
// NotSent, in whatever order they come.
QList<QSRecipientOutcome> Recipients(const QSMessageRequests &aRequests)
{
    QList<QSRecipientOutcome> aRecipients;
    QHash<Key, qsizetype> colIndex;
    for (const QSMessageRequest &objRequest : aRequests) {
        const Key objKey = KeyOf(objRequest.Name, objRequest.InternationalMobile);
        auto itIndex = colIndex.constFind(objKey);
        if (itIndex == colIndex.constEnd()) {
            // The hash keeps a position rather than a pointer, because appending can move the
            // list's entries.
            itIndex = colIndex.insert(objKey, aRecipients.size());
            aRecipients.append({objRequest.Name, objRequest.InternationalMobile, QSRecipientOutcome::Status::Sent});
        }
        QSRecipientOutcome &objRecipient = aRecipients[*itIndex];
        if (!objRequest.Response) {
            // Only Sent is lowered here, so a missing response does not hide an earlier refusal.
            if (objRecipient.Outcome == QSRecipientOutcome::Status::Sent)
                objRecipient.Outcome = QSRecipientOutcome::Status::NotConfirmed;
        } else if (!objRequest.Response->IsOK) {
            objRecipient.Outcome = QSRecipientOutcome::Status::NotSent;
        }
    }
    return aRecipients;
}

// Order comes from aRequests, so the order of aChosen does not matter, nor does the outcome noted
// in it.
QSMessageRequests BuildRequests(const QSMessageRequests &aRequests, const QList<QSRecipientOutcome> &aChosen)
{
    QSet<Key> colChosen;
    for (const QSRecipientOutcome &objRecipient : aChosen)
        colChosen.insert(KeyOf(objRecipient.Name, objRecipient.InternationalMobile));
    QSMessageRequests aAgain;
    for (const QSMessageRequest &objRequest : aRequests) {
        if (!colChosen.contains(KeyOf(objRequest.Name, objRequest.InternationalMobile)))
            continue;
        // Only these three fields are carried over. With the old Response copied too, Recipients
        // could take the earlier result for that of the new send.
        QSMessageRequest objCopy;
        objCopy.Name = objRequest.Name;
        objCopy.InternationalMobile = objRequest.InternationalMobile;
        objCopy.Message = objRequest.Message;
        aAgain.append(objCopy);
    }
    return aAgain;
}

// Three chosen with Ann first give "To: Ann and 2 more"; none chosen gives "To: " without a name.
QString Description(const QList<QSRecipientOutcome> &aChosen)
{
    if (aChosen.isEmpty())
        return QStringLiteral("To: ");
    QString strText = QStringLiteral("To: ") + aChosen.first().Name;
    if (aChosen.size() > 1)
        strText += QStringLiteral(" and ") + QString::number(aChosen.size() - 1) + QStringLiteral(" more");
    return strText;
}

} // namespace Retry
