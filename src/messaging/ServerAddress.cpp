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
    const qsizetype intSchemeEnd = strURL.indexOf(QStringLiteral("://"));
    const qsizetype intStart = intSchemeEnd < 0 ? 0 : intSchemeEnd + 3;
    qsizetype intEnd = strURL.size();
    for (QChar chrEnd : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype intFound = strURL.indexOf(chrEnd, intStart);
        if (intFound >= 0)
            intEnd = std::min(intEnd, intFound);
    }
    if (intEnd <= intStart)
        return strURL;
    // The last "@" before any query: a password may hold "/" or "@" as typed,
    // and a server's address has no use for "@" in its path.
    const qsizetype intAt = strURL.lastIndexOf(QLatin1Char('@'), intEnd - 1);
    if (intAt < intStart)
        return strURL;
    return strURL.left(intStart) + strURL.mid(intAt + 1);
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
