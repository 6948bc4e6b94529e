#pragma once

#include "messaging/QSMessageRequest.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One send stored to go out at a time, with its recipients as they were
// resolved when it was made.
struct QSScheduledSend
{
    // Kept as numbers in the file: never renumber one.
    enum class State : qint32 {
        Pending = 0,
        Sending = 1, // claimed by a process that is posting it
        Done = 2,
        Failed = 3,
        Missed = 4,      // found later than the grace period allows
        Interrupted = 5, // claimed by a process that ended before it finished
        Canceled = 6,
    };

    struct Recipient
    {
        QString Name;
        QString InternationalMobile;
    };

    qint64 ID = 0;
    QDateTime DueAt;     // UTC
    QString Zone;        // the IANA name of the local time zone it was chosen in
    QDateTime CreatedAt; // UTC
    QString Text;
    QString Description;
    QList<Recipient> Recipients;
    // Every message as it goes: each recipient's own text, part by part.
    QSMessageRequests Messages;
    State SendState = State::Pending;
    qint32 ResultCode = 0;

    // The messages to post, none answered yet.
    QSMessageRequests Requests() const;
    // The recipients' names, joined for a list.
    QString RecipientNames() const;
    // "Pending", "Sending", ...
    static QString StateText(State enmState);
};
