// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLockFile>
#include <QString>

// The previous-instance test: a lock file held while the program runs, in a
// folder only this user may enter (the runtime folder, or one made for it in
// the user's cache folder), so no other user can make or hold it. A copy that
// crashed leaves a lock whose process is gone; the next copy takes it over.
// Without a private folder there is no lock, and every copy may start.
class QSInstanceLock
{
public:
    explicit QSInstanceLock(const QString &strPath = DefaultPath());

    // true when no other copy runs for this user; the lock is then ours
    // (unless there is no path to lock at).
    bool TryAcquire();
    void Release();
    bool IsHeld() const { return m_objLock.isLocked(); }

    // "<private folder>/quillsend.lock", or "" without a private folder.
    static QString DefaultPath();
    // XDG_RUNTIME_DIR when it is a private folder; else <cache>/Orvanto/
    // Quillsend/run, made mode 0700 when missing; "" when neither is usable.
    static QString PrivateFolder();
    // A real folder (not a link) owned by this user that nobody else may enter.
    static bool IsPrivateFolder(const QString &strFolder);

private:
    QString m_strPath;
    QLockFile m_objLock;
};
