// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The per-user settings store: text values by section and key, under the
// application name "Quillsend", kept in one INI file in the user's
// configuration folder. Every write reaches the disk before it returns.
namespace Settings {

// The stored text, or strDefault when the key is absent or the store cannot be read.
QString GetSetting(const QString &strSection, const QString &strKey, const QString &strDefault = QString());
// Stores the value, creating section and key as needed; raises QSError when
// the store cannot be written (the file is then left as it was, also on a
// full disk), or when its file cannot be read whole (the file is then left as
// it is for the user to repair).
void SaveSetting(const QString &strSection, const QString &strKey, const QString &strValue);
// The section's key and value pairs; empty when the section is absent.
QList<QPair<QString, QString>> GetAllSettings(const QString &strSection);
// Removes the section with its keys; raises QSError when the section is
// absent, and as SaveSetting does.
void DeleteSetting(const QString &strSection);

// Full path of the settings file.
QString FilePath();

} // namespace Settings
