// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The text files' reading and writing rule: a line that is valid UTF-8 reads
// as UTF-8, any other as Windows-1252, a leading byte order mark dropped;
// text is written as Windows-1252 when every character fits and reads back
// the same, else as UTF-8; either way every line reads back the same.
#include "FuzzSupport.h"
#include "core/Encodings.h"

#include <QStringDecoder>

using FuzzSupport::Check;

namespace {

qsizetype CountBreaks(QStringView strText)
{
    return strText.count(u'\r') + strText.count(u'\n');
}

void CheckWritten(FuzzSupport::Stopwatch &objWatch, const QString &strText, const char *szWhere)
{
    const QByteArray bytWritten = objWatch.Time([&] { return Encodings::EncodeText(strText); });
    const QString strRead = objWatch.Time([&] { return Encodings::DecodeText(bytWritten); });
    Check(strRead == strText, "written text reads back the same", QString::fromLatin1(szWhere));
    // Old files stay byte-compatible: text that fits Windows-1252 and reads
    // back so is written so.
    const std::optional<QByteArray> bytLegacy = Encodings::ToWindows1252(strText);
    if (bytLegacy && Encodings::DecodeText(*bytLegacy) == strText)
        Check(bytWritten == *bytLegacy, "text that reads back from Windows-1252 is written as Windows-1252",
              QString::fromLatin1(szWhere));
    else
        Check(bytWritten == strText.toUtf8() || bytWritten == "\xEF\xBB\xBF" + strText.toUtf8(),
              "any other text is written as UTF-8", QString::fromLatin1(szWhere));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t lngSize)
{
    const QByteArray bytInput(reinterpret_cast<const char *>(pData), static_cast<qsizetype>(lngSize));
    FuzzSupport::Stopwatch objWatch(bytInput.size());

    // Every byte round-trips through the code page.
    const QString strLegacy = objWatch.Time([&] { return Encodings::FromWindows1252(bytInput); });
    Check(strLegacy.size() == bytInput.size(), "one character a Windows-1252 byte");
    Check(Encodings::ToWindows1252(strLegacy) == bytInput, "every Windows-1252 byte round-trips");

    const QString strRead = objWatch.Time([&] { return Encodings::DecodeText(bytInput); });
    const QByteArrayView bytBody =
        bytInput.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytInput).sliced(3) : QByteArrayView(bytInput);
    Check(strRead.isValidUtf16(), "decoded text is valid UTF-16");
    Check(CountBreaks(strRead) == bytBody.count('\r') + bytBody.count('\n'),
          "decoding keeps every line end: neither byte is part of another character");
    Check(strRead == Encodings::DecodeLines(bytBody), "DecodeText is DecodeLines after the byte order mark");
    if (Encodings::IsValidUtf8(bytBody)) {
        QStringDecoder objUtf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        Check(strRead == objUtf8(bytBody), "valid UTF-8 reads as UTF-8");
    }
    if (std::all_of(bytBody.begin(), bytBody.end(), [](char chr) { return static_cast<unsigned char>(chr) < 0x80; }))
        Check(strRead == QString::fromLatin1(bytBody), "ASCII reads as itself");
    // Line by line, each line by its own rule.
    qsizetype lngStart = 0;
    QString strByLines;
    bool blnUtf8Line = false;
    while (lngStart <= bytBody.size()) {
        qsizetype lngEnd = lngStart;
        while (lngEnd < bytBody.size() && bytBody[lngEnd] != '\r' && bytBody[lngEnd] != '\n')
            ++lngEnd;
        const QByteArrayView bytLine = bytBody.sliced(lngStart, lngEnd - lngStart);
        const Encodings::LineEncoding enmEncoding = Encodings::LineEncodingOf(bytLine);
        blnUtf8Line = blnUtf8Line || enmEncoding == Encodings::LineEncoding::Utf8;
        strByLines += Encodings::DecodeAs(bytLine, enmEncoding);
        if (lngEnd < bytBody.size())
            strByLines += QLatin1Char(bytBody[lngEnd]);
        lngStart = lngEnd + 1;
    }
    Check(strByLines == strRead, "the whole text reads as its lines each read by its own rule");
    Check(Encodings::HasLineReadAsUtf8(bytBody) == blnUtf8Line,
          "HasLineReadAsUtf8 tells whether some line reads as UTF-8");

    QString strImported = objWatch.Time([&] { return Encodings::DecodeImportedText(bytInput); });
    if (!bytInput.startsWith("\xFF\xFE") && !bytInput.startsWith("\xFE\xFF"))
        Check(strImported == strRead, "imported text without a UTF-16 mark reads as any file");

    CheckWritten(objWatch, strRead, "text read from a file");
    CheckWritten(objWatch, strLegacy, "the bytes as Windows-1252 text");
    CheckWritten(objWatch, FuzzSupport::Utf16Text(bytInput), "the bytes as UTF-16 text");
    return 0;
}
