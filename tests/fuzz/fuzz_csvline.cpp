// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// SplitCsvLine against the four-state machine it implements, and the byte
// reader of the phone book file (SplitCsvFields with CsvFieldText and
// CsvFieldTextInto) against SplitCsvLine of the decoded line.
#include "FuzzSupport.h"
#include "core/Encodings.h"

#include <vector>

using FuzzSupport::Check;

namespace {

// The machine written out state by state, a character at a time.
QStringList ReferenceFields(const QString &strLine)
{
    // Before is the start of a field, Quoted and Unquoted are inside one, and After skips what
    // follows a field already emitted. The line a"b",c shows the last: the first quote emits "a",
    // the characters up to the comma are dropped, and the fields are [a] [c].
    enum class State { Before, Quoted, Unquoted, After };
    State enmState = State::Before;
    QStringList colFields;
    QString strBuffer;
    const auto fnEmit = [&] {
        colFields.append(strBuffer);
        strBuffer.clear();
    };
    qsizetype i = 0;
    // The loop runs once more at i == size, with blnEnd set, so that the end of the line can close
    // a pending field. An empty line thus gives one empty field, and "a," gives [a] [].
    while (i <= strLine.size()) {
        const bool blnEnd = i == strLine.size();
        // Two quotes count as a pair only inside a quoted field, and both are consumed in one
        // step. The length test comes first, so strLine[i + 1] is not read past the end. For
        // "a""b" with its outer quotes, the pair adds one quote and the field is a"b.
        const bool blnPair =
            enmState == State::Quoted && i + 1 < strLine.size() && strLine[i] == u'"' && strLine[i + 1] == u'"';
        const QChar chr = blnEnd ? QChar() : strLine[i];
        i += blnPair ? 2 : 1;
        switch (enmState) {
        case State::Before:
            if (blnEnd || chr == u',') {
                fnEmit();
            } else if (chr == u'"') {
                enmState = State::Quoted;
            } else {
                strBuffer += chr;
                enmState = State::Unquoted;
            }
            break;
        case State::Quoted:
            if (blnPair) {
                // This case must come before the test for a single quote, which would otherwise
                // end the field at the first half of the pair.
                strBuffer += u'"';
            } else if (blnEnd || chr == u'"') {
                // A quoted field the line leaves open is still emitted at the end, with the text
                // gathered so far.
                fnEmit();
                enmState = State::After;
            } else {
                strBuffer += chr;
            }
            break;
        case State::Unquoted:
            if (blnEnd || chr == u',') {
                fnEmit();
                enmState = State::Before;
            } else if (chr == u'"') {
                fnEmit();
                enmState = State::After;
            } else {
                strBuffer += chr;
            }
            break;
        case State::After:
            // Nothing is emitted at the end of the line, since the field went out on entering this
            // state: a quoted a alone is one field. A comma leads to Before, so the same line with
            // a trailing comma gives a second, empty field.
            if (!blnEnd && chr == u',')
                enmState = State::Before;
            break;
        }
    }
    return colFields;
}

QString Show(const QStringList &colFields)
{
    return QLatin1Char('[') + colFields.join(QLatin1String("] [")) + QLatin1Char(']');
}

// colExpected must be the SplitCsvLine result for the same bytes decoded in the line's own
// encoding, as the fields are compared one by one by index.
void CheckByteFields(const QByteArray &bytLine, const QStringList &colExpected)
{
    // The phone book reader hands lines without line ends.
    const Encodings::LineEncoding enmEncoding = Encodings::LineEncodingOf(bytLine);
    // The limits cover a line cut short and one read whole. With six fields expected, the counts
    // must be 2, 5 and 6: one past the limit tells the caller that there are more, and the last
    // limit leaves room to spare.
    for (const qsizetype lngMax : {qsizetype(1), qsizetype(4), colExpected.size() + 1}) {
        std::vector<Encodings::CsvField> arrFields(static_cast<std::size_t>(lngMax));
        const qsizetype lngCount = Encodings::SplitCsvFields(bytLine, arrFields.data(), lngMax);
        Check(lngCount == std::min(colExpected.size(), lngMax + 1),
              "SplitCsvFields counts the fields SplitCsvLine finds, stopping at lngMax + 1",
              QStringLiteral("max %1: %2 for %3").arg(lngMax).arg(lngCount).arg(Show(colExpected)));
        // The count may be lngMax + 1, but the array has lngMax entries, so the smaller of the two
        // bounds the walk.
        for (qsizetype i = 0; i < std::min(lngCount, lngMax); ++i) {
            const Encodings::CsvField &objField = arrFields[static_cast<std::size_t>(i)];
            Check(objField.lngStart >= 0 && objField.lngStart + objField.lngLength <= bytLine.size(),
                  "a field lies inside its line");
            const QString strText = Encodings::CsvFieldText(bytLine, objField, enmEncoding);
            Check(strText == colExpected.at(i), "CsvFieldText gives the field SplitCsvLine gives",
                  strText + QStringLiteral(" vs ") + colExpected.at(i));
            // One unit for each byte of the field and one over, so an empty field too has a buffer
            // to point at. The decoded text has to fit in this.
            std::vector<char16_t> arrText(static_cast<std::size_t>(objField.lngLength) + 1);
            const qsizetype lngLength = Encodings::CsvFieldTextInto(bytLine, objField, enmEncoding, arrText.data());
            // The view is built from the returned length, so the comparison does not depend on a
            // terminating null.
            Check(QStringView(arrText.data(), lngLength) == colExpected.at(i),
                  "CsvFieldTextInto gives the field SplitCsvLine gives");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t lngSize)
{
    const QByteArray bytInput(reinterpret_cast<const char *>(pData), static_cast<qsizetype>(lngSize));
    FuzzSupport::Stopwatch objWatch(bytInput.size());

    // This first half tests the string splitter on text of mixed encodings; the second half below
    // uses the raw bytes, including the one that chose the encoding here.
    const QString strText = FuzzSupport::MixedText(bytInput);
    const QStringList colFields = objWatch.Time([&] { return Encodings::SplitCsvLine(strText); });
    Check(!colFields.isEmpty(), "a line has at least one field");
    const QStringList colReference = ReferenceFields(strText);
    Check(colFields == colReference, "SplitCsvLine follows the four-state machine",
          Show(colFields) + QStringLiteral(" vs ") + Show(colReference));

    // The whole input as one line of a file, without its line ends.
    QByteArray bytLine = bytInput;
    // Line ends become spaces instead of being removed, so the length stays the same and
    // DecodeLines is given a single line. bytInput keeps its own content, as the copy detaches on
    // the first write.
    bytLine.replace('\r', ' ').replace('\n', ' ');
    // Overwriting the first byte breaks up a leading UTF-8 byte order mark, so the line does not
    // begin with one.
    if (bytLine.startsWith("\xEF\xBB\xBF"))
        bytLine[0] = ' ';
    const Encodings::LineEncoding enmEncoding = Encodings::LineEncodingOf(bytLine);
    const QString strLine = Encodings::DecodeAs(bytLine, enmEncoding);
    Check(strLine == Encodings::DecodeLines(bytLine), "DecodeAs of the line's encoding is how DecodeLines reads it");
    // The string splitter's result for the decoded line is the expectation that the byte reader
    // has to meet.
    const QStringList colLineFields = objWatch.Time([&] { return Encodings::SplitCsvLine(strLine); });
    objWatch.Time([&] { CheckByteFields(bytLine, colLineFields); });
    return 0;
}
