/*
 * Turns a contact list and a message into gateway requests and starts their send. An empty list is
 * stopped with a message box before anything is built. Otherwise the requests go on under a
 * description made from the list's name.
 */
#include "messaging/SendingSMS.h"

#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"

// The part of the protocol that reads the phone book's contacts.
namespace SendingSMS {

// Three contacts and a two-part message give six requests: both parts for the first contact, then
// the second, then the third. Answers are matched to requests by position, so this order must
// hold.
QSMessageRequests BuildRequests(const QSContactList &objRecipients, const QSMessage &objMessage)
{
    const QStringList aParts = objMessage.MessageParts();
    QSMessageRequests aRequests;
    aRequests.reserve(qsizetype(objRecipients.Count()) * aParts.size());
    for (const QSContactPtr &objContact : objRecipients) {
        for (const QString &strPart : aParts) {
            QSMessageRequest objRequest;
            objRequest.InternationalMobile = objContact->InternationalMobile();
            objRequest.Name = objContact->Name();
            objRequest.Message = strPart;
            aRequests.append(objRequest);
        }
    }
    return aRequests;
}

bool SendMessage(const QString &strUsername, const QString &strPassword, const QString &strReplyEmail,
                 const QSContactList &objRecipients, const QSMessage &objMessage, qint16 &intMessagesRemaining)
{
    // Set before the early return, so a caller never reads a stale balance after an empty list.
    intMessagesRemaining = -1;
    if (objRecipients.Count() == 0) {
        ShowProblem(QStringLiteral("Group contains no contacts. Message was not sent.") + QStringLiteral("\r\n") +
                    QStringLiteral("\r\n") + QStringLiteral("Please add some contacts to this group."));
        return false;
    }
    QSMessageRequests aRequests = BuildRequests(objRecipients, objMessage);
    return SendRequests(strUsername, strPassword, strReplyEmail, aRequests,
                        QStringLiteral("To: ") + objRecipients.Name(), intMessagesRemaining);
}

} // namespace SendingSMS
