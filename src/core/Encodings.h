// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Text encodings of the program's files and of the gateway protocol.
//
// Files are read a line at a time (lines ending at CR or LF): a line whose
// bytes are valid UTF-8 as UTF-8, any other as Windows-1252; a byte order mark
// at the start is dropped. They are written as Windows-1252 when every
// character fits, so old files stay byte-compatible, and as UTF-8 otherwise,
// so no character is ever lost; either way every line reads back the same.
namespace Encodings {

// Windows-1252 by our own table. The five bytes the code page leaves
// undefined map to the C1 controls of the same value, so every byte round-trips.
QString FromWindows1252(QByteArrayView bytText);
// nullopt when some character has no Windows-1252 byte.
std::optional<QByteArray> ToWindows1252(QStringView strText);
// The Windows-1252 byte of one character, or -1 when it has none.
int Windows1252Byte(char32_t chrCode);

bool IsValidUtf8(QByteArrayView bytText);

// The reading and writing rules above.
QString DecodeText(QByteArrayView bytText);
// How the reading rule decodes one line (bytes without CR or LF): ASCII reads
// the same either way.
enum class LineEncoding { Ascii, Utf8, Windows1252 };
LineEncoding LineEncodingOf(QByteArrayView bytLine);
QString DecodeAs(QByteArrayView bytText, LineEncoding enmEncoding);
// DecodeText without the byte order mark: text from inside a file.
QString DecodeLines(QByteArrayView bytText);
QByteArray EncodeText(QStringView strText);
// Whether DecodeText would read some line of these Windows-1252 bytes as
// UTF-8 (a line with a byte above 0x7F that is valid UTF-8): such text is
// written as UTF-8.
bool HasLineReadAsUtf8(QByteArrayView bytText);
// A file brought in from another program: as DecodeText, except that a UTF-16
// byte order mark (little- or big-endian) reads the whole file as UTF-16, as
// a spreadsheet's "Unicode text" is saved. The phone book's own files are not
// read this way.
QString DecodeImportedText(QByteArrayView bytText);

// The fields of one comma-separated line of the phone book file or of
// imported text (quoted fields, doubled quotes).
//
// These are the phone book file's rules, narrower than spreadsheet CSV, and
// kept so on purpose, as every file the program has written reads by them: a
// line is one record (no line break inside a field), only a comma separates,
// a quote inside an unquoted field ends that field, text after a closing
// quote up to the next comma is dropped, and a quote left open runs to the
// end of the line. SplitCsvFields walks by the same code, so the two agree.
// Files from other programs with a header line (line breaks inside quotes,
// tabs, text after a closing quote kept) are HeaderImport's reader: a merge
// of the two would change what one of them reads.
QStringList SplitCsvLine(const QString &strLine);

// Where SplitCsvLine finds a field in a line: the text between the quotes of
// a quoted field, its doubled quotes still doubled.
struct CsvField
{
    qsizetype lngStart = 0;
    qsizetype lngLength = 0;
    bool blnDoubledQuotes = false;
};
// The first lngMax fields of a line of bytes (ASCII quotes and commas, so
// either file encoding), as SplitCsvLine finds them in its decoded text; the
// count returned stops at lngMax + 1, which means "more than lngMax".
qsizetype SplitCsvFields(QByteArrayView bytLine, CsvField *arrFields, qsizetype lngMax);
// A field's text, decoded, each doubled quote as one.
QString CsvFieldText(QByteArrayView bytLine, const CsvField &objField, LineEncoding enmEncoding);
// The same text written into pOut, which has room for the field's length
// and one more character; returns its length. No string is made: a phone
// book file's fields are read so.
qsizetype CsvFieldTextInto(QByteArrayView bytLine, const CsvField &objField, LineEncoding enmEncoding, char16_t *pOut);

} // namespace Encodings
