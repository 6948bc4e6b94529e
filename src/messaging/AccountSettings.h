// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The gateway account as stored in the settings ("Account" section, the
// password kept protected), read without the account dialog: the dialog and
// the command-line send read it the same way.
namespace AccountSettings {

QString Username();
// "" when the stored value cannot be decrypted.
QString Password();
QString ReplyEmailAddress();
// The number of messages a send may take before the user is asked first; 0
// asks before every send. QSSendCost::DefaultAskAbove while none is stored,
// or when what is stored is no such number.
qint32 AskAboveMessages();
void SetAskAboveMessages(qint32 lngMessages);

} // namespace AccountSettings
