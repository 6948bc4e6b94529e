// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSHttpPost.h"

#include "core/Encodings.h"
#include "core/QSError.h"
#include "core/Toolkit.h"
#include "messaging/ProxySettings.h"

// Runs one form post at a time over QSHttpClient and turns the client's signals into status texts,
// a result record and an ended signal. SetURL splits the address, Start picks the proxy and posts,
// and the answer's bytes gather in m_bytResponse as they arrive. The exchange finishes in
// CompleteRequest, FailRequest or Cancel, each of which sets its flag in m_objResult before
// emitting ended, so a handler can read the outcome at once. Flags and response bytes last until
// Reset, which must therefore come before the object is used again.
QSHttpPost::QSHttpPost(QObject *objParent) : QObject(objParent)
{
    connect(&m_objClient, &QSHttpClient::connected, this, &QSHttpPost::OnConnected);
    connect(&m_objClient, &QSHttpClient::dataAvailable, this, &QSHttpPost::OnDataAvailable);
    connect(&m_objClient, &QSHttpClient::disconnected, this, &QSHttpPost::OnDisconnected);
    connect(&m_objClient, &QSHttpClient::errorOccurred, this, &QSHttpPost::FailRequest);
    connect(&m_objClient, &QSHttpClient::timedOut, this,
            [this] { FailRequest(QStringLiteral("Connection timed out")); });
}

// Splits an address without using QUrl: "gate:8443/a?b=1" gives http, gate, 8443 and "/a?b=1", the
// query staying in the path. The outputs may already be partly written when this returns false.
bool QSHttpPost::ParseURL(const QString &strURL, QString &strScheme, QString &strHost, qint32 &lngPort,
                          QString &strPath)
{
    QString strRest = strURL.trimmed();
    strScheme = QStringLiteral("http");
    lngPort = 80;
    const qsizetype lngSchemeEnd = strRest.indexOf(QStringLiteral("://"));
    if (lngSchemeEnd >= 0) {
        strScheme = strRest.left(lngSchemeEnd).toLower();
        if (strScheme == QLatin1String("https"))
            lngPort = 443;
        else if (strScheme != QLatin1String("http"))
            return false;
        strRest = strRest.mid(lngSchemeEnd + 3);
    }
    const qsizetype lngSlash = strRest.indexOf(QLatin1Char('/'));
    if (lngSlash >= 0) {
        strHost = strRest.left(lngSlash);
        strPath = strRest.mid(lngSlash);
    } else {
        strHost = strRest;
        strPath = QStringLiteral("/");
    }
    // Credentials before the host would otherwise be taken for a host or a
    // port, and sent there, or shown in the status text.
    if (strHost.contains(QLatin1Char('@')))
        return false;
    const qsizetype lngColon = strHost.indexOf(QLatin1Char(':'));
    if (lngColon >= 0) {
        // The limit is checked after each digit, so a long number cannot overflow: 99999 stops at
        // its fifth digit and is refused. With no digits, as in "gate:", the value stays 0 and is
        // refused too.
        qint64 lngValue = 0;
        for (QChar chr : strHost.mid(lngColon + 1)) {
            if (chr < QLatin1Char('0') || chr > QLatin1Char('9'))
                break;
            lngValue = lngValue * 10 + (chr.unicode() - '0');
            if (lngValue > 65535)
                break;
        }
        if (lngValue < 1 || lngValue > 65535)
            return false;
        lngPort = static_cast<qint32>(lngValue);
        strHost.truncate(lngColon);
    }
    return !strHost.isEmpty();
}

// The address and the body are kept; only the traces of the last exchange go, including the
// client's delivered flag.
void QSHttpPost::Reset()
{
    m_objClient.Reset();
    m_objResult = QSHttpPostResult();
    m_bytResponse.clear();
    m_strStatus.clear();
    m_blnProxyUsed = false;
}

void QSHttpPost::SetURL(const QString &strURL)
{
    // Parsed into locals first, so a refused address throws and leaves the former one in place.
    QString strScheme, strHost, strPath;
    qint32 lngPort = 0;
    if (!ParseURL(strURL, strScheme, strHost, lngPort, strPath))
        throw QSError(QSError::InvalidProcedureCall, QStringLiteral("Orvanto.CGIPost"),
                      QStringLiteral("Invalid URL: ") + strURL);
    m_strScheme = strScheme;
    m_strHost = strHost;
    m_lngPort = lngPort;
    m_strPath = strPath;
}

QString QSHttpPost::Response() const
{
    // Decoded from all the bytes at once, so a character split between two pieces still comes out
    // whole.
    return Encodings::DecodeText(m_bytResponse);
}

QSHttpPostResult QSHttpPost::Result() const
{
    QSHttpPostResult objResult = m_objResult;
    objResult.Response = Response();
    // The client keeps this flag after its connection closes, so a failed or canceled post can
    // still show that the gateway may hold the request.
    objResult.BodyDelivered = m_objClient.BodyDelivered();
    return objResult;
}

void QSHttpPost::SetStatus(const QString &strStatus)
{
    m_strStatus = strStatus;
    emit statusChanged(strStatus);
}

bool QSHttpPost::ReadProxySettings()
{
    const ProxySettings::Proxy objProxy = ProxySettings::ReadProxySettings(m_strScheme, m_strHost);
    // A proxy setting without a usable entry goes direct.
    if (objProxy.Found)
        m_objClient.SetProxy(objProxy.HostName, objProxy.Port);
    else
        m_objClient.SetProxy(QString(), 0);
    return objProxy.Found;
}

void QSHttpPost::Start()
{
    m_blnProxyUsed = ReadProxySettings();
    SetStatus(QStringLiteral("Connecting to ") + m_strHost +
              (m_blnProxyUsed ? QStringLiteral(" via proxy...") : QStringLiteral("...")));
    Toolkit::DoEvents();
    // The repaint may have run a Cancel: nothing must go out after it.
    if (m_objResult.Canceled)
        return;
    // Post reads the remote and the proxy as it builds the request, so both must be set by now.
    m_objClient.SetRemote(m_strScheme, m_strHost, m_lngPort);
    m_objClient.Post(m_strPath, m_bytBody);
}

void QSHttpPost::OnConnected()
{
    SetStatus(QStringLiteral("Making request to ") + m_strHost + QStringLiteral("..."));
}

void QSHttpPost::OnDataAvailable()
{
    SetStatus(QStringLiteral("Receiving result..."));
    QByteArray bytBuffer;
    // Empties the client's buffer in pieces: 2500 waiting bytes come as 1024, 1024 and 452, and
    // the loop ends once nothing is pending.
    do {
        bytBuffer = m_objClient.Read(1024);
        m_bytResponse.append(bytBuffer);
    } while (!bytBuffer.isEmpty() && m_objClient.DataPending());
}

void QSHttpPost::OnDisconnected()
{
    // The client has already let go of its socket when this signal comes.
    SetStatus(QStringLiteral("Disconnected"));
    if (!m_objResult.Failed || m_objResult.Canceled)
        CompleteRequest();
}

void QSHttpPost::CompleteRequest()
{
    SetStatus(QStringLiteral("Result received"));
    m_objResult.Completed = true;
    m_objClient.Disconnect();
    emit ended();
}

void QSHttpPost::FailRequest(const QString &strReason)
{
    SetStatus(QStringLiteral("Failed: ") + strReason);
    m_objResult.WhyFailed = strReason;
    m_objResult.Failed = true;
    m_objClient.Disconnect();
    emit ended();
}

void QSHttpPost::Cancel()
{
    SetStatus(QStringLiteral("Canceling, please wait..."));
    // Disconnect emits nothing, so neither OnDisconnected nor FailRequest follows, and ended has
    // to be emitted here.
    m_objClient.Disconnect();
    SetStatus(QStringLiteral("Canceled"));
    // Start tests this flag after handling events, so a cancel during that step keeps the post
    // from going out.
    m_objResult.Canceled = true;
    emit ended();
}
