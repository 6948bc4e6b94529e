// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QTemporaryDir>

// Points HOME and the XDG folders (configuration, data, runtime, documents)
// at a fresh temporary folder for as long as the object lives, so a test
// never reads or writes the real user's settings and phone book. The session
// bus address points nowhere as well, so no test reaches the user's keyring.
class TestFolders
{
public:
    TestFolders();
    ~TestFolders();
    TestFolders(const TestFolders &) = delete;
    TestFolders &operator=(const TestFolders &) = delete;

    QString Root() const { return m_dir.path(); }
    QString Path(const QString &strRelative) const { return m_dir.filePath(strRelative); }

private:
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved;
};

// Writes a lock file as a killed program leaves it: bytText (empty when it was
// killed before writing its name), last changed a minute ago, so that it no
// longer looks like a lock another program is just making. false on failure.
bool WriteLeftBehindLock(const QString &strPath, const QByteArray &bytText);
