// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSMessageRequest.h"

#include <QString>

// What the user chose to send again after a send: the requests, without
// results, and what the post window says it sends to. Empty when nothing.
struct QSRetryChoice
{
    QSMessageRequests Requests;
    QString Description;

    bool IsEmpty() const { return Requests.isEmpty(); }
};
