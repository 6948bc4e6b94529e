// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>

#include <functional>

// Whole-file reads and atomic writes for the phone book's files. Failures
// raise QSError as the platform describes them, after the file is closed.
namespace SafeFiles {

// The whole file; refuses a file larger than lngMaxBytes, and anything that
// is not an ordinary file (a folder, a pipe, a device) as ReadTextFile does.
QByteArray ReadAll(const QString &strFileName, const QString &strSource, qint64 lngMaxBytes);
// The same file, with the same checks, handed to fnPiece a piece at a time
// (the last call has blnLast set), so a large file is never whole in memory.
void ReadInPieces(const QString &strFileName, const QString &strSource, qint64 lngMaxBytes,
                  const std::function<void(QByteArrayView bytPiece, bool blnLast)> &fnPiece);

// Opens the file for reading with the same checks, for reads at any offset.
void OpenToRead(QFile &objFile, const QString &strSource, qint64 lngMaxBytes);

// Writes through a temporary file (TemporaryName) that replaces strFileName
// only once all of bytText is on the disk, so a failed write leaves the old file whole; its
// folder is then synced, so the new name survives a power cut. A private file
// is readable and writable by its owner only.
void WriteAll(const QString &strFileName, const QByteArray &bytText, const QString &strSource, bool blnPrivate);
// The same with the text in pieces, written one after the other.
void WriteAll(const QString &strFileName, const QByteArrayList &colPieces, const QString &strSource, bool blnPrivate);
// The file a write of strFileName replaces: the one a link names.
QString WrittenFile(const QString &strFileName);
// The name the new text of strFileName is written under until it is whole:
// the file's name with ".quillsend-saving" after it.
QString TemporaryName(const QString &strFileName);
// Removes what a save of strFileName killed before its rename left under
// the temporary name; true when there was one. Call it only while no other
// save of the file can run (the phone book's lock held).
bool RemoveLeftoverSave(const QString &strFileName);

} // namespace SafeFiles
