// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/VersionHistory.h"

#include "core/QSError.h"
#include "core/Settings.h"
#include "core/Toolkit.h"

#include <limits>

namespace VersionHistory {
namespace {

bool IsPresent(const char *strSection)
{
    return !Settings::GetAllSettings(QLatin1String(strSection)).isEmpty();
}

// A stored version number as a 16-bit integer, as the old versions wrote it.
bool ReadVersionNumber(const char *strKey, const char *strDefault)
{
    bool blnOk = false;
    const int lngValue =
        Settings::GetSetting(QStringLiteral("Version"), QLatin1String(strKey), QLatin1String(strDefault))
            .trimmed()
            .toInt(&blnOk);
    return blnOk && lngValue >= std::numeric_limits<qint16>::min() && lngValue <= std::numeric_limits<qint16>::max();
}

void DeleteIgnoringErrors(const char *strSection)
{
    try {
        Settings::DeleteSetting(QLatin1String(strSection));
    } catch (const QSError &) {
        // An absent section is the usual case and nothing to report.
    }
}

// Most starts find the version already recorded; writing it again would cost
// each of them a synced rewrite of the settings file.
void RecordVersionNumber(const char *strKey, int lngValue)
{
    const QString strValue = QString::number(lngValue);
    if (Settings::GetSetting(QStringLiteral("Version"), QLatin1String(strKey)) != strValue)
        Settings::SaveSetting(QStringLiteral("Version"), QLatin1String(strKey), strValue);
}

} // namespace

void UpdateVersionHistory()
{
    const bool blnSettings = IsPresent("Settings");
    const bool blnDefaults = IsPresent("Defaults");
    const bool blnVersion = IsPresent("Version");

    // Versions up to 1.2 kept settings but no "Version" section; an
    // unreadable version counts as 1.0. Either way the old settings go.
    bool blnOldSettings = blnSettings || (blnDefaults && !blnVersion);
    if (!blnOldSettings)
        blnOldSettings = !ReadVersionNumber("Major", "1") || !ReadVersionNumber("Minor", "0");

    if (blnOldSettings) {
        DeleteIgnoringErrors("Settings");
        DeleteIgnoringErrors("History");
        DeleteIgnoringErrors("PhoneBook");
    }

    try {
        RecordVersionNumber("Major", Toolkit::AppMajor());
        RecordVersionNumber("Minor", Toolkit::AppMinor());
        RecordVersionNumber("Revision", Toolkit::AppRevision());
    } catch (const QSError &) {
        // A settings store that cannot be written must not stop the start.
    }
}

} // namespace VersionHistory
