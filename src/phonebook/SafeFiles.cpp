#include "phonebook/SafeFiles.h"

#include "core/QSError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace SafeFiles {

QByteArray ReadAll(const QString &strFileName, const QString &strSource, qint64 lngMaxBytes)
{
    QFile objFile(strFileName);
    if (QFileInfo(strFileName).isDir()) {
        throw QSError(QSError::PathFileAccessError, strSource,
                      QStringLiteral("%1 is a folder, not a file").arg(strFileName));
    }
    if (!objFile.open(QIODevice::ReadOnly))
        throw QSError::FromFile(objFile, strSource);
    if (objFile.size() > lngMaxBytes) {
        throw QSError(QSError::PathFileAccessError, strSource,
                      QStringLiteral("%1 is too large to be a phone book").arg(strFileName));
    }
    QByteArray bytText = objFile.readAll();
    if (objFile.error() != QFileDevice::NoError)
        throw QSError::FromFile(objFile, strSource);
    return bytText;
}

void WriteAll(const QString &strFileName, const QByteArray &bytText, const QString &strSource, bool blnPrivate)
{
    QSaveFile objFile(strFileName);
    if (!objFile.open(QIODevice::WriteOnly))
        throw QSError::FromFile(objFile, strSource);
    if (blnPrivate && !objFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QSError objError = QSError::FromFile(objFile, strSource);
        objFile.cancelWriting();
        throw objError;
    }
    if (objFile.write(bytText) != bytText.size()) {
        const QSError objError = QSError::FromFile(objFile, strSource);
        objFile.cancelWriting();
        throw objError;
    }
    // commit() flushes, syncs and renames; on failure the temporary file goes.
    if (!objFile.commit())
        throw QSError::FromFile(objFile, strSource);
}

} // namespace SafeFiles
