#include "phonebook/SafeFiles.h"

#include "core/CrashSafety.h"
#include "core/QSError.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

namespace SafeFiles {

namespace {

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

} // namespace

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
    QSaveFile objFile(strFileName);
    if (!objFile.open(QIODevice::WriteOnly))
        throw QSError::FromFile(objFile, strSource);
    if (blnPrivate && !objFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QSError objError = QSError::FromFile(objFile, strSource);
        objFile.cancelWriting();
        throw objError;
    }
    // A full disk (or a file size limit) can show only as a short write that
    // QSaveFile reports as no error at all, and would then commit.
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
        if (objFile.error() == QFileDevice::NoError) {
            objError = QSError(QSError::DiskFull, strSource,
                               QStringLiteral("Disk full: only %1 of %2 bytes of %3 could be written")
                                   .arg(lngWritten)
                                   .arg(lngTotal)
                                   .arg(strFileName));
        }
        objFile.cancelWriting();
        throw objError;
    }
    // commit() flushes, syncs and renames; on failure the temporary file goes.
    if (!objFile.commit()) {
        QSError objError = QSError::FromFile(objFile, strSource);
        if (objFile.errorString().isEmpty() || objFile.error() == QFileDevice::UnspecifiedError)
            objError =
                QSError(QSError::DeviceIoError, strSource, QStringLiteral("Could not write %1").arg(strFileName));
        throw objError;
    }
    // The file is whole and in place: a folder that cannot be synced (a file
    // system that does not sync folders) costs the new name only on a power
    // cut, so it is no failure of the save; the next save tries again.
    CrashSafety::SyncFolderOf(strFileName);
}

} // namespace SafeFiles
