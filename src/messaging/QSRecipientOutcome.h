// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// One recipient of a send and how their messages fared, as a retry sees them.
struct QSRecipientOutcome
{
    enum class Status {
        Sent,         // every message accepted
        NotSent,      // at least one refused
        NotConfirmed, // none refused, but some got no result: it may have arrived
    };

    QString Name;
    QString InternationalMobile;
    Status Outcome = Status::Sent;
};
