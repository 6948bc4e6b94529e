// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TestFiles.h"

#include <QFile>

#include <csignal>

// Reads fixtures, reads and replaces plain files, and caps the size of file the process can write.
// FixtureFolder keeps its folder with a closing slash, so Path only appends: folder "ui" and name
// "a.qpb" give "ui/a.qpb" under QS_TEST_DATA_DIR.
FixtureFolder::FixtureFolder(const QString &strFolder)
    : m_strFolder(QStringLiteral(QS_TEST_DATA_DIR "/") + (strFolder.isEmpty() ? QString() : strFolder + u'/'))
{
}

QString FixtureFolder::Path(const QString &strName) const
{
    return m_strFolder + strName;
}

QByteArray FixtureFolder::Read(const QString &strName) const
{
    QFile objFile(Path(strName));
    if (!objFile.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(objFile.fileName()));
    return objFile.readAll();
}

QByteArray ReadFile(const QString &strPath)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray("<unreadable>");
}

bool WriteFile(const QString &strPath, const QByteArray &bytText)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && objFile.write(bytText) == bytText.size();
}

// Without ignoring SIGXFSZ the first write past the limit would end the
// test program instead of failing.
FileSizeLimit::FileSizeLimit(rlim_t lngBytes)
{
    ::getrlimit(RLIMIT_FSIZE, &m_objSaved);
    m_fnSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit objLimit = m_objSaved;
    // Only the soft limit is lowered; the hard one stays, so the destructor can raise the soft one
    // again without privileges.
    objLimit.rlim_cur = lngBytes;
    ::setrlimit(RLIMIT_FSIZE, &objLimit);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_objSaved);
    // Put back after the limit, so that no write meets the lowered limit with the signal active
    // again.
    std::signal(SIGXFSZ, m_fnSavedHandler);
}
