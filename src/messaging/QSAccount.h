// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The gateway account a send logs on with.
struct QSAccount
{
    QString Username;
    QString Password;
    QString ReplyEmail;

    // The account as stored in the settings.
    static QSAccount Stored();
};
