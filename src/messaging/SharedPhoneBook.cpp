// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/SharedPhoneBook.h"

#include "core/PasswordStore.h"
#include "core/QSError.h"
#include "core/Settings.h"
#include "messaging/QSSendHistory.h"
#include "phonebook/QSPhoneBook.h"

namespace SharedPhoneBook {

namespace {
const QString kSection = QStringLiteral("SharedPhoneBook");
}

QString URL()
{
    return Settings::GetSetting(kSection, QStringLiteral("URL"));
}

QString User()
{
    return Settings::GetSetting(kSection, QStringLiteral("User"));
}

QString Password()
{
    return PasswordStore::Read(kSection, QStringLiteral("Password"));
}

bool Enabled()
{
    return Settings::GetSetting(kSection, QStringLiteral("Enabled"), QStringLiteral("0")) == QLatin1String("1");
}

int SyncMinutes()
{
    bool blnNumber = false;
    const int lngMinutes =
        Settings::GetSetting(kSection, QStringLiteral("SyncMinutes"), QString::number(kDefaultSyncMinutes))
            .toInt(&blnNumber);
    return blnNumber ? qBound(1, lngMinutes, kMaxSyncMinutes) : kDefaultSyncMinutes;
}

void SaveSyncMinutes(int lngMinutes)
{
    Settings::SaveSetting(kSection, QStringLiteral("SyncMinutes"),
                          QString::number(qBound(1, lngMinutes, kMaxSyncMinutes)));
}

void Save(const QString &strURL, const QString &strUser, const QString &strPassword, bool blnEnabled)
{
    PasswordStore::Write(kSection, QStringLiteral("Password"), strPassword);
    Settings::SaveSetting(kSection, QStringLiteral("URL"), strURL.trimmed());
    Settings::SaveSetting(kSection, QStringLiteral("User"), strUser);
    Settings::SaveSetting(kSection, QStringLiteral("Enabled"), blnEnabled ? QStringLiteral("1") : QStringLiteral("0"));
}

bool MakeClient(QSCardDavClient &objClient, const QString &strURL, const QString &strUser, const QString &strPassword,
                QString &strWhy)
{
    if (!objClient.SetCollection(strURL)) {
        strWhy = objClient.LastError();
        return false;
    }
    objClient.SetCredentials(strUser, strPassword);
    return true;
}

bool MakeClient(QSCardDavClient &objClient, QString &strWhy)
{
    return MakeClient(objClient, URL(), User(), Password(), strWhy);
}

bool Sync(QSPhoneBook &objBook, QSSyncReport &objReport, QString &strWhy, std::function<bool(qint64)> fnAskUpload)
{
    QSCardDavClient objClient;
    if (!MakeClient(objClient, strWhy))
        return false;
    // Keyed by the address as given, so another address book starts afresh.
    QSCardDavMap objMap(QSSendHistory::DefaultFileName(), objClient.Collection().toString());
    QSCardDavSync objSync(objBook, objClient, objMap);
    objSync.SetAskUpload(std::move(fnAskUpload));
    objSync.SetSaveBook([&objBook]() {
        if (!objBook.FileName().isEmpty())
            objBook.SavePhoneBook();
    });
    const bool blnOk = objSync.Run(objReport);
    strWhy = objSync.LastError();
    return blnOk;
}

} // namespace SharedPhoneBook
