// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSMessageRequest.h"
#include "messaging/QSRecipientOutcome.h"

#include <QList>

// Sending a text again to those of a send whose messages did not go out.
namespace Retry {

// Each recipient once, in the send's order.
QList<QSRecipientOutcome> Recipients(const QSMessageRequests &aRequests);
// Every part the chosen recipients were sent, again and in the same order:
// the whole text, so a recipient never gets a part on its own.
QSMessageRequests BuildRequests(const QSMessageRequests &aRequests, const QList<QSRecipientOutcome> &aChosen);
// What the post window says it sends to: "To: " and the one name, or the
// first name and how many more.
QString Description(const QList<QSRecipientOutcome> &aChosen);

} // namespace Retry
