// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSCardDavSync.h"

#include <QString>

class QSPhoneBook;

// The shared phone book's settings and one sync with them, for the window
// program and "quillsend --sync" alike. The password is kept as the
// account's is (PasswordStore); the links beside the history.
namespace SharedPhoneBook {

QString URL();
QString User();
QString Password();
bool Enabled();
// How often the window program syncs while it runs.
int SyncMinutes();
constexpr int kDefaultSyncMinutes = 5;
constexpr int kMaxSyncMinutes = 24 * 60;
void SaveSyncMinutes(int lngMinutes);
// Raises QSError when the password cannot be stored protected.
void Save(const QString &strURL, const QString &strUser, const QString &strPassword, bool blnEnabled);

// A client for the saved (or given) address book; false with strWhy when the
// address is unusable.
bool MakeClient(QSCardDavClient &objClient, QString &strWhy);
bool MakeClient(QSCardDavClient &objClient, const QString &strURL, const QString &strUser, const QString &strPassword,
                QString &strWhy);

// One sync of objBook with the saved address book; the book is saved before
// the links are. false with strWhy when it failed.
bool Sync(QSPhoneBook &objBook, QSSyncReport &objReport, QString &strWhy, std::function<bool(qint64)> fnAskUpload = {});

} // namespace SharedPhoneBook
