// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PhoneBookTestData.h"
#include "TestFolders.h"
#include "core/QSError.h"
#include "core/Utils.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace PhoneBookTestData;

// Checks how free-form text becomes phone book contacts, and how those contacts fare when saved,
// reopened, copied into another phone book or exported. Most tests feed text to ParseContacts and
// compare what Describe or DescribeMemberships writes out with an expected list, so the order of
// contacts counts as well as their content. Splitting a number into dialling code and national
// part depends on the global gCountries, so a test that needs a further code has to add it before
// it parses. The tests that write files do so under a TestFolders object of their own, and the
// failure tests expect a QSError.
class TestContactImport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row too, not just once per function. The rows rely on
    // that: "bare national, no code" expects nothing from the same text that gives a contact one
    // row earlier, where code 7 was added to the global list.
    void init() { UseTestCountries(); }
    void cleanupTestCase() { gCountries.Clear(); }

    void parseContacts_data()
    {
        QTest::addColumn<QString>("strText");
        QTest::addColumn<qint16>("intExtraCountry");
        // One string per contact: name, dialling code, mobile and group names, parted by bars. The
        // group names are joined with semicolons, and the last part is empty for a contact in no
        // group of its own.
        QTest::addColumn<QStringList>("colContacts");
        const qint16 intNone = 0;
        QTest::newRow("name and number") << "Bob Smith,07700900123" << intNone
                                         << QStringList{"Bob Smith|44|07700900123|"};
        // With no text field to serve as name, the mobile doubles as one, with its space kept as
        // typed.
        QTest::newRow("number becomes name")
            << "07700 900123" << intNone << QStringList{"07700 900123|44|07700 900123|"};
        // The plus sign and 44 go into the dialling code, and the national part stays without a
        // trunk zero: 7700900123, not 07700900123.
        QTest::newRow("international") << "Bob Smith, +44 7700 900123" << intNone
                                       << QStringList{"Bob Smith|44|7700900123|"};
        // A tab parts fields as a comma does. The short number 33 is taken as the dialling code of
        // the mobile; without such a field a national number gets 44.
        QTest::newRow("tabs and a dialling code")
            << "Marie\t33\t0612345678" << intNone << QStringList{"Marie|33|0612345678|"};
        QTest::newRow("group field") << "Bob,07700900123,Friends" << intNone
                                     << QStringList{"Bob|44|07700900123|Friends"};
        // The comma inside the quotes still splits, giving Smith, Bob and the number. The first
        // text field is the name and the next one a group name, even though it stands before the
        // mobile.
        QTest::newRow("quotes mean nothing")
            << "\"Smith, Bob\",\"07700900123\"" << intNone << QStringList{"Smith|44|07700900123|Bob"};
        QTest::newRow("comment") << "# just a comment" << intNone << QStringList{};
        QTest::newRow("no mobile") << "Bob Smith" << intNone << QStringList{};
        QTest::newRow("comment after data")
            << "  Bob,07700900123 # from work" << intNone << QStringList{"Bob|44|07700900123|"};
        QTest::newRow("blank, spaces, tabs only") << "\r\n   \r\n\t\t\r\n  \t \r\n" << intNone << QStringList{};
        // The first mobile stays the mobile, and the second fills the empty place of the name.
        QTest::newRow("two mobiles, no name")
            << "07700900123,07700900456" << intNone << QStringList{"07700900456|44|07700900123|"};
        // Here the name is already taken, so the second mobile moves on to the next free place and
        // becomes a group name.
        QTest::newRow("two mobiles after a name")
            << "Bob,07700900123,07700900456" << intNone << QStringList{"Bob|44|07700900123|07700900456"};
        // 123 is read as a dialling code but is not in the list. It is spent all the same: it
        // becomes neither name nor group, the country falls back to 44 and the mobile serves as
        // name.
        QTest::newRow("unknown dialling code used up")
            << "123,07700900123" << intNone << QStringList{"07700900123|44|07700900123|"};
        // Without a leading zero or plus sign the number is matched against the known codes: 7 is
        // split off and 700900123 is left. The name keeps the full text.
        QTest::newRow("bare national, code in list")
            << "7700900123" << qint16(7) << QStringList{"7700900123|7|700900123|"};
        // No listed code begins this number, so it does not count as a mobile, and a line without
        // a mobile gives no contact.
        QTest::newRow("bare national, no code") << "7700900123" << intNone << QStringList{};
        QTest::newRow("several groups") << "Bob,07700900123,Friends;Family" << intNone
                                        << QStringList{"Bob|44|07700900123|Friends;Family"};
        // An LF ends a line as CR LF does, unless it is inside double quotes.
        QTest::newRow("LF alone ends a line")
            << "Bob,07700900123\nJo,07700900456" << intNone << QStringList{"Bob|44|07700900123|", "Jo|44|07700900456|"};
        QTest::newRow("LF alone, ended by LF") << "Bob,07700900123\nJo,07700900456\n"
                                               << intNone << QStringList{"Bob|44|07700900123|", "Jo|44|07700900456|"};
        QTest::newRow("LF and CR LF mixed, blank LF lines")
            << "\nBob,07700900123\r\n\n\nJo,07700900456\r\nAl,07700900789\n"
            << intNone << QStringList{"Bob|44|07700900123|", "Jo|44|07700900456|", "Al|44|07700900789|"};
        QTest::newRow("LF inside quotes stays in the line")
            << "\"Bob\nSmith\",07700900123,\"Fri\nends\"\nJo,07700900456" << intNone
            << QStringList{"Bob Smith|44|07700900123|Fri ends", "Jo|44|07700900456|"};
        // The quote opened before Bob is never closed on its line, yet it cannot swallow the next
        // one: two contacts come out, not one.
        QTest::newRow("CR LF ends a line inside quotes too")
            << "\"Bob,07700900123\r\nJo\",07700900456" << intNone
            << QStringList{"Bob|44|07700900123|", "Jo|44|07700900456|"};
        QTest::newRow("LF in a comment ends it") << "# header\nBob,07700900123 # note\nJo,07700900456" << intNone
                                                 << QStringList{"Bob|44|07700900123|", "Jo|44|07700900456|"};
        // A lone CR stays in its line; names and group names take a space.
        QTest::newRow("CR alone is one line")
            << "Bob,07700900123\rJo,07700900456" << intNone << QStringList{"Bob|44|07700900456|07700900123 Jo"};
        // The name is not trimmed after the replacement, so the space stays at its end.
        QTest::newRow("CR kept in a name becomes a space")
            << "Bob Smith\r,07700900123" << intNone << QStringList{"Bob Smith |44|07700900123|"};
        // A national part the user mobile setter refuses would not survive
        // a save and reopen.
        QTest::newRow("international number whose rest is no local number") << "X,70000" << qint16(7) << QStringList{};
        // Taking 44 off leaves 00, which is refused as a national number, so the whole line is
        // dropped.
        QTest::newRow("international number that leaves 00") << "B,+4400" << intNone << QStringList{};
        // Taking 7 off leaves 7001234, which is accepted, whereas 70000 above leaves 0000 and is
        // dropped.
        QTest::newRow("international number that leaves a local number")
            << "X,77001234" << qint16(7) << QStringList{"X|7|7001234|"};
        // Nobody has no mobile and +999123456 begins with no listed code. Both lines are skipped
        // without an error, and the lines after them are still read.
        QTest::newRow("bad lines do not stop the rest")
            << "Nobody\r\nBob,07700900123\r\nBad,+999123456\r\nJo,33,0612345678" << intNone
            << QStringList{"Bob|44|07700900123|", "Jo|33|0612345678|"};
        // A phone book file line whose number lost its trunk zero reads as
        // international.
        QTest::newRow("phone book line, no trunk zero")
            << "\"X\",44,\"7700900123\",\"Work\"" << qint16(7) << QStringList{"X|7|700900123|Work"};
    }
    void parseContacts()
    {
        QFETCH(QString, strText);
        QFETCH(qint16, intExtraCountry);
        QFETCH(QStringList, colContacts);
        // Zero stands for no extra code. The code has to be in the list before ParseContacts runs,
        // since numbers are split while parsing.
        if (intExtraCountry != 0)
            gCountries.Add(QStringLiteral("Extra"), intExtraCountry, false);
        QSPhoneBook objBook;
        objBook.ParseContacts(strText);
        QCOMPARE(Describe(objBook), colContacts);
    }

    // Whatever an import parses, saving and reopening gives back: a line the
    // file could not keep gives no contact.
    void parsedContactsSurviveASaveAndReopen_data()
    {
        QTest::addColumn<QString>("strText");
        // Each entry is a contact's name, an equals sign and its group names in angle brackets, so
        // an empty group name (<>) can be told from no group at all.
        QTest::addColumn<QStringList>("colMemberships");
        QTest::addColumn<QStringList>("colGroups");
        const QString strLong(60, u'g');
        const QString strCut(50, u'g');
        // Group names are cut to 50 characters. The names of 60, 55 and 50 letters all end up the
        // same, so A, B and C share one group instead of making three.
        QTest::newRow("long group names")
            << "A,07700900001," + strLong + "\nB,07700900002," + strLong.first(55) + ";Work\nC,07700900003," + strCut
            << QStringList{"A=<" + strCut + ">", "B=<" + strCut + "><Work>", "C=<" + strCut + ">"}
            << QStringList{"Everyone", strCut, "Work"};
        // A lone semicolon has an empty name on both sides but gives a single membership in one
        // group with an empty name. A field that is just a pair of quotes gives no group.
        QTest::newRow("empty group names")
            << "A,07700900001,;\nB,07700900002,Work;\nC,07700900003,\"\"" << QStringList{"A=<>", "B=<Work><>", "C="}
            << QStringList{"Everyone", "", "Work"};
        // CR and LF both turn into a space, so the two spellings of the group name meet in one
        // group, "Wo rk".
        QTest::newRow("line breaks in names")
            << "Bob Smith\r,07700900001,Wo\rrk\r\n\"Ann\nMarie\",07700900002,\"Wo\nrk\""
            << QStringList{"Bob Smith =<Wo rk>", "Ann Marie=<Wo rk>"} << QStringList{"Everyone", "Wo rk"};
        // X would keep 0000 and Z 00, so both lines are dropped; Y keeps 7001234.
        QTest::newRow("national part the file cannot keep")
            << "X,70000\nY,77001234\nZ,+4400" << QStringList{"Y="} << QStringList{"Everyone"};
    }
    void parsedContactsSurviveASaveAndReopen()
    {
        QFETCH(QString, strText);
        QFETCH(QStringList, colMemberships);
        QFETCH(QStringList, colGroups);
        gCountries.Add(QStringLiteral("Extra"), 7, false);
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QSPhoneBook objBook;
        objBook.ParseContacts(strText);
        QCOMPARE(DescribeMemberships(objBook), colMemberships);
        objBook.OpenPhoneBook(strPath); // missing: written from memory
        // Taken before the reopening below, as the reference for the second save.
        const QByteArray bytSaved = ReadFile(strPath);
        // Closing leaves the contacts in memory: objBook is still described and imported from
        // further down.
        objBook.ClosePhoneBook();

        QSPhoneBook objBack;
        objBack.OpenPhoneBook(strPath);
        QCOMPARE(Describe(objBack), Describe(objBook));
        QCOMPARE(DescribeMemberships(objBack), colMemberships);
        QStringList colNames;
        // Groups are compared in order: Everyone comes first, then the others as they were first
        // met in the text.
        for (const QSGroup *objGroup : objBack.Groups())
            colNames << objGroup->Name();
        QCOMPARE(colNames, colGroups);
        // Saving what was just read must give the same bytes, so repeated opening and saving
        // cannot slowly change a file.
        objBack.SavePhoneBook();
        QCOMPARE(ReadFile(strPath), bytSaved);

        // And every contact can be copied into another phone book.
        QSPhoneBook objTarget;
        // Import clones each contact, and a clone raises an error on a mobile it does not accept,
        // so a bad number let through by parsing would end the test here.
        objTarget.Import(objBook, nullptr);
        QCOMPARE(objTarget.AllContacts().Count(), objBook.AllContacts().Count());
    }

    void parseOnlyAdds()
    {
        QSPhoneBook objBook;
        AddContact(objBook, QStringLiteral("Already"), 44, QStringLiteral("07700900000"));
        objBook.Groups().CreateGroup(QStringLiteral("Friends"));
        objBook.ParseContacts(QStringLiteral("Bob,07700900123,Friends\r\nJo,07700900456,Friends;Work\r\n"));
        QCOMPARE(objBook.AllContacts().Count(), 3);
        // Everyone, Friends and Work: the Friends group that was already there is joined, not made
        // a second time.
        QCOMPARE(objBook.Groups().Count(), 3);
        QCOMPARE(objBook.Groups().Lookup(QStringLiteral("Friends"))->Count(), 2);
        // Parsed contacts go in behind those already present.
        QCOMPARE(objBook.AllContacts().Contacts().front()->Name(), QStringLiteral("Already"));
    }

    void importClonesWithoutGroups()
    {
        QSPhoneBook objSource;
        objSource.ParseContacts(QStringLiteral("Bob,07700900123,Friends\r\nJo,33,0612345678\r\n"));
        QSPhoneBook objBook;
        objBook.Import(objSource, nullptr);
        QCOMPARE(Describe(objBook), QStringList({"Bob|44|07700900123|", "Jo|33|0612345678|"}));
        // Just Everyone. With a null group the clones join no other, and Friends stays behind in
        // the source.
        QCOMPARE(objBook.Groups().Count(), 1);
        QVERIFY(objBook.AllContacts().Contacts().front()->ContactID() !=
                objSource.AllContacts().Contacts().front()->ContactID());
        QCOMPARE(Describe(objSource), QStringList({"Bob|44|07700900123|Friends", "Jo|33|0612345678|"}));

        const QSGroupPtr objImported = objBook.Groups().CreateGroup(QStringLiteral("Imported"));
        objBook.Import(objSource, objImported.data());
        QCOMPARE(objBook.AllContacts().Count(), 4); // twice over: no duplicates are looked for
        QCOMPARE(objImported->Count(), 2);

        // Import reads the same list it adds to, so it must stop after the four contacts present
        // at the start: 4 + 4 = 8.
        objBook.Import(objBook, nullptr); // into itself: its own contacts, once
        QCOMPARE(objBook.AllContacts().Count(), 8);
    }

    void importStopsAtACloneThatFails()
    {
        QSPhoneBook objSource;
        // "+4400" is stored as the national number "00", which no clone
        // accepts. Parsing drops such a line, so the contact is made by hand.
        AddContact(objSource, QStringLiteral("A"), 44, QStringLiteral("07700900001"));
        const QSContactPtr objBad = QSContact::Create();
        objBad->SetName(QStringLiteral("B"));
        objBad->SetMobile(QStringLiteral("+4400"));
        objSource.AllContacts().Add(*objBad);
        AddContact(objSource, QStringLiteral("C"), 44, QStringLiteral("07700900003"));
        QCOMPARE(Describe(objSource), QStringList({"A|44|07700900001|", "B|44|00|", "C|44|07700900003|"}));
        QSPhoneBook objBook;
        const QSGroupPtr objGroup = objBook.Groups().CreateGroup(QStringLiteral("Imported"));
        try {
            // Contacts are copied in order: A is added and joined to the group, B raises the error
            // and C is never reached.
            objBook.Import(objSource, objGroup.data());
            // QFAIL records the failure and returns from the test function, so the catch below
            // cannot hide it.
            QFAIL("no error was raised");
        } catch (const QSError &objError) {
            QCOMPARE(objError.Description(), QStringLiteral("User mobile was passed a non-local mobile"));
        }
        // The failed import is not rolled back: A stays, group membership included.
        QCOMPARE(Describe(objBook), QStringList({"A|44|07700900001|Imported"}));
    }

    void importingAPhoneBookFileBringsNoGroups()
    {
        QSPhoneBook objTemporary;
        // The file is read as plain text and parsed, not opened as a phone book, so the rules for
        // pasted contacts apply to it.
        objTemporary.ParseContacts(Utils::ReadTextFile(kFixtures.Path(QStringLiteral("quotes_commas.qpb"))));
        QSPhoneBook objBook;
        const QSGroupPtr objGroup = objBook.Groups().CreateGroup(QStringLiteral("From file"));
        objBook.Import(objTemporary, objGroup.data());
        // Quotes go, commas split: "Smith, John" comes back as "Smith".
        QCOMPARE(Describe(objBook),
                 QStringList({"Smith|44|07700 900123|From file", "Jo JJ Jones|33|0612 345678|From file",
                              "Bob Smith|44|07700 900-123|From file"}));
        // Everyone and the target group: any groups the parsing made stay in the temporary phone
        // book.
        QCOMPARE(objBook.Groups().Count(), 2);
    }

    void exportWritesHeaderAndContacts()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("export.csv"));
        QSPhoneBook objBook;
        AddContact(objBook, QStringLiteral("Bob Smith"), 44, QStringLiteral("07700 900123"));
        AddContact(objBook, QStringLiteral("Jo \"JJ\" Jones"), 33, QStringLiteral("0612345678"));
        objBook.Export(strPath);
        // Splitting at LF leaves the CR on each line and an empty piece after the last one, hence
        // eight pieces for seven lines.
        const QList<QByteArray> colLines = ReadFile(strPath).split('\n');
        QCOMPARE(colLines.size(), 8); // seven lines, each ended by CR LF
        // The first line ends in the time of the export, so it is matched by pattern and the
        // remaining lines exactly.
        QVERIFY2(QRegularExpression(QStringLiteral("^\"# 2 contacts exported from Quillsend v2\\.3 on [^\"]+\"\r$"))
                     .match(QString::fromLatin1(colLines[0]))
                     .hasMatch(),
                 colLines[0].constData());
        // Numbers are written in international form: 07700 900123 loses its space and trunk zero
        // and becomes +447700900123. Quotes within a name are doubled.
        QCOMPARE(colLines.mid(1), QList<QByteArray>({
                                      "\"#\"\r",
                                      "\"# Hint: To format mobile numbers in Excel, use \"Format Cells\" with "
                                      "\"Number\" and zero decimal places\"\r",
                                      "\"#\"\r",
                                      "\"# Name\",\"Mobile\"\r",
                                      "\"Bob Smith\",\"+447700900123\"\r",
                                      "\"Jo \"\"JJ\"\" Jones\",\"+33612345678\"\r",
                                      "",
                                  }));

        // Read back, the header gives nothing and each contact its number.
        QSPhoneBook objBack;
        objBack.ParseContacts(Utils::ReadTextFile(strPath));
        // The numbers return without their trunk zero, as the international form does not carry
        // it, and the quotes around JJ are lost in parsing.
        QCOMPARE(Describe(objBack), QStringList({"Bob Smith|44|7700900123|", "Jo JJ Jones|33|612345678|"}));
    }

    void exportOfAnEmptyPhoneBookAndOfNonLatinNames()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("export.csv"));
        QSPhoneBook objBook;
        objBook.Export(strPath);
        const QByteArray bytEmpty = ReadFile(strPath);
        // The five header lines are written even when there are no contacts.
        QCOMPARE(bytEmpty.count("\r\n"), 5);
        QVERIFY(bytEmpty.startsWith("\"# 0 contacts exported from Quillsend v2.3 on "));

        AddContact(objBook, QStringLiteral("Αλέξανδρος"), 44, QStringLiteral("07700900123"));
        objBook.Export(strPath);
        // Names are written as UTF-8, and reading the file back below must restore them unchanged.
        QVERIFY(ReadFile(strPath).endsWith(QStringLiteral("\"Αλέξανδρος\",\"+447700900123\"\r\n").toUtf8()));
        QSPhoneBook objBack;
        objBack.ParseContacts(Utils::ReadTextFile(strPath));
        QCOMPARE(Describe(objBack), QStringList({"Αλέξανδρος|44|7700900123|"}));
    }

    void exportIntoAMissingFolderRaises()
    {
        TestFolders objFolders;
        QSPhoneBook objBook;
        try {
            // Export does not create the missing folder but raises an error.
            objBook.Export(objFolders.Path(QStringLiteral("missing/export.csv")));
            QFAIL("no error was raised");
        } catch (const QSError &objError) {
            QCOMPARE(objError.Source(), QStringLiteral("Orvanto.PhoneBook"));
            QVERIFY(!objError.Description().isEmpty());
        }
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestContactImport)
#include "tst_contactimport.moc"
