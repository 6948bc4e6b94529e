// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QString>

// One recorded send as the history lists it.
struct QSSendSummary
{
    qint64 ID = 0;
    QDateTime SentAt; // UTC
    QString Text;
    QString Description; // "To: " and the recipients, as the post window showed it
    qint32 ResultCode = 0;
    QString Error;
    qint16 Balance = -1; // -1 when the gateway reported none
    qint32 Recipients = 0;
    // Counted by message: one part for one recipient.
    qint32 Sent = 0;
    qint32 NotSent = 0;
    qint32 NotConfirmed = 0;
};
