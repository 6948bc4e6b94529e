// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/QSInstanceLock.h"

#include "core/CrashSafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

QSInstanceLock::QSInstanceLock(const QString &strPath) : m_strPath(strPath), m_objLock(strPath)
{
    // Only a lock whose process has ended is stale, however old it is.
    m_objLock.setStaleLockTime(0);
}

bool QSInstanceLock::TryAcquire()
{
    // Nowhere private to lock at: no other user may keep this one out.
    if (m_strPath.isEmpty())
        return true;
    if (m_objLock.isLocked())
        return true;
    if (m_objLock.tryLock(0))
        return true;
    // A lock this user does not own was not made by one of its copies (only
    // root can put one in a private folder): it is never honoured.
    struct stat objStat
    {
    };
    const QByteArray bytPath = QFile::encodeName(m_strPath);
    if (::lstat(bytPath.constData(), &objStat) == 0 && (objStat.st_uid != ::geteuid() || !S_ISREG(objStat.st_mode)))
        return ::unlink(bytPath.constData()) == 0 && m_objLock.tryLock(0);
    // A copy killed before it wrote its name in the lock would otherwise keep
    // every later start out for ever.
    return CrashSafety::RemoveDeadLock(m_strPath) && m_objLock.tryLock(0);
}

void QSInstanceLock::Release()
{
    m_objLock.unlock();
}

bool QSInstanceLock::IsPrivateFolder(const QString &strFolder)
{
    if (strFolder.isEmpty())
        return false;
    struct stat objStat
    {
    };
    return ::lstat(QFile::encodeName(strFolder).constData(), &objStat) == 0 && S_ISDIR(objStat.st_mode) &&
           objStat.st_uid == ::geteuid() && (objStat.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString QSInstanceLock::PrivateFolder()
{
    // Read directly: Qt's runtime location falls back to a folder in /tmp
    // whose name anyone can take first.
    const QString strRuntime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (IsPrivateFolder(strRuntime))
        return QDir::cleanPath(strRuntime);
    const QString strCache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (strCache.isEmpty())
        return QString();
    const QString strFolder = strCache + QStringLiteral("/Orvanto/Quillsend/run");
    if (!QFileInfo::exists(strFolder)) {
        QDir().mkpath(QFileInfo(strFolder).absolutePath());
        ::mkdir(QFile::encodeName(strFolder).constData(), S_IRWXU);
    }
    return IsPrivateFolder(strFolder) ? strFolder : QString();
}

QString QSInstanceLock::DefaultPath()
{
    const QString strFolder = PrivateFolder();
    return strFolder.isEmpty() ? QString() : strFolder + QStringLiteral("/quillsend.lock");
}
