// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// Stateless helpers for the file system and the desktop. Nothing here shows a
// message; failures are returned, or raised by ReadTextFile.
namespace Utils {

enum class SpecialFolder { AppData, Documents };

QString GetLoginName();
QString DefaultIfEmpty(const QString &strValue, const QString &strDefault);
QString GetSpecialFolder(SpecialFolder enmFolder);
QString GetAppDataFolder();
QString GetDocumentsFolder();
bool FileExists(const QString &strFile);
bool CreateFolderPath(const QString &strPath);
// The whole text of a file to import (Encodings::DecodeImportedText).
QString ReadTextFile(const QString &strFile);
// Its bytes, with the same checks, for a reader that must see them first.
QByteArray ReadTextFileBytes(const QString &strFile);
QString FileTitle(const QString &strPath);
// true when the keyed collection (anything with contains(key)) holds the key.
template <typename Collection> bool KeyExists(const Collection &colItems, const QString &strKey)
{
    return colItems.contains(strKey);
}
void OpenDocument(const QString &strTarget);

} // namespace Utils
