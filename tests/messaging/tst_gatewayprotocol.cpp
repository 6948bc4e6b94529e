// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Encodings.h"
#include "messaging/GatewayEncodings.h"
#include "messaging/SendingSMS.h"
#include "messaging/ServerAddress.h"

#include "TestFiles.h"
#include "TestFolders.h"
#include "core/Settings.h"

#include <QFile>
#include <QTest>

using namespace SendingSMS;

Q_DECLARE_METATYPE(QList<bool>)

namespace {

// Besides the message text, this folder holds the expected documents, which the tests compare byte
// for byte. A change in spacing or line ends of the request therefore needs new fixtures.
const FixtureFolder kFixtures(QStringLiteral("messaging"));

// Builds numbered requests that can be told apart: the second one goes to "+44770090002" with
// "Name 2" and "Text 2". Response starts as std::nullopt, so a test can later see which requests
// an answer reached. A count of 0 gives an empty list, which stands for a balance request.
QSMessageRequests Requests(int lngCount)
{
    QSMessageRequests aRequests;
    // Counts from 1, so the request at index 0 carries the number 1 in its texts.
    for (int i = 1; i <= lngCount; ++i)
        aRequests.append(QSMessageRequest{QStringLiteral("+4477009000%1").arg(i), QStringLiteral("Name %1").arg(i),
                                          QStringLiteral("Text %1").arg(i), std::nullopt});
    return aRequests;
}

} // namespace

// Calls the protocol functions directly, with no gateway and no network. Qt Test runs a slot
// ending in "_data" before the slot of the same name, which then runs once for each row. The
// column names there must match the QFETCH names here, and their types too, or the test aborts.
// The slots share no fields, so they can run alone or in any order.
class TestGatewayProtocol : public QObject
{
    Q_OBJECT

private slots:
    void urlEncode_data();
    void urlEncode();
    void urlEncodeAppendsToWhatIsThere();
    void urlEncodeFollowsTheRuleForEveryCodeUnit();
    void xmlEscape_data();
    void xmlEscape();
    void requestDocumentIsExact_data();
    void requestDocumentIsExact();
    void formInOnePassIsTheEncodedDocument_data();
    void formInOnePassIsTheEncodedDocument();
    void requestWithoutReplyLeavesTheLineOut();
    void balanceDocument();
    void parseGatewayResponse_data();
    void parseGatewayResponse();
    void resultsAttachByPosition();
    void moreResultsThanA16BitCount();
    void checkGatewayResponse_data();
    void checkGatewayResponse();
    void refusedLogonAcceptedNothing();
    void parseMessageResult_data();
    void parseMessageResult();
    void versionNumber_data();
    void versionNumber();
    void serverAddress();
};

// Each row gives a text and its exact encoding. Letters and digits stay, another character with a
// Windows-1252 byte becomes "%" and two hex digits, and a character without one becomes a numeric
// reference that is itself encoded.
void TestGatewayProtocol::urlEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("letters and digits stay") << QStringLiteral("Az09") << QStringLiteral("Az09");
    QTest::newRow("space") << QStringLiteral(" ") << QStringLiteral("%20");
    // Stricter than RFC 3986, which lets these four marks stand as they are.
    QTest::newRow("unreserved marks are encoded too") << QStringLiteral("-._~") << QStringLiteral("%2D%2E%5F%7E");
    QTest::newRow("line break") << QStringLiteral("\r\n") << QStringLiteral("%0D%0A");
    // The leading zero matters: "%1" alone would take the next character as its second digit.
    QTest::newRow("control below 16") << QStringLiteral("\x01") << QStringLiteral("%01");
    // Text that already looks like a reference gets no special treatment: "&", "#" and ";" become
    // %26, %23 and %3B, and the digits 163 stay.
    QTest::newRow("entity") << QStringLiteral("&#163;") << QStringLiteral("%26%23163%3B");
    // One byte for each character: U+00E9 gives %E9, not the pair %C3%A9 that UTF-8 would give.
    QTest::newRow("latin-1 by its byte") << QStringLiteral("\u00E9\u00A3\u00FF") << QStringLiteral("%E9%A3%FF");
    QTest::newRow("windows-1252 euro") << QStringLiteral("\u20AC") << QStringLiteral("%80");
    // U+0141 is 321 in decimal and has no Windows-1252 byte, so it becomes "&#321;" and then
    // %26%23321%3B. The "%23321" in it reads as %23 followed by 321.
    QTest::newRow("outside windows-1252 as a reference")
        << QStringLiteral("a\u0141b") << QStringLiteral("a%26%23321%3Bb");
    // U+1F600 takes two UTF-16 code units, which must be joined before the number is written: one
    // reference to 128512, not two to the halves.
    QTest::newRow("outside the BMP as one reference")
        << QString::fromUcs4(U"\U0001F600") << QStringLiteral("%26%23128512%3B");
    QTest::newRow("reserved characters of URLs and forms")
        << QStringLiteral("a+b=c&d%e/f?g#h") << QStringLiteral("a%2Bb%3Dc%26d%25e%2Ff%3Fg%23h");
    // U+0080 lies below 0x100 but has no byte of its own here, because Windows-1252 uses 0x80 for
    // the euro sign. Its neighbours U+007F and U+00A0 keep their own values.
    QTest::newRow("last ASCII and first bytes beyond")
        << QStringLiteral("\u007F\u0080\u00A0") << QStringLiteral("%7F%26%23128%3B%A0");
    // These sit between 0x80 and 0x9F, where Windows-1252 differs from Latin-1, so the byte must
    // come from a mapping and not from the low half of the code: U+0152 becomes 0x8C.
    QTest::newRow("windows-1252 letters above 0x80")
        << QStringLiteral("\u0152\u0161\u2122") << QStringLiteral("%8C%9A%99");
    QTest::newRow("pair between plain text")
        << QStringLiteral("x") + QString::fromUcs4(U"\U00010348") + QStringLiteral("y")
        << QStringLiteral("x%26%2366376%3By");
    // A surrogate without its partner is no character: it goes as a reference of its own code.
    QTest::newRow("lone high surrogate before a letter")
        << QString(QChar(0xD83D)) + QStringLiteral("a") << QStringLiteral("%26%2355357%3Ba");
    // Here no code unit follows, so the search for a partner must stop at the end of the text.
    // 0xD83D is 55357.
    QTest::newRow("lone high surrogate at the end") << QString(QChar(0xD83D)) << QStringLiteral("%26%2355357%3B");
    QTest::newRow("lone low surrogate") << QString(QChar(0xDE00)) << QStringLiteral("%26%2356832%3B");
    QTest::newRow("references in a row") << QStringLiteral("\u0141\u0142\u0143")
                                         << QStringLiteral("%26%23321%3B%26%23322%3B%26%23323%3B");
    // The longest output for one character: seven digits and three encoded marks make 16 bytes
    // from two code units, or eight bytes a code unit.
    QTest::newRow("largest reference") << QString::fromUcs4(U"\U0010FFFF") << QStringLiteral("%26%231114111%3B");
}

void TestGatewayProtocol::urlEncode()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(GatewayEncodings::UrlEncode(text), encoded);
    // The byte form must agree with the string form. The expected text is plain ASCII, so toLatin1
    // loses nothing.
    QCOMPARE(GatewayEncodings::UrlEncodeBytes(text), encoded.toLatin1());
}

void TestGatewayProtocol::urlEncodeAppendsToWhatIsThere()
{
    // Many references, each of which makes its own room, after a prefix and
    // between plain runs: every byte must land where the rule puts it.
    QString strText;
    // The prefix holds a "=", which would turn into %3D if appending encoded again what is already
    // there.
    QByteArray bytExpected = "XML=";
    for (int i = 0; i < 2000; ++i) {
        // Each round adds six code units, as U+1F600 counts as two, and 32 bytes of output. After
        // 2000 rounds, 12,000 code units have become 64,000 bytes, far more than the text's own
        // length.
        strText += QStringLiteral("ab \u0141") + QString::fromUcs4(U"\U0001F600");
        bytExpected += "ab%20%26%23321%3B%26%23128512%3B";
    }
    QByteArray bytOut = "XML=";
    GatewayEncodings::AppendUrlEncoded(bytOut, strText);
    QCOMPARE(bytOut, bytExpected);
    // An empty text must add nothing and leave the earlier bytes alone.
    GatewayEncodings::AppendUrlEncoded(bytOut, QString());
    QCOMPARE(bytOut, bytExpected);
}

void TestGatewayProtocol::urlEncodeFollowsTheRuleForEveryCodeUnit()
{
    // Letters and digits as they are, any other Windows-1252 byte as "%" and
    // two upper-case digits; a code unit without such a byte as a numeric
    // reference, itself so encoded. A letter after each code unit keeps
    // surrogates from pairing.
    const auto EncodeByte = [](int lngByte) {
        // Compares with ASCII ranges on purpose: a test for letters in the Unicode sense would
        // also let bytes such as 0xE9 through unencoded.
        if ((lngByte >= '0' && lngByte <= '9') || (lngByte >= 'A' && lngByte <= 'Z') ||
            (lngByte >= 'a' && lngByte <= 'z'))
            return QByteArray(1, char(lngByte));
        // In "%%1" the first "%" stays and "%1" is replaced, padded to two digits: 10 gives "%0a",
        // which toUpper turns into "%0A".
        return QStringLiteral("%%1").arg(lngByte, 2, 16, QLatin1Char('0')).toUpper().toLatin1();
    };
    QString strAll;
    QByteArray bytExpected;
    // The counter is wider than 16 bits because the loop includes 0xFFFF. A char16_t would wrap to
    // 0 there and the loop would not end.
    for (char32_t chrCode = 0; chrCode <= 0xFFFF; ++chrCode) {
        const QChar chr{char16_t(chrCode)};
        strAll += chr;
        strAll += u'Z';
        // A negative result means that Windows-1252 has no byte for this code.
        const int lngByte = Encodings::Windows1252Byte(chrCode);
        // Surrogates are named apart from the byte lookup, so the expected result for them doesn't
        // depend on what the lookup returns for half a pair.
        if (chr.isSurrogate() || lngByte < 0) {
            // Builds the reference first and then encodes it mark by mark: for 321 the digits pass
            // unchanged, while "&", "#" and ";" become %26, %23 and %3B.
            for (char chrRef : "&#" + QByteArray::number(quint32(chrCode)) + ';')
                bytExpected += EncodeByte(chrRef);
        } else {
            bytExpected += EncodeByte(lngByte);
        }
        bytExpected += 'Z';
    }
    QCOMPARE(GatewayEncodings::UrlEncodeBytes(strAll), bytExpected);
    QByteArray bytEscaped;
    // Escaping and encoding in one pass must give the same bytes as doing one after the other.
    // This covers each code unit, so a character handled in only one of the two routes shows up
    // here.
    GatewayEncodings::AppendUrlEncodedXmlEscaped(bytEscaped, strAll);
    QCOMPARE(bytEscaped, GatewayEncodings::UrlEncodeBytes(GatewayEncodings::XmlEscape(strAll)));
}

void TestGatewayProtocol::xmlEscape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << QStringLiteral("abc") << QStringLiteral("abc");
    // The five markup characters get their XML names, while the pound sign gets a numeric
    // reference.
    QTest::newRow("all six") << QStringLiteral("&\"'<>\u00A3") << QStringLiteral("&amp;&quot;&apos;&lt;&gt;&#163;");
    // The input is plain text, so an entity in it is escaped like any other text. Only its "&"
    // changes, and only once: replacing "&" after the other marks would spoil them too, turning
    // "<" into "&amp;lt;".
    QTest::newRow("ampersand of an entity is escaped once") << QStringLiteral("&amp;") << QStringLiteral("&amp;amp;");
    QTest::newRow("other non-ASCII stays") << QStringLiteral("\u00E9\u00DF") << QStringLiteral("\u00E9\u00DF");
    QTest::newRow("marks at both ends and in a row")
        << QStringLiteral("<a>>&b\u00A3") << QStringLiteral("&lt;a&gt;&gt;&amp;b&#163;");
    QTest::newRow("empty") << QString() << QString();
}

void TestGatewayProtocol::xmlEscape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(GatewayEncodings::XmlEscape(text), escaped);
    // The tag already in the string must survive, which shows that only the added text is escaped.
    QString strOut = QStringLiteral("<TEXT>");
    GatewayEncodings::AppendXmlEscaped(strOut, text);
    QCOMPARE(strOut, QStringLiteral("<TEXT>") + escaped);
}

void TestGatewayProtocol::requestDocumentIsExact_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("plain credentials") << QStringLiteral("test") << QStringLiteral("secret")
                                       << QStringLiteral("me@example.org")
                                       << QStringLiteral("send_two_parts_three_contacts");
    // Escaped like the message text, so the document stays well-formed.
    QTest::newRow("credentials with markup characters")
        << QStringLiteral("R&D") << QStringLiteral("p&ss<w>\"'\u00A3") << QStringLiteral("o'neil&co@example.org")
        << QStringLiteral("send_escaped_credentials");
}

// Builds a request from a long message and three contacts, then checks the document and both ways
// to its form against stored bytes. The fixtures therefore depend on how MessageParts splits the
// text as well as on BuildRequestXml.
void TestGatewayProtocol::requestDocumentIsExact()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, reply);
    QFETCH(QString, fixture);
    const QString strText = Encodings::FromWindows1252(kFixtures.Read(QStringLiteral("message_200.txt")));
    QSMessage objMessage;
    objMessage.SetText(strText);
    const QStringList aParts = objMessage.MessageParts();
    // Checked first, because the fixtures hold two parts for each of three contacts, six requests
    // in all. Another split would otherwise show only as a long difference between documents.
    QCOMPARE(aParts.size(), 2);
    // The second name needs escaping, and the third contact has its number for a name.
    const QList<QPair<QString, QString>> aContacts = {
        {QStringLiteral("Ann Smith"), QStringLiteral("+447700900001")},
        {QStringLiteral("Bob & Co <UK>"), QStringLiteral("+447700900002")},
        {QStringLiteral("+447700900003"), QStringLiteral("+447700900003")}};
    QSMessageRequests aRequests;
    for (const auto &objContact : aContacts) {
        // Contacts outside, parts inside: both parts for one contact stand next to each other.
        // Swapping the loops would change the order of the document and break the comparison.
        for (const QString &strPart : aParts)
            aRequests.append(QSMessageRequest{objContact.second, objContact.first, strPart, std::nullopt});
    }
    const QString strXml = BuildRequestXml(aRequests, reply, user, password);
    // If the conversion yields no value, the empty array takes its place, so the mismatch is
    // reported instead of an empty optional being read.
    QCOMPARE(Encodings::ToWindows1252(strXml).value_or(QByteArray()), kFixtures.Read(fixture + QStringLiteral(".xml")));
    QCOMPARE(FormParameters(strXml), kFixtures.Read(fixture + QStringLiteral(".form")));
    // BuildRequestForm starts from the requests, not from the finished XML, and must still reach
    // the same bytes as FormParameters.
    QCOMPARE(BuildRequestForm(aRequests, reply, user, password), kFixtures.Read(fixture + QStringLiteral(".form")));
}

// The columns go to different places in the request, because each place is escaped by its own step
// in the one-pass form and could be missed on its own.
void TestGatewayProtocol::formInOnePassIsTheEncodedDocument_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("credential");
    QTest::addColumn<QString>("reply");
    QTest::newRow("plain") << QStringLiteral("Hello") << QStringLiteral("Ann") << QStringLiteral("user")
                           << QStringLiteral("me@example.org");
    QTest::newRow("all six marks everywhere") << QStringLiteral("&\"'<>\u00A3") << QStringLiteral("<&\u00A3>")
                                              << QStringLiteral("p&\"'<>\u00A3") << QStringLiteral("o'neil&co");
    // The credential is a lone surrogate, which must come out the same by both routes although it
    // is no valid character.
    QTest::newRow("outside windows-1252")
        << QStringLiteral("\u0141\u20AC") + QString::fromUcs4(U"\U0001F600") << QStringLiteral("\u0141ukasz")
        << QString(QChar(0xD83D)) << QStringLiteral("\u00E9@example.org");
    QTest::newRow("number typed as name")
        << QStringLiteral("x") << QStringLiteral("+447700900123") << QString() << QString();
    // A run of long pieces outgrows the room made for three bytes a character.
    QTest::newRow("long run of quotation marks")
        << QString(5000, QLatin1Char('"')) << QString(300, QChar(0x00A3)) << QStringLiteral("u") << QString();
}

void TestGatewayProtocol::formInOnePassIsTheEncodedDocument()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, credential);
    QFETCH(QString, reply);
    // The first request stays plain, the second takes the row's text and name, and the third takes
    // both in its message. A fault in one request would thus show next to requests of another
    // kind.
    QSMessageRequests aRequests = Requests(3);
    aRequests[1].Message = text;
    aRequests[1].Name = name;
    aRequests[2].Message = text + name;
    const QByteArray bytForm = BuildRequestForm(aRequests, reply, credential, credential);
    QCOMPARE(bytForm, FormParameters(BuildRequestXml(aRequests, reply, credential, credential)));
    // With no requests the loop over messages adds nothing, but the opening and closing parts must
    // still match.
    QCOMPARE(BuildRequestForm(QSMessageRequests(), reply, credential, credential),
             FormParameters(BuildRequestXml(QSMessageRequests(), reply, credential, credential)));
}

void TestGatewayProtocol::requestWithoutReplyLeavesTheLineOut()
{
    const QString strXml = BuildRequestXml(Requests(1), QString(), QStringLiteral("u"), QStringLiteral("p"));
    QVERIFY(!strXml.contains(QStringLiteral("REPLY")));
    // The version line follows the password line directly, so leaving out the reply leaves no
    // blank line behind.
    QVERIFY(strXml.contains(QStringLiteral("   <PW>p</PW>\r\n   <VERSION>")));
    // The request holds "+44770090001", and the document carries it without the plus sign.
    QVERIFY(strXml.contains(QStringLiteral("<RCV>44770090001</RCV>")));
    QVERIFY(strXml.endsWith(QStringLiteral("   </MSGLST>\r\n</SESSION>\r\n")));
}

void TestGatewayProtocol::balanceDocument()
{
    // The space after the closing CLIENT tag belongs to the expected document. Unlike a send
    // request, this one has no message list.
    QCOMPARE(BuildBalanceXml(QStringLiteral("user"), QStringLiteral("pw")),
             QStringLiteral("<?xml version=\"1.0\"?>\r\n<SESSION>\r\n   <CLIENT>user</CLIENT> \r\n   <PW>pw</PW>\r\n"
                            "</SESSION>\r\n"));
    // Both credentials are escaped here as well, since an "<" or "&" in them would break the
    // document.
    QCOMPARE(BuildBalanceXml(QStringLiteral("a<b"), QStringLiteral("x&y")),
             QStringLiteral("<?xml version=\"1.0\"?>\r\n<SESSION>\r\n   <CLIENT>a&lt;b</CLIENT> \r\n"
                            "   <PW>x&amp;y</PW>\r\n</SESSION>\r\n"));
}

// Covers what the parser makes of complete, damaged and oversized answers. Code 0 needs
// "<LOGON>OK</LOGON>", 2 means an empty answer, and 5 is used for a refusal without a usable code
// of its own. A balance of -1 means that none was read.
void TestGatewayProtocol::parseGatewayResponse_data()
{
    QTest::addColumn<QString>("response");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("results");
    QTest::addColumn<int>("balance");
    QTest::newRow("empty") << QString() << 2 << QStringLiteral("Response is empty") << 0 << -1;
    QTest::newRow("logon only") << QStringLiteral("<LOGON>OK</LOGON>") << 0 << QStringLiteral("No error!") << 0 << -1;
    QTest::newRow("refused without ERR") << QStringLiteral("<LOGON>FAIL</LOGON>") << 5 << QString() << 0 << -1;
    // The gateway's own code and reason are passed on. The balance in the answer is not taken
    // after a refusal, so it stays -1 and not 9.
    QTest::newRow("refused with code and reason")
        << QStringLiteral("<LOGON>NO</LOGON><ERR>3</ERR><REASON>Bad password.</REASON><BAL>9</BAL>") << 3
        << QStringLiteral("Bad password.") << 0 << -1;
    // Without "<LOGON>OK</LOGON>" the code 0 is no success; the reason stays.
    QTest::newRow("refused with code 0 keeps its reason")
        << QStringLiteral("<LOGON>NO</LOGON><ERR>0</ERR><REASON>Account suspended</REASON>") << 5
        << QStringLiteral("Account suspended") << 0 << -1;
    // The code is rounded before it is judged: 0.7 becomes 0, which can't stand for a refusal, so
    // 5 takes its place.
    QTest::newRow("refused with a code that rounds down to 0")
        << QStringLiteral("<ERR> 0.7 </ERR>") << 5 << QString() << 0 << -1;
    QTest::newRow("code rounds down") << QStringLiteral("<ERR> 7.9 </ERR>") << 7 << QString() << 0 << -1;
    QTest::newRow("negative code") << QStringLiteral("<ERR>-3</ERR>") << -3 << QString() << 0 << -1;
    // An unreadable code does not cost the reason, which is still reported beside the 5.
    QTest::newRow("code that is not a number")
        << QStringLiteral("<ERR>x1</ERR><REASON>r</REASON>") << 5 << QStringLiteral("r") << 0 << -1;
    // The number is larger than 2,147,483,647, so it counts as no code at all and is not cut down
    // to 32 bits.
    QTest::newRow("code beyond 32 bits") << QStringLiteral("<ERR>99999999999</ERR>") << 5 << QString() << 0 << -1;
    QTest::newRow("close before open") << QStringLiteral("</ERR><ERR>4") << 5 << QString() << 0 << -1;
    QTest::newRow("logon is case-sensitive") << QStringLiteral("<logon>OK</logon>") << 5 << QString() << 0 << -1;
    QTest::newRow("balance") << QStringLiteral("<LOGON>OK</LOGON><BAL>42</BAL>") << 0 << QStringLiteral("No error!")
                             << 0 << 42;
    QTest::newRow("balance in letters") << QStringLiteral("<LOGON>OK</LOGON><BAL>lots</BAL>") << 0
                                        << QStringLiteral("No error!") << 0 << -1;
    // 40000 is above 32,767, the most a qint16 holds. Wrapping would show a balance of -25536;
    // instead it counts as unknown, and the logon still succeeds.
    QTest::newRow("balance beyond 16 bits")
        << QStringLiteral("<LOGON>OK</LOGON><BAL>40000</BAL>") << 0 << QStringLiteral("No error!") << 0 << -1;
    QTest::newRow("balance close before open")
        << QStringLiteral("<LOGON>OK</LOGON></BAL><BAL>5") << 0 << QStringLiteral("No error!") << 0 << -1;
    // The second block says OK but never closes, so it yields no result and only the first one
    // counts.
    QTest::newRow("MSG without close ends the blocks")
        << QStringLiteral("<LOGON>OK</LOGON><MSG><STATUS>OK</STATUS></MSG><MSG><STATUS>OK</STATUS>") << 0
        << QStringLiteral("No error!") << 1 << -1;
    QTest::newRow("stray close before a block is skipped")
        << QStringLiteral("<LOGON>OK</LOGON></MSG><MSG>a</MSG><MSG>b</MSG>") << 0 << QStringLiteral("No error!") << 2
        << -1;
    // 960 KB of stray closes around two blocks: the same results as a short answer.
    const QString strStrays = QStringLiteral("</MSG>").repeated(80000);
    // Each run has 80,000 tags of six characters. Both blocks and the balance behind them must
    // still be found.
    QTest::newRow("large answer of stray closes")
        << QStringLiteral("<LOGON>OK</LOGON>") + strStrays + QStringLiteral("<MSG>a</MSG>") + strStrays +
               QStringLiteral("<MSG>b</MSG></MSG><BAL>12</BAL>")
        << 0 << QStringLiteral("No error!") << 2 << 12;
    // Four blocks meet three requests: the fourth has nowhere to go, so the count stops at 3. The
    // balance after it is still read.
    QTest::newRow("blocks beyond the requests are ignored")
        << QStringLiteral("<LOGON>OK</LOGON><MSG>1</MSG><MSG>2</MSG><MSG>3</MSG><MSG>4</MSG><BAL>3</BAL>") << 0
        << QStringLiteral("No error!") << 3 << 3;
}

void TestGatewayProtocol::parseGatewayResponse()
{
    QFETCH(QString, response);
    QFETCH(int, code);
    QFETCH(QString, error);
    QFETCH(int, results);
    QFETCH(int, balance);
    QSMessageRequests aRequests = Requests(3);
    // The outputs start with values that no row expects, so a path that forgets to set one of them
    // fails.
    QString strError = QStringLiteral("stale");
    qint32 lngResults = 99;
    qint16 intBalance = 99;
    QCOMPARE(ParseGatewayResponse(response, strError, aRequests, lngResults, intBalance), code);
    QCOMPARE(strError, error);
    QCOMPARE(int(lngResults), results);
    QCOMPARE(int(intBalance), balance);
    // Results fill the list from the front: with one result, request 0 has a Response and the
    // other two must have none.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(aRequests[i].Response.has_value(), i < results);
}

// The IDs come back as 30, 10 and 20, in no order, and each block still goes to the request at its
// own place. Answers must therefore keep the order of the requests.
void TestGatewayProtocol::resultsAttachByPosition()
{
    QSMessageRequests aRequests = Requests(3);
    QString strError;
    qint32 lngResults = 0;
    qint16 intBalance = 0;
    ParseGatewayResponse(QStringLiteral("<LOGON>OK</LOGON><MSG><ID>30</ID><STATUS>OK</STATUS></MSG>"
                                        "<MSG><ID>10</ID><STATUS>FAIL</STATUS><INFO>bad</INFO></MSG>"
                                        "<MSG><ID>20</ID><STATUS>OK</STATUS></MSG>"),
                         strError, aRequests, lngResults, intBalance);
    QCOMPARE(aRequests[0].Response->ID, qint16(30));
    QCOMPARE(aRequests[1].Response->ID, qint16(10));
    QCOMPARE(aRequests[1].Response->IsOK, false);
    QCOMPARE(aRequests[1].Response->Info, QStringLiteral("bad"));
    QCOMPARE(aRequests[2].Response->ID, qint16(20));
}

void TestGatewayProtocol::moreResultsThanA16BitCount()
{
    // Three parts to a group of 11,000 contacts: more results than 32,767.
    const int lngCount = 33000;
    QSMessageRequests aRequests = Requests(lngCount);
    QString strAnswer = QStringLiteral("<LOGON>OK</LOGON>");
    // Only the last result is a failure, so the right count can come out only if the loop gets
    // past 32,767. In 16 bits, 33000 would wrap to -32536.
    for (int i = 1; i <= lngCount; ++i)
        strAnswer += i == lngCount ? QStringLiteral("<MSG><STATUS>FAIL</STATUS></MSG>")
                                   : QStringLiteral("<MSG><STATUS>OK</STATUS></MSG>");
    QString strError;
    qint16 intBalance = 0;
    QCOMPARE(CheckGatewayResponse(strAnswer, strError, intBalance, aRequests), 6);
    QCOMPARE(strError, QStringLiteral("1 message failed out of 33000"));
    QVERIFY(aRequests.last().Response.has_value());
    QVERIFY(!aRequests.last().Response->IsOK);
}

// Here the answer is weighed against the number of requests. An accepted logon is a success only
// if each request has a result with status OK; otherwise the code becomes 6 and the text counts
// the failures.
void TestGatewayProtocol::checkGatewayResponse_data()
{
    QTest::addColumn<QString>("response");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    const QString strOK = QStringLiteral("<MSG><STATUS>OK</STATUS></MSG>");
    const QString strBad = QStringLiteral("<MSG><STATUS>FAIL</STATUS></MSG>");
    const QString strLower = QStringLiteral("<MSG><STATUS>ok</STATUS></MSG>");
    const QString strLogon = QStringLiteral("<LOGON>OK</LOGON>");
    QTest::newRow("all accepted") << strLogon + strOK + strOK + strOK << 3 << 0 << QStringLiteral("No error!");
    QTest::newRow("one failed") << strLogon + strOK + strBad + strOK << 3 << 6
                                << QStringLiteral("1 message failed out of 3");
    QTest::newRow("two failed") << strLogon + strBad + strOK + strBad << 3 << 6
                                << QStringLiteral("2 messages failed out of 3");
    QTest::newRow("lower-case status is not accepted")
        << strLogon + strOK + strLower + strOK << 3 << 6 << QStringLiteral("1 message failed out of 3");
    // A request the answer has no result for is not confirmed: no success.
    QTest::newRow("fewer blocks than requests leave some unconfirmed")
        << strLogon + strOK + strOK << 3 << 6 << QStringLiteral("1 message failed out of 3");
    // Nothing was refused outright, yet all three count as failed, because none was confirmed.
    QTest::newRow("logon alone confirms nothing") << strLogon << 3 << 6 << QStringLiteral("3 messages failed out of 3");
    QTest::newRow("a refused and an unconfirmed one")
        << strLogon + strBad + strOK << 3 << 6 << QStringLiteral("2 messages failed out of 3");
    // The second block has no closing tag and the third never came, so two of the three requests
    // are left without a result.
    QTest::newRow("answer cut inside a block") << strLogon + strOK + QStringLiteral("<MSG><STATUS>OK</STA") << 3 << 6
                                               << QStringLiteral("2 messages failed out of 3");
    // With no requests there is nothing to confirm, so the logon alone is enough.
    QTest::newRow("logon alone for a balance request") << strLogon << 0 << 0 << QStringLiteral("No error!");
    // The text comes from the gateway's reason. The count of failed messages is not put in its
    // place, although the code is 6 here too.
    QTest::newRow("refusal passes through")
        << QStringLiteral("<ERR>6</ERR><REASON>Some refused</REASON>") << 3 << 6 << QStringLiteral("Some refused");
}

void TestGatewayProtocol::checkGatewayResponse()
{
    QFETCH(QString, response);
    QFETCH(int, requests);
    QFETCH(int, code);
    QFETCH(QString, error);
    QSMessageRequests aRequests = Requests(requests);
    QString strError;
    qint16 intBalance = 0;
    QCOMPARE(CheckGatewayResponse(response, strError, intBalance, aRequests), code);
    QCOMPARE(strError, error);
}

void TestGatewayProtocol::refusedLogonAcceptedNothing()
{
    // The gateway's code 6 opens the send results window: its rows must say
    // "Not sent", so each request gets a refusal rather than no result.
    QSMessageRequests aRequests = Requests(2);
    QString strError;
    qint16 intBalance = 0;
    QCOMPARE(CheckGatewayResponse(QStringLiteral("<LOGON>NO</LOGON><ERR>6</ERR>"), strError, intBalance, aRequests), 6);
    // In the refusal rows of parseGatewayResponse the requests stay without a Response.
    // CheckGatewayResponse is what adds one here, with IsOK false.
    for (const QSMessageRequest &objRequest : aRequests) {
        QVERIFY(objRequest.Response.has_value());
        QVERIFY(!objRequest.Response->IsOK);
    }
}

// Each field of a block is read on its own: a missing or unreadable ID becomes 0, a status other
// than "OK" is a failure, and a missing INFO is an empty text.
void TestGatewayProtocol::parseMessageResult_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("info");
    QTest::newRow("full") << QStringLiteral("<ID>12</ID><STATUS>OK</STATUS><INFO>Queued</INFO>") << 12 << true
                          << QStringLiteral("Queued");
    QTest::newRow("empty block") << QString() << 0 << false << QString();
    // A bad ID leaves the status untouched, so the message still counts as accepted.
    QTest::newRow("id not a number") << QStringLiteral("<ID>abc</ID><STATUS>OK</STATUS>") << 0 << true << QString();
    // One above the largest qint16. It must become 0 and not wrap to -32768, which the next row
    // shows to be a valid ID.
    QTest::newRow("id beyond 16 bits") << QStringLiteral("<ID>32768</ID>") << 0 << false << QString();
    QTest::newRow("id at the 16-bit limit") << QStringLiteral("<ID>-32768</ID>") << -32768 << false << QString();
    QTest::newRow("id without close") << QStringLiteral("<ID>5") << 0 << false << QString();
    QTest::newRow("id with leading zeros") << QStringLiteral("<ID>00012</ID>") << 12 << false << QString();
    // The range is judged by value, not by the count of digits: nine digits are fine when the
    // leading zeros leave 32767.
    QTest::newRow("id of nine digits") << QStringLiteral("<ID>000032767</ID>") << 32767 << false << QString();
    QTest::newRow("id of nine digits beyond 16 bits")
        << QStringLiteral("<ID>999999999</ID>") << 0 << false << QString();
    // Spaces and a plus sign are accepted and the fraction is dropped, giving 12 and not 13.
    QTest::newRow("id with spaces and a sign") << QStringLiteral("<ID> +12.9 </ID>") << 12 << false << QString();
    QTest::newRow("empty id") << QStringLiteral("<ID></ID>") << 0 << false << QString();
    // These are the Arabic-Indic digits for 12. Unicode calls them digits, but the parser takes
    // them for no number.
    QTest::newRow("id in other digits") << QStringLiteral("<ID>\u0661\u0662</ID>") << 0 << false << QString();
    QTest::newRow("other status") << QStringLiteral("<STATUS>QUEUED</STATUS><INFO></INFO>") << 0 << false << QString();
}

void TestGatewayProtocol::parseMessageResult()
{
    QFETCH(QString, block);
    QFETCH(int, id);
    QFETCH(bool, ok);
    QFETCH(QString, info);
    const QSMessageResponse objResponse = ParseMessageResult(block);
    QCOMPARE(int(objResponse.ID), id);
    QCOMPARE(objResponse.IsOK, ok);
    QCOMPARE(objResponse.Info, info);
}

// The number is built from the digits: the major version, the minor filled up with zeros on the
// right to three digits, and the revision as four digits. So 2.3.138 is 2, 300 and 0138, or
// 23000138.
void TestGatewayProtocol::versionNumber_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<int>("number");
    QTest::newRow("2.3.138") << 2 << 3 << 138 << 23000138;
    // Filling up on the right turns both 3 and 30 into 300, so these two minor versions can't be
    // told apart by number.
    QTest::newRow("minor 30 reads like 3") << 2 << 30 << 138 << 23000138;
    QTest::newRow("minor 123") << 1 << 123 << 5 << 11230005;
    // Of 123456 only 3456 remains, which keeps a long revision from spilling into the digits of
    // the minor version.
    QTest::newRow("revision keeps its last four digits") << 3 << 0 << 123456 << 30003456;
}

void TestGatewayProtocol::versionNumber()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(int, number);
    QCOMPARE(VersionNumber(major, minor, revision), number);
}

void TestGatewayProtocol::serverAddress()
{
    TestFolders objFolders;
    // The defaults are checked before a setting is saved, because the saved address below replaces
    // them.
    QCOMPARE(ServerAddress::BaseURL(), QStringLiteral("http://www.orvanto.example"));
    QCOMPARE(ServerAddress::GatewayURL(), QStringLiteral("http://www.orvanto.example/quillsend/gateway/gateway.php"));
    // The slash at the end is deliberate: the path must be joined with a single slash. The new
    // value must also take effect at once, although the address was already asked for above.
    Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"), QStringLiteral("https://gw.test/"));
    QCOMPARE(ServerAddress::GatewayURL(), QStringLiteral("https://gw.test/quillsend/gateway/gateway.php"));
}

// Uses QCoreApplication instead of QApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestGatewayProtocol)
#include "tst_gatewayprotocol.moc"
