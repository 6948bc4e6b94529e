// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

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
    // None until an answer was read; none after it when the answer held no
    // result for this request, which leaves it unconfirmed.
    std::optional<QSMessageResponse> Response;
};

using QSMessageRequests = QList<QSMessageRequest>;
