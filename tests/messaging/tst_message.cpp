// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSMessage.h"

#include <QTest>

// Checks the text rules of QSMessage: which characters it accepts, what it strips, and how it cuts
// long text into parts of at most 160 characters. Qt Test calls the private slots; a slot ending
// in _data fills a table, and its namesake then runs once per row, fetching columns by name. Tests
// that need a message build their own, so no state passes between them. Splitting is checked
// against exact expected parts and by joining parts back together.
class TestMessage : public QObject
{
    Q_OBJECT

private slots:
    void allowedSetHoldsExactly115Characters();
    void allowedCharacters_data();
    void allowedCharacters();
    void removeInvalidCharsListsEachRejectOnce();
    void setTextKeepsOnlyAllowedCharacters();
    void messageParts_data();
    void messageParts();
    void partsReassembleToTheText();
    void maxLengthFitsThreeParts();
};

void TestMessage::allowedSetHoldsExactly115Characters()
{
    int lngAllowed = 0;
    // The counter is an int because a char16_t would wrap from 0xFFFF to 0 and the loop would
    // never end. Counting every code unit catches an extra or lost character that the sample rows
    // below do not name.
    for (int lngCode = 0; lngCode <= 0xFFFF; ++lngCode)
        lngAllowed += QSMessage::IsAllowedChar(QChar(char16_t(lngCode))) ? 1 : 0;
    QCOMPARE(lngAllowed, 115);
}

void TestMessage::allowedCharacters_data()
{
    QTest::addColumn<int>("codePoint");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("A") << 0x41 << true;
    QTest::newRow("z") << 0x7A << true;
    QTest::newRow("9") << 0x39 << true;
    QTest::newRow("line feed") << 0x0A << true;
    QTest::newRow("carriage return") << 0x0D << true;
    QTest::newRow("pound") << 0xA3 << true;
    QTest::newRow("small c cedilla") << 0xE7 << true;
    QTest::newRow("capital C cedilla") << 0xC7 << false;
    QTest::newRow("capital E acute") << 0xC9 << true;
    QTest::newRow("capital E grave") << 0xC8 << false;
    QTest::newRow("inverted question mark") << 0xBF << true;
    QTest::newRow("inverted exclamation mark") << 0xA1 << false;
    QTest::newRow("currency sign") << 0xA4 << true;
    QTest::newRow("euro") << 0x20AC << false;
    QTest::newRow("underscore") << 0x5F << false;
    QTest::newRow("tilde") << 0x7E << false;
    QTest::newRow("caret") << 0x5E << false;
    QTest::newRow("backslash") << 0x5C << false;
    QTest::newRow("left brace") << 0x7B << false;
    QTest::newRow("pipe") << 0x7C << false;
    QTest::newRow("backquote") << 0x60 << false;
    QTest::newRow("tab") << 0x09 << false;
    QTest::newRow("fullwidth A is not A") << 0xFF21 << false;
}

void TestMessage::allowedCharacters()
{
    QFETCH(int, codePoint);
    QFETCH(bool, allowed);
    QCOMPARE(QSMessage::IsAllowedChar(QChar(char16_t(codePoint))), allowed);
}

void TestMessage::removeInvalidCharsListsEachRejectOnce()
{
    // Starts non-empty to prove that the call replaces the old contents rather than appending to
    // them.
    QString strInvalid = QStringLiteral("left over");
    const QString strResult = QSMessage::RemoveInvalidChars(QStringLiteral("x_y_\u20AC"), strInvalid);
    QCOMPARE(strResult, QStringLiteral("xy"));
    // The underscore occurs twice in the input but is listed once, in order of first appearance.
    QCOMPARE(strInvalid, QStringLiteral("_\u20AC"));

    QCOMPARE(QSMessage::RemoveInvalidChars(QStringLiteral("ok"), strInvalid), QStringLiteral("ok"));
    QCOMPARE(strInvalid, QString());

    // Characters beyond U+FFFF are named whole, even when two share their first half.
    const QString strFaces = QString::fromUcs4(U"\U0001F600a\U0001F601\U0001F600");
    // Both faces begin with the same surrogate, 0xD83D. Removing duplicates by single code unit
    // would drop the second 0xD83D and leave a broken character in the list.
    QCOMPARE(QSMessage::RemoveInvalidChars(strFaces, strInvalid), QStringLiteral("a"));
    QCOMPARE(strInvalid, QString::fromUcs4(U"\U0001F600\U0001F601"));
}

void TestMessage::setTextKeepsOnlyAllowedCharacters()
{
    QSMessage objMessage;
    QCOMPARE(objMessage.Text(), QString());
    objMessage.SetText(QStringLiteral("a_b\u20ACc"));
    QCOMPARE(objMessage.Text(), QStringLiteral("abc"));
    objMessage.SetText(QStringLiteral("\r\n\r\n"));
    QCOMPARE(objMessage.Text(), QStringLiteral("\r\n\r\n"));
    // Two CR LF pairs stay four characters: line ends are neither trimmed nor merged.
    QCOMPARE(objMessage.Text().size(), 4);
}

void TestMessage::messageParts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");

    // Characters cycle through the alphabet, so a part cut at the wrong place shows.
    auto chars = [](int lngFrom, int lngTo) {
        QString str;
        for (int i = lngFrom; i <= lngTo; ++i)
            str.append(QChar(u'a' + (i - 1) % 26));
        return str;
    };
    const QString strDots = QStringLiteral("..");
    // Empty text yields one empty part, not an empty list.
    QTest::newRow("empty") << QString() << QStringList{QString()};
    QTest::newRow("160") << chars(1, 160) << QStringList{chars(1, 160)};
    QTest::newRow("161") << chars(1, 161) << QStringList{chars(1, 158) + strDots, strDots + chars(159, 161)};
    QTest::newRow("316") << chars(1, 316) << QStringList{chars(1, 158) + strDots, strDots + chars(159, 316)};
    // A middle part carries dots at both ends, leaving 156 characters of text, while the first and
    // last hold up to 158. Here that gives 158 + 156 + 3 = 317.
    QTest::newRow("317") << chars(1, 317)
                         << QStringList{chars(1, 158) + strDots, strDots + chars(159, 314) + strDots,
                                        strDots + chars(315, 317)};
    QTest::newRow("472") << chars(1, 472)
                         << QStringList{chars(1, 158) + strDots, strDots + chars(159, 314) + strDots,
                                        strDots + chars(315, 472)};
    QTest::newRow("473 needs a fourth part")
        << chars(1, 473)
        << QStringList{chars(1, 158) + strDots, strDots + chars(159, 314) + strDots,
                       strDots + chars(315, 470) + strDots, strDots + chars(471, 473)};
    // The cut after position 158 falls inside the four full stops: one stays in the first part and
    // three go to the second, each beside the added dots.
    const QString strWithDots = QString(157, u'x') + QStringLiteral("....") + QString(10, u'y');
    QTest::newRow("own full stops are cut by position")
        << strWithDots << QStringList{strWithDots.left(158) + strDots, strDots + strWithDots.mid(158)};
}

void TestMessage::messageParts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QSMessage objMessage;
    objMessage.SetText(text);
    // Confirms that no character was filtered out, since a loss would shift every cut.
    QCOMPARE(objMessage.Text(), text);
    QCOMPARE(objMessage.MessageParts(), parts);
}

void TestMessage::partsReassembleToTheText()
{
    // Lengths sit on both sides of the limits 160, 316 and 472. The text is one repeated letter,
    // so this checks sizes and markers; the cycling rows above check order.
    for (int lngLength : {1, 159, 160, 161, 300, 316, 317, 471, 472, 473, 1000}) {
        QSMessage objMessage;
        objMessage.SetText(QString(lngLength, u'q'));
        const QStringList aParts = objMessage.MessageParts();
        QString strJoined;
        for (qsizetype i = 0; i < aParts.size(); ++i) {
            QVERIFY2(aParts[i].size() <= 160, qPrintable(QString::number(lngLength)));
            QString strPart = aParts[i];
            // Only joins between parts are marked, so the first part has no leading dots to strip
            // and the last no trailing ones.
            if (i > 0) {
                QVERIFY(strPart.startsWith(QStringLiteral("..")));
                strPart.remove(0, 2);
            }
            if (i + 1 < aParts.size()) {
                QVERIFY(strPart.endsWith(QStringLiteral("..")));
                strPart.chop(2);
            }
            strJoined += strPart;
        }
        QCOMPARE(strJoined, objMessage.Text());
    }
}

void TestMessage::maxLengthFitsThreeParts()
{
    QSMessage objMessage;
    // 158 + 156 + 158 = 472, the most that three parts can hold.
    QCOMPARE(QSMessage::MaxLength(), qint16(472));
    objMessage.SetText(QString(QSMessage::MaxLength(), u'a'));
    QCOMPARE(objMessage.MessageParts().size(), 3);
}

// Runs without a GUI application. The moc include must follow because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestMessage)
#include "tst_message.moc"
