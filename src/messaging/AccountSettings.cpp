#include "messaging/AccountSettings.h"

#include "core/PasswordStore.h"
#include "core/Settings.h"
#include "messaging/QSAccount.h"

namespace AccountSettings {
namespace {

const QString kSection = QStringLiteral("Account");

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

} // namespace AccountSettings

QSAccount QSAccount::Stored()
{
    return {AccountSettings::Username(), AccountSettings::Password(), AccountSettings::ReplyEmailAddress()};
}
