// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/GatewayEncodings.h"

#include "core/Encodings.h"

#include <QChar>
#include <array>
#include <cstring>

namespace GatewayEncodings {
namespace {

// What one character or byte becomes, padded so that it is always copied
// whole: a copy of fixed size and a length beat a branch per character,
// which the mix of letters and marks in a document mispredicts.
struct Piece
{
    char Bytes[16];
    qsizetype Length;
};
using PieceTable = std::array<Piece, 256>;

// The longest piece is a Latin-1 character's reference, "&#163;" encoded.
constexpr qsizetype kMaxPiece = 12;
// Room for the longest reference, "&#1114111;" encoded, and one padded copy.
constexpr qsizetype kSlack = qsizetype{10} * 3 + qsizetype{sizeof(Piece::Bytes)};

bool IsPlainByte(int lngByte)
{
    return (lngByte >= '0' && lngByte <= '9') || (lngByte >= 'A' && lngByte <= 'Z') ||
           (lngByte >= 'a' && lngByte <= 'z');
}

void AppendByteTo(Piece &objPiece, int lngByte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (IsPlainByte(lngByte)) {
        objPiece.Bytes[objPiece.Length++] = char(lngByte);
        return;
    }
    objPiece.Bytes[objPiece.Length++] = '%';
    objPiece.Bytes[objPiece.Length++] = kHex[(lngByte >> 4) & 0xF];
    objPiece.Bytes[objPiece.Length++] = kHex[lngByte & 0xF];
}

// A character without a Windows-1252 byte (possible in names, user names and
// passwords) goes as a numeric character reference, which the gateway's XML
// reader turns back into the character, instead of being dropped.
QByteArray Reference(char32_t chrCode)
{
    return "&#" + QByteArray::number(quint32(chrCode)) + ';';
}

Piece EncodeText(const QByteArray &bytText)
{
    Piece objPiece{};
    for (char chr : bytText)
        AppendByteTo(objPiece, static_cast<unsigned char>(chr));
    return objPiece;
}

// Each byte percent-encoded.
const PieceTable &ByteTable()
{
    static const PieceTable kTable = [] {
        PieceTable arrTable{};
        for (int i = 0; i < 256; ++i)
            AppendByteTo(arrTable[std::size_t(i)], i);
        return arrTable;
    }();
    return kTable;
}

// Each of the first 256 characters by its Windows-1252 byte or as a reference.
Piece EncodeCharacter(char16_t chrCode)
{
    const int lngByte = Encodings::Windows1252Byte(chrCode);
    return lngByte >= 0 ? ByteTable()[std::size_t(lngByte)] : EncodeText(Reference(chrCode));
}

const PieceTable &CharacterTable()
{
    static const PieceTable kTable = [] {
        PieceTable arrTable{};
        for (int i = 0; i < 256; ++i)
            arrTable[std::size_t(i)] = EncodeCharacter(char16_t(i));
        return arrTable;
    }();
    return kTable;
}

// The same after XML escaping; the six marked characters are all among the first 256.
const PieceTable &EscapedCharacterTable()
{
    static const PieceTable kTable = [] {
        PieceTable arrTable{};
        for (int i = 0; i < 256; ++i) {
            QString strEscaped;
            const char16_t chrCharacter = char16_t(i);
            AppendXmlEscaped(strEscaped, QStringView(&chrCharacter, 1));
            arrTable[std::size_t(i)] =
                strEscaped.size() == 1 ? EncodeCharacter(char16_t(i)) : EncodeText(strEscaped.toLatin1());
        }
        return arrTable;
    }();
    return kTable;
}

// Writes in place into room made for the usual three bytes a character,
// making more only when a run of long pieces has used it up.
void AppendEncoded(QByteArray &bytOut, QStringView strText, const PieceTable &arrCharacters)
{
    const PieceTable &arrBytes = ByteTable();
    const char16_t *pText = strText.utf16();
    const qsizetype lngSize = strText.size();
    const qsizetype lngStart = bytOut.size();
    bytOut.resize(lngStart + lngSize * 3 + kSlack);
    char *pOut = bytOut.data() + lngStart;
    const char *pLimit = bytOut.constData() + bytOut.size() - kSlack;
    for (qsizetype i = 0; i < lngSize; ++i) {
        if (pOut > pLimit) {
            const qsizetype lngAt = pOut - bytOut.data();
            bytOut.resize(qMax(bytOut.size() * 2, lngAt + (lngSize - i) * kMaxPiece + kSlack));
            pOut = bytOut.data() + lngAt;
            pLimit = bytOut.constData() + bytOut.size() - kSlack;
        }
        char32_t chrCode = pText[i];
        if (chrCode < 256) {
            const Piece &objPiece = arrCharacters[chrCode];
            std::memcpy(pOut, objPiece.Bytes, sizeof(objPiece.Bytes));
            pOut += objPiece.Length;
            continue;
        }
        if (QChar::isHighSurrogate(chrCode) && i + 1 < lngSize && QChar::isLowSurrogate(pText[i + 1])) {
            chrCode = QChar::surrogateToUcs4(char16_t(chrCode), pText[i + 1]);
            ++i;
        }
        const int lngByte = Encodings::Windows1252Byte(chrCode);
        if (lngByte >= 0) {
            const Piece &objPiece = arrBytes[std::size_t(lngByte)];
            std::memcpy(pOut, objPiece.Bytes, sizeof(objPiece.Bytes));
            pOut += objPiece.Length;
            continue;
        }
        for (char chr : Reference(chrCode)) {
            const Piece &objPiece = arrBytes[static_cast<unsigned char>(chr)];
            std::memcpy(pOut, objPiece.Bytes, 3);
            pOut += objPiece.Length;
        }
    }
    bytOut.truncate(pOut - bytOut.data());
}

} // namespace

void AppendUrlEncoded(QByteArray &bytOut, QStringView strText)
{
    AppendEncoded(bytOut, strText, CharacterTable());
}

void AppendUrlEncodedXmlEscaped(QByteArray &bytOut, QStringView strText)
{
    AppendEncoded(bytOut, strText, EscapedCharacterTable());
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

} // namespace GatewayEncodings
