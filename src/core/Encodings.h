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
QByteArray EncodeText(QStringView strText);
// A file brought in from another program: as DecodeText, except that a UTF-16
// byte order mark (little- or big-endian) reads the whole file as UTF-16, as
// a spreadsheet's "Unicode text" is saved. The phone book's own files are not
// read this way.
QString DecodeImportedText(QByteArrayView bytText);

// The fields of one comma-separated line of the phone book file or of
// imported text (quoted fields, doubled quotes).
QStringList SplitCsvLine(const QString &strLine);

// The gateway's encodings: the form field is percent-encoded, the request
// document's texts XML-escaped. Percent-encoding writes the Windows-1252
// byte of each character, and a numeric character reference for one that
// has none; its output is ASCII, so the byte forms are the wire's own bytes.
QString UrlEncode(const QString &strText);
QByteArray UrlEncodeBytes(QStringView strText);
void AppendUrlEncoded(QByteArray &bytOut, QStringView strText);
QString XmlEscape(const QString &strText);
void AppendXmlEscaped(QString &strOut, QStringView strText);
// UrlEncode(XmlEscape(strText)) in one pass: a document's texts straight
// into the form body.
void AppendUrlEncodedXmlEscaped(QByteArray &bytOut, QStringView strText);

} // namespace Encodings
