#include "core/Encodings.h"

#include <QChar>
#include <array>

namespace Encodings {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Letters and digits go as they are; every other byte as "%" and two digits.
constexpr std::array<bool, 256> kPlainBytes = [] {
    std::array<bool, 256> arrPlain{};
    for (int i = 0; i < 256; ++i)
        arrPlain[std::size_t(i)] = (i >= '0' && i <= '9') || (i >= 'A' && i <= 'Z') || (i >= 'a' && i <= 'z');
    return arrPlain;
}();

inline char *PutEncodedByte(char *pOut, unsigned int lngByte)
{
    if (kPlainBytes[lngByte]) {
        *pOut++ = char(lngByte);
    } else {
        pOut[0] = '%';
        pOut[1] = kHex[lngByte >> 4];
        pOut[2] = kHex[lngByte & 0xF];
        pOut += 3;
    }
    return pOut;
}

// Room for the longest reference, "&#1114111;" encoded.
constexpr qsizetype kMaxReferenceBytes = 10 * 3;

} // namespace

void AppendUrlEncoded(QByteArray &bytOut, QStringView strText)
{
    // Room for three bytes a character, enough for all but references, which
    // make their own room: the output is written in place, not appended.
    const qsizetype lngStart = bytOut.size();
    bytOut.resize(lngStart + strText.size() * 3);
    char *pOut = bytOut.data() + lngStart;
    const char16_t *pText = strText.utf16();
    const qsizetype lngSize = strText.size();
    for (qsizetype i = 0; i < lngSize; ++i) {
        char32_t chrCode = pText[i];
        if (chrCode < 0x80) {
            pOut = PutEncodedByte(pOut, unsigned(chrCode));
            continue;
        }
        if (QChar::isHighSurrogate(chrCode) && i + 1 < lngSize && QChar::isLowSurrogate(pText[i + 1])) {
            chrCode = QChar::surrogateToUcs4(char16_t(chrCode), pText[i + 1]);
            ++i;
        }
        const int lngByte = Windows1252Byte(chrCode);
        if (lngByte >= 0) {
            pOut = PutEncodedByte(pOut, unsigned(lngByte));
            continue;
        }
        // No Windows-1252 byte (possible in names, user names and passwords):
        // send a numeric character reference, which the gateway's XML reader
        // turns back into the character, instead of dropping it.
        const qsizetype lngAt = pOut - bytOut.data();
        bytOut.resize(lngAt + kMaxReferenceBytes + (lngSize - i - 1) * 3);
        pOut = bytOut.data() + lngAt;
        const QByteArray bytRef = "&#" + QByteArray::number(quint32(chrCode)) + ';';
        for (char chr : bytRef)
            pOut = PutEncodedByte(pOut, static_cast<unsigned char>(chr));
    }
    bytOut.truncate(pOut - bytOut.data());
}

QByteArray UrlEncodeBytes(QStringView strText)
{
    QByteArray bytResult;
    AppendUrlEncoded(bytResult, strText);
    return bytResult;
}

QString UrlEncode(const QString &strText)
{
    return QString::fromLatin1(UrlEncodeBytes(strText));
}

void AppendXmlEscaped(QString &strOut, QStringView strText)
{
    // Plain runs are copied whole; only the six marked characters are replaced.
    qsizetype lngRun = 0;
    for (qsizetype i = 0; i < strText.size(); ++i) {
        QLatin1StringView strEntity;
        switch (strText[i].unicode()) {
        case u'&': strEntity = QLatin1StringView("&amp;"); break;
        case u'"': strEntity = QLatin1StringView("&quot;"); break;
        case u'\'': strEntity = QLatin1StringView("&apos;"); break;
        case u'<': strEntity = QLatin1StringView("&lt;"); break;
        case u'>': strEntity = QLatin1StringView("&gt;"); break;
        case 0x00A3: strEntity = QLatin1StringView("&#163;"); break;
        default: continue;
        }
        strOut.append(strText.sliced(lngRun, i - lngRun));
        strOut.append(strEntity);
        lngRun = i + 1;
    }
    strOut.append(strText.sliced(lngRun));
}

QString XmlEscape(const QString &strText)
{
    QString strResult;
    strResult.reserve(strText.size());
    AppendXmlEscaped(strResult, strText);
    return strResult;
}

} // namespace Encodings
