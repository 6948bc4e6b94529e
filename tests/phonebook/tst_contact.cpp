// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PhoneBookTestData.h"

#include "core/QSError.h"
#include "numbers/QSCountryList.h"
#include "phonebook/Identities.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSGroup.h"

#include <QTest>

#include <algorithm>
#include <random>

#include <limits>

namespace {

// Runs fnAction and checks it raised exactly this error.
template <typename Action> void ExpectContactError(Action fnAction, const QString &strDescription)
{
    // The outcome depends on how fnAction ends: a QSError is checked field by field, a normal
    // return falls through to the failure at the end, and an exception of another type passes out
    // to the caller. A failed QCOMPARE returns from this helper only, so the calling test records
    // the failure and still runs its next line.
    try {
        fnAction();
    } catch (const QSError &objError) {
        QCOMPARE(objError.Number(), QSError::ApplicationError);
        // Pins the value behind the constant, which the comparison above would not notice
        // changing. 0x80040001 is beyond the qint32 maximum, so the cast yields the negative
        // number -2147221503.
        QCOMPARE(objError.Number(), qint32(0x80040001u));
        QCOMPARE(objError.Source(), QStringLiteral("Orvanto.Contact"));
        QCOMPARE(objError.Description(), strDescription);
        return;
    }
    // Reached only when fnAction returned without raising, since the catch block returns by
    // itself.
    QFAIL("no error was raised");
}

} // namespace

using namespace PhoneBookTestData;

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot named before the suffix, which then runs once for each row and reads it with
// QFETCH. The tests share two pieces of global state: gCountries, which init rebuilds, and the
// identity counter, which init leaves alone. For that reason a test should not count on the first
// identity it is given.
class TestContact : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row. Rebuilding the list here
    // keeps one test's additions, such as the country with code 0 further down, from changing how
    // later numbers are read.
    void init()
    {
        UseTestCountries();
        // Code 7 gives a national number typed without its zero something to be mistaken for:
        // 7700900123 can then be read as code 7 followed by 700900123.
        gCountries.Add(QStringLiteral("Borduria"), 7, false);
    }
    void cleanupTestCase() { gCountries.Clear(); }

    void newContactIsEmpty()
    {
        const QSContactPtr objContact = QSContact::Create();
        QCOMPARE(objContact->Name(), QString());
        QCOMPARE(objContact->CountryCode(), qint16(44));
        QCOMPARE(objContact->UserMobile(), QString());
        QCOMPARE(objContact->LocalMobile(), QString());
        // The code alone makes no international number: 44 is set, but without a user mobile the
        // result is empty and not "+44".
        QCOMPARE(objContact->InternationalMobile(), QString());
        QCOMPARE(objContact->GroupMembership().Count(), 0);
        QVERIFY(objContact->ContactID() > 0);
        QCOMPARE(QSContact::NameMaxLength(), qint16(50));
    }

    void nameIsCutToFiftyCharacters_data()
    {
        QTest::addColumn<QString>("strName");
        QTest::addColumn<QString>("strStored");
        QTest::newRow("sixty") << QString(60, u'x') << QString(50, u'x');
        QTest::newRow("fifty") << QString(50, u'y') << QString(50, u'y');
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("greek") << QStringLiteral("Αλέξανδρος") << QStringLiteral("Αλέξανδρος");
        // A character beyond the first plane takes two units: the cut never
        // leaves half of one, which no file could store.
        QTest::newRow("pair at the cut") << QString(49, u'x') + QStringLiteral("\U0001F600y") << QString(49, u'x');
        // 48 units plus the pair's two make exactly 50, so the pair stays whole and only the y is
        // dropped. In the row above, the pair would end at unit 51 and is dropped entirely,
        // leaving 49.
        QTest::newRow("pair before the cut")
            << QString(48, u'x') + QStringLiteral("\U0001F600y") << QString(48, u'x') + QStringLiteral("\U0001F600");
    }
    void nameIsCutToFiftyCharacters()
    {
        QFETCH(QString, strName);
        QFETCH(QString, strStored);
        const QSContactPtr objContact = QSContact::Create();
        // A name is stored first so that the empty row proves something: an empty name has to
        // replace "old", not leave it standing.
        objContact->SetName(QStringLiteral("old"));
        objContact->SetName(strName);
        QCOMPARE(objContact->Name(), strStored);
    }

    void nameHoldsNoLineBreak_data()
    {
        QTest::addColumn<QString>("strName");
        QTest::addColumn<QString>("strStored");
        QTest::newRow("CR") << "Ann\rMarie"
                            << "Ann Marie";
        QTest::newRow("LF") << "Ann\nMarie"
                            << "Ann Marie";
        QTest::newRow("CR LF is one space") << "Ann\r\nMarie"
                                            << "Ann Marie";
        QTest::newRow("LF CR is two") << "Ann\n\rMarie"
                                      << "Ann  Marie";
        QTest::newRow("CR at the end") << "Bob Smith\r"
                                       << "Bob Smith ";
        // Reading from the left, CR LF makes one space, then LF, CR and CR make one each: five
        // characters become four spaces.
        QTest::newRow("only line breaks") << "\r\n\n\r\r"
                                          << "    ";
        // Joined first, then cut: the pair counts as one character.
        QTest::newRow("cut after joining")
            << QString(48, u'x') + QStringLiteral("\r\nyz") << QString(48, u'x') + QStringLiteral(" y");
    }
    void nameHoldsNoLineBreak()
    {
        QFETCH(QString, strName);
        QFETCH(QString, strStored);
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(strName);
        QCOMPARE(objContact->Name(), strStored);
        // Clone raises an error for a contact without a number, so one is needed before the name
        // can be checked on the copy.
        objContact->SetUserMobile(QStringLiteral("07700900123"));
        QCOMPARE(objContact->Clone()->Name(), strStored);
    }

    void userMobileKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("strMobile");
        QTest::addColumn<QString>("strLocal");
        QTest::addColumn<QString>("strInternational");
        // The rows write the same number in different ways, so the derived forms agree. For this
        // one, dropping the separators gives 07700900123, dropping the trunk zero gives
        // 7700900123, and putting + and the default code 44 in front gives +447700900123.
        QTest::newRow("separators") << "07700 900-123"
                                    << "7700900123"
                                    << "+447700900123";
        QTest::newRow("bracketed zero") << "(0)7700 900123"
                                        << "7700900123"
                                        << "+447700900123";
        QTest::newRow("no trunk zero") << "7700900123"
                                       << "7700900123"
                                       << "+447700900123";
        QTest::newRow("dots and brackets") << "0(7700) 900.123"
                                           << "7700900123"
                                           << "+447700900123";
    }
    void userMobileKeepsWhatWasTyped()
    {
        QFETCH(QString, strMobile);
        QFETCH(QString, strLocal);
        QFETCH(QString, strInternational);
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetUserMobile(strMobile);
        // The typed text comes back with its separators; the cleaning shows only in LocalMobile
        // and InternationalMobile. Code that shows or saves UserMobile therefore must not expect
        // bare digits.
        QCOMPARE(objContact->UserMobile(), strMobile);
        QCOMPARE(objContact->LocalMobile(), strLocal);
        QCOMPARE(objContact->InternationalMobile(), strInternational);
        QCOMPARE(objContact->CountryCode(), qint16(44));
    }

    void userMobileRefusesNonLocalNumbers_data()
    {
        QTest::addColumn<QString>("strMobile");
        QTest::newRow("international") << "+447700900123";
        // A leading 00 counts as an international prefix, like +, even though the text also starts
        // with the zero of a local number.
        QTest::newRow("double zero prefix") << "0044 7700 900123";
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
        QTest::newRow("two zeros") << "00";
        QTest::newRow("letters") << "07700 CALLME";
    }
    void userMobileRefusesNonLocalNumbers()
    {
        QFETCH(QString, strMobile);
        const QSContactPtr objContact = QSContact::Create();
        // A valid number is stored first, so the last check can tell a refused call that leaves
        // the contact alone from one that clears it.
        objContact->SetUserMobile(QStringLiteral("07700900123"));
        ExpectContactError([&] { objContact->SetUserMobile(strMobile); },
                           QStringLiteral("User mobile was passed a non-local mobile"));
        QCOMPARE(objContact->UserMobile(), QStringLiteral("07700900123"));
    }

    // A file's contacts keep name and number in one block of memory: each
    // still stores and checks as its own setter does, and each stays its own
    // string when the other changes.
    void nameAndUserMobileAtOnce_data()
    {
        QTest::addColumn<QString>("strName");
        QTest::addColumn<QString>("strStored");
        QTest::newRow("plain") << "Bob Smith"
                               << "Bob Smith";
        QTest::newRow("empty name") << ""
                                    << "";
        QTest::newRow("line break") << "Ann\r\nMarie"
                                    << "Ann Marie";
        QTest::newRow("cut") << QString(60, u'x') << QString(50, u'x');
    }
    void nameAndUserMobileAtOnce()
    {
        QFETCH(QString, strName);
        QFETCH(QString, strStored);
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetNameAndUserMobile(strName, QStringLiteral("07700 900123"));
        QCOMPARE(objContact->Name(), strStored);
        QCOMPARE(objContact->UserMobile(), QStringLiteral("07700 900123"));
        // Each text needs its own terminating zero even when both share a block; without it, a
        // reader of the raw UTF-16 would run on past the end. The index is the stored length, so
        // 50 for the cut row and 0 for the empty name.
        QCOMPARE(objContact->Name().utf16()[strStored.size()], u'\0');
        // "07700 900123" is 12 units long, counting the space, so the terminator sits at index 12.
        QCOMPARE(objContact->UserMobile().utf16()[12], u'\0');

        // A copy changed, and the other text replaced, leave the rest alone.
        QString strCopy = objContact->Name();
        // Growing the text in place could overwrite its neighbour in the shared block, so the copy
        // has to move to memory of its own before it is extended.
        strCopy += QStringLiteral(" and more");
        QCOMPARE(objContact->Name(), strStored);
        QCOMPARE(objContact->UserMobile(), QStringLiteral("07700 900123"));
        // Replacing the number must not release or alter the block while the name still lives in
        // it. The name is read, copied and extended again afterwards to show this.
        objContact->SetUserMobile(QStringLiteral("07700900999"));
        QCOMPARE(objContact->Name(), strStored);
        QString strName2 = objContact->Name();
        strName2.append(QStringLiteral("!"));
        QCOMPARE(strName2, strStored + QStringLiteral("!"));
        QCOMPARE(objContact->UserMobile(), QStringLiteral("07700900999"));

        // A number the setter refuses changes nothing.
        ExpectContactError(
            [&] { objContact->SetNameAndUserMobile(QStringLiteral("Other"), QStringLiteral("+44 7700")); },
            QStringLiteral("User mobile was passed a non-local mobile"));
        // "Other" would be a valid name by itself. It must not stay behind when the number is
        // refused, or a contact would end up with a new name beside its old number.
        QCOMPARE(objContact->Name(), strStored);
        QCOMPARE(objContact->UserMobile(), QStringLiteral("07700900999"));
    }

    void mobileAcceptsLocalAndInternational_data()
    {
        QTest::addColumn<QString>("strMobile");
        QTest::addColumn<qint16>("intCode");
        QTest::addColumn<QString>("strUserMobile");
        // The contact starts with country code 33.
        QTest::newRow("plus") << "+447700900123" << qint16(44) << "7700900123";
        // With neither + nor a leading zero the text is still read as international: 44 is found
        // in the country list and the rest becomes the user mobile.
        QTest::newRow("no plus") << "447700900123" << qint16(44) << "7700900123";
        QTest::newRow("double zero") << "0044 7700 900123" << qint16(44) << "7700900123";
        // The leading zero marks a local number. It is kept as typed, space included, and the code
        // stays at 33, whereas the international rows store the national part without spaces.
        QTest::newRow("local keeps code") << "07700 900123" << qint16(33) << "07700 900123";
        // SetUserMobile takes this same text as a local number. SetMobile sees no leading zero,
        // matches the listed code 7 and keeps 700900123, so the two setters are not
        // interchangeable for numbers without a trunk zero.
        QTest::newRow("bare national is international") << "7700900123" << qint16(7) << "700900123";
    }
    void mobileAcceptsLocalAndInternational()
    {
        QFETCH(QString, strMobile);
        QFETCH(qint16, intCode);
        QFETCH(QString, strUserMobile);
        const QSContactPtr objContact = QSContact::Create();
        // Starting from 33 and not the default 44 makes both outcomes visible: the code changes
        // for international numbers and stays for local ones.
        objContact->SetCountryCode(33);
        objContact->SetMobile(strMobile);
        QCOMPARE(objContact->CountryCode(), intCode);
        QCOMPARE(objContact->UserMobile(), strUserMobile);
    }

    void mobileRefusesUnknownCountry()
    {
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetUserMobile(QStringLiteral("07700900123"));
        // None of the listed codes 44, 33 and 7 begins 999123456. The number is refused before
        // anything is stored, so the code and the old number both survive.
        ExpectContactError([&] { objContact->SetMobile(QStringLiteral("+999123456")); },
                           QStringLiteral("Unrecognised country code in mobile"));
        QCOMPARE(objContact->CountryCode(), qint16(44));
        QCOMPARE(objContact->UserMobile(), QStringLiteral("07700900123"));
        // A local number refused by the local check reports that check.
        ExpectContactError([&] { objContact->SetMobile(QStringLiteral("0")); },
                           QStringLiteral("User mobile was passed a non-local mobile"));
    }

    void countryCodeMustBeInTheList()
    {
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetCountryCode(33);
        // 999 is not in the test list. The refused code appears in the description as a plain
        // number, with its minus sign in the next case, and the earlier 33 stays in force.
        ExpectContactError([&] { objContact->SetCountryCode(999); }, QStringLiteral("Invalid country 999"));
        ExpectContactError([&] { objContact->SetCountryCode(-5); }, QStringLiteral("Invalid country -5"));
        QCOMPARE(objContact->CountryCode(), qint16(33));
    }

    void internationalIsEmptyWithoutCodeOrNumber()
    {
        // SetCountryCode refuses codes that are not listed, so 0 has to be added before the
        // contact can take it.
        gCountries.Add(QStringLiteral("Nowhere"), 0, false);
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetUserMobile(QStringLiteral("07700900123"));
        objContact->SetCountryCode(0);
        // Code 0 counts as no code: the result is empty and not "+07700900123", which is also why
        // the search for "+0" below finds nothing.
        QCOMPARE(objContact->InternationalMobile(), QString());
        QVERIFY(!objContact->Match(QStringLiteral("+0"), false));
        QVERIFY(objContact->Match(QStringLiteral("0770"), false)); // the local number still matches
    }

    void match_data()
    {
        QTest::addColumn<QString>("strSearch");
        QTest::addColumn<bool>("blnExact");
        QTest::addColumn<bool>("blnResult");
        // The rows search one contact, Bob Smith with 07700900123 and code 44, whose international
        // form is +447700900123. A filter matches the start of a number or any part of the name;
        // an exact search needs the whole of one of them.
        QTest::newRow("international prefix") << "+4477" << false << true;
        QTest::newRow("international exact") << "+447700900123" << true << true;
        QTest::newRow("international exact, too short") << "+4477" << true << false;
        // The search repeats the full number and adds a 4. The comparison must fail there and not
        // stop as matched where the stored number ends.
        QTest::newRow("international longer than number") << "+4477009001234" << false << false;
        QTest::newRow("international wrong code") << "+3377" << false << false;
        QTest::newRow("local with trunk zero") << "07700" << false << true;
        QTest::newRow("local without zero") << "7700" << false << true;
        QTest::newRow("local exact") << "07700900123" << true << true;
        QTest::newRow("local exact, prefix only") << "07700" << true << false;
        // The stored number is cleaned before comparing but the search text is not, so a space
        // inside the search prevents a match on the number.
        QTest::newRow("search is not cleaned") << "07700 9" << false << false;
        QTest::newRow("name part") << "smith" << false << true;
        QTest::newRow("name exact, case ignored") << "bob smith" << true << true;
        QTest::newRow("name exact, part only") << "Bob" << true << false;
        QTest::newRow("name with spaces around") << "  Smith  " << false << true;
        // Only spaces are trimmed from the ends of the search. The tab stays part of the text, and
        // the name contains none.
        QTest::newRow("tab is kept") << "\tSmith" << false << false;
        QTest::newRow("empty filter") << "" << false << true;
        QTest::newRow("spaces filter") << "  " << false << true;
        // Empty text lets a contact through as a filter, so an empty search box hides nobody, but
        // as an exact search it finds nothing.
        QTest::newRow("empty exact") << "" << true << false;
        // A lone 0 is not the whole number, so it fails as an exact search; as a filter, in the
        // next row, it passes.
        QTest::newRow("zero exact") << "0" << true << false;
        QTest::newRow("zero filter") << "0" << false << true;
        QTest::newRow("other name") << "jones" << false << false;
    }
    void match()
    {
        QFETCH(QString, strSearch);
        QFETCH(bool, blnExact);
        QFETCH(bool, blnResult);
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(QStringLiteral("Bob Smith"));
        objContact->SetUserMobile(QStringLiteral("07700900123"));
        QCOMPARE(objContact->Match(strSearch, blnExact), blnResult);
    }

    void matchComparesTheCleanedNumber()
    {
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(QStringLiteral("Ånn Öberg"));
        objContact->SetUserMobile(QStringLiteral("07700 900-123"));
        QVERIFY(objContact->Match(QStringLiteral("077009001"), false));
        QVERIFY(objContact->Match(QStringLiteral("+447700900123"), true));
        QVERIFY(objContact->Match(QStringLiteral("ÖBERG"), false)); // case ignored beyond A to Z
        // The stored number does contain this very text, space included, yet it is not found: the
        // comparison runs against 07700900123, never against what was typed.
        QVERIFY(!objContact->Match(QStringLiteral("07700 900"), false));
    }

    void matchIgnoresCaseInTheInternationalNumber()
    {
        // Mobile set stores the national part of an international number
        // unchecked, letters included.
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetMobile(QStringLiteral("44abc"));
        QCOMPARE(objContact->InternationalMobile(), QStringLiteral("+44abc"));
        QVERIFY(objContact->Match(QStringLiteral("+44AB"), false));
        QVERIFY(objContact->Match(QStringLiteral("+44abc"), true));
        // Case is ignored only when matching the start of the international number. The exact
        // comparison is case-sensitive, so +44ABC fails where +44AB succeeded as a filter.
        QVERIFY(!objContact->Match(QStringLiteral("+44ABC"), true));
    }

    void matchCleansTheStoredNumberAsLocalMobileDoes_data()
    {
        QTest::addColumn<QString>("strMobile");
        QTest::addColumn<bool>("blnInternational");
        QTest::newRow("space and dash") << "07700 900-123" << false;
        QTest::newRow("bracketed zero") << "(0)7700 900123" << false;
        QTest::newRow("bracketed zero with spaces") << "( 0 )7700900123" << false;
        QTest::newRow("zero then bracketed zero") << "0(0)7700900123" << false;
        QTest::newRow("square brackets") << "[0]7700900123" << false;
        QTest::newRow("dots") << "07700.900.123" << false;
        QTest::newRow("round brackets") << "(07700) 900123" << false;
        QTest::newRow("long") << "07700 900 123 456 789 012 345 678 901 234 567 890 123 456 789 012 345 678" << false;
        // Stored straight from an international number: "00" after the code.
        QTest::newRow("national 00") << "+4400123456" << true;
        QTest::newRow("national 0") << "+44077009" << true;
    }
    void matchCleansTheStoredNumberAsLocalMobileDoes()
    {
        QFETCH(QString, strMobile);
        QFETCH(bool, blnInternational);
        const QSContactPtr objContact = QSContact::Create();
        // SetUserMobile refuses numbers that start with +, so these rows go through SetMobile,
        // which stores the part after the code as it stands.
        if (blnInternational)
            objContact->SetMobile(strMobile);
        else
            objContact->SetUserMobile(strMobile);
        // The expected values are built from LocalMobile and not listed in the table, so Match and
        // LocalMobile are held to the same cleaning rules. If one of them changes, this test fails
        // until the other follows.
        const QString strLocal = objContact->LocalMobile();
        QVERIFY(objContact->Match(QLatin1Char('0') + strLocal, true));
        QVERIFY(objContact->Match(objContact->InternationalMobile(), true));
        // One digit too many and one too few must both fail the exact search; the shorter one must
        // still pass as a filter. For 7700900123 the searches are 077009001239 and 0770090012.
        QVERIFY(!objContact->Match(QLatin1Char('0') + strLocal + QLatin1Char('9'), true));
        QVERIFY(!objContact->Match(QLatin1Char('0') + strLocal.chopped(1), true));
        QVERIFY(objContact->Match(QLatin1Char('0') + strLocal.chopped(1), false));
    }

    void matchNamesCaseBlind_data()
    {
        QTest::addColumn<QString>("strName");
        QTest::addColumn<QString>("strSearch");
        QTest::addColumn<bool>("blnExact");
        QTest::addColumn<bool>("blnResult");
        // U+212A is a separate character that folds to the plain letter k, so a comparison that
        // only pairs A to Z with a to z would miss it.
        QTest::newRow("Kelvin sign folds to k") << QStringLiteral("\u212Aate") << "kate" << true << true;
        QTest::newRow("Greek both cases") << "ΑΛΈΞΑΝΔΡΟΣ"
                                          << "αλέξ" << false << true;
        QTest::newRow("Cyrillic exact") << "Иван"
                                        << "иван" << true << true;
        QTest::newRow("at the end") << "Jo Smith"
                                    << "ITH" << false << true;
        QTest::newRow("longer than name") << "Jo"
                                          << "Joe" << false << false;
        QTest::newRow("punctuation") << "O'Brien, Pat"
                                     << "n, p" << false << true;
        QTest::newRow("exact differs in length") << "Jo"
                                                 << "J" << true << false;
        QTest::newRow("accented search") << "Chloé Martin"
                                         << "CHLOÉ" << false << true;
        QTest::newRow("accented exact") << "Chloé"
                                        << "chloÉ" << true << true;
        // Folding removes differences of case, not of accent: e and é remain different letters.
        QTest::newRow("accent differs") << "Chloe"
                                        << "chloé" << false << false;
        // Beyond the first plane the search falls back to QString's folding.
        const QString strDeseret = QStringLiteral("Ann \U00010400");
        // The expected result is computed by QString::contains at run time, so the row asks Match
        // to agree with the Qt library in use, whichever answer that gives.
        QTest::newRow("Deseret pair") << strDeseret << QStringLiteral("\U00010428") << false
                                      << strDeseret.contains(QStringLiteral("\U00010428"), Qt::CaseInsensitive);
    }
    void matchNamesCaseBlind()
    {
        QFETCH(QString, strName);
        QFETCH(QString, strSearch);
        QFETCH(bool, blnExact);
        QFETCH(bool, blnResult);
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(strName);
        QCOMPARE(objContact->Match(strSearch, blnExact), blnResult);
    }

    void cloneCopiesValuesButNotIdentityOrGroups()
    {
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(QStringLiteral("Bob"));
        objContact->SetCountryCode(33);
        objContact->SetUserMobile(QStringLiteral("0612 345678"));
        // The original joins a group so that the clone has a membership it could wrongly inherit;
        // both sides of the link are checked below.
        const QSGroupPtr objGroup = QSGroup::Create();
        objGroup->Add(*objContact);

        const QSContactPtr objClone = objContact->Clone();
        QCOMPARE(objClone->Name(), QStringLiteral("Bob"));
        QCOMPARE(objClone->CountryCode(), qint16(33));
        QCOMPARE(objClone->UserMobile(), QStringLiteral("0612 345678"));
        QVERIFY(objClone->ContactID() != objContact->ContactID());
        QCOMPARE(objClone->GroupMembership().Count(), 0);
        QVERIFY(!objGroup->IsMember(*objClone));

        // A contact that never had a number cannot be cloned.
        const QSContactPtr objEmpty = QSContact::Create();
        // The error is the one SetUserMobile raises for an empty text.
        ExpectContactError([&] { objEmpty->Clone(); }, QStringLiteral("User mobile was passed a non-local mobile"));
    }

    void destroyAndRemoveFromGroups()
    {
        const QSGroupPtr objAll = QSGroup::Create();
        const QSGroupPtr objFriends = QSGroup::Create();
        const QSGroupPtr objWork = QSGroup::Create();
        const QSContactPtr objContact = QSContact::Create();
        for (const QSGroupPtr &objGroup : {objAll, objFriends, objWork})
            objContact->AddToGroup(*objGroup);
        objContact->AddToGroup(*objFriends); // already a member: nothing
        QCOMPARE(objContact->GroupMembership().Count(), 3);

        // The group passed in is the one to keep; the contact leaves the others. Membership is
        // recorded on both sides, so the contact's count and each group's own view are checked
        // together.
        objContact->RemoveFromGroups(objAll.data());
        QCOMPARE(objContact->GroupMembership().Count(), 1);
        QVERIFY(objAll->IsMember(*objContact));
        QCOMPARE(objFriends->Count(), 0);
        QCOMPARE(objWork->Count(), 0);

        objFriends->Add(*objContact);
        // Unlike the call above, Destroy spares no group. The contact can still be read afterwards
        // because objContact holds a reference to it.
        objContact->Destroy();
        QCOMPARE(objContact->GroupMembership().Count(), 0);
        QCOMPARE(objAll->Count(), 0);
        QCOMPARE(objFriends->Count(), 0);
    }

    void destroyOfAContactOnlyGroupsHold()
    {
        // The groups hold the only reference: Destroy must not use the
        // contact after the last group let it go (the sanitizer build sees it).
        const QSGroupPtr objGroup = QSGroup::Create();
        const QSGroupPtr objOther = QSGroup::Create();
        // A raw pointer holds no reference, so the groups alone keep the contact alive. After
        // Destroy the pointer must not be used, and the checks ask only the groups.
        QSContact *objContact = new QSContact;
        objGroup->Add(*objContact);
        objOther->Add(*objContact);
        objContact->Destroy();
        QCOMPARE(objGroup->Count(), 0);
        QCOMPARE(objOther->Count(), 0);
    }

    void identitiesAreUniqueAmongLiveObjects()
    {
        // One set collects both kinds of identity, because contacts and groups share one range of
        // numbers. The vectors keep the objects alive; an ended object's number could be given out
        // again.
        QSet<qint32> colSeen;
        std::vector<QSContactPtr> colContacts;
        std::vector<QSGroupPtr> colGroups;
        for (int i = 0; i < 50; ++i) {
            colContacts.push_back(QSContact::Create());
            colGroups.push_back(QSGroup::Create());
            QVERIFY(colContacts.back()->ContactID() > 0);
            QVERIFY(!colSeen.contains(colContacts.back()->ContactID()));
            colSeen.insert(colContacts.back()->ContactID());
            QVERIFY(!colSeen.contains(colGroups.back()->GroupID()));
            colSeen.insert(colGroups.back()->GroupID());
        }
        QCOMPARE(Identities::FindContact(colContacts[3]->ContactID()), colContacts[3].data());
        QCOMPARE(Identities::FindGroup(colGroups[3]->GroupID()), colGroups[3].data());
        // A contact's identity looked up as a group must give null, not the contact treated as a
        // group.
        QCOMPARE(Identities::FindGroup(colContacts[3]->ContactID()), nullptr);
    }

    void registryFollowsManyCreationsAndEnds()
    {
        // Enough objects for the registry to grow several times, ended in a
        // scattered order, so look-ups cross the moved entries.
        std::vector<QSContactPtr> colContacts;
        for (int i = 0; i < 5000; ++i)
            colContacts.push_back(QSContact::Create());
        std::vector<qint32> colEnded;
        for (std::size_t i = 0; i < colContacts.size(); ++i) {
            // 7919 leaves remainder 2 when divided by 3, so the product is divisible by 3 only
            // when i is. Contacts 0, 3, 6 and so on stay, 1667 of the 5000, and the other 3333
            // end.
            if ((i * 7919) % 3 != 0) {
                // The identity has to be read before the reset, which empties the pointer and ends
                // the contact.
                colEnded.push_back(colContacts[i]->ContactID());
                colContacts[i].reset();
            }
        }
        for (const QSContactPtr &objContact : colContacts) {
            if (objContact)
                QCOMPARE(Identities::FindContact(objContact->ContactID()), objContact.data());
        }
        // Nothing has been created since these contacts ended, so their identities cannot have
        // been given out again and the look-up must return null.
        for (qint32 lngID : colEnded)
            QCOMPARE(Identities::FindContact(lngID), nullptr);
        QCOMPARE(Identities::FindContact(0), nullptr);
        QCOMPARE(Identities::FindContact(-7), nullptr);
    }

    // Identities from scattered starting points collide in the table, so
    // entries sit away from their home slots and move back as others end,
    // in every order: each live object is still found, no ended one is.
    void registryStaysRightUnderScatteredCreationsAndEnds()
    {
        // The fixed seed makes each run repeat the same sequence, so a failure can be reproduced.
        std::mt19937 objRandom(26);
        std::vector<QSContactPtr> colLive;
        std::vector<qint32> colEnded;
        // A failed comparison returns from this lambda only; the loops that call it carry on with
        // the failure recorded.
        const auto fnCheck = [&] {
            for (const QSContactPtr &objContact : colLive)
                QCOMPARE(Identities::FindContact(objContact->ContactID()), objContact.data());
            for (const qint32 lngID : colEnded) {
                const QSContact *objFound = Identities::FindContact(lngID);
                // An ended identity may since have gone to a newer contact, because the counter is
                // moved to random places. Finding an object is therefore allowed, provided it
                // carries the identity that was asked for.
                QVERIFY(!objFound || objFound->ContactID() == lngID);
            }
        };
        for (int lngStep = 0; lngStep < 30000; ++lngStep) {
            const quint32 lngPick = objRandom();
            // Three picks in five create a contact and two in five end one, so the live set grows
            // by about one in five steps, to roughly 6000 after 30000.
            if (colLive.empty() || lngPick % 5 < 3) {
                // Now and then the counter jumps to a random value from 1 to 2000000000; the added
                // 1 keeps it from being 0. Without the jumps the identities would simply run on
                // from one another.
                if (lngPick % 97 == 0)
                    Identities::SetNextForTesting(static_cast<qint32>(objRandom() % 2000000000u) + 1);
                colLive.push_back(QSContact::Create());
            } else {
                const std::size_t lngAt = objRandom() % colLive.size();
                colEnded.push_back(colLive[lngAt]->ContactID());
                // The last entry fills the gap, which avoids shifting the rest. Overwriting the
                // pointer drops the only reference and ends the contact; if the pick was already
                // the last entry, pop_back ends it.
                colLive[lngAt] = colLive.back();
                colLive.pop_back();
            }
            // A check walks the live and ended contacts alike, so it runs only six times, at steps
            // 4999, 9999 and on to 29999.
            if (lngStep % 5000 == 4999)
                fnCheck();
        }
        // Ended one by one in the order they were made, as a phone book ends.
        std::sort(colLive.begin(), colLive.end(), [](const QSContactPtr &objA, const QSContactPtr &objB) {
            // Live identities differ from one another, so the sort has no ties and the order of
            // ending is fully determined.
            return objA->ContactID() < objB->ContactID();
        });
        // Contacts end from the lowest identity upwards, with a check whenever the number left is
        // a multiple of 1000. The last 100 stay alive so that the final check still has entries to
        // find.
        while (colLive.size() > 100) {
            colEnded.push_back(colLive.front()->ContactID());
            colLive.erase(colLive.begin());
            if (colLive.size() % 1000 == 0)
                fnCheck();
        }
        fnCheck();
    }

    void identitiesWrapAndSkipLiveValues()
    {
        const QSContactPtr objHeld = QSContact::Create();
        // The counter coming round to a value still in use passes it by.
        Identities::SetNextForTesting(objHeld->ContactID());
        // The counter now points at the identity objHeld is using. Handing it out again would
        // leave two live objects under one number and make FindContact ambiguous.
        const QSContactPtr objNext = QSContact::Create();
        QVERIFY(objNext->ContactID() != objHeld->ContactID());
        QVERIFY(objNext->ContactID() > 0);

        Identities::SetNextForTesting(std::numeric_limits<qint32>::max());
        const QSGroupPtr objLast = QSGroup::Create();
        // The largest qint32, 2147483647, is itself a usable identity. Only the creation after it
        // has to wrap, and it must land on a positive value no live object holds, not on zero or a
        // negative number.
        QCOMPARE(objLast->GroupID(), std::numeric_limits<qint32>::max());
        const QSContactPtr objWrapped = QSContact::Create();
        QVERIFY(objWrapped->ContactID() > 0);
        QVERIFY(objWrapped->ContactID() != objLast->GroupID());
        QVERIFY(objWrapped->ContactID() != objHeld->ContactID());
        QVERIFY(objWrapped->ContactID() != objNext->ContactID());
    }
};

// Supplies main with a QCoreApplication and no GUI, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestContact)
#include "tst_contact.moc"
