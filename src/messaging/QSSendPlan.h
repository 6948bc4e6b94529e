// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSMessageRequest.h"

#include <QSet>
#include <QString>
#include <QStringList>

class QSContactList;
class QSMessage;

// The messages of one send worked out recipient by recipient: each
// recipient's own text (its name in the fields), one recipient for each
// international number, and the recipients whose text would not fit.
struct QSSendPlan
{
    QSMessageRequests Requests; // recipient by recipient in list order, part by part
    qint64 Recipients = 0;      // who gets a message
    qint64 Duplicates = 0;      // left out: their number had a message already
    qint64 DoNotText = 0;       // left out: their number is on the do-not-text list
    qint64 FewestParts = 0;
    qint64 MostParts = 0;
    qint64 FewestCharacters = 0;
    qint64 MostCharacters = 0;
    // "Name (+number)" of each recipient whose own text is longer than a
    // message holds; none of their messages are in Requests.
    QStringList TooLong;

    // blnOnePerPhone: a number reached a second time gets no second message.
    // A number in colDoNotText (international form) gets none at all.
    static QSSendPlan Of(const QSContactList &objRecipients, const QSMessage &objMessage, bool blnOnePerPhone = true,
                         const QSet<QString> &colDoNotText = {});
};
