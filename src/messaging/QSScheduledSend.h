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
    QStringList Parts; // the text as sent, one entry per message of one recipient
    State SendState = State::Pending;
    qint32 ResultCode = 0;

    // Every part for every recipient, in the order a send from Compose makes them.
    QSMessageRequests Requests() const;
    // The recipients' names, joined for a list.
    QString RecipientNames() const;
    // "Pending", "Sending", ...
    static QString StateText(State enmState);
};
