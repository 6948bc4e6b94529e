// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "numbers/EmailAddresses.h"
#include "numbers/PhoneNumbers.h"
#include "numbers/QSCountryList.h"

#include <QRandomGenerator>
#include <QTest>

using namespace PhoneNumbers;

// Checks the phone number and email address functions against fixed tables, and the country code
// look-up also against a plain walk over the country list. QtTest runs each test slot on its own;
// where a slot of the same name ending in _data exists, the test runs once for every row it adds,
// and the cells reach it through QFETCH by column name. The text functions depend on the row
// alone, while the look-up answers from the global gCountries, so its tests fill that list first.
// cleanup() empties it again, which keeps the runs independent of one another.
class TestPhoneNumbers : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function and after each data row. findCountryCode() adds
    // its codes afresh for every row, so without the clearing the codes of earlier rows would
    // still be listed and could win the match.
    void cleanup() { gCountries.Clear(); }

    void cleanMobile_data();
    void cleanMobile();
    void cleanMobileKeepsCleanNumberShared();
    void classify_data();
    void classify();
    void strip_data();
    void strip();
    void makeInternationalMobile_data();
    void makeInternationalMobile();
    void findCountryCode_data();
    void findCountryCode();
    void findCountryCodeMatchesWalkOverShippedTable();
    void isValidEmailAddress_data();
    void isValidEmailAddress();
};

void TestPhoneNumbers::cleanMobile_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bracketed zero, spaces, dash") << "+44 (0)7700 900-123"
                                                  << "+447700900123";
    QTest::newRow("bracketed zero then space") << "+44 (0) 7700-900.123"
                                               << "+447700900123";
    QTest::newRow("leading 00 with spaces") << "0044 7700 900123"
                                            << "+447700900123";
    QTest::newRow("leading 00 only") << "00447700900123"
                                     << "+447700900123";
    // The blanks must be gone before the leading 00 is looked for: 0 0 44 7700 first becomes
    // 00447700 and only then +447700.
    QTest::newRow("spaces go before the 00") << "0 0 44 7700"
                                             << "+447700";
    QTest::newRow("dots") << "07700.900.123"
                          << "07700900123";
    QTest::newRow("square brackets leave the zero") << "[0]7700 900123"
                                                    << "07700900123";
    // A "(0)" that begins the number is its trunk zero: without it the
    // number would read as beginning with a dialling code (+7 700 ...).
    QTest::newRow("leading bracketed zero is the trunk zero") << "(0)7700-900321"
                                                              << "07700900321";
    QTest::newRow("spaced leading bracketed zero") << "( 0 ) 7700"
                                                   << "07700";
    QTest::newRow("bracketed zero after 00 code") << "0044 (0)7700 900321"
                                                  << "+447700900321";
    QTest::newRow("bracketed zero after bracketed code") << "(+44) (0)7700"
                                                         << "+447700";
    QTest::newRow("bracketed zero after a code without plus") << "44 (0)7700 900321"
                                                              << "447700900321";
    // The (0) goes whole because a digit stands before it, leaving 07700. If it lost only its
    // brackets, the text would be 007700 and its leading 00 would turn into a plus.
    QTest::newRow("bracketed zero after the trunk zero") << "0(0)7700"
                                                         << "07700";
    QTest::newRow("three zeros") << "000"
                                 << "+0";
    QTest::newRow("00 only at the start") << "7700 00 1"
                                          << "7700001";
    QTest::newRow("plain brackets go") << "(020) 7946 0000"
                                       << "02079460000";
    // Removing (0) once leaves 7(0)), and the loose brackets then go, giving 70. A repeated search
    // would find the newly formed (0) as well and end at 7.
    QTest::newRow("one pass for (0)") << "7((0)0))"
                                      << "70";
    // A fixed set of separators is taken out, not everything that is no digit. Text that is no
    // number keeps its odd characters, so a check such as IsMobileNumber() can still refuse it
    // afterwards.
    QTest::newRow("letters, slash, tab and inner plus stay") << "07700/90a\t+1"
                                                             << "07700/90a\t+1";
    QTest::newRow("clean number") << "+447700900123"
                                  << "+447700900123";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("separators only") << "- . [ ] ( )"
                                     << "";
}

void TestPhoneNumbers::cleanMobile()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(CleanMobile(input), expected);
}

void TestPhoneNumbers::cleanMobileKeepsCleanNumberShared()
{
    // A phone book is cleaned number by number; clean numbers must not be copied.
    const QString strMobile = QStringLiteral("+447700900123");
    // QString shares its buffer between copies until one is written to, so handing back the
    // argument unchanged keeps the same address. The comparison below is of addresses, not of
    // text: an equal but newly built string would fail it.
    const QString strClean = CleanMobile(strMobile);
    QCOMPARE(strClean.constData(), strMobile.constData());
}

// One table serves five functions. The first cell names the function, and classify() turns that
// name into a call, so a further function needs its own branch there or its rows end in the QFAIL.
void TestPhoneNumbers::classify_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("expected");

    QTest::newRow("international: plain") << "IsInternationalMobile"
                                          << "+447700900123" << true;
    QTest::newRow("international: two characters") << "IsInternationalMobile"
                                                   << "+4" << true;
    QTest::newRow("international: zero after plus") << "IsInternationalMobile"
                                                    << "+0447700" << false;
    QTest::newRow("international: plus alone") << "IsInternationalMobile"
                                               << "+" << false;
    QTest::newRow("international: no plus") << "IsInternationalMobile"
                                            << "447700900123" << false;
    QTest::newRow("international: space") << "IsInternationalMobile"
                                          << "+44 7700" << false;
    QTest::newRow("international: second plus") << "IsInternationalMobile"
                                                << "++447700" << false;
    // QChar::isDigit() is true for Arabic-Indic and fullwidth digits too, so these rows hold the
    // function to the ASCII digits 0 to 9.
    QTest::newRow("international: Arabic-Indic digits") << "IsInternationalMobile"
                                                        << "+\u0664\u0664" << false;
    QTest::newRow("international: fullwidth digits") << "IsInternationalMobile"
                                                     << "+\uFF14\uFF14" << false;

    // The lower limit is four digits, not counting the plus: +1234 passes, while +123 fails
    // although it has four characters.
    QTest::newRow("mobile: plus and four digits") << "IsMobileNumber"
                                                  << "+1234" << true;
    QTest::newRow("mobile: plus and three digits") << "IsMobileNumber"
                                                   << "+123" << false;
    QTest::newRow("mobile: four digits, leading zero") << "IsMobileNumber"
                                                       << "0123" << true;
    QTest::newRow("mobile: letter") << "IsMobileNumber"
                                    << "12a4" << false;
    QTest::newRow("mobile: two pluses") << "IsMobileNumber"
                                        << "++1234" << false;
    QTest::newRow("mobile: plus inside") << "IsMobileNumber"
                                         << "12+34" << false;
    QTest::newRow("mobile: empty") << "IsMobileNumber"
                                   << "" << false;
    QTest::newRow("mobile: superscript digits") << "IsMobileNumber"
                                                << "\u00B9\u00B2\u00B3\u00B9" << false;

    // The upper limit here meets the lower one of IsMobileNumber(): three digits are still short,
    // four are a mobile number.
    QTest::newRow("short: two digits") << "IsShortNumber"
                                       << "44" << true;
    QTest::newRow("short: three digits") << "IsShortNumber"
                                         << "353" << true;
    QTest::newRow("short: four digits") << "IsShortNumber"
                                        << "1234" << false;
    QTest::newRow("short: empty") << "IsShortNumber"
                                  << "" << false;
    QTest::newRow("short: plus") << "IsShortNumber"
                                 << "+44" << false;

    QTest::newRow("local: national number") << "IsLocalNumber"
                                            << "7700900123" << true;
    // A local number is expected without its trunk zero, so the same digits with a 0 in front are
    // refused. StripLeadingZero(), tested below, takes off one such zero.
    QTest::newRow("local: trunk zero") << "IsLocalNumber"
                                       << "07700900123" << false;
    QTest::newRow("local: plus") << "IsLocalNumber"
                                 << "+447700" << false;
    QTest::newRow("local: empty") << "IsLocalNumber"
                                  << "" << false;

    QTest::newRow("digits: all") << "IsAllDigits"
                                 << "0123456789" << true;
    // An empty text holds no wrong character, so a bare loop over the characters would answer
    // true. The row demands false.
    QTest::newRow("digits: empty") << "IsAllDigits"
                                   << "" << false;
    QTest::newRow("digits: last one not") << "IsAllDigits"
                                          << "12345x" << false;
    QTest::newRow("digits: first one not") << "IsAllDigits"
                                           << " 12345" << false;
    QTest::newRow("digits: Devanagari") << "IsAllDigits"
                                        << "\u0967\u0968" << false;
}

void TestPhoneNumbers::classify()
{
    QFETCH(QString, function);
    QFETCH(QString, input);
    QFETCH(bool, expected);
    bool blnResult = false;
    if (function == QLatin1String("IsInternationalMobile"))
        blnResult = IsInternationalMobile(input);
    else if (function == QLatin1String("IsMobileNumber"))
        blnResult = IsMobileNumber(input);
    else if (function == QLatin1String("IsShortNumber"))
        blnResult = IsShortNumber(input);
    else if (function == QLatin1String("IsLocalNumber"))
        blnResult = IsLocalNumber(input);
    else if (function == QLatin1String("IsAllDigits"))
        blnResult = IsAllDigits(input);
    else
        QFAIL("unknown function");
    QCOMPARE(blnResult, expected);
}

void TestPhoneNumbers::strip_data()
{
    QTest::addColumn<bool>("plus");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero: one zero only") << false << "007"
                                         << "07";
    QTest::newRow("zero: none") << false << "7700"
                                << "7700";
    QTest::newRow("zero: not in the middle") << false << "707"
                                             << "707";
    QTest::newRow("zero: empty") << false << ""
                                 << "";
    QTest::newRow("zero: alone") << false << "0"
                                 << "";
    QTest::newRow("plus: one plus only") << true << "++1"
                                         << "+1";
    QTest::newRow("plus: none") << true << "44"
                                << "44";
    QTest::newRow("plus: empty") << true << ""
                                 << "";
    QTest::newRow("plus: alone") << true << "+"
                                 << "";
}

void TestPhoneNumbers::strip()
{
    QFETCH(bool, plus);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(plus ? StripPlus(input) : StripLeadingZero(input), expected);
}

void TestPhoneNumbers::makeInternationalMobile_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << 44 << "7700900123"
                           << "+447700900123";
    // Neither the leading zero nor the letter is refused. Plus, code and text are joined as they
    // are, so checking the local part beforehand is up to the caller.
    QTest::newRow("unchecked") << 353 << "08x"
                               << "+35308x";
    QTest::newRow("empty number") << 1 << ""
                                  << "+1";
    QTest::newRow("largest code") << 32767 << "1"
                                  << "+327671";
    // A file may hold any 16-bit code; its digits are written as read.
    QTest::newRow("zero code") << 0 << "7"
                               << "+07";
    QTest::newRow("smallest code") << -32768 << "1"
                                   << "+-327681";
}

void TestPhoneNumbers::makeInternationalMobile()
{
    QFETCH(int, code);
    QFETCH(QString, local);
    QFETCH(QString, expected);
    QCOMPARE(MakeInternationalMobile(qint16(code), local), expected);
}

// The order of the codes matters: among those that begin the number, the one listed last wins, not
// the longest. In rows that expect false, the code and local cells are fillers that
// findCountryCode() does not compare.
void TestPhoneNumbers::findCountryCode_data()
{
    QTest::addColumn<QList<int>>("codes"); // gCountries, in this order
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("local");

    const QList<int> lstEurope{44, 353};
    QTest::newRow("44 of 44, 353") << lstEurope << "+447700900123" << true << 44 << "7700900123";
    QTest::newRow("353 of 44, 353") << lstEurope << "+3538712345" << true << 353 << "8712345";
    QTest::newRow("no plus") << lstEurope << "447700900123" << false << 0 << "";
    QTest::newRow("no country") << lstEurope << "+337700900" << false << 0 << "";
    QTest::newRow("code only") << lstEurope << "+44" << true << 44 << "";
    QTest::newRow("plus only") << lstEurope << "+" << false << 0 << "";
    QTest::newRow("empty") << lstEurope << "" << false << 0 << "";
    // Both +1 and +1876 begin +18765551234. With 1876 listed last the rest is 5551234; the next
    // row turns the order round, so 1 wins and leaves 8765551234.
    QTest::newRow("1876 after 1 wins") << QList<int>{1, 1876} << "+18765551234" << true << 1876 << "5551234";
    QTest::newRow("1 after 1876 wins") << QList<int>{1876, 1} << "+18765551234" << true << 1 << "8765551234";
    QTest::newRow("shorter code later in list")
        << QList<int>{1876, 44, 1} << "+12025550100" << true << 1 << "2025550100";
    QTest::newRow("empty list") << QList<int>{} << "+447700900123" << false << 0 << "";
    QTest::newRow("code 0 never matches") << QList<int>{0} << "+07700" << false << 0 << "";
    QTest::newRow("code 0 later hides the earlier") << QList<int>{4, 0} << "+4" << true << 4 << "";
    QTest::newRow("largest code") << QList<int>{3, 32767} << "+327671" << true << 32767 << "1";
    // 32768 is one more than a qint16 can hold, and +32767 does not begin +327681. The code 3 is
    // therefore the only match and leaves 27681.
    QTest::newRow("beyond 16 bits") << QList<int>{3, 32767} << "+327681" << true << 3 << "27681";
    // Codes are compared by their written form, so -5 is looked for as +-5 and leaves 12.
    QTest::newRow("negative code as its text") << QList<int>{-5} << "+-512" << true << -5 << "12";
    QTest::newRow("minus zero is no code") << QList<int>{0} << "+-0" << false << 0 << "";
}

void TestPhoneNumbers::findCountryCode()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, mobile);
    QFETCH(bool, expected);
    QFETCH(int, code);
    QFETCH(QString, local);
    // The codes are added in the order of the row, since that order decides which match wins. The
    // list is empty at this point thanks to cleanup() after the row before.
    for (int lngCode : codes)
        QVERIFY(gCountries.Add(QStringLiteral("Country %1").arg(lngCode), qint16(lngCode), false));

    // On false the out-arguments keep what they held.
    qint16 intCountryCode = 12345;
    QString strLocalMobile = QStringLiteral("untouched");
    QCOMPARE(FindCountryCode(mobile, intCountryCode, strLocalMobile), expected);
    if (expected) {
        QCOMPARE(intCountryCode, qint16(code));
        QCOMPARE(strLocalMobile, local);
    } else {
        QCOMPARE(intCountryCode, qint16(12345));
        QCOMPARE(strLocalMobile, QStringLiteral("untouched"));
    }
}

void TestPhoneNumbers::findCountryCodeMatchesWalkOverShippedTable()
{
    // The look-up must give what walking every country in order gives.
    gCountries.LoadCountries(QStringLiteral(QS_COUNTRIES_CSV), QString());
    // With an empty list the look-up and the walk would both answer false for every number, and
    // the comparison would prove nothing.
    QVERIFY(gCountries.Count() > 200);

    // The slow but plain form of the rule. It does not stop at a match: each later one overwrites
    // the one before, so the last in list order stands. The out-arguments are written only on
    // success, as FindCountryCode() must do too.
    auto walk = [](const QString &strMobile, qint16 &lngCode, QString &strLocal) {
        bool blnFound = false;
        qint16 intFound = 0;
        QString strRest;
        for (const QSCountry &objCountry : gCountries.Countries()) {
            const QString strPrefix = QLatin1Char('+') + QString::number(objCountry.CountryCode);
            if (strMobile.startsWith(strPrefix)) {
                blnFound = true;
                intFound = objCountry.CountryCode;
                strRest = strMobile.mid(strPrefix.size());
            }
        }
        if (!blnFound || intFound == 0)
            return false;
        lngCode = intFound;
        strLocal = strRest;
        return true;
    };

    QStringList lstNumbers;
    for (const QSCountry &objCountry : gCountries.Countries()) {
        const QString strCode = QString::number(objCountry.CountryCode);
        // Four numbers for each country aim at the edges of its code. For 353 they are +353,
        // +3535551234, +35 with the last digit missing and +3530 with one digit more. A one-digit
        // code shortened in this way leaves the plus alone.
        lstNumbers << QLatin1Char('+') + strCode << QLatin1Char('+') + strCode + QStringLiteral("5551234")
                   << QLatin1Char('+') + strCode.chopped(1) << QLatin1Char('+') + strCode + QLatin1Char('0');
    }
    // The seed is fixed, so every run tries the same 5000 numbers, of one to eight digits each,
    // and a failure can be repeated.
    QRandomGenerator objRandom(20261218);
    for (int i = 0; i < 5000; ++i) {
        QString strNumber = QStringLiteral("+");
        const int lngLength = objRandom.bounded(1, 9);
        for (int j = 0; j < lngLength; ++j)
            strNumber += QChar(u'0' + objRandom.bounded(10));
        lstNumbers << strNumber;
    }
    for (const QString &strNumber : std::as_const(lstNumbers)) {
        // Both sides start from the same values. The walk leaves its own untouched when it answers
        // false, so a look-up that writes to its out-arguments in that case shows up as a
        // difference.
        qint16 intFast = -1, intSlow = -1;
        QString strFast, strSlow;
        const bool blnFast = FindCountryCode(strNumber, intFast, strFast);
        const bool blnSlow = walk(strNumber, intSlow, strSlow);
        QVERIFY2(blnFast == blnSlow && intFast == intSlow && strFast == strSlow, qPrintable(strNumber));
    }
}

// The rows describe a light check, not the full address grammar: one at sign, after it a dot that
// neither follows directly nor ends the text, and a small set of characters. A plus sign is
// therefore refused, while an empty part before the at sign is accepted.
void TestPhoneNumbers::isValidEmailAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("expected");
    QTest::newRow("upper case folds") << "X@Y.Z" << true;
    QTest::newRow("shortest") << "x@y.z" << true;
    QTest::newRow("nothing before the at sign") << "@y.z" << true;
    QTest::newRow("every allowed character") << "a_b-c'd.0@e9.fg" << true;
    QTest::newRow("last dot counts") << "x@y.z.w" << true;
    QTest::newRow("dot right after the at sign") << "x@.yz" << false;
    QTest::newRow("ends in a dot") << "x@y.z." << false;
    QTest::newRow("two at signs") << "x@y@z.w" << false;
    QTest::newRow("no at sign") << "xy.zw" << false;
    QTest::newRow("dot only before the at sign") << "x.y@zw" << false;
    QTest::newRow("space") << "x y@z.w" << false;
    QTest::newRow("plus sign") << "x+y@z.w" << false;
    QTest::newRow("too short") << "xy" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("three characters, no dot") << "x@y" << false;
    QTest::newRow("accented letter") << "\u00E9@y.z" << false;
    // The Kelvin sign U+212A becomes a plain k when lower-cased by Unicode rules. A check that
    // folded the text that way first would accept this address.
    QTest::newRow("Kelvin sign is no k") << "\u212A@y.z" << false;
}

void TestPhoneNumbers::isValidEmailAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, expected);
    QCOMPARE(EmailAddresses::IsValidEmailAddress(address), expected);
}

// Makes a main() with a QCoreApplication, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPhoneNumbers)
#include "tst_phonenumbers.moc"
