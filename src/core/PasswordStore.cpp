#include "core/PasswordStore.h"

#include "core/Settings.h"
#include "core/Utils.h"

// Interim: the sealing arrives with the keyring support.
namespace PasswordStore {

QString Read(const QString &strSection, const QString &strKey)
{
    return Unprotect(Settings::GetSetting(strSection, strKey));
}

void Write(const QString &strSection, const QString &strKey, const QString &strClear)
{
    Settings::SaveSetting(strSection, strKey, strClear.isEmpty() ? QString() : Protect(strClear));
}

bool IsProtected(const QString &strStored)
{
    return strStored.startsWith(QStringLiteral("qsbox1:"));
}

QString Protect(const QString &strClear)
{
    return strClear;
}

QString Unprotect(const QString &strStored)
{
    return IsProtected(strStored) ? QString() : strStored;
}

QString KeyFilePath()
{
    return Utils::GetAppDataFolder() + QStringLiteral("/Orvanto/Quillsend/password.key");
}

void ForgetKey() {}

} // namespace PasswordStore
