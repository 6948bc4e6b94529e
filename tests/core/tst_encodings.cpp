// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Encodings.h"

#include <QTest>

// Checks how bytes become text and text becomes bytes: the Windows-1252 table in both directions,
// the UTF-8 validity test, the decoders for phone book and imported files, and the encoder. The
// decoder settles the encoding line by line, and the encoder has to choose bytes that this decoder
// turns back into the same text, which is why several rows hold text whose Windows-1252 bytes look
// like UTF-8. Qt Test calls a function ending in _data first and then runs its namesake once for
// each row. No state is kept between tests, so their order does not matter.
class TestEncodings : public QObject
{
    Q_OBJECT

private slots:
    void windows1252EveryByteRoundTrips();
    void windows1252SpecialCharacters_data();
    void windows1252SpecialCharacters();
    void toWindows1252RefusesCharactersOutside();
    void isValidUtf8_data();
    void isValidUtf8();
    void decodeText_data();
    void decodeText();
    void decodeImportedText_data();
    void decodeImportedText();
    void encodeText_data();
    void encodeText();
    void encodedTextReadsBack_data();
    void encodedTextReadsBack();
    void keepsByteOrderMarkCharacterAtTextStart_data();
    void keepsByteOrderMarkCharacterAtTextStart();
};

void TestEncodings::windows1252EveryByteRoundTrips()
{
    QByteArray bytAll;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int i = 0; i < 256; ++i)
        bytAll.append(char(i));
    const QString strText = Encodings::FromWindows1252(bytAll);
    // One UTF-16 unit for each byte: none is dropped, merged or widened to two. A refusal by
    // ToWindows1252 becomes an empty array below and so fails the comparison.
    QCOMPARE(strText.size(), 256);
    QCOMPARE(Encodings::ToWindows1252(strText).value_or(QByteArray()), bytAll);
}

void TestEncodings::windows1252SpecialCharacters_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");
    QTest::newRow("euro") << 0x80 << 0x20AC;
    // Windows-1252 assigns no character to 0x81. Mapping it to U+0081 keeps every byte distinct,
    // which the round trip over all 256 values depends on.
    QTest::newRow("undefined 0x81 keeps its value") << 0x81 << 0x0081;
    QTest::newRow("left double quote") << 0x93 << 0x201C;
    QTest::newRow("trade mark") << 0x99 << 0x2122;
    QTest::newRow("y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("non-breaking space") << 0xA0 << 0x00A0;
    QTest::newRow("pound") << 0xA3 << 0x00A3;
    QTest::newRow("e acute") << 0xE9 << 0x00E9;
}

void TestEncodings::windows1252SpecialCharacters()
{
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    const QString strText = Encodings::FromWindows1252(QByteArray(1, char(byte)));
    QCOMPARE(int(strText.at(0).unicode()), codePoint);
    QCOMPARE(Encodings::Windows1252Byte(char32_t(codePoint)), byte);
}

// One character outside the table makes the whole conversion return no value, rather than a
// substitute such as a question mark. The single-character lookup signals the same with -1, since
// 0 to 255 are all real bytes.
void TestEncodings::toWindows1252RefusesCharactersOutside()
{
    QVERIFY(!Encodings::ToWindows1252(QStringLiteral("Ελένη")).has_value());
    QVERIFY(!Encodings::ToWindows1252(QString::fromUtf8("emoji \xF0\x9F\x98\x80")).has_value());
    QCOMPARE(Encodings::Windows1252Byte(0x0100), -1);
}

void TestEncodings::isValidUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ascii") << QByteArray("abc") << true;
    QTest::newRow("two bytes") << QByteArray("\xC3\xA9") << true;
    QTest::newRow("three bytes") << QByteArray("\xE2\x82\xAC") << true;
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << true;
    // F4 8F BF BF is U+10FFFF, the last code point there is. The row with F4 90 80 80 is the next
    // one, 0x110000, and must fail.
    QTest::newRow("highest code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("lone continuation") << QByteArray("\xA9") << false;
    // E2 announces three bytes but only two are left, so the check must not read past the end.
    QTest::newRow("truncated at end") << QByteArray("ab\xE2\x82") << false;
    // The payload bits of C0 AF give 0x2F, a slash, which fits in one byte. UTF-8 allows only the
    // shortest form, and E0 80 AF in the next row is the same slash in three bytes.
    QTest::newRow("overlong two bytes") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false;
    // ED A0 80 works out to U+D800, half of a UTF-16 pair and not a character of its own.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("bad second continuation") << QByteArray("\xE2\x82\x41") << false;
    QTest::newRow("windows-1252 e acute") << QByteArray("Ren\xE9") << false;
}

void TestEncodings::isValidUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(Encodings::IsValidUtf8(bytes), valid);
}

void TestEncodings::decodeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ascii") << QByteArray("Bob,44") << QStringLiteral("Bob,44");
    QTest::newRow("utf-8") << QByteArray("Ren\xC3\xA9") << QStringLiteral("René");
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBFRen\xC3\xA9") << QStringLiteral("René");
    QTest::newRow("windows-1252") << QByteArray("Ren\xE9 \x80") << QStringLiteral("René €");
    // C3 A9 alone would be a valid é, but the lone E9 spoils the line. All of it is then read as
    // Windows-1252: C3 gives Ã, A9 gives © and E9 gives é.
    QTest::newRow("one bad byte makes its line windows-1252")
        << QByteArray("\xC3\xA9 \xE9") << QString::fromUtf8("\xC3\x83\xC2\xA9 \xC3\xA9");
    // Each line (ended by CR, LF or both) is decided on its own.
    QTest::newRow("one windows-1252 line among utf-8 lines")
        << QByteArray("\xCE\x95\xCE\xBB\r\nZo\xEB\r\nRen\xC3\xA9\n\xC3\xA9\r\xE9")
        << QStringLiteral("Ελ\r\nZoë\r\nRené\né\ré");
    // The first line stays UTF-8. The second ends in a lead byte without its continuation, so CE
    // 91 CE is read as Î, a left single quote and Î.
    QTest::newRow("utf-8 cut in the middle of a character")
        << QByteArray("\xD0\x98\r\n\xCE\x91\xCE") << QString::fromUtf8("\xD0\x98\r\n\xC3\x8E\xE2\x80\x98\xC3\x8E");
    // The mark has to come off before the first line is judged, otherwise EF BB BF would show up
    // as three Windows-1252 characters in front of the name.
    QTest::newRow("bom before a windows-1252 line")
        << QByteArray("\xEF\xBB\xBFRen\xE9\r\n\xC3\xA9") << QStringLiteral("René\r\né");
    QTest::newRow("greek") << QByteArray("\xCE\x95\xCE\xBB") << QStringLiteral("Ελ");
}

void TestEncodings::decodeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Encodings::DecodeText(bytes), text);
}

void TestEncodings::decodeImportedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asPhoneBook"); // DecodeText reads it the same
    const QString strLines = QStringLiteral("Zo\u00EB\t07700900123\r\n\u0395\u03BB\t+33612345678\r\n");
    QByteArray bytLittle("\xFF\xFE");
    QByteArray bytBig("\xFE\xFF");
    // Splits each UTF-16 unit into two bytes, low byte first for one array and high byte first for
    // the other. U+0395 becomes 95 03 and 03 95.
    for (QChar chr : strLines) {
        bytLittle.append(char(chr.unicode() & 0xFF)).append(char(chr.unicode() >> 8));
        bytBig.append(char(chr.unicode() >> 8)).append(char(chr.unicode() & 0xFF));
    }
    QTest::newRow("utf-16 little-endian") << bytLittle << strLines << false;
    QTest::newRow("utf-16 big-endian") << bytBig << strLines << false;
    // Nothing follows the mark, so the import is empty, while DecodeText takes FF and FE for two
    // characters. That is why the last column is false.
    QTest::newRow("utf-16 byte order mark alone") << QByteArray("\xFF\xFE") << QString() << false;
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBFRen\xC3\xA9") << QStringLiteral("René") << true;
    QTest::newRow("windows-1252") << QByteArray("Ren\xE9,07700900123\r\n") << QStringLiteral("René,07700900123\r\n")
                                  << true;
    // Without the mark the bytes are not taken for UTF-16.
    QTest::newRow("utf-16 without a mark") << bytLittle.mid(2) << Encodings::DecodeText(bytLittle.mid(2)) << true;
    // A single FF is only half a mark and too short for UTF-16, so it falls through to
    // Windows-1252.
    QTest::newRow("one byte") << QByteArray("\xFF") << QStringLiteral("\u00FF") << true;
}

void TestEncodings::decodeImportedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, asPhoneBook);
    QCOMPARE(Encodings::DecodeImportedText(bytes), text);
    // The phone book's own files never read as UTF-16.
    QCOMPARE(Encodings::DecodeText(bytes) == text, asPhoneBook);
}

void TestEncodings::encodeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("Bob") << QByteArray("Bob");
    QTest::newRow("latin stays windows-1252") << QStringLiteral("René €") << QByteArray("Ren\xE9 \x80");
    // One character outside Windows-1252 moves the whole text to UTF-8, so the é takes two bytes
    // here although it has a Windows-1252 byte.
    QTest::newRow("greek needs utf-8") << QStringLiteral("Ελ é") << QByteArray("\xCE\x95\xCE\xBB \xC3\xA9");
    // Its Windows-1252 bytes would read back as "é".
    QTest::newRow("windows-1252 bytes that look like utf-8")
        << QString::fromUtf8("\xC3\x83\xC2\xA9") << QByteArray("\xC3\x83\xC2\xA9");
    // One such line is enough, since every line is read on its own.
    QTest::newRow("one line whose windows-1252 bytes look like utf-8")
        << QString::fromUtf8("\xC3\x83\xC2\xA9\r\n\xC3\xA9") << QByteArray("\xC3\x83\xC2\xA9\r\n\xC3\xA9");
    // As Windows-1252 this text would be EF BB BF E9. Reading would drop the first three bytes as
    // a mark and return only é, so UTF-8 has to be used.
    QTest::newRow("windows-1252 bytes of a byte order mark")
        << QString::fromUtf8("\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA9") << QByteArray("\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA9");
}

void TestEncodings::encodeText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Encodings::EncodeText(text), bytes);
}

void TestEncodings::encodedTextReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("latin") << QStringLiteral("\"Zoë\",44,\"07700 900123\"\r\n");
    QTest::newRow("cyrillic") << QStringLiteral("\"Вера\",7,\"9001234567\"\r\n");
    QTest::newRow("mojibake-looking latin") << QString::fromUtf8("\xC3\x83\xC2\xA9t\xC3\xA9");
    QTest::newRow("c1 control") << QString(QChar(0x81));
    QTest::newRow("mojibake-looking line among latin lines") << QString::fromUtf8("\xC3\x83\xC2\xA9\r\n\xC3\xA9\n");
    QTest::newRow("byte order mark look-alike first") << QString::fromUtf8("\xC3\xAF\xC2\xBB\xC2\xBFRen\xC3\xA9");
}

// Compares only the text after a full round trip, whichever encoding was picked. Any text for
// which this fails would be changed by saving and loading it.
void TestEncodings::encodedTextReadsBack()
{
    QFETCH(QString, text);
    QCOMPARE(Encodings::DecodeText(Encodings::EncodeText(text)), text);
}

void TestEncodings::keepsByteOrderMarkCharacterAtTextStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("the character alone") << QStringLiteral(u"\uFEFF");
    QTest::newRow("before a line") << QStringLiteral(u"\uFEFF\"Bob\",44,\"07700900123\"\r\n");
    // Three marks have to be written here: reading drops the first and leaves the two that belong
    // to the text.
    QTest::newRow("twice") << QStringLiteral(u"\uFEFF\uFEFFx");
}

void TestEncodings::keepsByteOrderMarkCharacterAtTextStart()
{
    // Reading drops one mark at the start, so writing must put one before the text's own.
    QFETCH(QString, text);
    QCOMPARE(Encodings::DecodeText(Encodings::EncodeText(text)), text);
}

// Only text and bytes are handled, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestEncodings)
#include "tst_encodings.moc"
