/*
 * Turns a stored send into fresh requests to post, a line of recipient names and a display word
 * for its state, without changing the send.
 */
#include "messaging/QSScheduledSend.h"

QSMessageRequests QSScheduledSend::Requests() const
{
    QSMessageRequests aRequests;
    aRequests.reserve(Messages.size());
    // The values are matched to QSMessageRequest's members by position, so reordering its three
    // strings would silently swap them here.
    for (const QSMessageRequest &objMessage : Messages)
        aRequests.append({objMessage.InternationalMobile, objMessage.Name, objMessage.Message, std::nullopt});
    return aRequests;
}

QString QSScheduledSend::RecipientNames() const
{
    QStringList aNames;
    for (const Recipient &objRecipient : Recipients)
        aNames << (objRecipient.Name.isEmpty() ? objRecipient.InternationalMobile : objRecipient.Name);
    return aNames.join(QStringLiteral(", "));
}

QString QSScheduledSend::StateText(State enmState)
{
    switch (enmState) {
    case State::Pending: return QStringLiteral("Pending");
    case State::Sending: return QStringLiteral("Sending");
    case State::Done: return QStringLiteral("Sent");
    case State::Failed: return QStringLiteral("Failed");
    case State::Missed: return QStringLiteral("Missed");
    case State::Interrupted: return QStringLiteral("Interrupted");
    case State::Canceled: return QStringLiteral("Canceled");
    }
    // Reached only by a number outside the enum, such as 9 cast to State.
    return QString();
}
