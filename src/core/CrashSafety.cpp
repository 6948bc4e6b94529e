// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/CrashSafety.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace CrashSafety {

namespace {

// How long a lock may stay without its owner's name before it counts as left
// by a kill: far longer than the two calls between making and naming it.
constexpr qint64 kNamelessLockMs = 2000;

std::function<void(const QString &, int)> &Watcher()
{
    static std::function<void(const QString &, int)> fnWatcher;
    return fnWatcher;
}

} // namespace

int SyncFolderOf(const QString &strFileName)
{
    // The file is in place by now, so its canonical path names the folder the
    // rename changed, also when strFileName is a link from elsewhere.
    const QFileInfo objFile(strFileName);
    const QString strCanonical = objFile.canonicalFilePath();
    const QString strFolder =
        QFileInfo(strCanonical.isEmpty() ? objFile.absoluteFilePath() : strCanonical).absolutePath();
    int lngError = 0;
    const int lngFolder = ::open(QFile::encodeName(strFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lngFolder < 0) {
        lngError = errno;
    } else {
        if (::fsync(lngFolder) != 0)
            lngError = errno;
        ::close(lngFolder);
    }
    if (Watcher())
        Watcher()(strFolder, lngError);
    return lngError;
}

bool RemoveDeadLock(const QString &strLockFile)
{
    // A lock that cannot be read may be another user's, and alive.
    QFile objFile(strLockFile);
    if (!objFile.open(QIODevice::ReadOnly))
        return false;
    objFile.close();
    QLockFile objLock(strLockFile);
    qint64 lngPid = 0;
    QString strHost;
    QString strApp;
    if (!objLock.getLockInfo(&lngPid, &strHost, &strApp)) {
        // Another program writes its name into the lock just after making it;
        // only a lock that has stayed nameless for a while was left by a kill.
        const QDateTime datMade = QFileInfo(strLockFile).lastModified();
        if (!datMade.isValid() || datMade.msecsTo(QDateTime::currentDateTime()) < kNamelessLockMs)
            return false;
        return objLock.removeStaleLockFile();
    }
    // Removed here rather than taken over by QLockFile, which makes a lock of
    // its own for that and leaves it behind when it is killed.
    if (!strHost.isEmpty() && strHost != QSysInfo::machineHostName())
        return false;
    if (::kill(static_cast<pid_t>(lngPid), 0) == 0 || errno != ESRCH)
        return false;
    return objLock.removeStaleLockFile();
}

void SetWatcher(std::function<void(const QString &strFolder, int lngError)> fnWatcher)
{
    Watcher() = std::move(fnWatcher);
}

} // namespace CrashSafety
