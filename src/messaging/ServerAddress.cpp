// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/ServerAddress.h"

#include "core/Settings.h"
#include "core/Toolkit.h"

#include <algorithm>

namespace ServerAddress {
namespace {

QString CommandLineServer()
{
    const QStringList aArgs = Toolkit::Arguments();
    const QString strOption = QStringLiteral("--server");
    for (qsizetype i = 0; i < aArgs.size(); ++i) {
        if (aArgs[i] == strOption && i + 1 < aArgs.size())
            return aArgs[i + 1];
        if (aArgs[i].startsWith(strOption + QLatin1Char('=')))
            return aArgs[i].mid(strOption.size() + 1);
    }
    return QString();
}

} // namespace

QString BaseURL()
{
    QString strBase = CommandLineServer().trimmed();
    if (strBase.isEmpty())
        strBase = Settings::GetSetting(QStringLiteral("Server"), QStringLiteral("BaseURL")).trimmed();
    if (strBase.isEmpty())
        strBase = QStringLiteral("http://www.orvanto.example");
    while (strBase.endsWith(QLatin1Char('/')))
        strBase.chop(1);
    return strBase;
}

QString GatewayURL()
{
    return BaseURL() + QStringLiteral("/quillsend/gateway/gateway.php");
}

QString WithoutCredentials(const QString &strURL)
{
    const qsizetype lngSchemeEnd = strURL.indexOf(QStringLiteral("://"));
    const qsizetype lngStart = lngSchemeEnd < 0 ? 0 : lngSchemeEnd + 3;
    qsizetype lngEnd = strURL.size();
    for (QChar chrEnd : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype lngFound = strURL.indexOf(chrEnd, lngStart);
        if (lngFound >= 0)
            lngEnd = std::min(lngEnd, lngFound);
    }
    if (lngEnd <= lngStart)
        return strURL;
    // The last "@" before any query: a password may hold "/" or "@" as typed,
    // and a server's address has no use for "@" in its path.
    const qsizetype lngAt = strURL.lastIndexOf(QLatin1Char('@'), lngEnd - 1);
    if (lngAt < lngStart)
        return strURL;
    return strURL.left(lngStart) + strURL.mid(lngAt + 1);
}

QString OrderURL()
{
    return BaseURL() + QStringLiteral("/quillsend/order.html");
}

QString WebsiteURL()
{
    return BaseURL() + QStringLiteral("/quillsend/");
}

QString ContactEmail()
{
    const QString strEmail = Settings::GetSetting(QStringLiteral("Server"), QStringLiteral("ContactEmail")).trimmed();
    return strEmail.isEmpty() ? QStringLiteral("quillsend@orvanto.example") : strEmail;
}

QString ExampleEmail()
{
    const QString strEmail = Settings::GetSetting(QStringLiteral("Server"), QStringLiteral("ExampleEmail")).trimmed();
    return strEmail.isEmpty() ? QStringLiteral("yourname@orvanto.example") : strEmail;
}

} // namespace ServerAddress
