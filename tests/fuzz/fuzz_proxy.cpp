// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The proxy settings: ParseProxyServer's list form, the environment value
// turned into it, no_proxy, and ReadProxySettings over all of them.
#include "FuzzSupport.h"
#include "messaging/ProxySettings.h"

#include <QByteArrayList>
#include <QStringList>
#include <QtGlobal>

using FuzzSupport::Check;

namespace {

// Looks for one protocol in a proxy list and checks the host and port it gives. A list without an
// entry for the protocol is a normal outcome and ends the check.
void CheckList(FuzzSupport::Stopwatch &objWatch, const QString &strList, const QString &strProtocol)
{
    // Neither start value is a likely result: if the call reported a find but left the port alone,
    // -1 would fail the check below.
    QString strHost = QStringLiteral("unset");
    qint32 lngPort = -1;
    const bool blnFound =
        objWatch.Time([&] { return ProxySettings::ParseProxyServer(strList, strProtocol, strHost, lngPort); });
    if (!blnFound)
        return;
    Check(!strHost.contains(u':') && !strHost.contains(u';'), "a proxy host holds no \":\" and no \";\"");
    Check(strList.contains(strHost), "the proxy host comes from the list");
    Check(lngPort >= 0, "a proxy port is never negative");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t lngSize)
{
    const QByteArray bytInput(reinterpret_cast<const char *>(pData), static_cast<qsizetype>(lngSize));
    FuzzSupport::Stopwatch objWatch(bytInput.size());
    // Up to five texts, separated by NUL bytes: a proxy value, a protocol,
    // no_proxy, the target host and the scheme.
    const QList<QByteArray> colParts = bytInput.split('\0');
    // A text the input doesn't have reads as empty, so short inputs run through all the checks
    // too.
    const auto fnPart = [&](qsizetype i) { return i < colParts.size() ? colParts.at(i) : QByteArray(); };
    const QString strValue = QString::fromUtf8(fnPart(0));
    const QString strProtocol = QString::fromUtf8(fnPart(1));
    const QString strNoProxy = QString::fromUtf8(fnPart(2));
    const QString strHost = QString::fromUtf8(fnPart(3));
    const QString strScheme = fnPart(4).isEmpty() ? QStringLiteral("http") : QString::fromUtf8(fnPart(4));

    CheckList(objWatch, strValue, strProtocol);
    // Run again with a fixed protocol, so that an input without a usable second text still
    // searches the list for a real one.
    CheckList(objWatch, strValue, QStringLiteral("HTTP"));

    const QString strList =
        objWatch.Time([&] { return ProxySettings::ProxyListFromEnvironment(strValue, strProtocol); });
    if (!strList.isEmpty()) {
        Check(strList.startsWith(strProtocol + QLatin1Char('=')), "an environment value becomes one protocol entry");
        // Skips the protocol and the "=". For the protocol "http", the entry "http=proxy:8080"
        // leaves "proxy:8080".
        const QString strServer = strList.mid(strProtocol.size() + 1);
        Check(!strServer.contains(u'/') && !strServer.contains(u'@'),
              "the entry has no path and no credentials in its server");
    }

    const bool blnDirect = objWatch.Time([&] { return ProxySettings::NoProxyMatches(strNoProxy, strHost); });
    // Only an element that is exactly "*" counts here; in "a, *" the second element begins with a
    // space, and this check passes it by.
    if (strNoProxy.split(u',').contains(QStringLiteral("*")))
        Check(blnDirect, "no_proxy \"*\" names every host");

    // The environment belongs to the whole process, so the variables are set just before the call
    // and removed right after it, ahead of every return, or the next input would see them. Both
    // proxy variables get the same value, whichever scheme the input names. The parts can't hold a
    // NUL byte, as the input was split at them.
    qputenv("http_proxy", fnPart(0));
    qputenv("https_proxy", fnPart(0));
    qputenv("no_proxy", fnPart(2));
    const ProxySettings::Proxy objProxy =
        objWatch.Time([&] { return ProxySettings::ReadProxySettings(strScheme, strHost); });
    qunsetenv("http_proxy");
    qunsetenv("https_proxy");
    qunsetenv("no_proxy");
    // blnDirect comes from the same no_proxy text and host that ReadProxySettings was given, so
    // the two answers must agree.
    if (strValue.trimmed().isEmpty() || blnDirect)
        Check(!objProxy.Enabled, "no proxy value, or a host no_proxy names, gives no proxy");
    if (!objProxy.Found)
        return 0;
    // From here on a proxy was found, and host and port have to be fit for use as they stand.
    Check(objProxy.Enabled, "a proxy found is a proxy enabled");
    Check(!objProxy.HostName.isEmpty(), "a proxy found has a host");
    Check(!objProxy.HostName.contains(u'@') && !objProxy.HostName.contains(u'/') && !objProxy.HostName.contains(u':'),
          "a proxy host holds no credentials, path or port");
    Check(objProxy.Port >= 1 && objProxy.Port <= 65535, "a proxy port lies in 1 to 65535");
    return 0;
}
