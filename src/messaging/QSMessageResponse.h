// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The gateway's result for one text message.
struct QSMessageResponse
{
    qint16 ID = 0; // 0 when the answer held none or it was not a number in range
    bool IsOK = false;
    QString Info;
};
