#pragma once

#include "messaging/QSMessageResponse.h"

#include <QList>
#include <QString>
#include <optional>

// One text message of a send: one part for one recipient.
struct QSMessageRequest
{
    QString InternationalMobile; // "+" and digits
    QString Name;
    QString Message;
    std::optional<QSMessageResponse> Response; // none until an answer was read
};

using QSMessageRequests = QList<QSMessageRequest>;
