// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSMessageRequest.h"
#include "messaging/QSRetryChoice.h"
#include "messaging/SendingSMSProtocol.h"

// What one send did, once it has returned.
struct QSSendOutcome
{
    // The result code of the exchange (SendingSMS::Code...); CodeCanceled
    // when nothing was attempted.
    qint32 Code = SendingSMS::CodeCanceled;
    // false when nothing was tried: no recipients, or the cost was declined.
    bool Attempted = false;
    // The user said no to the cost question.
    bool Declined = false;
    // Every request with the result the gateway gave it.
    QSMessageRequests Requests;
    // The balance the gateway reported after the send, -1 when none.
    qint16 Balance = -1;
    // Chosen in the send results window, to be sent once this send has returned.
    QSRetryChoice Again;

    bool Succeeded() const { return Code == SendingSMS::CodeSuccess; }
};
