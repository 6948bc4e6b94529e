#include "core/Encodings.h"

#include <QChar>

namespace Encodings {
namespace {

void AppendPercentByte(QString &strOut, int intByte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    strOut.append(QLatin1Char('%'));
    strOut.append(QLatin1Char(kHex[(intByte >> 4) & 0xF]));
    strOut.append(QLatin1Char(kHex[intByte & 0xF]));
}

void AppendEncodedByte(QString &strOut, int intByte)
{
    if ((intByte >= '0' && intByte <= '9') || (intByte >= 'A' && intByte <= 'Z') || (intByte >= 'a' && intByte <= 'z'))
        strOut.append(QLatin1Char(char(intByte)));
    else
        AppendPercentByte(strOut, intByte);
}

} // namespace

QString UrlEncode(const QString &strText)
{
    QString strResult;
    strResult.reserve(strText.size() * 3);
    for (qsizetype i = 0; i < strText.size(); ++i) {
        char32_t chrCode = strText[i].unicode();
        if (QChar::isHighSurrogate(chrCode) && i + 1 < strText.size() && strText[i + 1].isLowSurrogate()) {
            chrCode = QChar::surrogateToUcs4(strText[i], strText[i + 1]);
            ++i;
        }
        const int intByte = Windows1252Byte(chrCode);
        if (intByte >= 0) {
            AppendEncodedByte(strResult, intByte);
            continue;
        }
        // No Windows-1252 byte (possible in names, user names and passwords):
        // send a numeric character reference, which the gateway's XML reader
        // turns back into the character, instead of dropping it.
        const QByteArray bytRef = "&#" + QByteArray::number(quint32(chrCode)) + ';';
        for (char chr : bytRef)
            AppendEncodedByte(strResult, static_cast<unsigned char>(chr));
    }
    return strResult;
}

QString XmlEscape(const QString &strText)
{
    QString strResult = strText;
    strResult.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    strResult.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    strResult.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    strResult.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    strResult.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    strResult.replace(QChar(0x00A3), QStringLiteral("&#163;"));
    return strResult;
}

} // namespace Encodings
