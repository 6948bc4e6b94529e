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

} // namespace AccountSettings
