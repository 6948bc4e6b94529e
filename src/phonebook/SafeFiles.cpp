// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "phonebook/SafeFiles.h"

#include "core/CrashSafety.h"
#include "core/QSError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

namespace SafeFiles {

// Opens an ordinary file for reading: a pipe would never end (or never
// start) and a device such as /dev/zero would fill the memory. A missing
// file is left to the open, which tells why.
void OpenToRead(QFile &objFile, const QString &strSource, qint64 lngMaxBytes)
{
    const QString strFileName = objFile.fileName();
    struct stat objStat
    {
    };
    if (::stat(QFile::encodeName(strFileName).constData(), &objStat) == 0 && !S_ISREG(objStat.st_mode)) {
        if (S_ISDIR(objStat.st_mode)) {
            throw QSError(QSError::PathFileAccessError, strSource,
                          QStringLiteral("%1 is a folder, not a file").arg(strFileName));
        }
        throw QSError(QSError::FileNotFound, strSource, QStringLiteral("File not found"));
    }
    if (!objFile.open(QIODevice::ReadOnly))
        throw QSError::FromFile(objFile, strSource);
    if (objFile.size() > lngMaxBytes) {
        throw QSError(QSError::PathFileAccessError, strSource,
                      QStringLiteral("%1 is too large to be a phone book").arg(strFileName));
    }
}

QByteArray ReadAll(const QString &strFileName, const QString &strSource, qint64 lngMaxBytes)
{
    QFile objFile(strFileName);
    OpenToRead(objFile, strSource, lngMaxBytes);
    QByteArray bytText = objFile.readAll();
    if (objFile.error() != QFileDevice::NoError)
        throw QSError::FromFile(objFile, strSource);
    return bytText;
}

void ReadInPieces(const QString &strFileName, const QString &strSource, qint64 lngMaxBytes,
                  const std::function<void(QByteArrayView bytPiece, bool blnLast)> &fnPiece)
{
    // Large enough that the calls cost nothing, small enough to stay in cache.
    constexpr qint64 kPieceBytes = qint64{256} * 1024;
    QFile objFile(strFileName);
    OpenToRead(objFile, strSource, lngMaxBytes);
    QByteArray bytPiece(kPieceBytes, Qt::Uninitialized);
    qint64 lngTotal = 0;
    for (;;) {
        const qint64 lngRead = objFile.read(bytPiece.data(), kPieceBytes);
        if (lngRead < 0 || objFile.error() != QFileDevice::NoError)
            throw QSError::FromFile(objFile, strSource);
        lngTotal += lngRead;
        // A file that grows while it is read is held to the same limit.
        if (lngTotal > lngMaxBytes) {
            throw QSError(QSError::PathFileAccessError, strSource,
                          QStringLiteral("%1 is too large to be a phone book").arg(strFileName));
        }
        // Only a read of nothing tells the end for certain.
        const bool blnLast = lngRead == 0;
        fnPiece(QByteArrayView(bytPiece.constData(), lngRead), blnLast);
        if (blnLast)
            return;
    }
}

void WriteAll(const QString &strFileName, const QByteArray &bytText, const QString &strSource, bool blnPrivate)
{
    WriteAll(strFileName, QByteArrayList{bytText}, strSource, blnPrivate);
}

void WriteAll(const QString &strFileName, const QByteArrayList &colPieces, const QString &strSource, bool blnPrivate)
{
    // Through a link the file it names is replaced, in its own folder.
    const QString strTarget = WrittenFile(strFileName);
    const QByteArray bytTarget = QFile::encodeName(strTarget);
    struct stat objOld
    {
    };
    const bool blnExists = ::stat(bytTarget.constData(), &objOld) == 0;
    if (blnExists && (S_ISDIR(objOld.st_mode) || ::access(bytTarget.constData(), W_OK) != 0)) {
        throw QSError(QSError::PermissionDenied, strSource,
                      S_ISDIR(objOld.st_mode) ? QStringLiteral("%1 is a folder, not a file").arg(strFileName)
                                              : QStringLiteral("Existing file %1 is not writable").arg(strFileName));
    }
    // The new text goes under a name of this program's own, so that what a
    // kill leaves there is known for certain as a save's and can go.
    const QString strTemporary = TemporaryName(strTarget);
    const QByteArray bytTemporary = QFile::encodeName(strTemporary);
    // Made afresh, so that a leftover's permissions are not taken over; a new
    // file that is not private gets what any new file of this user gets.
    ::unlink(bytTemporary.constData());
    const bool blnSetMode = blnPrivate || blnExists;
    const int intHandle = ::open(bytTemporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                 blnSetMode ? 0600 : 0666);
    if (intHandle < 0) {
        const int intError = errno;
        throw QSError(
            intError == EACCES || intError == EPERM || intError == EROFS ? QSError::PermissionDenied
                                                                         : QSError::PathFileAccessError,
            strSource,
            QStringLiteral("Could not write %1: %2").arg(strFileName, QString::fromLocal8Bit(strerror(intError))));
    }
    // Any failure from here on takes the temporary file away again.
    const auto fnFail = [&](const QSError &objError) {
        ::unlink(bytTemporary.constData());
        throw objError;
    };
    // A private file is the owner's alone; another existing one keeps its
    // permissions.
    const mode_t intMode = blnPrivate ? 0600 : objOld.st_mode & 07777;
    if (blnSetMode && ::fchmod(intHandle, intMode) != 0) {
        const int intError = errno;
        ::close(intHandle);
        fnFail(QSError(
            QSError::PermissionDenied, strSource,
            QStringLiteral("Could not write %1: %2").arg(strFileName, QString::fromLocal8Bit(strerror(intError)))));
    }
    QFile objFile;
    if (!objFile.open(intHandle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(intHandle);
        fnFail(QSError::FromFile(objFile, strSource));
    }
    // A full disk (or a file size limit) can show only as a short write.
    qint64 lngTotal = 0;
    for (const QByteArray &bytPiece : colPieces)
        lngTotal += bytPiece.size();
    qint64 lngWritten = 0;
    bool blnWhole = true;
    for (const QByteArray &bytPiece : colPieces) {
        const qint64 lngPiece = objFile.write(bytPiece);
        if (lngPiece > 0)
            lngWritten += lngPiece;
        if (lngPiece != bytPiece.size()) {
            blnWhole = false;
            break;
        }
    }
    if (!blnWhole || !objFile.flush()) {
        QSError objError = QSError::FromFile(objFile, strSource);
        if (objFile.error() == QFileDevice::NoError || lngWritten < lngTotal) {
            objError = QSError(QSError::DiskFull, strSource,
                               QStringLiteral("Disk full: only %1 of %2 bytes of %3 could be written")
                                   .arg(lngWritten)
                                   .arg(lngTotal)
                                   .arg(strFileName));
        }
        objFile.close();
        fnFail(objError);
    }
    // On the disk before it takes the old file's place.
    if (::fsync(objFile.handle()) != 0) {
        objFile.close();
        fnFail(QSError(QSError::DeviceIoError, strSource, QStringLiteral("Could not write %1").arg(strFileName)));
    }
    objFile.close();
    if (::rename(bytTemporary.constData(), bytTarget.constData()) != 0) {
        const int intError = errno;
        fnFail(QSError(
            QSError::DeviceIoError, strSource,
            QStringLiteral("Could not write %1: %2").arg(strFileName, QString::fromLocal8Bit(strerror(intError)))));
    }
    // The file is whole and in place: a folder that cannot be synced (a file
    // system that does not sync folders) costs the new name only on a power
    // cut, so it is no failure of the save; the next save tries again.
    CrashSafety::SyncFolderOf(strFileName);
}

QString WrittenFile(const QString &strFileName)
{
    const QFileInfo objInfo(strFileName);
    if (!objInfo.isSymLink())
        return strFileName;
    const QString strCanonical = objInfo.canonicalFilePath();
    return strCanonical.isEmpty() ? objInfo.symLinkTarget() : strCanonical;
}

QString TemporaryName(const QString &strFileName)
{
    return strFileName + QStringLiteral(".quillsend-saving");
}

bool RemoveLeftoverSave(const QString &strFileName)
{
    const QByteArray bytLeftover = QFile::encodeName(TemporaryName(WrittenFile(strFileName)));
    struct stat objStat
    {
    };
    // Only an ordinary file of this user's: a link or anything else under
    // that name was not made by a save.
    if (::lstat(bytLeftover.constData(), &objStat) != 0 || !S_ISREG(objStat.st_mode) || objStat.st_uid != ::geteuid())
        return false;
    return ::unlink(bytLeftover.constData()) == 0;
}

} // namespace SafeFiles
