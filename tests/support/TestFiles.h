// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <sys/resource.h>

// The fixture files of one folder under tests/data (the folder itself when
// strFolder is empty).
class FixtureFolder
{
public:
    explicit FixtureFolder(const QString &strFolder = QString());

    QString Path(const QString &strName) const;
    // A missing fixture ends the test program: a test without its data proves nothing.
    QByteArray Read(const QString &strName) const;

private:
    QString m_strFolder;
};

// A file's bytes; "<unreadable>" when it cannot be read, so that a missing
// file never passes for an empty one.
QByteArray ReadFile(const QString &strPath);
// Replaces a file with bytText; false when it cannot be written whole.
bool WriteFile(const QString &strPath, const QByteArray &bytText);

// Lets a test make every write past lngBytes fail, as on a full disk, for as
// long as the object lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t lngBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_objSaved{};
    void (*m_fnSavedHandler)(int) = nullptr;
};
