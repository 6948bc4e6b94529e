// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real CardDAV server for tests: Radicale on a free loopback port, with a
// throw-away storage folder and one htpasswd user. Start() returns false with
// Why() saying what kept the server from starting; scripts/common.sh installs
// radicale, so a test fails on it rather than skipping.
class RadicaleServer
{
public:
    RadicaleServer();
    ~RadicaleServer();

    bool Start();
    // Stops the server at once (SIGKILL), as a crash or a pulled cable would.
    void Kill();
    const QString &Why() const { return m_strWhy; }

    QString BaseURL() const;
    // Creates an address book under the user's home and returns its URL.
    QString CreateAddressBook(const QString &strName, const QString &strDisplayName);
    const QString User() const { return QStringLiteral("team"); }
    const QString Password() const { return QStringLiteral("s3cret-for-tests"); }
    qint32 Port() const { return m_lngPort; }
    // Where the server keeps the cards of the address book strName.
    QString CollectionFolder(const QString &strName) const;

private:
    bool WaitReady();

    QTemporaryDir m_dirRoot;
    QProcess m_prcServer;
    qint32 m_lngPort = 0;
    QString m_strWhy;
};
