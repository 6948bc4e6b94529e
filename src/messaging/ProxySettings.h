// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The user's HTTP proxy. On Linux it comes from the environment the desktop
// and command-line tools share: http_proxy (https_proxy for https), with
// no_proxy naming the hosts reached directly.
namespace ProxySettings {

struct Proxy
{
    bool Enabled = false; // a proxy is configured, whether or not an entry was usable
    bool Found = false;   // HostName and Port name the proxy to use
    QString HostName;
    qint32 Port = 0;
};

// The proxy for a request to strHost with the given scheme ("http" or
// "https"); not Found when none is set, no_proxy names the host, or the
// setting gives no usable entry. Unreadable settings leave the proxy off.
Proxy ReadProxySettings(const QString &strScheme, const QString &strHost);

// The first entry of a ";"-separated list that serves strProtocol: either
// "protocol=host[:port]" (protocol without regard to case) or a bare
// "host[:port]" for every protocol. The port is 80 unless the server has
// exactly one ":" followed by a number.
bool ParseProxyServer(const QString &strProxyList, const QString &strProtocol, QString &strHost, qint32 &lngPort);

// An environment proxy value ("http://user@host:3128/") in the list form above.
QString ProxyListFromEnvironment(const QString &strValue, const QString &strProtocol);

// true when the no_proxy value names strHost: "*", a host, or a domain
// (with or without a leading ".") that strHost lies in; ports are ignored.
bool NoProxyMatches(const QString &strNoProxy, const QString &strHost);

} // namespace ProxySettings
