#pragma once

#include <QLockFile>
#include <QString>

// The previous-instance test: a lock file in the user's runtime folder (or,
// without one, a lock named after the user in the temporary folder), held
// while the program runs. A copy that crashed leaves a lock whose process is
// gone; the next copy takes it over.
class QSInstanceLock
{
public:
    explicit QSInstanceLock(const QString &strPath = DefaultPath());

    // true when no other copy runs for this user; the lock is then ours.
    bool TryAcquire();
    void Release();
    bool IsHeld() const { return m_objLock.isLocked(); }

    static QString DefaultPath();

private:
    QString m_strPath;
    QLockFile m_objLock;
};
