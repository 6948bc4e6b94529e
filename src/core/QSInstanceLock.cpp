#include "core/QSInstanceLock.h"

#include "core/CrashSafety.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

QSInstanceLock::QSInstanceLock(const QString &strPath) : m_strPath(strPath), m_objLock(strPath)
{
    // Only a lock whose process has ended is stale, however old it is.
    m_objLock.setStaleLockTime(0);
}

bool QSInstanceLock::TryAcquire()
{
    if (m_objLock.isLocked())
        return true;
    if (m_objLock.tryLock(0))
        return true;
    // A copy killed before it wrote its name in the lock would otherwise keep
    // every later start out for ever.
    return CrashSafety::RemoveDeadLock(m_strPath) && m_objLock.tryLock(0);
}

void QSInstanceLock::Release()
{
    m_objLock.unlock();
}

QString QSInstanceLock::DefaultPath()
{
    const QString strFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!strFolder.isEmpty())
        return strFolder + QStringLiteral("/quillsend.lock");
    // The temporary folder is every user's: the name keeps one user's copy
    // from counting as another's.
    return QDir::tempPath() + QStringLiteral("/quillsend-%1.lock").arg(geteuid());
}
