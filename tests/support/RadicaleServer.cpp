// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RadicaleServer.h"

#include "messaging/QSDavRequest.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

// Runs a private Radicale server on a loopback port for tests, with its users, configuration and
// storage under one root folder. Start sets these up, launches the process and returns once
// WaitReady has made a connection. After that, CreateAddressBook can make collections over HTTP,
// and CollectionFolder gives the place on disk where the server keeps them. Kill ends the process
// but leaves the files, so a later Start serves the same data at the same address.
RadicaleServer::RadicaleServer() = default;

RadicaleServer::~RadicaleServer()
{
    Kill();
}

bool RadicaleServer::Start()
{
    const QString strRadicale = QStandardPaths::findExecutable(QStringLiteral("radicale"));
    const QString strHtpasswd = QStandardPaths::findExecutable(QStringLiteral("htpasswd"));
    if (strRadicale.isEmpty() || strHtpasswd.isEmpty()) {
        m_strWhy = QStringLiteral("radicale or htpasswd is not installed");
        return false;
    }
    // Port 0 marks the first start. A start after Kill skips this block and keeps the port, so
    // URLs handed out earlier still point to the server.
    if (m_lngPort == 0) {
        // Listening on port 0 makes the system pick a free port. The probe has to let go of it
        // before Radicale can bind it.
        QTcpServer objProbe;
        if (!objProbe.listen(QHostAddress::LocalHost, 0)) {
            m_strWhy = QStringLiteral("no free loopback port");
            return false;
        }
        m_lngPort = objProbe.serverPort();
        objProbe.close();
        const QString strUsers = m_dirRoot.filePath(QStringLiteral("users"));
        // Plain text: Debian's Radicale has no bcrypt module installed.
        if (QProcess::execute(strHtpasswd, {QStringLiteral("-cbp"), strUsers, User(), Password()}) != 0) {
            m_strWhy = QStringLiteral("htpasswd failed");
            return false;
        }
        QFile objConfig(m_dirRoot.filePath(QStringLiteral("config")));
        if (!objConfig.open(QIODevice::WriteOnly))
            return false;
        // The two paths go in through one arg call, which fills both places at once, so a percent
        // sign in the first path is not taken for a place marker.
        objConfig.write(QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n"
                                       "[auth]\ntype = htpasswd\nhtpasswd_filename = %2\nhtpasswd_encryption = plain\n"
                                       "[storage]\nfilesystem_folder = %3\n"
                                       "[web]\ntype = none\n"
                                       "[logging]\nlevel = warning\n")
                            .arg(m_lngPort)
                            .arg(strUsers, m_dirRoot.filePath(QStringLiteral("storage")))
                            .toUtf8());
    }
    m_prcServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Gone with the test, however it ends: a crashed test leaves no server behind.
    m_prcServer.setChildProcessModifier([]() { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_prcServer.start(strRadicale, {QStringLiteral("--config"), m_dirRoot.filePath(QStringLiteral("config"))});
    // A started process may not be listening yet, so the port is tried as well.
    if (!m_prcServer.waitForStarted() || !WaitReady()) {
        m_strWhy = QStringLiteral("radicale did not start");
        return false;
    }
    return true;
}

bool RadicaleServer::WaitReady()
{
    const QDeadlineTimer objDeadline(20000);
    while (!objDeadline.hasExpired()) {
        if (m_prcServer.state() != QProcess::Running)
            return false;
        QTcpSocket objSocket;
        objSocket.connectToHost(QHostAddress::LocalHost, quint16(m_lngPort));
        if (objSocket.waitForConnected(500))
            return true;
        // A refused connection fails at once; without this pause the loop would spin until the
        // server listens.
        QThread::msleep(50);
    }
    return false;
}

// Waits for the process to end, so that a new Start does not meet the old one. Does nothing when
// no server runs, as in the destructor after an explicit Kill.
void RadicaleServer::Kill()
{
    if (m_prcServer.state() == QProcess::NotRunning)
        return;
    m_prcServer.kill();
    m_prcServer.waitForFinished();
}

QString RadicaleServer::BaseURL() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_lngPort);
}

// Needs a running server. Returns the new collection's URL, with a closing slash, or an empty
// string for any status but 201.
QString RadicaleServer::CreateAddressBook(const QString &strName, const QString &strDisplayName)
{
    const QString strURL = BaseURL() + User() + QLatin1Char('/') + strName + QLatin1Char('/');
    const QByteArray bytBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                               "<d:mkcol xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set><d:prop>"
                               "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype><d:displayname>" +
                               strDisplayName.toHtmlEscaped().toUtf8() + "</d:displayname></d:prop></d:set></d:mkcol>";
    const QByteArray bytAuth = "Basic " + (User() + QLatin1Char(':') + Password()).toUtf8().toBase64();
    const QSDavAnswer objAnswer = QSDavRequest::Run(
        "MKCOL", QUrl(strURL), {{"Authorization", bytAuth}, {"Content-Type", "application/xml; charset=utf-8"}},
        bytBody, {});
    return objAnswer.lngStatus == 201 ? strURL : QString();
}

// Only builds the path, below the filesystem_folder that Start configured; it does not check that
// the folder exists.
QString RadicaleServer::CollectionFolder(const QString &strName) const
{
    return m_dirRoot.filePath(QStringLiteral("storage/collection-root/") + User() + QLatin1Char('/') + strName);
}
