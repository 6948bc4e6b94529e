// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/AccountSettings.h"

#include "core/PasswordStore.h"
#include "core/QSError.h"
#include "core/Settings.h"
#include "messaging/QSAccount.h"
#include "messaging/QSSendCost.h"

#include <algorithm>

namespace AccountSettings {
namespace {

// Reads and writes the gateway account as text values in one section of the settings store, except
// that the password is read through PasswordStore. QSAccount::Stored gathers the three logon texts
// into one object for a send.
const QString kSection = QStringLiteral("Account");
const QString kAskAboveKey = QStringLiteral("AskAboveMessages");

} // namespace

QString Username()
{
    return Settings::GetSetting(kSection, QStringLiteral("Username"));
}

QString Password()
{
    return PasswordStore::Read(kSection, QStringLiteral("Password"));
}

QString ReplyEmailAddress()
{
    return Settings::GetSetting(kSection, QStringLiteral("ReplyEmailAddress"));
}

qint32 AskAboveMessages()
{
    bool blnOK = false;
    qint32 lngStored = -1;
    try {
        lngStored = Settings::GetSetting(kSection, kAskAboveKey).toInt(&blnOK);
    } catch (const QSError &) {
        // An unreadable store asks as a fresh profile does.
    }
    // Text that is no number leaves blnOK false, so "abc" and "-5" both give the default, while a
    // stored "0" is kept.
    return blnOK && lngStored >= 0 ? lngStored : QSSendCost::DefaultAskAbove;
}

void SetAskAboveMessages(qint32 lngMessages)
{
    // A negative count is stored as 0, because AskAboveMessages would take it for no setting at
    // all.
    Settings::SaveSetting(kSection, kAskAboveKey, QString::number(std::max(lngMessages, 0)));
}

} // namespace AccountSettings

QSAccount QSAccount::Stored()
{
    return {AccountSettings::Username(), AccountSettings::Password(), AccountSettings::ReplyEmailAddress()};
}
