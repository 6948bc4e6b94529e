// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TestFolders.h"

#include "messaging/QSSendHistory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>

namespace {
const char *const kVariables[] = {"HOME",           "XDG_CONFIG_HOME",         "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                                  "XDG_CACHE_HOME", "DBUS_SESSION_BUS_ADDRESS"};
}

TestFolders::TestFolders()
{
    for (const char *strName : kVariables)
        m_saved.append({strName, qgetenv(strName)});
    const QString strRoot = m_dir.path();
    QDir(strRoot).mkpath(QStringLiteral("home/Documents"));
    QDir(strRoot).mkpath(QStringLiteral("config"));
    QDir(strRoot).mkpath(QStringLiteral("data"));
    QDir(strRoot).mkpath(QStringLiteral("runtime"));
    QDir(strRoot).mkpath(QStringLiteral("cache"));
    QFile::setPermissions(strRoot + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(strRoot + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(strRoot + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(strRoot + QStringLiteral("/data")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(strRoot + QStringLiteral("/runtime")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(strRoot + QStringLiteral("/cache")));
    // A session bus that leads nowhere: the user's keyring is not reached either.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            QFile::encodeName(QStringLiteral("unix:path=") + strRoot + QStringLiteral("/no-bus")));
}

TestFolders::~TestFolders()
{
    // The history is written on a thread of its own: what a test sent is in
    // its profile, and told, before the profile goes.
    QSSendHistory::Flush();
    for (const auto &[strName, strValue] : m_saved) {
        if (strValue.isNull())
            qunsetenv(strName.constData());
        else
            qputenv(strName.constData(), strValue);
    }
}

bool WriteLeftBehindLock(const QString &strPath, const QByteArray &bytText)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && objFile.write(bytText) == bytText.size() &&
           objFile.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
}
