// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"

#include "core/CrashSafety.h"
#include "core/Encodings.h"
#include "core/QSError.h"
#include "core/Toolkit.h"
#include "core/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Settings {
namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Far beyond what the program writes (a few kilobytes); a larger file is not read.
constexpr qint64 kMaxFileBytes = qint64{16} * 1024 * 1024;

// QSettings splits keys at "/" and "\"; column headers and sections are free
// text, so those two characters are escaped along with the escape itself.
QString Escape(const QString &strName)
{
    // QSettings would file an empty name under [General]; "%00" can come from nothing else.
    if (strName.isEmpty())
        return QStringLiteral("%00");
    QString strResult = strName;
    strResult.replace(QLatin1Char('%'), QLatin1String("%25"));
    strResult.replace(QLatin1Char('/'), QLatin1String("%2F"));
    strResult.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return strResult;
}

QString Unescape(const QString &strName)
{
    if (strName == QLatin1String("%00"))
        return QString();
    QString strResult = strName;
    strResult.replace(QLatin1String("%2F"), QLatin1String("/"));
    strResult.replace(QLatin1String("%5C"), QLatin1String("\\"));
    strResult.replace(QLatin1String("%25"), QLatin1String("%"));
    return strResult;
}

QString Key(const QString &strSection, const QString &strKey)
{
    return Escape(strSection) + QLatin1Char('/') + Escape(strKey);
}

// The file is created empty and private before QSettings first writes it, as
// it will hold the account; QSettings keeps the mode of an existing file.
void EnsurePrivateFile(const QString &strPath)
{
    if (QFileInfo::exists(strPath))
        return;
    // Private like the file, which holds the account.
    Utils::CreateFolderPath(strPath);
    QFile objFile(strPath);
    if (objFile.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        objFile.close();
}

// Why the store's file cannot be used, or "" when it can (or does not exist
// yet). QSettings would rewrite a file it cannot parse without the lines it
// did not understand, and bytes that are not UTF-8 as replacement characters;
// so a file that cannot be read whole is neither read nor written: readers
// get their defaults and the file stays as it is for the user to repair.
QString Damage(const QString &strPath)
{
    // Checked before anything opens it: opening a FIFO waits for a writer
    // that may never come, and a device or a huge file is no settings file.
    struct stat objStat
    {
    };
    if (::stat(QFile::encodeName(strPath).constData(), &objStat) != 0)
        return errno == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(objStat.st_mode))
        return QStringLiteral("it is not a regular file");
    if (objStat.st_size > kMaxFileBytes)
        return QStringLiteral("it is larger than %1 MB").arg(kMaxFileBytes / (qint64{1024} * 1024));
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly))
        return objFile.errorString();
    const QByteArray bytText = objFile.readAll();
    if (objFile.error() != QFileDevice::NoError)
        return objFile.errorString();
    objFile.close();
    if (bytText.startsWith("\xEF\xBB\xBF") || !Encodings::IsValidUtf8(bytText))
        return QStringLiteral("not the expected UTF-8 text");
    qsizetype lngLine = 0;
    for (const QByteArray &bytLine : bytText.split('\n')) {
        ++lngLine;
        const QByteArray bytTrimmed = bytLine.trimmed();
        if (bytTrimmed.isEmpty() || bytTrimmed.startsWith(';') ||
            (bytTrimmed.startsWith('[') ? bytTrimmed.contains(']') : bytTrimmed.contains('=')))
            continue;
        return QStringLiteral("line %1 is not a setting").arg(lngLine);
    }
    return QString();
}

QSError DamagedStore(const QString &strPath, const QString &strWhy, const QString &strSource)
{
    return QSError(
        QSError::PathFileAccessError, strSource,
        QStringLiteral("The settings file %1 cannot be read (%2); it was left unchanged.").arg(strPath, strWhy));
}

// Raises when the file is one QSettings must not open.
void CheckBeforeOpening(const QString &strPath, const QString &strSource)
{
    const QString strWhy = Damage(strPath);
    if (!strWhy.isEmpty())
        throw DamagedStore(strPath, strWhy, strSource);
}

// The store for a change. Raises, before anything is written, when the file
// cannot be used; QSettings writes only what was changed through it.
void OpenForChange(QSettings &objStore, const QString &strSource)
{
    const QString strPath = objStore.fileName();
    QString strWhy = Damage(strPath);
    if (strWhy.isEmpty() && objStore.status() != QSettings::NoError)
        strWhy = QStringLiteral("not a valid settings file");
    if (!strWhy.isEmpty())
        throw DamagedStore(strPath, strWhy, strSource);
}

// A store fit for reading, or false when readers should take their defaults.
bool Readable(const QSettings &objStore)
{
    return objStore.status() == QSettings::NoError && Damage(objStore.fileName()).isEmpty();
}

// Whether the file holds a line for each of lngKeys keys and ends with its
// last line: QSettings writes one line a key, so a file cut short has fewer.
bool IsWhole(const QString &strPath, qsizetype lngKeys)
{
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytText = objFile.readAll();
    if (objFile.error() != QFileDevice::NoError || (!bytText.isEmpty() && !bytText.endsWith('\n')))
        return false;
    qsizetype lngLines = 0;
    for (const QByteArray &bytLine : bytText.split('\n')) {
        const QByteArray bytTrimmed = bytLine.trimmed();
        if (!bytTrimmed.isEmpty() && !bytTrimmed.startsWith('[') && !bytTrimmed.startsWith(';'))
            ++lngLines;
    }
    return lngLines == lngKeys;
}

// QSettings commits a file cut short when a full disk shortens its last write
// without an error; so the old file is kept under a second name (a link,
// which needs no room) until the new one is found whole, and put back if not.
void Commit(QSettings &objStore, const QString &strSource)
{
    const QString strPath = objStore.fileName();
    // QSettings replaces the file a link points to, so that file is kept.
    const QString strReal = QFileInfo(strPath).canonicalFilePath();
    const QByteArray bytPath = QFile::encodeName(strReal.isEmpty() ? strPath : strReal);
    const QByteArray bytKept = bytPath + ".previous";
    // Left by a write that was killed; the file itself is whole.
    ::unlink(bytKept.constData());
    const bool blnKept = ::link(bytPath.constData(), bytKept.constData()) == 0;
    // QSettings locks the file while it writes, and waits half a minute for
    // a lock left empty by a killed writer.
    const QString strLock = strPath + QStringLiteral(".lock");
    CrashSafety::RemoveDeadLock(strLock + QStringLiteral(".rmlock"));
    CrashSafety::RemoveDeadLock(strLock);
    objStore.sync();
    if (objStore.status() != QSettings::NoError) {
        if (blnKept)
            ::unlink(bytKept.constData());
        throw QSError(QSError::PathFileAccessError, strSource,
                      QStringLiteral("Cannot write the settings file %1").arg(strPath));
    }
    const bool blnWhole = IsWhole(strPath, objStore.allKeys().size());
    const bool blnPutBack = blnKept && !blnWhole && ::rename(bytKept.constData(), bytPath.constData()) == 0;
    if (blnKept && !blnPutBack)
        ::unlink(bytKept.constData());
    // QSettings syncs the file it renames into place but not the folder; as
    // for the phone book, a folder that cannot be synced fails nothing.
    CrashSafety::SyncFolderOf(strPath);
    if (!blnWhole) {
        throw QSError(QSError::DiskFull, strSource,
                      blnPutBack
                          ? QStringLiteral("Disk full: the settings file %1 could not be written, and was left "
                                           "unchanged")
                                .arg(strPath)
                          : QStringLiteral("Disk full: the settings file %1 could not be written whole").arg(strPath));
    }
}

} // namespace

QString FilePath()
{
    const QString strConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return strConfig + QLatin1Char('/') + Toolkit::AppTitle() + QLatin1Char('/') + Toolkit::AppTitle() +
           QStringLiteral(".ini");
}

QString GetSetting(const QString &strSection, const QString &strKey, const QString &strDefault)
{
    // QSettings opens the file as it is made: the file is checked first.
    if (!Damage(FilePath()).isEmpty())
        return strDefault;
    const QSettings objStore(FilePath(), QSettings::IniFormat);
    if (!Readable(objStore))
        return strDefault;
    const QVariant varValue = objStore.value(Key(strSection, strKey));
    return varValue.isValid() ? varValue.toString() : strDefault;
}

void SaveSetting(const QString &strSection, const QString &strKey, const QString &strValue)
{
    const QString strPath = FilePath();
    EnsurePrivateFile(strPath);
    CheckBeforeOpening(strPath, QStringLiteral("SaveSetting"));
    QSettings objStore(strPath, QSettings::IniFormat);
    OpenForChange(objStore, QStringLiteral("SaveSetting"));
    objStore.setValue(Key(strSection, strKey), strValue);
    Commit(objStore, QStringLiteral("SaveSetting"));
}

QList<QPair<QString, QString>> GetAllSettings(const QString &strSection)
{
    QList<QPair<QString, QString>> pairs;
    if (!Damage(FilePath()).isEmpty())
        return pairs;
    QSettings objStore(FilePath(), QSettings::IniFormat);
    if (!Readable(objStore))
        return pairs;
    objStore.beginGroup(Escape(strSection));
    const QStringList keys = objStore.childKeys();
    for (const QString &strKey : keys)
        pairs.append({Unescape(strKey), objStore.value(strKey).toString()});
    objStore.endGroup();
    return pairs;
}

void DeleteSetting(const QString &strSection)
{
    const QString strPath = FilePath();
    CheckBeforeOpening(strPath, QStringLiteral("DeleteSetting"));
    QSettings objStore(strPath, QSettings::IniFormat);
    OpenForChange(objStore, QStringLiteral("DeleteSetting"));
    objStore.beginGroup(Escape(strSection));
    const bool blnPresent = !objStore.childKeys().isEmpty();
    objStore.endGroup();
    if (!blnPresent)
        throw QSError(QSError::InvalidProcedureCall, QStringLiteral("DeleteSetting"),
                      QStringLiteral("Invalid procedure call or argument"));
    objStore.remove(Escape(strSection));
    Commit(objStore, QStringLiteral("DeleteSetting"));
}

} // namespace Settings
