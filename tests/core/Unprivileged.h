// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

// While it lives, this thread's file access is checked as an ordinary user's.
// Root passes every permission check, and the suite runs as root in CI, so a
// folder that may not be entered or a file that may not be read could not be
// tested otherwise. As root, the tree is handed to "nobody" and the file
// system identity switched to it; as anyone else nothing needs to change.
class Unprivileged
{
public:
    explicit Unprivileged(const QString &strTree)
    {
        if (geteuid() != 0) {
            m_blnActive = true;
            return;
        }
        Chown(strTree);
        QDirIterator objEntries(strTree, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDirIterator::Subdirectories);
        while (objEntries.hasNext())
            Chown(objEntries.next());
        setfsgid(kNobody);
        setfsuid(kNobody);
        m_blnSwitched = true;
        // The tree must be reachable for the ordinary user (TMPDIR may lie
        // inside a private folder).
        struct stat objStat
        {
        };
        m_blnActive = ::stat(QFile::encodeName(strTree + QStringLiteral("/.")).constData(), &objStat) == 0;
    }

    ~Unprivileged()
    {
        if (m_blnSwitched) {
            setfsuid(0);
            setfsgid(0);
        }
    }

    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

    // false when permissions cannot be checked as an ordinary user here.
    bool Active() const { return m_blnActive; }

private:
    static constexpr uid_t kNobody = 65534;

    static void Chown(const QString &strPath)
    {
        if (::lchown(QFile::encodeName(strPath).constData(), kNobody, kNobody) != 0)
            qWarning("cannot hand %s to nobody", qPrintable(strPath));
    }

    bool m_blnActive = false;
    bool m_blnSwitched = false;
};

// Skips the rest of a test where permissions cannot be checked as an
// ordinary user.
#define QS_REQUIRE_UNPRIVILEGED(objGuard)                                                                              \
    do {                                                                                                               \
        if (!(objGuard).Active())                                                                                      \
            QSKIP("file permissions cannot be checked as an ordinary user here");                                      \
    } while (false)
