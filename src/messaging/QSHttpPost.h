// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSHttpClient.h"
#include "messaging/QSHttpPostResult.h"

#include <QObject>
#include <QString>

// One HTTP POST with its progress texts and outcome flags, without a window:
// the HTTP post window shows it, and the window-less poster runs it alone.
// Set the URL and parameters, Start, then wait for Ended.
class QSHttpPost : public QObject
{
    Q_OBJECT

public:
    explicit QSHttpPost(QObject *objParent = nullptr);

    // Splits a URL into scheme ("http" or "https", any case in the URL),
    // host, port (80, or 443 for https, unless given) and path (from the first
    // "/" after the host, query included; "/" when none). false when invalid,
    // also when user info ("user:password@") comes before the host.
    static bool ParseURL(const QString &strURL, QString &strScheme, QString &strHost, qint32 &lngPort,
                         QString &strPath);

    // Clears the flags and texts for a new exchange.
    void Reset();
    // Parses at once; raises QSError 5 "Orvanto.CGIPost" "Invalid URL: " + strURL.
    void SetURL(const QString &strURL);
    // The POST body: text goes as UTF-8, bytes as they are.
    void SetParameters(const QString &strParameters) { m_bytBody = strParameters.toUtf8(); }
    void SetBody(const QByteArray &bytBody) { m_bytBody = bytBody; }
    // The longest silence, and the body's pace the overall limit allows (see QSHttpClient).
    void SetTimeoutMs(int lngTimeoutMs) { m_objClient.SetTimeoutMs(lngTimeoutMs); }
    void SetBytesPerSecond(qint64 lngBytesPerSecond) { m_objClient.SetBytesPerSecond(lngBytesPerSecond); }
    void SetMaxResponseBytes(qint64 lngMax) { m_objClient.SetMaxResponseBytes(lngMax); }

    // Reads the proxy settings and starts the POST.
    void Start();
    void Cancel();
    // Drops the connection without changing the outcome (the window closing early).
    void Disconnect() { m_objClient.Disconnect(); }
    bool IsConnected() const { return m_objClient.IsConnected(); }

    bool Completed() const { return m_objResult.Completed; }
    bool Succeeded() const { return m_objResult.Succeeded(); }
    bool Canceled() const { return m_objResult.Canceled; }
    bool Failed() const { return m_objResult.Failed; }
    QString Response() const;
    const QString &WhyFailed() const { return m_objResult.WhyFailed; }
    QSHttpPostResult Result() const;

    const QString &Host() const { return m_strHost; }
    qint32 Port() const { return m_lngPort; }
    const QString &Path() const { return m_strPath; }
    const QString &Scheme() const { return m_strScheme; }
    const QString &Status() const { return m_strStatus; }
    bool ProxyUsed() const { return m_blnProxyUsed; }

signals:
    void statusChanged(const QString &strStatus);
    // The exchange has ended (completed, failed or cancelled).
    void ended();

private:
    void SetStatus(const QString &strStatus);
    bool ReadProxySettings();
    void OnConnected();
    void OnDataAvailable();
    void OnDisconnected();
    void CompleteRequest();
    void FailRequest(const QString &strReason);

    QSHttpClient m_objClient;
    QString m_strScheme = QStringLiteral("http");
    QString m_strHost;
    qint32 m_lngPort = 80;
    QString m_strPath = QStringLiteral("/");
    QByteArray m_bytBody;
    QByteArray m_bytResponse;
    QSHttpPostResult m_objResult;
    QString m_strStatus;
    bool m_blnProxyUsed = false;
};
