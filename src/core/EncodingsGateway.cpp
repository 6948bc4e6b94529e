#include "core/Encodings.h"

#include <QChar>

namespace Encodings {
namespace {

void AppendPercentByte(QString &strOut, int lngByte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    strOut.append(QLatin1Char('%'));
    strOut.append(QLatin1Char(kHex[(lngByte >> 4) & 0xF]));
    strOut.append(QLatin1Char(kHex[lngByte & 0xF]));
}

void AppendEncodedByte(QString &strOut, int lngByte)
{
    if ((lngByte >= '0' && lngByte <= '9') || (lngByte >= 'A' && lngByte <= 'Z') || (lngByte >= 'a' && lngByte <= 'z'))
        strOut.append(QLatin1Char(char(lngByte)));
    else
        AppendPercentByte(strOut, lngByte);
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
        const int lngByte = Windows1252Byte(chrCode);
        if (lngByte >= 0) {
            AppendEncodedByte(strResult, lngByte);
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
