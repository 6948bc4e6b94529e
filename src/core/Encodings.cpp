// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Encodings.h"

#include <QStringDecoder>

#include <array>
#include <cstring>
#include <type_traits>

namespace {

// Characters of the bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Lines end at CR or LF; neither byte is ever part of a UTF-8 sequence.
bool IsLineBreak(char chr)
{
    return chr == '\r' || chr == '\n';
}

// Eight bytes (four characters) a step: a whole phone book is asked this on
// every save.
template <typename Unit> bool IsAsciiUnits(const Unit *pText, qsizetype lngCount, quint64 lngHighBits)
{
    constexpr qsizetype kPerWord = sizeof(quint64) / sizeof(Unit);
    quint64 lngAll = 0;
    qsizetype i = 0;
    for (; i + kPerWord <= lngCount; i += kPerWord) {
        quint64 lngWord;
        std::memcpy(&lngWord, pText + i, sizeof(lngWord));
        lngAll |= lngWord;
    }
    for (; i < lngCount; ++i)
        lngAll |= static_cast<std::make_unsigned_t<Unit>>(pText[i]);
    return (lngAll & lngHighBits) == 0;
}

bool IsAscii(QStringView strText)
{
    return IsAsciiUnits(strText.utf16(), strText.size(), 0xFF80FF80FF80FF80ull);
}

bool IsAscii(QByteArrayView bytText)
{
    return IsAsciiUnits(bytText.data(), bytText.size(), 0x8080808080808080ull);
}

// QString::fromUtf8 drops a byte order mark at the start of what it is given;
// inside a file (a line or a field that begins with one) it is text.
QString FromUtf8KeepingMarks(QByteArrayView bytText)
{
    constexpr QByteArrayView kMark("\xEF\xBB\xBF");
    qsizetype lngMarks = 0;
    while (bytText.sliced(3 * lngMarks).startsWith(kMark))
        ++lngMarks;
    if (lngMarks == 0)
        return QString::fromUtf8(bytText);
    return QString(lngMarks, QChar(0xFEFF)) + QString::fromUtf8(bytText.sliced(3 * lngMarks));
}

} // namespace

namespace Encodings {

QString FromWindows1252(QByteArrayView bytText)
{
    QString strResult(bytText.size(), Qt::Uninitialized);
    QChar *pOut = strResult.data();
    for (char chr : bytText) {
        const auto byt = static_cast<unsigned char>(chr);
        *pOut++ = (byt >= 0x80 && byt < 0xA0) ? QChar(kHigh[byt - 0x80]) : QChar(byt);
    }
    return strResult;
}

int Windows1252Byte(char32_t chrCode)
{
    if (chrCode < 0x80 || (chrCode >= 0xA0 && chrCode <= 0xFF))
        return static_cast<int>(chrCode);
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == chrCode)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

std::optional<QByteArray> ToWindows1252(QStringView strText)
{
    // Most texts are ASCII, which is its own Windows-1252: one pass the
    // compiler vectorises tells, and the toolkit's narrowing does the rest.
    if (IsAscii(strText))
        return strText.toLatin1();
    QByteArray bytResult(strText.size(), Qt::Uninitialized);
    char *pOut = bytResult.data();
    for (QChar chr : strText) {
        const char16_t code = chr.unicode();
        int byt = code < 0x80 ? code : Windows1252Byte(code);
        if (byt < 0)
            return std::nullopt;
        *pOut++ = static_cast<char>(byt);
    }
    return bytResult;
}

bool IsValidUtf8(QByteArrayView bytText)
{
    // A scan without decoding: saving a large phone book asks this of its whole text.
    const auto *p = reinterpret_cast<const unsigned char *>(bytText.data());
    const auto *pEnd = p + bytText.size();
    while (p < pEnd) {
        // ASCII eight bytes a step: most text is.
        while (pEnd - p >= 8) {
            quint64 lngWord;
            std::memcpy(&lngWord, p, sizeof lngWord);
            if (lngWord & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == pEnd)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int lngFollow = 0;
        unsigned char chrMin = 0x80, chrMax = 0xBF; // range of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF) {
            lngFollow = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            lngFollow = 2;
            if (c == 0xE0)
                chrMin = 0xA0; // overlong
            else if (c == 0xED)
                chrMax = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            lngFollow = 3;
            if (c == 0xF0)
                chrMin = 0x90; // overlong
            else if (c == 0xF4)
                chrMax = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        if (pEnd - p <= lngFollow || p[1] < chrMin || p[1] > chrMax)
            return false;
        for (int i = 2; i <= lngFollow; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += lngFollow + 1;
    }
    return true;
}

// Whether DecodeText would read some line of these Windows-1252 bytes as
// UTF-8: a line with a byte above 0x7F that is valid UTF-8.
bool HasLineReadAsUtf8(QByteArrayView bytText)
{
    // Without a byte above 0x7F no line can be: one pass settles most texts.
    if (IsAscii(bytText))
        return false;
    qsizetype lngStart = 0;
    while (lngStart < bytText.size()) {
        qsizetype lngEnd = lngStart;
        bool blnHigh = false;
        while (lngEnd < bytText.size() && !IsLineBreak(bytText[lngEnd])) {
            blnHigh = blnHigh || static_cast<unsigned char>(bytText[lngEnd]) >= 0x80;
            ++lngEnd;
        }
        if (blnHigh && IsValidUtf8(bytText.sliced(lngStart, lngEnd - lngStart)))
            return true;
        lngStart = lngEnd + 1;
    }
    return false;
}

LineEncoding LineEncodingOf(QByteArrayView bytLine)
{
    if (IsAscii(bytLine))
        return LineEncoding::Ascii;
    return IsValidUtf8(bytLine) ? LineEncoding::Utf8 : LineEncoding::Windows1252;
}

QString DecodeAs(QByteArrayView bytText, LineEncoding enmEncoding)
{
    switch (enmEncoding) {
    case LineEncoding::Ascii: return QString::fromLatin1(bytText);
    case LineEncoding::Utf8: return FromUtf8KeepingMarks(bytText);
    case LineEncoding::Windows1252: break;
    }
    return FromWindows1252(bytText);
}

QString DecodeText(QByteArrayView bytText)
{
    if (bytText.startsWith("\xEF\xBB\xBF"))
        bytText = bytText.sliced(3);
    return DecodeLines(bytText);
}

QString DecodeLines(QByteArrayView bytText)
{
    if (IsValidUtf8(bytText))
        return FromUtf8KeepingMarks(bytText);
    // Line by line: one line from another program (or a copy cut short in the
    // middle of a character) must not turn every other line into mojibake.
    QString strText;
    strText.reserve(bytText.size());
    qsizetype lngStart = 0;
    while (lngStart < bytText.size()) {
        qsizetype lngEnd = lngStart;
        while (lngEnd < bytText.size() && !IsLineBreak(bytText[lngEnd]))
            ++lngEnd;
        const QByteArrayView bytLine = bytText.sliced(lngStart, lngEnd - lngStart);
        strText += DecodeAs(bytLine, LineEncodingOf(bytLine));
        if (lngEnd < bytText.size())
            strText += QLatin1Char(bytText[lngEnd]);
        lngStart = lngEnd + 1;
    }
    return strText;
}

QString DecodeImportedText(QByteArrayView bytText)
{
    if (bytText.size() >= 2) {
        const auto bytFirst = static_cast<unsigned char>(bytText[0]);
        const auto bytSecond = static_cast<unsigned char>(bytText[1]);
        if ((bytFirst == 0xFF && bytSecond == 0xFE) || (bytFirst == 0xFE && bytSecond == 0xFF)) {
            QStringDecoder objDecoder(bytFirst == 0xFF ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
            return objDecoder(bytText.sliced(2));
        }
    }
    return DecodeText(bytText);
}

QByteArray EncodeText(QStringView strText)
{
    if (std::optional<QByteArray> bytLegacy = ToWindows1252(strText)) {
        // A line whose Windows-1252 bytes also happen to be valid UTF-8 (such
        // as "Ã©") would read back as other characters, and bytes that look
        // like a byte order mark would be skipped: write those as UTF-8.
        if (!bytLegacy->startsWith("\xEF\xBB\xBF") && !HasLineReadAsUtf8(*bytLegacy))
            return *std::move(bytLegacy);
    }
    // Reading drops one byte order mark at the start: a text that begins
    // with that character needs one written before it to keep it.
    if (strText.startsWith(QChar(0xFEFF)))
        return "\xEF\xBB\xBF" + strText.toUtf8();
    return strText.toUtf8();
}

} // namespace Encodings

namespace Encodings {

namespace {

// The four states "before string", "inside quoted string", "inside unquoted
// string" and "after string", walked a run of characters at a time rather
// than one by one: files of 100,000 lines are read with it. fnField(start,
// length, quoted, doubled quotes) is told each field and returns false to stop.
template <typename Char, typename FieldFn> void WalkCsvFields(const Char *pLine, qsizetype lngLength, FieldFn fnField)
{
    const auto fnFind = [&](qsizetype lngFrom, Char chrWanted) {
        if constexpr (sizeof(Char) == 1) {
            if (lngFrom >= lngLength)
                return qsizetype(-1);
            const void *pFound = std::memchr(pLine + lngFrom, chrWanted, static_cast<std::size_t>(lngLength - lngFrom));
            return pFound ? static_cast<const Char *>(pFound) - pLine : qsizetype(-1);
        } else {
            for (; lngFrom < lngLength; ++lngFrom) {
                if (pLine[lngFrom] == chrWanted)
                    return lngFrom;
            }
            return qsizetype(-1);
        }
    };
    qsizetype i = 0;
    for (;;) {
        // Before string.
        if (i == lngLength) {
            fnField(i, 0, false, false); // the end of the line emits
            return;
        }
        if (pLine[i] == Char(',')) {
            if (!fnField(i, 0, false, false))
                return;
            ++i;
            continue;
        }
        if (pLine[i] != Char('"')) {
            // Inside an unquoted string: up to a comma, a quote or the end.
            qsizetype j = i + 1;
            while (j < lngLength && pLine[j] != Char(',') && pLine[j] != Char('"'))
                ++j;
            if (!fnField(i, j - i, false, false) || j == lngLength)
                return;
            i = j + 1;
            if (pLine[j] == Char(','))
                continue;
        } else {
            // Inside a quoted string: a pair of quotes is one quote; a single
            // quote or the end of the line closes it.
            const qsizetype lngStart = ++i;
            bool blnDoubled = false;
            for (;;) {
                const qsizetype k = fnFind(i, Char('"'));
                if (k < 0) {
                    fnField(lngStart, lngLength - lngStart, true, blnDoubled);
                    return;
                }
                if (k + 1 < lngLength && pLine[k + 1] == Char('"')) {
                    blnDoubled = true;
                    i = k + 2;
                    continue;
                }
                if (!fnField(lngStart, k - lngStart, true, blnDoubled))
                    return;
                i = k + 1;
                break;
            }
        }
        // After string: everything up to the next comma is ignored.
        const qsizetype k = fnFind(i, Char(','));
        if (k < 0)
            return;
        i = k + 1;
    }
}

// The text with each pair of quotes as one quote (a field holds only pairs).
template <typename Text> Text CollapseQuotePairs(Text strText)
{
    qsizetype lngOut = 0;
    auto *pText = strText.data();
    for (qsizetype i = 0; i < strText.size(); ++i, ++lngOut) {
        pText[lngOut] = pText[i];
        if (pText[i] == u'"')
            ++i;
    }
    strText.truncate(lngOut);
    return strText;
}

} // namespace

QStringList SplitCsvLine(const QString &strLine)
{
    QStringList colFields;
    WalkCsvFields(strLine.utf16(), strLine.size(),
                  [&](qsizetype lngStart, qsizetype lngLength, bool blnQuoted, bool blnDoubled) {
                      if (!blnQuoted && lngLength == 0)
                          colFields.append(QString());
                      else if (blnDoubled)
                          colFields.append(CollapseQuotePairs(strLine.sliced(lngStart, lngLength)));
                      else
                          colFields.append(strLine.sliced(lngStart, lngLength));
                      return true;
                  });
    return colFields;
}

qsizetype SplitCsvFields(QByteArrayView bytLine, CsvField *arrFields, qsizetype lngMax)
{
    qsizetype lngCount = 0;
    WalkCsvFields(bytLine.data(), bytLine.size(), [&](qsizetype lngStart, qsizetype lngLength, bool, bool blnDoubled) {
        if (lngCount == lngMax) {
            ++lngCount;
            return false;
        }
        arrFields[lngCount++] = CsvField{lngStart, lngLength, blnDoubled};
        return true;
    });
    return lngCount;
}

QString CsvFieldText(QByteArrayView bytLine, const CsvField &objField, LineEncoding enmEncoding)
{
    const QByteArrayView bytField = bytLine.sliced(objField.lngStart, objField.lngLength);
    // An ASCII field (a number, most names) reads the same by either rule,
    // and Qt's own conversion is the fastest.
    if (enmEncoding != LineEncoding::Ascii && IsAscii(bytField))
        enmEncoding = LineEncoding::Ascii;
    if (!objField.blnDoubledQuotes)
        return DecodeAs(bytField, enmEncoding);
    return DecodeAs(CollapseQuotePairs(bytField.toByteArray()), enmEncoding);
}

qsizetype CsvFieldTextInto(QByteArrayView bytLine, const CsvField &objField, LineEncoding enmEncoding, char16_t *pOut)
{
    const QByteArrayView bytField = bytLine.sliced(objField.lngStart, objField.lngLength);
    if (enmEncoding != LineEncoding::Ascii && IsAscii(bytField))
        enmEncoding = LineEncoding::Ascii;
    qsizetype lngLength = 0;
    switch (enmEncoding) {
    case LineEncoding::Ascii:
        for (const char chr : bytField)
            pOut[lngLength++] = static_cast<unsigned char>(chr);
        break;
    case LineEncoding::Windows1252:
        for (const char chr : bytField) {
            const auto byt = static_cast<unsigned char>(chr);
            pOut[lngLength++] = (byt >= 0x80 && byt < 0xA0) ? kHigh[byt - 0x80] : byt;
        }
        break;
    case LineEncoding::Utf8: {
        // Straight into the buffer; every byte order mark is text here, as
        // FromUtf8KeepingMarks keeps it.
        QStringDecoder objDecoder(QStringConverter::Utf8,
                                  QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QChar *const pStart = reinterpret_cast<QChar *>(pOut);
        lngLength = objDecoder.appendToBuffer(pStart, bytField) - pStart;
        break;
    }
    }
    if (!objField.blnDoubledQuotes)
        return lngLength;
    // Each pair of quotes as one, in place; quotes decode as themselves.
    qsizetype lngOut = 0;
    for (qsizetype i = 0; i < lngLength; ++i, ++lngOut) {
        pOut[lngOut] = pOut[i];
        if (pOut[i] == u'"')
            ++i;
    }
    return lngOut;
}

} // namespace Encodings
