// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// What one HTTP post reported once it had ended.
struct QSHttpPostResult
{
    bool Completed = false;
    bool Canceled = false;
    bool Failed = false;
    // The whole body went out (or an answer began): the gateway may hold it.
    bool BodyDelivered = false;
    QString Response;
    QString WhyFailed;

    // Neither cancelled nor failed, whatever arrived.
    bool Succeeded() const { return !Canceled && !Failed; }
};
