// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/ProxySettings.h"

#include <QStringList>
#include <QtGlobal>

namespace ProxySettings {
namespace {

QString EnvironmentValue(const char *szLower, const char *szUpper)
{
    QString strValue = qEnvironmentVariable(szLower);
    // A lower-case variable that holds only spaces counts as unset, so the upper-case one still
    // gets its turn.
    if (strValue.trimmed().isEmpty())
        strValue = qEnvironmentVariable(szUpper);
    return strValue.trimmed();
}

// The leading digits as a number, 0 when there are none.
qint32 LeadingNumber(const QString &strText)
{
    qint64 lngValue = 0;
    for (QChar chr : strText.trimmed()) {
        // isDigit also accepts the digits of other scripts, for which subtracting '0' would give
        // nonsense; the second test keeps to ASCII.
        if (!chr.isDigit() || chr.unicode() > '9')
            break;
        lngValue = lngValue * 10 + (chr.unicode() - '0');
        // Checked after each digit, so the 64-bit value cannot overflow; a number beyond 32 bits
        // gives 0, which ReadProxySettings rejects as a port.
        if (lngValue > 0x7FFFFFFF)
            return 0;
    }
    return static_cast<qint32>(lngValue);
}

} // namespace

bool ParseProxyServer(const QString &strProxyList, const QString &strProtocol, QString &strHost, qint32 &lngPort)
{
    const QStringList aEntries = strProxyList.split(QLatin1Char(';'));
    for (const QString &strRawEntry : aEntries) {
        const QString strEntry = strRawEntry.trimmed();
        QString strServer;
        if (strEntry.contains(QLatin1Char('='))) {
            // The "=" is part of the prefix, so "https=a:1" is not taken for HTTP. With
            // "ftp=a:1;http=b:8080" and HTTP, the first entry is skipped and the second gives b
            // and 8080.
            const QString strPrefix = strProtocol + QLatin1Char('=');
            if (!strEntry.startsWith(strPrefix, Qt::CaseInsensitive))
                continue;
            strServer = strEntry.mid(strPrefix.size()).trimmed();
        } else {
            strServer = strEntry;
        }
        if (strServer.isEmpty())
            continue;
        const QStringList aPieces = strServer.split(QLatin1Char(':'));
        strHost = aPieces.first();
        // "host:" gives port 0 and still returns true, so the caller has to check the range.
        lngPort = aPieces.size() == 2 ? LeadingNumber(aPieces[1]) : 80;
        return true;
    }
    return false;
}

QString ProxyListFromEnvironment(const QString &strValue, const QString &strProtocol)
{
    QString strServer = strValue.trimmed();
    // The scheme goes first, since the cut at the first slash would otherwise leave only "http:".
    const qsizetype lngScheme = strServer.indexOf(QStringLiteral("://"));
    if (lngScheme >= 0)
        strServer = strServer.mid(lngScheme + 3);
    const qsizetype lngSlash = strServer.indexOf(QLatin1Char('/'));
    if (lngSlash >= 0)
        strServer.truncate(lngSlash);
    // Proxy credentials are not supported; they must not end up in the host.
    const qsizetype lngAt = strServer.lastIndexOf(QLatin1Char('@'));
    if (lngAt >= 0)
        strServer = strServer.mid(lngAt + 1);
    if (strServer.isEmpty())
        return QString();
    return strProtocol + QLatin1Char('=') + strServer;
}

bool NoProxyMatches(const QString &strNoProxy, const QString &strHost)
{
    const QString strTarget = strHost.trimmed().toLower();
    const QStringList aEntries = strNoProxy.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &strRawEntry : aEntries) {
        QString strEntry = strRawEntry.trimmed().toLower();
        if (strEntry == QLatin1String("*"))
            return true;
        // A port in the entry (host:port) is ignored, but an IPv6 address keeps its colons.
        if (strEntry.count(QLatin1Char(':')) == 1)
            strEntry.truncate(strEntry.indexOf(QLatin1Char(':')));
        // "*.example.org" and ".example.org" both reduce to "example.org".
        while (strEntry.startsWith(QLatin1Char('.')) || strEntry.startsWith(QLatin1Char('*')))
            strEntry.remove(0, 1);
        if (strEntry.isEmpty())
            continue;
        if (strTarget == strEntry || strTarget.endsWith(QLatin1Char('.') + strEntry))
            return true;
    }
    return false;
}

Proxy ReadProxySettings(const QString &strScheme, const QString &strHost)
{
    Proxy objProxy;
    const bool blnHttps = strScheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const QString strValue =
        blnHttps ? EnvironmentValue("https_proxy", "HTTPS_PROXY") : EnvironmentValue("http_proxy", "HTTP_PROXY");
    if (strValue.isEmpty())
        return objProxy;
    if (NoProxyMatches(EnvironmentValue("no_proxy", "NO_PROXY"), strHost))
        return objProxy;
    // Set before the value is parsed, so a setting that gives no usable server ends as Enabled
    // without Found.
    objProxy.Enabled = true;
    const QString strProtocol = blnHttps ? QStringLiteral("HTTPS") : QStringLiteral("HTTP");
    QString strProxyHost;
    qint32 lngProxyPort = 0;
    if (ParseProxyServer(ProxyListFromEnvironment(strValue, strProtocol), strProtocol, strProxyHost, lngProxyPort) &&
        !strProxyHost.isEmpty() && lngProxyPort > 0 && lngProxyPort <= 65535) {
        objProxy.Found = true;
        objProxy.HostName = strProxyHost;
        objProxy.Port = lngProxyPort;
    }
    return objProxy;
}

} // namespace ProxySettings
