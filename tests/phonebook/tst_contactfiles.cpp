// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PhoneBookTestData.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"
#include "phonebook/VCard.h"

#include "core/Encodings.h"
#include "core/Utils.h"

#include <QTest>

using namespace PhoneBookTestData;

namespace {

// The data rows name fixtures by bare file name, and the "import/" prefix is added here, so
// "contacts_21.vcf" is looked up as "import/contacts_21.vcf".
QString ImportFixture(const QString &strName)
{
    return kFixtures.Path(QStringLiteral("import/") + strName);
}

// "line:reason" of each skipped line.
QStringList DescribeSkipped(const QSImportReport &objReport)
{
    // The result keeps the order of colSkipped, so comparing it with a list also checks the order
    // in which lines were reported. The text of the skipped line is left out here;
    // headerlessLinesSayWhyTheyWereSkipped() looks at that.
    QStringList colLines;
    for (const QSImportReport::Skipped &objSkipped : objReport.colSkipped)
        colLines << QString::number(objSkipped.lngLine) + u':' + objSkipped.strReason;
    return colLines;
}

// These two are compared word for word with the reason the import gives, so rewording a reason
// there means changing it here too.
const QString kNoMobile = QStringLiteral("no mobile number");
const QString kUnknownCountry = QStringLiteral("country code not in the table");

} // namespace

// addColumn() and QFETCH store values in the metatype system, which has to know the enum. The
// macro must stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(QSImportReport::Format)

class TestContactFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each data row, so a row
    // starts with the table set up afresh. The expected country numbers rest on it: 44 where the
    // input names no country, 33 for a French number.
    void init() { UseTestCountries(); }
    // The country table is a global that outlives the test object, so it is emptied once the last
    // test has run.
    void cleanupTestCase() { gCountries.Clear(); }

    // Qt Test finds the rows of a test by the suffix "_data", so the two functions of a pair must
    // be renamed together.
    void readsExportedContactFiles_data();
    void readsExportedContactFiles();
    void headersAreRecognisedByTheirNames_data();
    void headersAreRecognisedByTheirNames();
    void headerlessTextIsReadAsParseContactsReadsIt_data();
    void headerlessTextIsReadAsParseContactsReadsIt();
    void headerlessLinesSayWhyTheyWereSkipped();
    void readsVCardDetails_data();
    void readsVCardDetails();
    void writesVCard30();
    void vCardExportReadsBackTheSameContacts();
    void vCardRoundTripKeepsSpacesOfNamesAndGroups();
    void leadingBracketedZeroIsTheTrunkZeroInEveryImport_data();
    void leadingBracketedZeroIsTheTrunkZeroInEveryImport();
};

// An expected contact is written "name|country|number|groups", with the groups joined by ";". A
// skipped entry is "line:reason". The column names and types here must match the QFETCH lines of
// the test that reads them.
void TestContactFiles::readsExportedContactFiles_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QSImportReport::Format>("format");
    QTest::addColumn<QStringList>("contacts");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<qint64>("otherNumbers");
    // Values streamed into a row are checked against the column's type. These constants have the
    // enum's type, and the last column needs qint64(2) because a plain 2 would be an int.
    const auto enmHeader = QSImportReport::Format::Header;
    const auto enmVCard = QSImportReport::Format::VCard;
    // The birthday and the nickname are no number, name or group; the
    // company names a contact that has no person's name; the home number
    // gives way to the mobile.
    QTest::newRow("Google, newer header")
        << "google_contacts.csv" << enmHeader
        << QStringList{"Ann Beth Archer|44|7971001234|Friends", "Jo Jones|44|07700 900123|Work;Friends",
                       QStringLiteral("Zoë Ångström|33|612345678|"), "Kay Kim|44|07700 900456|",
                       "Acme Taxis|44|07700 900789|"}
        << QStringList{"8:" + kNoMobile, "9:" + kUnknownCountry} << qint64(2);
    QTest::newRow("Google, older header")
        << "google_contacts_old.csv" << enmHeader
        << QStringList{"Ann Archer|44|7971001234|Friends", "Jo \"JJ\" Jones|44|07700 900123|Work;Friends",
                       QStringLiteral("Zoë Ångström|33|612345678|"), "Kay Kim|44|07700 900456|",
                       "Acme Taxis|44|07700 900789|"}
        << QStringList{"6:" + kNoMobile, "7:" + kUnknownCountry} << qint64(2);
    // The accented names come out right only if the bytes are decoded as Windows-1252 before the
    // text is parsed: ReadContacts() gets text, so the choice of encoding falls to
    // ReadContactFile().
    QTest::newRow("Outlook, Windows-1252")
        << "outlook_contacts.csv" << enmHeader
        << QStringList{"Ann Archer|44|07971 001234|Friends", QStringLiteral("Jürgen Müller|44|7700900124|Work"),
                       QStringLiteral("Café Noël|33|698765432|Friends;Work")}
        << QStringList{"5:" + kNoMobile} << qint64(2);
    // The last contact has a number that looks French but is expected under 44: without a dialling
    // code the number takes the default country and keeps its leading zero.
    QTest::newRow("vCard 2.1") << "contacts_21.vcf" << enmVCard
                               << QStringList{"Ann Archer|44|7971001234|Friends",
                                              QStringLiteral("Zoë Ångström|33|612345678|"),
                                              QStringLiteral("Jürgen Müller|44|07700 900125|Work;Friends"),
                                              QStringLiteral("Françoise Dupont-Lefèvre|44|0612345679|")}
                               << QStringList{"34:" + kNoMobile} << qint64(2);
    // "Friends, old" is one group whose name contains a comma, since ";" is what separates groups
    // in the expected text. The same goes for the comma in the name "Smith, Bob". The second name
    // is 50 characters long and ends in the middle of a phrase.
    QTest::newRow("vCard 3.0") << "contacts_30.vcf" << enmVCard
                               << QStringList{"Jo \"JJ\" Jones|44|07700 900123|Work;Friends, old",
                                              "Bartholomew Alexander Christopherson-Wainwright of|44|020 7946 0999|",
                                              "Smith, Bob|44|7700900654|Golf"}
                               << QStringList{"29:" + kNoMobile} << qint64(2);
    QTest::newRow("vCard 4.0") << "contacts_40.vcf" << enmVCard
                               << QStringList{"Dee Dunn|44|7700900126|Family",
                                              QStringLiteral("Zoë Ångström|33|123456789|Friends;Family")}
                               << QStringList{"9:" + kUnknownCountry} << qint64(2);
    // Folded by byte count, inside characters of two, three and four bytes.
    QTest::newRow("vCard folded inside characters")
        << "folded_inside_characters.vcf" << enmVCard
        << QStringList{QStringLiteral("Zoë Ångström|44|07700900001|Fründe"),
                       QStringLiteral("Café € Bar|44|07700900002|"), QStringLiteral("Kay 😀 Kim|44|07700900003|")}
        << QStringList{"21:" + kNoMobile} << qint64(0);
}

// The bytes of the fixture pass through ReadContactFile(), which gives the text, and then
// ReadContacts(), which picks the format and fills the book.
void TestContactFiles::readsExportedContactFiles()
{
    QFETCH(QString, fixture);
    QFETCH(QSImportReport::Format, format);
    QFETCH(QStringList, contacts);
    QFETCH(QStringList, skipped);
    QFETCH(qint64, otherNumbers);
    QSPhoneBook objBook;
    // Read as the import dialog reads the file.
    const QSImportReport objReport = objBook.ReadContacts(QSPhoneBook::ReadContactFile(ImportFixture(fixture)));
    // The format comes first because QCOMPARE leaves the function on failure: a file taken for the
    // wrong format is then reported as such, and not as a puzzling difference in contacts.
    QCOMPARE(objReport.enmFormat, format);
    QCOMPARE(Describe(objBook), contacts);
    QCOMPARE(objReport.lngContacts, contacts.size());
    QCOMPARE(DescribeSkipped(objReport), skipped);
    QCOMPARE(objReport.lngOtherNumbers, otherNumbers);
}

void TestContactFiles::headersAreRecognisedByTheirNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("contacts");
    QTest::addColumn<QStringList>("skipped");
    // "NAME", "mobile" and "GROUPS" show that the case of a column name does not matter. The
    // groups cell is split at ";" into Friends and Golf.
    QTest::newRow("hand-made, any case") << "NAME,mobile,GROUPS\nBob Smith,07700 900123,Friends;Golf\n"
                                         << QStringList{"Bob Smith|44|07700 900123|Friends;Golf"} << QStringList{};
    // The guess would take the middle name for groups and the date for the number.
    QTest::newRow("columns in any order") << "Groups,Phone,Name,Born\nWork,07700 900123,\"Smith, Bob\",1990-01-01\n"
                                          << QStringList{"Smith, Bob|44|07700 900123|Work"} << QStringList{};
    // The mobile column wins although the phone column comes first and holds a usable number.
    QTest::newRow("mobile before phone") << "Name,Phone,Mobile\nBob,020 7946 0018,07700 900123\n"
                                         << QStringList{"Bob|44|07700 900123|"} << QStringList{};
    // "n/a" does not make the row a skipped line: the search goes on to the next phone column and
    // finds 07700 900123 there.
    QTest::newRow("a phone that is no number is passed over") << "Name,Mobile,Phone\nBob,n/a,07700 900123\n"
                                                              << QStringList{"Bob|44|07700 900123|"} << QStringList{};
    // The separator is the tab and the quotes are not part of the column names. Marie's country
    // cell gives 33; Bob's is empty, so his number falls back to 44.
    QTest::newRow("tab-separated, quoted header")
        << "\"Name\"\t\"Mobile\"\t\"Country\"\nMarie\t0612345678\t33\nBob\t07700 900123\t\n"
        << QStringList{"Marie|33|0612345678|", "Bob|44|07700 900123|"} << QStringList{};
    QTest::newRow("blank rows are no skipped lines")
        << "Name,Mobile\r\n,\r\n\r\nNo Number,\r\nBob,07700900123\r\n"
        << QStringList{"Bob|44|07700900123|"} << QStringList{"4:" + kNoMobile};
    QTest::newRow("no name gives the number as name") << "Name,Mobile\n,07700900123\n"
                                                      << QStringList{"07700900123|44|07700900123|"} << QStringList{};
    QTest::newRow("quoted line break counts as a line")
        << "Name,Notes,Mobile\n\"Bob\",\"two\nlines\",\nJo,,+999 123456\n"
        << QStringList{} << QStringList{"2:" + kNoMobile, "4:" + kUnknownCountry};
    // The groups cell is split at ":::", the "* " label and myContacts are dropped, and the
    // repeated Golf is kept once, which leaves just "Golf".
    QTest::newRow("Google labels") << "Name,Phone 1 - Type,Phone 1 - Value,Group Membership\n"
                                      "Bob,* Mobile,07700 900123,* myContacts ::: Golf ::: Golf\n"
                                   << QStringList{"Bob|44|07700 900123|Golf"} << QStringList{};
    // With ";" as the separator, the comma in the unquoted "Smith, Bob" belongs to the name, while
    // "Jo; Jones" needs its quotes. Her +33 is split off as the country, which leaves 612345678.
    QTest::newRow("semicolons, as spreadsheets save where the comma is the decimal sign")
        << "Name;Mobile;Groups\r\nSmith, Bob;07700 900123;Friends\r\n\"Jo; Jones\";+33 612345678;\r\n"
        << QStringList{"Smith, Bob|44|07700 900123|Friends", "Jo; Jones|33|612345678|"} << QStringList{};
    // The header alone settles the separator, so the semicolons in the row below stay part of the
    // name and the notes.
    QTest::newRow("commas win over semicolons in the header")
        << "Name,Mobile,Notes\nBob;Smith,07700 900123,a;b\n"
        << QStringList{"Bob;Smith|44|07700 900123|"} << QStringList{};
    // Bob's row has a company too, but it is used only when both name cells are empty.
    QTest::newRow("company when there is no person's name")
        << "First Name,Last Name,Company,Mobile Phone\n,,Acme Taxis,07700 900123\nBob,,Acme Taxis,07700 900124\n"
        << QStringList{"Acme Taxis|44|07700 900123|", "Bob|44|07700 900124|"} << QStringList{};
    // All three columns hold a usable number. The primary phone is the last of them and still
    // wins, so the choice does not follow the order of the columns.
    QTest::newRow("Outlook order") << "First Name,Last Name,Business Phone,Home Phone,Primary Phone\n"
                                      "Bob,Smith,07700 900003,07700 900002,07700 900001\n"
                                   << QStringList{"Bob Smith|44|07700 900001|"} << QStringList{};
}

void TestContactFiles::headersAreRecognisedByTheirNames()
{
    QFETCH(QString, text);
    QFETCH(QStringList, contacts);
    QFETCH(QStringList, skipped);
    QSPhoneBook objBook;
    const QSImportReport objReport = objBook.ReadContacts(text);
    // Without this check a row could pass through the guess for headerless text, which may well
    // find the same contacts.
    QCOMPARE(objReport.enmFormat, QSImportReport::Format::Header);
    QCOMPARE(Describe(objBook), contacts);
    QCOMPARE(DescribeSkipped(objReport), skipped);
}

void TestContactFiles::headerlessTextIsReadAsParseContactsReadsIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("contacts");
    // The separator is found line by line: a comma in the first, tabs in the second. The short
    // number 33 before the phone number is read as the country, and the last line needs no line
    // end.
    QTest::newRow("plain lines") << "Bob Smith,07700900123\r\nMarie\t33\t0612345678"
                                 << QStringList{"Bob Smith|44|07700900123|", "Marie|33|0612345678|"};
    // A header that names no phone column is just a line without a number.
    QTest::newRow("name but no phone column")
        << "Name,E-mail\nBob,07700900123,Friends" << QStringList{"Bob|44|07700900123|Friends"};
    // With no name column the text is not read by its header. The guess takes the field that is no
    // number as the name, so "Friends" becomes the name and not a group.
    QTest::newRow("phone but no name column") << "Mobile,Group\n07700900123,Friends\n"
                                              << QStringList{"Friends|44|07700900123|"};
    // The column line begins with "# Name" and so does not count as a header; both "#" lines are
    // passed over. "+447700900123" is split into the country 44 and the number 7700900123.
    QTest::newRow("this program's export")
        << "\"# 1 contacts exported\"\r\n\"# Name\",\"Mobile\"\r\n\"Bob\",\"+447700900123\""
        << QStringList{"Bob|44|7700900123|"};
}

// The same text goes through ParseContacts() and ReadContacts() into separate books, which must
// end up alike. Comparing with the fixed list as well catches a change that alters both ways of
// reading equally.
void TestContactFiles::headerlessTextIsReadAsParseContactsReadsIt()
{
    QFETCH(QString, text);
    QFETCH(QStringList, contacts);
    QSPhoneBook objGuessed;
    objGuessed.ParseContacts(text);
    QSPhoneBook objBook;
    const QSImportReport objReport = objBook.ReadContacts(text);
    QCOMPARE(objReport.enmFormat, QSImportReport::Format::Guessed);
    QCOMPARE(Describe(objBook), contacts);
    QCOMPARE(Describe(objBook), Describe(objGuessed));
    QCOMPARE(objReport.lngContacts, contacts.size());
}

void TestContactFiles::headerlessLinesSayWhyTheyWereSkipped()
{
    QSPhoneBook objBook;
    const QSImportReport objReport =
        objBook.ReadContacts("Nobody\r\n# note\r\n\r\nBob,07700900123\r\nBad,+999123456\r\nJo,33,0612345678");
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    QCOMPARE(Describe(objBook), (QStringList{"Bob|44|07700900123|", "Jo|33|0612345678|"}));
    QCOMPARE(DescribeSkipped(objReport), (QStringList{"1:" + kNoMobile, "5:" + kUnknownCountry}));
    // Index 1 exists because the comparison above has already returned unless there were exactly
    // two entries. The text is the whole line as it was given, without its line end.
    QCOMPARE(objReport.colSkipped.at(1).strText, QStringLiteral("Bad,+999123456"));
    QCOMPARE(objReport.lngContacts, 2);
}

void TestContactFiles::readsVCardDetails_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("contacts");
    const QString strBegin = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\n");
    const QString strEnd = QStringLiteral("END:VCARD\r\n");
    // Unfolding removes the line break and exactly one space or tab after it: "Bo", "b Smi" and
    // "th" join to "Bob Smith". Keeping that character would put a gap into the name, and removing
    // more would lose spaces that belong to it.
    QTest::newRow("fold with a tab, no space kept")
        << strBegin + "FN:Bo\r\n\tb Smi\r\n th\r\nTEL:07700900123\r\n" + strEnd
        << QStringList{"Bob Smith|44|07700900123|"};
    // N lists family name, given name, additional names, prefix and suffix. The name shown is put
    // together in reading order, so "Smith;Bob;Arthur;Dr.;Jr." becomes "Dr. Bob Arthur Smith Jr.".
    QTest::newRow("N when there is no FN") << strBegin + "N:Smith;Bob;Arthur;Dr.;Jr.\r\nTEL:07700900123\r\n" + strEnd
                                           << QStringList{"Dr. Bob Arthur Smith Jr.|44|07700900123|"};
    // The doubled backslashes are C++ escapes, so the card holds "\;", "\," and "\\". CATEGORIES
    // must be split before it is unescaped: "x\,y,z" gives the groups "x,y" and "z", not three.
    QTest::newRow("escapes") << strBegin + "FN:a\\;b\\,c\\\\d\r\nTEL:07700900123\r\nCATEGORIES:x\\,y,z\r\n" + strEnd
                             << QStringList{"a;b,c\\d|44|07700900123|x,y;z"};
    // An empty item between commas is the group "" the export writes; a
    // spare ";" of older writers names no group.
    QTest::newRow("categories with semicolons and an empty item")
        << strBegin + "FN:Bob\r\nTEL:07700900123\r\nCATEGORIES:;Work;;Golf,,\\;Friends\r\n" + strEnd
        << QStringList{"Bob|44|07700900123|Work;Golf;;Friends"};
    // The home number is passed over, CELL is found inside the list "VOICE,CELL", and the later
    // cell number no longer replaces 07700900002.
    QTest::newRow("first cell number wins")
        << strBegin +
               "FN:Bob\r\nTEL;TYPE=HOME:07700900001\r\nTEL;TYPE=VOICE,CELL:07700900002\r\n"
               "TEL;TYPE=CELL:07700900003\r\n" +
               strEnd
        << QStringList{"Bob|44|07700900002|"};
    // The "item2." before the property name is a group label of the vCard format, not part of the
    // name; names and parameters are matched without regard to case.
    QTest::newRow("grouped property and lower case")
        << strBegin + "fn:Bob\r\nitem2.tel;type=cell:07700900123\r\n" + strEnd << QStringList{"Bob|44|07700900123|"};
    // The inner END:VCARD must close only the agent's card: Bob's own number comes after it, and
    // the agent's cell number must not become his.
    QTest::newRow("an agent's card is not a contact")
        << strBegin +
               "FN:Bob\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Agent\r\nTEL;CELL:07700900999\r\nEND:VCARD\r\n"
               "TEL:07700900123\r\n" +
               strEnd
        << QStringList{"Bob|44|07700900123|"};
    // Neither the mark nor an empty line before BEGIN:VCARD may keep the text from being
    // recognised as a vCard.
    QTest::newRow("byte order mark, blank lines first")
        << QStringLiteral("\xFEFF\r\n") + strBegin + "FN:Bob\r\nTEL:07700900123\r\n" + strEnd
        << QStringList{"Bob|44|07700900123|"};
    // There is no END:VCARD and no last line break, so the contact has to be stored when the text
    // runs out.
    QTest::newRow("unfinished last card")
        << strBegin + "FN:Bob\r\nTEL:07700900123" << QStringList{"Bob|44|07700900123|"};
    // The two literals join to "Ren=E9 =80". In Windows-1252 the byte E9 is "é" and 80 is "€"; in
    // Latin-1 the latter would be a control character, so the row shows that the CHARSET is
    // honoured.
    QTest::newRow("quoted-printable Windows-1252")
        << QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE;CHARSET=WINDOWS-1252:Ren=E9 "
                          "=80\r\nTEL;CELL:07700900123\r\nEND:VCARD\r\n")
        << QStringList{QStringLiteral("René €|44|07700900123|")};
}

void TestContactFiles::readsVCardDetails()
{
    QFETCH(QString, text);
    QFETCH(QStringList, contacts);
    QSPhoneBook objBook;
    const QSImportReport objReport = objBook.ReadContacts(text);
    QCOMPARE(objReport.enmFormat, QSImportReport::Format::VCard);
    QCOMPARE(Describe(objBook), contacts);
}

void TestContactFiles::writesVCard30()
{
    QSPhoneBook objBook;
    // The name and the first group hold characters that have a meaning in vCard, so they must be
    // escaped; the comma between the two groups must not be.
    AddContact(objBook, QStringLiteral("Smith, Bob; \"B\""), 44, QStringLiteral("07700 900123"),
               {QStringLiteral("Golf, Tuesdays"), QStringLiteral("Work")});
    AddContact(objBook, QStringLiteral("Zoë Ångström-Åkesson-Österberg-Ölander-Ek"), 33, QStringLiteral("0612345678"));
    const QByteArray bytWritten = VCard::Write(objBook);
    // The bytes are compared as a whole, which fixes the order of properties and the line ends
    // too. The name is not taken apart: it goes complete into the second field of N. Numbers are
    // written in international form, so 07700 900123 becomes +447700900123. The second contact has
    // no groups and therefore no CATEGORIES line.
    QCOMPARE(bytWritten,
             QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\n"
                        "FN:Smith\\, Bob\\; \"B\"\r\n"
                        "N:;Smith\\, Bob\\; \"B\";;;\r\n"
                        "TEL;TYPE=CELL:+447700900123\r\n"
                        "CATEGORIES:Golf\\, Tuesdays,Work\r\n"
                        "END:VCARD\r\n"
                        "BEGIN:VCARD\r\nVERSION:3.0\r\n"
                        "FN:Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m-\xC3\x85kesson-\xC3\x96sterberg-\xC3\x96lander-Ek\r\n"
                        "N:;Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m-\xC3\x85kesson-\xC3\x96sterberg-\xC3\x96lander-Ek;;;\r\n"
                        "TEL;TYPE=CELL:+33612345678\r\n"
                        "END:VCARD\r\n"));
}

void TestContactFiles::vCardExportReadsBackTheSameContacts()
{
    QSPhoneBook objBook;
    AddContact(objBook, QStringLiteral("Smith, Bob; \"B\""), 44, QStringLiteral("07700 900123"),
               {QStringLiteral("Golf, Tuesdays"), QStringLiteral("Work")});
    AddContact(objBook, QStringLiteral("Zoë Ångström"), 33, QStringLiteral("0612345678"), {QStringLiteral("Work")});
    // Long enough that its lines fold, with a character of two bytes at the fold.
    AddContact(objBook, QStringLiteral("Bartholomew Christopherson-Wainwright-Ångströmsson"), 44,
               QStringLiteral("7700900456"), {QString(40, u'ö') + QStringLiteral("-group")});
    const QByteArray bytWritten = VCard::Write(objBook);
    // replace() changes the array in place, so it works on a copy and bytWritten stays as written
    // for the import below. With the carriage returns gone, the size of a piece is the length of
    // the line without its line end.
    for (const QByteArray &bytLine : QByteArray(bytWritten).replace("\r\n", "\n").split('\n')) {
        QVERIFY2(bytLine.size() <= 75, bytLine.constData());
        // Each line has to be valid on its own, which it is only if no fold cuts through a
        // character.
        QVERIFY(Encodings::IsValidUtf8(bytLine));
    }
    // A line break followed by a space is a continuation line, so this makes sure the data really
    // caused a fold.
    QVERIFY(bytWritten.contains("\r\n "));

    QSPhoneBook objBack;
    const QSImportReport objReport = objBack.ReadContacts(QString::fromUtf8(bytWritten));
    QVERIFY(objReport.colSkipped.empty());
    QStringList colBefore;
    QStringList colAfter;
    // The international form is compared because the stored number may change on the way: 07700
    // 900123 is written as +447700900123 and loses its space and leading zero, yet remains the
    // same number.
    for (const QSContactPtr &objContact : objBook.AllContacts())
        colBefore << objContact->Name() + u'|' + objContact->InternationalMobile();
    for (const QSContactPtr &objContact : objBack.AllContacts())
        colAfter << objContact->Name() + u'|' + objContact->InternationalMobile();
    QCOMPARE(colAfter, colBefore);
    QCOMPARE(DescribeMemberships(objBack), DescribeMemberships(objBook));
}

void TestContactFiles::vCardRoundTripKeepsSpacesOfNamesAndGroups()
{
    QSPhoneBook objBook;
    // The spaces around the name and before "Work" are part of the stored text; an import that
    // trims values would lose them, and " Work" would merge with the "Work" of later contacts.
    AddContact(objBook, QStringLiteral(" Bob Smith "), 44, QStringLiteral("07700900123"), {QStringLiteral(" Work")});
    // A name cut at the stored length after a space ends in one.
    AddContact(objBook, QStringLiteral("Ann Lee ") + QString(42, u'x'), 44, QStringLiteral("07700900124"),
               {QStringLiteral("Golf "), QStringLiteral("Work")});
    // This name consists of spaces only, and the group has a space on either side of a comma that
    // must be escaped.
    AddContact(objBook, QStringLiteral("  "), 33, QStringLiteral("0612345678"), {QStringLiteral(" , ")});
    // The group "" a phone book file or a pasted line can make (found by fuzzing).
    AddContact(objBook, QStringLiteral("Cy"), 44, QStringLiteral("07700900125"), {QString()});
    // The empty group comes last, so the text after the final comma counts as an item even though
    // nothing is there. For Cy above, a lone empty group must stay distinct from having no groups,
    // for which the export writes no CATEGORIES line.
    AddContact(objBook, QStringLiteral("Di"), 44, QStringLiteral("07700900126"), {QStringLiteral("Work"), QString()});
    QSPhoneBook objBack;
    const QSImportReport objReport = objBack.ReadContacts(QString::fromUtf8(VCard::Write(objBook)));
    QVERIFY(objReport.colSkipped.empty());
    QCOMPARE(DescribeMemberships(objBack), DescribeMemberships(objBook));
    // Both sides of the comparison above come from the same helper, so a helper that dropped
    // spaces would hide their loss. The literal text rules that out.
    QCOMPARE(DescribeMemberships(objBack).at(0), QStringLiteral(" Bob Smith =< Work>"));
    // Groups are shared by name, not made again for each contact.
    QCOMPARE(objBack.Groups().Count(), objBook.Groups().Count());
}

void TestContactFiles::leadingBracketedZeroIsTheTrunkZeroInEveryImport_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSImportReport::Format>("format");
    QTest::addColumn<QString>("international");
    // The card is complete except for the number, which the rows put between the two parts.
    const QString strBegin = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nTEL;TYPE=CELL:");
    const QString strEnd = QStringLiteral("\r\nEND:VCARD\r\n");
    const auto enmGuessed = QSImportReport::Format::Guessed;
    const auto enmHeader = QSImportReport::Format::Header;
    const auto enmVCard = QSImportReport::Format::VCard;
    // The zero is tried with and without spaces inside the brackets, and with a hyphen as well as
    // spaces in the rest of the number.
    for (const QString &strNumber : {QStringLiteral("(0)7700-900321"), QStringLiteral("( 0 ) 7700 900321")}) {
        // The same number goes through all three ways of reading. "+" binds tighter than "<<", so
        // the joined text is streamed as one value.
        QTest::addRow("guessed: %s", qPrintable(strNumber)) << "Ann," + strNumber << enmGuessed << "+447700900321";
        QTest::addRow("by column: %s", qPrintable(strNumber)) << "Name,Mobile\nAnn," + strNumber + "\n"
                                                              << enmHeader << "+447700900321";
        QTest::addRow("vCard: %s", qPrintable(strNumber))
            << strBegin + strNumber + strEnd << enmVCard << "+447700900321";
    }
    // The country given in its own field decides the result: the bracketed zero goes and 33 is put
    // before 612345678.
    QTest::newRow("guessed, with a country") << "Ann,33,(0)612345678" << enmGuessed << "+33612345678";
    QTest::newRow("by column, with a country") << "Name,Mobile,Country\nAnn,(0)612345678,33\n"
                                               << enmHeader << "+33612345678";
    // After a dialling code the "(0)" is the zero left out from abroad.
    QTest::newRow("guessed, international") << "Ann,+44 (0)7700 900321" << enmGuessed << "+447700900321";
    // "0044" is read like "+44", and the zero in brackets after it is dropped as well.
    QTest::newRow("by column, international") << "Name,Mobile\nAnn,0044 (0)7700 900321\n"
                                              << enmHeader << "+447700900321";
    QTest::newRow("vCard, international") << strBegin + "+44 (0)7700 900321" + strEnd << enmVCard << "+447700900321";
}

// Each row must give one contact with the expected international number. An import that merely
// dropped "(0)" would be left with 7700 900321, which could be read as dialling code 7 followed by
// 700900321; the zero therefore also has to mark the number as a national one.
void TestContactFiles::leadingBracketedZeroIsTheTrunkZeroInEveryImport()
{
    QFETCH(QString, text);
    QFETCH(QSImportReport::Format, format);
    QFETCH(QString, international);
    // Without the zero the number reads as beginning with this dialling code.
    gCountries.Add(QStringLiteral("Ruritania"), 7, false);
    QSPhoneBook objBook;
    const QSImportReport objReport = objBook.ReadContacts(text);
    QCOMPARE(objReport.enmFormat, format);
    // The count is checked before front() is used below, because front() on an empty list is
    // undefined.
    QCOMPARE(objBook.AllContacts().Count(), 1);
    QCOMPARE(objBook.AllContacts().Contacts().front()->InternationalMobile(), international);
    // ParseContacts() is the reader for text without a header, so only the guessed rows are given
    // to it.
    if (format == QSImportReport::Format::Guessed) {
        // The phone book file's own reader of imported lines, as the paste of lines uses it.
        QSPhoneBook objParsed;
        objParsed.ParseContacts(text);
        QCOMPARE(objParsed.AllContacts().Contacts().front()->InternationalMobile(), international);
    }
}

// The macro supplies main(). The class with Q_OBJECT is defined in a source file, so the output of
// moc is included after it; without that the program would not link.
QTEST_MAIN(TestContactFiles)
#include "tst_contactfiles.moc"
