// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PhoneBookTestData.h"
#include "TestFolders.h"
#include "core/CrashSafety.h"
#include "core/Encodings.h"
#include "core/QSError.h"
#include "core/Utils.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <array>
#include <sys/stat.h>
#include <unistd.h>

using namespace PhoneBookTestData;

namespace {

// Gives the permission bits with the set-user, set-group and sticky bits, hence the mask 07777.
// stat follows a link, so the mode is that of the file it points to. A failed stat gives 0xFFFF,
// which has bits outside the mask, so no real mode equals it and a comparison with 0600u or 0400u
// fails for a missing file instead of passing by chance.
unsigned FileMode(const QString &strPath)
{
    struct stat objStat
    {
    };
    if (::stat(QFile::encodeName(strPath).constData(), &objStat) != 0)
        return 0xFFFF;
    return objStat.st_mode & 07777;
}

// Lists the names in the order the phone book holds its groups, and the tests compare that order
// as well as the names. The all-contacts group comes first in these lists, as "Everyone", so a
// phone book that names no group still gives one entry.
QStringList GroupNames(const QSPhoneBook &objBook)
{
    QStringList colNames;
    for (const QSGroup *objGroup : objBook.Groups())
        colNames << objGroup->Name();
    return colNames;
}

// Runs the action and hands back the QSError it raised as a value, so a test can check number,
// source and description after the throw. When nothing is raised the result has number 0 and a
// description that matches no expected text, so a check such as Number() != 0 fails instead of
// passing silently. An exception of another type is not caught here and leaves the function.
template <typename Action> QSError CatchError(Action fnAction)
{
    try {
        fnAction();
    } catch (const QSError &objError) {
        return objError;
    }
    return QSError(0, QString(), QStringLiteral("no error was raised"));
}

} // namespace

// Checks how a phone book is read from its file, written back, locked, backed up and restored. Qt
// Test runs each private slot as a test, once for each row that its _data slot fills in. Most
// tests put a file in a temporary folder of their own, open it, compare the contacts through
// Describe and the groups through GroupNames, save, and compare the bytes on disk. The table
// gCountries is shared by the tests and decides which lines become contacts, so it is set up again
// before each row.
class TestPhoneBookFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each row, not just once for a test. That matters because
    // gCountries is global and keepsLinesOfUnknownCountries clears it and fills in its own codes.
    void init() { UseTestCountries(); }
    void cleanupTestCase() { gCountries.Clear(); }

    // These rows also feed splitCsvFieldsFindsTheSameFields, which converts each line to
    // Windows-1252 and uses the result unchecked, so a new row may hold only characters which that
    // code page has. The rows fix these rules: a line has at least one field, each separating
    // comma starts another, a quote opens a quoted field only as the field's first character, and
    // spaces are kept.
    void splitCsvLine_data()
    {
        QTest::addColumn<QString>("strLine");
        QTest::addColumn<QStringList>("colFields");
        QTest::newRow("trailing comma") << "a,b," << QStringList{"a", "b", ""};
        QTest::newRow("empty line") << "" << QStringList{""};
        QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\"" << QStringList{"say \"hi\""};
        // The quote comes after plain text, so it ends the field's text at "ab". What follows up
        // to the separating comma is dropped, and "e" is the next field.
        QTest::newRow("quote interrupts a field") << "ab\"cd\",e" << QStringList{"ab", "e"};
        QTest::newRow("space before quote") << " \"quoted\",x" << QStringList{" ", "x"};
        QTest::newRow("comma inside quotes") << "\"Smith, John\",44" << QStringList{"Smith, John", "44"};
        QTest::newRow("unclosed quote") << "\"abc" << QStringList{"abc"};
        QTest::newRow("text after closing quote") << "\"a\"junk,b" << QStringList{"a", "b"};
        QTest::newRow("only commas") << ",," << QStringList{"", "", ""};
        QTest::newRow("empty quoted") << "\"\",\"\"" << QStringList{"", ""};
        QTest::newRow("spaces kept") << " a , b " << QStringList{" a ", " b "};
        // After the closing quote of "a" the rest is skipped up to the comma, and that covers the
        // line feed and the second quoted text too. The splitter is given one line and does not
        // treat a line feed in it as an end.
        QTest::newRow("lone LF inside") << "\"a\"\n\"b\",c" << QStringList{"a", "c"};
        QTest::newRow("several pairs") << "\"a\"\"b\"\"c\",d" << QStringList{"a\"b\"c", "d"};
        // Four quotes in a row: the first opens the field, the middle two are a pair that stands
        // for one quote, and the fourth closes it. The field is a single quote character.
        QTest::newRow("only a pair") << "\"\"\"\",x" << QStringList{"\"", "x"};
        // The two quotes at the end are read as a pair, not as a closing quote and a stray one.
        // The text is ab followed by one quote, and the line then ends with the field still open,
        // which is accepted as in the "unclosed quote" row.
        QTest::newRow("pair then end") << "\"ab\"\"" << QStringList{"ab\""};
        QTest::newRow("quoted then empty") << "\"a\"," << QStringList{"a", ""};
        QTest::newRow("accented, with pairs") << "\"René \"\"€uro\"\"\",é" << QStringList{"René \"€uro\"", "é"};
        QTest::newRow("phone book line") << "\"Bob Smith\",44,\"07700 900123\",\"Friends;Work\""
                                         << QStringList{"Bob Smith", "44", "07700 900123", "Friends;Work"};
    }
    void splitCsvLine()
    {
        QFETCH(QString, strLine);
        QFETCH(QStringList, colFields);
        QCOMPARE(Encodings::SplitCsvLine(strLine), colFields);
    }

    // The reader splits a line's bytes; it must find the fields the text splitter finds.
    void splitCsvFieldsFindsTheSameFields_data() { splitCsvLine_data(); }
    void splitCsvFieldsFindsTheSameFields()
    {
        QFETCH(QString, strLine);
        QFETCH(QStringList, colFields);
        // Each row is tried in both encodings. For a row of plain ASCII the two byte strings are
        // the same, but the accented row has different bytes and field lengths in each, so
        // positions must be counted in bytes and decoded only afterwards.
        for (const QByteArray &bytLine : {strLine.toUtf8(), *Encodings::ToWindows1252(strLine)}) {
            const Encodings::LineEncoding enmEncoding = Encodings::LineEncodingOf(bytLine);
            // Room for three fields, although a phone book line can have four. The splitter is
            // told the room and must not write beyond it.
            std::array<Encodings::CsvField, 3> arrFields;
            const qsizetype lngCount = Encodings::SplitCsvFields(bytLine, arrFields.data(), 3);
            // The count can be one more than the room, which tells the caller that the line goes
            // on. The phone book line has four fields, so 4 is expected here while the loop below
            // compares only the three that were stored.
            QCOMPARE(lngCount, std::min<qsizetype>(colFields.size(), 4));
            for (qsizetype i = 0; i < std::min<qsizetype>(lngCount, 3); ++i) {
                QCOMPARE(Encodings::CsvFieldText(bytLine, arrFields[i], enmEncoding), colFields.at(i));
                // Neither encoding gives more UTF-16 units than it has bytes: a Windows-1252 byte
                // gives one unit, and the three UTF-8 bytes of the euro sign give one as well. The
                // field's length in bytes is therefore enough room, and the extra unit keeps the
                // buffer from being empty for an empty field.
                std::vector<char16_t> arrText(static_cast<std::size_t>(arrFields[i].lngLength) + 1);
                const qsizetype lngText =
                    Encodings::CsvFieldTextInto(bytLine, arrFields[i], enmEncoding, arrText.data());
                QCOMPARE(QStringView(arrText.data(), lngText).toString(), colFields.at(i));
            }
        }
    }

    // The file is read in pieces, a mebibyte a whole number of them: a line cut by a piece's end,
    // a CR LF split between two pieces, and a piece ending at a line's end
    // all read as their contacts, and the save writes the same bytes.
    void readsLinesAcrossPieces_data()
    {
        // The offset in the file at which one chosen line has its CR. The first mebibyte ends with
        // byte 1048575, so the first row puts the CR there and the LF at the start of the next
        // piece, while the second row puts the LF itself there.
        QTest::addColumn<qsizetype>("lngCrAt");
        QTest::newRow("CR last of a piece") << qsizetype(1 << 20) - 1;
        QTest::newRow("LF last of a piece") << qsizetype(1 << 20) - 2;
        // The CR is at 1048585. Counting back from it past the closing quote, "Café" and the
        // semicolon, byte 1048576 is the n of "Friends", so the cut falls inside the group field,
        // between "Frie" and "nds".
        QTest::newRow("piece ends inside a quoted field") << qsizetype(1 << 20) + 9;
    }
    void readsLinesAcrossPieces()
    {
        QFETCH(qsizetype, lngCrAt);
        QByteArray bytText;
        int lngContacts = 0;
        // Appends one complete line and counts it. The last digits of the number run from 100 to
        // 999 and then start again, so they take three characters in each line, and a line's
        // length depends on its name alone. The sums below need that.
        const auto fnLine = [&](const QByteArray &bytName) {
            bytText += "\"" + bytName + "\",44,\"07700900" + QByteArray::number(100 + lngContacts % 900) +
                       "\",\"Friends;Caf\xE9\"\r\n";
            ++lngContacts;
        };
        // Two last lines share the gap, their names at most 50 characters
        // (longer ones are cut), so that the second's CR falls at lngCrAt.
        fnLine("");
        // The length of a line whose name is empty, which is 36 bytes with the quotes and the CR
        // LF. The line was made only to be measured, so the text and the count are reset before
        // the real lines are added.
        const qsizetype lngFrame = bytText.size();
        bytText.clear();
        lngContacts = 0;
        // Goes on while more is left than two frames and two names of 50 characters, 172 bytes. A
        // numbered line takes at most 46 bytes here, so the loop stops with at least 127 left, and
        // the two lines that follow get between 55 and 100 name characters to share.
        while (lngCrAt + 2 - bytText.size() > 2 * lngFrame + 100)
            fnLine("Name " + QByteArray::number(lngContacts));
        // The chosen line ends two bytes after the start of its CR, so lngCrAt + 2 is where the
        // text must end. Taking off both frames leaves the characters for the two names. An odd
        // number is split with the larger half last: 91 would give 45 and 46.
        const qsizetype lngNames = lngCrAt + 2 - bytText.size() - 2 * lngFrame;
        fnLine(QByteArray(lngNames / 2, 'x'));
        fnLine(QByteArray(lngNames - lngNames / 2, 'y'));
        QCOMPARE(bytText.at(lngCrAt), '\r');
        // Fills the file up to three mebibytes, so that whole pieces follow the chosen cut. A line
        // lost or doubled at any cut would change the number of contacts compared below.
        while (bytText.size() < (3 << 20))
            fnLine("Name " + QByteArray::number(lngContacts));

        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QVERIFY(WriteFile(strPath, bytText));
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        QCOMPARE(objBook.AllContacts().Count(), lngContacts);
        QCOMPARE(GroupNames(objBook), QStringList({"Everyone", "Friends", "Café"}));
        objBook.SavePhoneBook();
        // The same bytes can come back because the lines are already in the form a save writes:
        // names are within 50 characters, lines end in CR LF, and the text fits Windows-1252, in
        // which é is the one byte E9.
        QCOMPARE(ReadFile(strPath), bytText);
    }

    // Only the byte order mark that starts the file is dropped: one at the
    // start of a field is a character of it, whatever the line's encoding.
    void byteOrderMarkInsideTheFileIsText_data()
    {
        // The first line of the file, in one encoding or the other. Its ë is the two bytes C3 AB
        // in the first row and the single byte EB in the second, which makes that line
        // Windows-1252 while the line after it stays UTF-8.
        QTest::addColumn<QByteArray>("bytOther");
        QTest::newRow("UTF-8 file") << QByteArray("\"Zo\xC3\xAB\",44,\"07700900001\"\r\n");
        QTest::newRow("a Windows-1252 line too") << QByteArray("\"Zo\xEB\",44,\"07700900001\"\r\n");
    }
    void byteOrderMarkInsideTheFileIsText()
    {
        QFETCH(QByteArray, bytOther);
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        // The file has three marks: one at its very start, one at the start of the name Bob and
        // one that is the whole group field. The literal is split before Bob because B is a hex
        // digit and would otherwise be read as part of the escape.
        QVERIFY(WriteFile(strPath, "\xEF\xBB\xBF" + bytOther +
                                       "\"\xEF\xBB\xBF"
                                       "Bob\",44,\"07700900002\",\"\xEF\xBB\xBF\"\r\n"));
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        const QString strMark(1, QChar(0xFEFF));
        QCOMPARE(Describe(objBook), QStringList({"Zoë|44|07700900001|", strMark + "Bob|44|07700900002|" + strMark}));
        // U+FEFF has no byte in Windows-1252, so this save has to write the whole file as UTF-8,
        // also in the row that began with a Windows-1252 line. Reading it back shows that the two
        // inner marks are still text.
        objBook.SavePhoneBook();
        objBook.RevertToSaved();
        QCOMPARE(Describe(objBook), QStringList({"Zoë|44|07700900001|", strMark + "Bob|44|07700900002|" + strMark}));
    }

    // A group's name is decoded with its line: the same bytes in a UTF-8
    // line and in a Windows-1252 one are two names.
    void groupNamesAreDecodedWithTheirLine()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        // The lone E9 in the second line is not valid UTF-8, so that line is read as Windows-1252
        // and its C3 A9 becomes the two characters Ã©. The first and third lines are valid UTF-8,
        // where the same two bytes are é, and so they share one group.
        QVERIFY(WriteFile(strPath, "\"A\",44,\"07700900001\",\"Caf\xC3\xA9\"\r\n"
                                   "\"B\xE9\",44,\"07700900002\",\"Caf\xC3\xA9\"\r\n"
                                   "\"C\",44,\"07700900003\",\"Caf\xC3\xA9;Work\"\r\n"));
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        QCOMPARE(Describe(objBook),
                 QStringList({"A|44|07700900001|Café", "Bé|44|07700900002|CafÃ©", "C|44|07700900003|Café;Work"}));
        QCOMPARE(GroupNames(objBook), QStringList({"Everyone", "Café", "CafÃ©", "Work"}));
    }

    void readsFixtures_data()
    {
        // Each expected contact is one string as Describe writes it, with the name, country code,
        // number and groups separated by bars. The groups are joined by semicolons and leave out
        // "Everyone", so a contact in no other group ends in a bar.
        QTest::addColumn<QString>("strFixture");
        QTest::addColumn<QStringList>("colContacts");
        QTest::addColumn<QStringList>("colGroups");
        QTest::newRow("quotes and commas")
            << "quotes_commas.qpb"
            << QStringList{"Smith, John|44|07700 900123|", "Jo \"JJ\" Jones|33|0612 345678|Friends;Work",
                           "Bob Smith|44|07700 900-123|Work"}
            << QStringList{"Everyone", "Friends", "Work"};
        // The numbers of the contacts that remain, ending in 1, 4 and 8, show that a line which
        // cannot be used is left out by itself and reading goes on with the next one.
        QTest::newRow("invalid lines dropped")
            << "invalid_lines.qpb"
            << QStringList{"Good 1|44|07700900001|", "Good 2|44|07700900004|", "Good 3|44|07700900008|"}
            << QStringList{"Everyone"};
        QTest::newRow("LF only, one contact")
            << "lf_only_one.qpb" << QStringList{"Bob|44|07700900123|"} << QStringList{"Everyone"};
        QTest::newRow("LF only, two contacts")
            << "lf_only_two.qpb" << QStringList{"Bob|44|07700900123|", "Jo|44|07700900456|"} << QStringList{"Everyone"};
        // A name holds no line break: the LF becomes a space.
        QTest::newRow("LF inside a quoted name, LF and CR LF line ends")
            << "lf_in_quoted_name.qpb"
            << QStringList{"Line Break|44|07700900001|", "Next|44|07700900002|", "Last|44|07700900003|"}
            << QStringList{"Everyone"};
        QTest::newRow("CR only") << "cr_only.qpb" << QStringList{"Bob|44|07700900123|", "Jo|44|07700900456|"}
                                 << QStringList{"Everyone"};
        // Groups appear in the order first named; "Everyone" is the
        // all-contacts group; an empty part names a group "".
        QTest::newRow("groups") << "groups.qpb"
                                << QStringList{"A|44|07700900001|Work;Friends", "B|44|07700900002|Friends",
                                               "C|44|07700900003|Friends;;Work", "D|44|07700900004|"}
                                << QStringList{"Everyone", "Work", "Friends", ""};
        // The name is put together from pieces because a NUL in a plain string literal would end
        // the text there when it is converted to a QString. The NUL must come through as a
        // character of the name and not cut it short.
        QTest::newRow("NUL bytes") << "nul_bytes.qpb"
                                   << QStringList{QStringLiteral("Nul") + QChar(0) +
                                                      QStringLiteral("Name|44|07700900001|"),
                                                  "After|44|07700900002|"}
                                   << QStringList{"Everyone"};
        QTest::newRow("Windows-1252") << "windows1252.qpb" << QStringList{"René €uro|44|07700900001|"}
                                      << QStringList{"Everyone"};
        QTest::newRow("UTF-8 with BOM") << "utf8_bom_greek.qpb"
                                        << QStringList{"Αλέξανδρος|44|07700900001|", "Иван|44|07700900002|Друзья"}
                                        << QStringList{"Everyone", "Друзья"};
        // Each line in its own encoding: the others are not garbled by one
        // Windows-1252 line or by a last character cut in half.
        QTest::newRow("UTF-8 with one Windows-1252 line")
            << "utf8_one_windows1252_line.qpb"
            << QStringList{"Ελένη|44|07700900001|", "Zoë|44|07700900003|", "René|44|07700900002|Amis"}
            << QStringList{"Everyone", "Amis"};
        QTest::newRow("UTF-8 cut in the middle of a character")
            << "utf8_cut_mid_character.qpb" << QStringList{"Иван|44|07700900001|", "Zoë|33|0612345678|Друзья"}
            << QStringList{"Everyone", "Друзья"};
        QTest::newRow("only blank lines") << "blank_lines.qpb" << QStringList{} << QStringList{"Everyone"};
    }
    void readsFixtures()
    {
        QFETCH(QString, strFixture);
        QFETCH(QStringList, colContacts);
        QFETCH(QStringList, colGroups);
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        // The test works on a copy because opening makes a lock file beside the phone book and a
        // save would replace it. The fixture stays as it is for other tests, and for the
        // comparison at the end.
        QVERIFY(QFile::copy(kFixtures.Path(strFixture), strPath));
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        QCOMPARE(Describe(objBook), colContacts);
        QCOMPARE(GroupNames(objBook), colGroups);
        // Opening only reads: the file is as it was.
        QCOMPARE(ReadFile(strPath), ReadFile(kFixtures.Path(strFixture)));
    }

    // Found by fuzzing: each group of such a contact was looked for in, and
    // taken off the front of, the contact's whole list of groups.
    void keepsContactInThousandsOfGroups()
    {
        // The path leads from the test data folder to the fuzzer's own folder, so the input found
        // there is used directly and no second copy of it has to be kept.
        const QString strFixture =
            QStringLiteral(QS_TEST_DATA_DIR "/../fuzz/found/phonebookfile/one_contact_in_40000_groups");
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QVERIFY(QFile::copy(strFixture, strPath));
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        QCOMPARE(objBook.AllContacts().Count(), 1);
        // The contact is held through its own pointer, so its memberships can still be asked for
        // after ClearAll has emptied the phone book.
        const QSContactPtr objContact = *objBook.AllContacts().begin();
        // The all-contacts group counts as a membership, so a contact in 40000 named groups has
        // 40001. The phone book's own list of groups has it too, which gives the same number on
        // the next line and puts the first named group at index 1.
        QCOMPARE(objContact->GroupMembership().Count(), 40001);
        QCOMPARE(objBook.Groups().Count(), 40001);
        QCOMPARE(objBook.Groups().Items().at(1)->Name(), QStringLiteral("aaa"));
        // The last group of the contact and the last group of the phone book have the same name,
        // as both lists were filled in the order the line names them. The saved file could not
        // match the fixture if that order were lost.
        QCOMPARE(objContact->GroupMembership().Items().back()->Name(), objBook.Groups().Items().back()->Name());
        objBook.SavePhoneBook();
        QCOMPARE(ReadFile(strPath), ReadFile(strFixture));
        // Clearing lets every group go and takes each off the contact it held.
        objBook.ClearAll();
        QCOMPARE(objContact->GroupMembership().Count(), 0);
    }

    // A group that ends leaves the other groups of a contact in their order.
    void endingGroupsKeepsTheOtherMembershipsInOrder()
    {
        QSPhoneBook objBook;
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(QStringLiteral("Ann"));
        objBook.AllContacts().Add(*objContact);
        // The contact joins the groups one after another, so its memberships are in the order A,
        // B, C, D. Taking out B, from the middle, would show an implementation that fills the gap
        // with the last entry: that would give A;D;C.
        for (const char *szName : {"A", "B", "C", "D"})
            objBook.Groups().CreateGroup(QString::fromLatin1(szName))->Add(*objContact);
        objBook.Groups().DestroyGroup(*objBook.Groups().Lookup(QStringLiteral("B")));
        // The second argument is the group to leave out. Without it the all-contacts group, which
        // the contact also belongs to, would be in the text.
        QCOMPARE(objContact->GroupMembership().AsString(QStringLiteral(";"), &objBook.AllContacts()),
                 QStringLiteral("A;C;D"));
        objBook.ClearAll();
        QCOMPARE(objContact->GroupMembership().Count(), 0);
    }

    void refusesFilesThatAreNotPhoneBooks_data()
    {
        QTest::addColumn<QString>("strFixture");
        QTest::newRow("a letter") << "not_a_phonebook.txt";
        QTest::newRow("binary") << "binary.bin";
        QTest::newRow("UTF-16") << "utf16.qpb";
    }
    void refusesFilesThatAreNotPhoneBooks()
    {
        QFETCH(QString, strFixture);
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QVERIFY(QFile::copy(kFixtures.Path(strFixture), strPath));
        QSPhoneBook objBook;
        const QSError objError = CatchError([&] { objBook.OpenPhoneBook(strPath); });
        // The refusal must come before any contact is made, so the phone book is still empty after
        // it. The description begins with the path, so the user can see which file was meant.
        QCOMPARE(objError.Description(), strPath + QStringLiteral(" is not a phone book file"));
        QCOMPARE(objError.Source(), QStringLiteral("Orvanto.PhoneBook"));
        QCOMPARE(objBook.AllContacts().Count(), 0);
        // The autosave after a change must not wipe it.
        AddContact(objBook, QStringLiteral("New"), 44, QStringLiteral("07700900999"));
        // The failed open leaves the phone book pointing at a file it has not read, while it now
        // holds a contact. Writing that over the file would destroy the user's document, so the
        // save is refused until the file has been read.
        QVERIFY(CatchError([&] { objBook.SavePhoneBook(); }).Description().contains(QStringLiteral("not overwritten")));
        QCOMPARE(ReadFile(strPath), ReadFile(kFixtures.Path(strFixture)));
        // The folder holds the one file and nothing else: the refused open did not keep its lock
        // file, and the refused save left no temporary file.
        QCOMPARE(QDir(objFolders.Root()).entryList(QDir::Files), QStringList{"book.qpb"});
    }

    void restoreRefusesFilesThatAreNotPhoneBooks_data() { refusesFilesThatAreNotPhoneBooks_data(); }
    void restoreRefusesFilesThatAreNotPhoneBooks()
    {
        QFETCH(QString, strFixture);
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QVERIFY(QFile::copy(kFixtures.Path(QStringLiteral("groups.qpb")), strPath));
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        // The phone book is saved once before its bytes are noted, because a save writes lines in
        // its own form and may change the fixture's bytes. From then on a save with the same
        // contacts gives the same file, which the last comparison needs.
        objBook.SavePhoneBook();
        const QStringList colBefore = Describe(objBook);
        const QByteArray bytBefore = ReadFile(strPath);
        const QString strOther = kFixtures.Path(strFixture);
        // The other file has to be judged before the contacts in memory are given up. If Restore
        // cleared them first, a wrong choice in a file dialog would cost the user the phone book.
        const QSError objError = CatchError([&] { objBook.Restore(strOther); });
        QCOMPARE(objError.Description(), strOther + QStringLiteral(" is not a phone book file"));
        // Neither the file nor the contacts in memory are lost, and saving works.
        QCOMPARE(ReadFile(strPath), bytBefore);
        QCOMPARE(Describe(objBook), colBefore);
        objBook.SavePhoneBook();
        QCOMPARE(ReadFile(strPath), bytBefore);
    }

    void keepsLinesOfUnknownCountries_data()
    {
        QTest::addColumn<QString>("strFixture");
        // The country codes known when the file is first opened. A line whose only fault is a code
        // outside this list gives no contact, but its text is kept and written back by each save,
        // so a missing or short country table does not lose anyone.
        QTest::addColumn<QList<qint16>>("colCodes");
        QTest::addColumn<QStringList>("colContacts");
        QTest::addColumn<QStringList>("colGroups");
        QTest::addColumn<QByteArray>("bytSaved");
        QTest::addColumn<int>("intAll"); // contacts once every code is known
        // The three lines as a save writes them. With no table at all they are kept in their
        // order, Smith, Jo, Bob. With only 44 known, Smith and Bob are contacts and are written
        // first, and Jo's line follows them, so the saved order is Smith, Bob, Jo.
        const QByteArray bytSmith = "\"Smith, John\",44,\"07700 900123\"\r\n";
        const QByteArray bytJo = "\"Jo \"\"JJ\"\" Jones\",33,\"0612 345678\",\"Friends;Work\"\r\n";
        const QByteArray bytBob = "\"Bob Smith\",44,\"07700 900-123\",\"Work\"\r\n";
        QTest::newRow("no country table") << "quotes_commas.qpb" << QList<qint16>{} << QStringList{}
                                          << QStringList{"Everyone"} << bytSmith + bytJo + bytBob << 3;
        // Kept lines follow the contacts and name no group.
        QTest::newRow("a table that lacks one code")
            << "quotes_commas.qpb" << QList<qint16>{44}
            << QStringList{"Smith, John|44|07700 900123|", "Bob Smith|44|07700 900-123|Work"}
            << QStringList{"Everyone", "Work"} << bytSmith + bytBob + bytJo << 3;
        // With no contact in the file, what is saved is just the kept lines, so the expected bytes
        // are those of the fixture itself. An implementation that saved only contacts would leave
        // an empty file here.
        QTest::newRow("only unknown countries")
            << "unknown_countries.qpb" << QList<qint16>{44, 33} << QStringList{} << QStringList{"Everyone"}
            << ReadFile(kFixtures.Path(QStringLiteral("unknown_countries.qpb"))) << 2;
        // A line with another fault as well is dropped as before.
        QTest::newRow("among invalid lines")
            << "invalid_lines.qpb" << QList<qint16>{44, 33}
            << QStringList{"Good 1|44|07700900001|", "Good 2|44|07700900004|", "Good 3|44|07700900008|"}
            << QStringList{"Everyone"}
            << QByteArray("\"Good 1\",44,\"07700900001\"\r\n\"Good 2\",44,\"07700900004\"\r\n"
                          "\"Good 3\",44,\"07700900008\"\r\n\"Unknown country\",999,\"07700900006\"\r\n")
            << 4;
    }
    void keepsLinesOfUnknownCountries()
    {
        QFETCH(QString, strFixture);
        QFETCH(QList<qint16>, colCodes);
        QFETCH(QStringList, colContacts);
        QFETCH(QStringList, colGroups);
        QFETCH(QByteArray, bytSaved);
        QFETCH(int, intAll);
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        const QString strBackup = objFolders.Path(QStringLiteral("backup.qpb"));
        QVERIFY(QFile::copy(kFixtures.Path(strFixture), strPath));
        // Replaces the table that init has set up, since this test needs to choose for each row
        // which codes are known.
        gCountries.Clear();
        for (qint16 intCode : colCodes)
            gCountries.Add(QStringLiteral("Country %1").arg(intCode), intCode, false);
        {
            // This phone book lives in an inner block so that it is gone, and its lock with it,
            // before the same file is opened again below. While it was open, a second one on that
            // path would be refused.
            QSPhoneBook objBook;
            objBook.OpenPhoneBook(strPath);
            QCOMPARE(Describe(objBook), colContacts);
            QCOMPARE(GroupNames(objBook), colGroups);
            objBook.SavePhoneBook();
            QCOMPARE(ReadFile(strPath), bytSaved);
            // Every save keeps them, a backup too.
            objBook.SavePhoneBook();
            QCOMPARE(ReadFile(strPath), bytSaved);
            objBook.Backup(strBackup);
            QCOMPARE(ReadFile(strBackup), bytSaved);
        }
        // With a table that has their codes they are contacts again.
        for (qint16 intCode : {44, 33, 999, 998})
            gCountries.Add(QStringLiteral("Country %1").arg(intCode), intCode, false);
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        // The kept lines now have known codes and are read as contacts, so the count includes
        // them. For the invalid file that makes the three good lines and the one with code 999,
        // four in all.
        QCOMPARE(objBook.AllContacts().Count(), intAll);
        objBook.SavePhoneBook();
        // The order does not change again. The lines that were kept already stand at the end of
        // the file, and as contacts they are read and written in file order.
        QCOMPARE(ReadFile(strPath), bytSaved);
    }

    void keepsACopyOfAFileWithDroppedLines()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QVERIFY(QFile::copy(kFixtures.Path(QStringLiteral("invalid_lines.qpb")), strPath));
        const QByteArray bytOld = ReadFile(strPath);
        // Lists the folder anew at each call, so the test can see when a copy appears and whether
        // another joins it.
        const auto fnCopies = [&] {
            return QDir(objFolders.Root()).entryList({QStringLiteral("book.qpb.dropped-*")}, QDir::Files);
        };
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        QVERIFY(fnCopies().isEmpty()); // opening only reads
        // The first save is the moment at which the dropped lines would be lost, because the file
        // is then replaced by one without them. The old file is therefore copied as part of this
        // save, and not when it is opened.
        objBook.SavePhoneBook();
        const QStringList colCopies = fnCopies();
        QCOMPARE(colCopies.size(), 1);
        // The name ends in eight digits, a hyphen and six digits, and the pattern is tied to both
        // ends so that nothing else may follow.
        QVERIFY2(QRegularExpression(QStringLiteral("^book\\.qpb\\.dropped-\\d{8}-\\d{6}$"))
                     .match(colCopies.front())
                     .hasMatch(),
                 qPrintable(colCopies.front()));
        const QString strCopy = objFolders.Path(colCopies.front());
        QCOMPARE(ReadFile(strCopy), bytOld);
        // The copy holds the same personal data as the phone book, so it is readable by its owner
        // only, like the phone book itself.
        QCOMPARE(FileMode(strCopy), 0600u);
        QVERIFY(ReadFile(strPath) != bytOld);

        // Once: later saves, and a reopen of the file without them, add none.
        objBook.SavePhoneBook();
        // Reads the file just saved, in which no bad line is left. Nothing is dropped this time,
        // so the save that follows has no reason to make another copy.
        objBook.RevertToSaved();
        objBook.SavePhoneBook();
        QCOMPARE(fnCopies(), colCopies);

        // A later open that drops lines again keeps its own copy: the first
        // is not overwritten, even within the same second.
        QVERIFY(QFile::remove(strPath));
        // The second line has only two fields, a name and a code with no number, so it is dropped
        // and the next save has something to keep a copy of.
        QVERIFY(WriteFile(strPath, "\"Good\",44,\"07700900001\"\r\n\"Bad\",44\r\n"));
        objBook.RevertToSaved();
        objBook.SavePhoneBook();
        QCOMPARE(fnCopies().size(), 2);
        QCOMPARE(ReadFile(strCopy), bytOld);
    }

    void savesMixedEncodingsWithoutDoubleEncoding_data()
    {
        QTest::addColumn<QString>("strFixture");
        QTest::addColumn<QStringList>("colNames");
        QTest::newRow("UTF-8 with one Windows-1252 line")
            << "utf8_one_windows1252_line.qpb" << QStringList{"Ελένη", "Zoë", "René"};
        QTest::newRow("UTF-8 cut in the middle of a character")
            << "utf8_cut_mid_character.qpb" << QStringList{"Иван", "Zoë"};
    }
    void savesMixedEncodingsWithoutDoubleEncoding()
    {
        QFETCH(QString, strFixture);
        QFETCH(QStringList, colNames);
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QVERIFY(QFile::copy(kFixtures.Path(strFixture), strPath));
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        const QStringList colBefore = Describe(objBook);
        objBook.SavePhoneBook();
        const QByteArray bytSaved = ReadFile(strPath);
        objBook.RevertToSaved();
        QCOMPARE(Describe(objBook), colBefore);

        // Names that need it make the file UTF-8; then every UTF-8 line that
        // gave a contact keeps its bytes, and each name is encoded once.
        QVERIFY(Encodings::IsValidUtf8(bytSaved));
        // Goes through the fixture's own lines to find which bytes must come back. Splitting at LF
        // leaves a CR at the end of a line that had one, and it is taken off because the save ends
        // lines with CR LF in any case.
        for (const QByteArray &bytLine : ReadFile(kFixtures.Path(strFixture)).split('\n')) {
            const QByteArray bytText = bytLine.endsWith('\r') ? bytLine.chopped(1) : bytLine;
            // Three fields need two commas, so this picks the lines that can be contacts and are
            // whole in UTF-8. The Windows-1252 line is left out because the save has to change its
            // bytes, and a line cut inside a character is left out because it is no longer valid.
            if (bytText.count(',') >= 2 && Encodings::IsValidUtf8(bytText))
                QVERIFY2(bytSaved.contains(bytText + "\r\n"), bytText.constData());
        }
        // Looks for each name between its quotes in plain UTF-8. The ë of Zoë is C3 AB. Encoded
        // twice it would be C3 83 C2 AB, and the search would not find the name.
        for (const QString &strName : colNames)
            QVERIFY2(bytSaved.contains("\"" + strName.toUtf8() + "\","), qPrintable(strName));
    }

    void refusesWhatIsNotAnOrdinaryFile_data()
    {
        QTest::addColumn<QString>("strKind");
        QTest::newRow("device") << "device";
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to a device") << "link";
    }
    void refusesWhatIsNotAnOrdinaryFile()
    {
        QFETCH(QString, strKind);
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        // This device gives zero bytes without end, so a reader that did not look at the kind of
        // file first would go on until it ran out of its limit or of memory.
        QString strOdd = QStringLiteral("/dev/zero");
        if (strKind == u"pipe") {
            strOdd = objFolders.Path(QStringLiteral("pipe.qpb"));
            // Opening a pipe to read it waits until someone opens it to write, and nobody does
            // here. The refusal must therefore come before an ordinary open, or the test, like the
            // program, would hang.
            QCOMPARE(::mkfifo(QFile::encodeName(strOdd).constData(), 0600), 0);
        } else if (strKind == u"link") {
            strOdd = objFolders.Path(QStringLiteral("null.qpb"));
            // The link shows that the kind is judged by what the path leads to: the link itself is
            // only a name, and the device behind it is what must be refused.
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), strOdd));
        }
        QSError objExpected(0, QString(), QString());
        try {
            // The plain file reader sets the error that is expected. Opening and restoring must
            // report the same number and description, so the user is told the same thing whichever
            // way the path was chosen.
            Utils::ReadTextFile(strOdd);
        } catch (const QSError &objError) {
            objExpected = objError;
        }
        QCOMPARE(objExpected.Number(), QSError::FileNotFound);

        // Chosen for restore: refused at once, nothing changes.
        QSPhoneBook objBook;
        AddContact(objBook, QStringLiteral("Kept"), 44, QStringLiteral("07700900000"));
        // The file is missing, so the open writes the contact in memory to it. This gives a real
        // file whose bytes must be unchanged after the refused restore.
        objBook.OpenPhoneBook(strPath);
        const QByteArray bytSaved = ReadFile(strPath);
        const QSError objRestore = CatchError([&] { objBook.Restore(strOdd); });
        QCOMPARE(objRestore.Number(), objExpected.Number());
        QCOMPARE(objRestore.Description(), objExpected.Description());
        QCOMPARE(Describe(objBook), QStringList{"Kept|44|07700900000|"});
        QCOMPARE(ReadFile(strPath), bytSaved);

        // At the phone book's own path: the open fails and nothing replaces it.
        QSPhoneBook objOther;
        const QSError objOpen = CatchError([&] { objOther.OpenPhoneBook(strOdd); });
        QCOMPARE(objOpen.Number(), objExpected.Number());
        QCOMPARE(objOpen.Description(), objExpected.Description());
        // A save puts a new file in place by renaming, which would turn the device, pipe or link
        // into an ordinary file. The open failed, so the save has to fail as well.
        QVERIFY(CatchError([&] { objOther.SavePhoneBook(); }).Number() != 0);
        QVERIFY(!QFileInfo(strOdd).isFile());
        struct stat objStat
        {
        };
        QCOMPARE(::stat(QFile::encodeName(strOdd).constData(), &objStat), 0);
        // stat follows the link, so in the link row this looks at the device behind it. Had a save
        // replaced any of the three, the path would now lead to an ordinary file and neither test
        // would hold.
        QVERIFY(strKind == u"pipe" ? S_ISFIFO(objStat.st_mode) : S_ISCHR(objStat.st_mode));
    }

    void overlongLineIsCut()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        // The name of the first line is two mebibytes long, longer than a whole piece of the file.
        // The second line opens a quote that is not closed, so its 100000 commas are text in a
        // single field; with too few fields for a contact the line is dropped.
        QVERIFY(WriteFile(strPath, "\"" + QByteArray(2 * 1024 * 1024, 'x') + "\",44,\"07700900123\"\r\n\"" +
                                       QByteArray(100000, ',') + "\r\n"));
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        QCOMPARE(objBook.AllContacts().Count(), 1);
        QCOMPARE(objBook.AllContacts().Contacts().front()->Name(), QString(50, u'x'));
    }

    void savesTheExactFormat()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QSPhoneBook objBook;
        AddContact(objBook, QStringLiteral("Smith, John"), 44, QStringLiteral("07700 900123"));
        AddContact(objBook, QStringLiteral("Jo \"JJ\" Jones"), 33, QStringLiteral("0612 345678"),
                   {QStringLiteral("Friends"), QStringLiteral("Work")});
        AddContact(objBook, QStringLiteral("Bob Smith"), 44, QStringLiteral("07700 900-123"), {QStringLiteral("Work")});
        // No line of the file can name this group, because groups are written only as a field of
        // their contacts. It is here to show that it changes nothing in the saved bytes.
        objBook.Groups().CreateGroup(QStringLiteral("Empty"));
        objBook.OpenPhoneBook(strPath); // missing: written from memory
        QCOMPARE(ReadFile(strPath), ReadFile(kFixtures.Path(QStringLiteral("quotes_commas.qpb"))));
        QCOMPARE(FileMode(strPath), 0600u);

        // An empty group is not in the file, so a revert loses it.
        objBook.RevertToSaved();
        QCOMPARE(GroupNames(objBook), QStringList({"Everyone", "Friends", "Work"}));
        objBook.SavePhoneBook();
        QCOMPARE(ReadFile(strPath), ReadFile(kFixtures.Path(QStringLiteral("quotes_commas.qpb"))));
    }

    void encodingRule_data()
    {
        QTest::addColumn<QString>("strName");
        QTest::addColumn<QByteArray>("bytName");
        QTest::newRow("ASCII") << "Bob" << QByteArray("Bob");
        // The é is the byte E9 and the euro sign is 80 in Windows-1252. Both exist there, so the
        // save keeps to that code page, with one byte for each character.
        QTest::newRow("Windows-1252 fits") << "René €" << QByteArray("Ren\xe9 \x80");
        QTest::newRow("Greek needs UTF-8") << "Αλέξανδρος" << QStringLiteral("Αλέξανδρος").toUtf8();
        // The é would fit Windows-1252 but the Cyrillic letters do not, so the whole text is
        // written as UTF-8. The two encodings are not mixed in one saved file.
        QTest::newRow("Cyrillic and é together") << "Иван René" << QStringLiteral("Иван René").toUtf8();
    }
    void encodingRule()
    {
        QFETCH(QString, strName);
        QFETCH(QByteArray, bytName);
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        {
            // The inner block ends this phone book and frees its lock before the second one opens
            // the file. No explicit save is needed, since opening a missing file writes what is in
            // memory.
            QSPhoneBook objBook;
            AddContact(objBook, strName, 44, QStringLiteral("07700900123"));
            objBook.OpenPhoneBook(strPath);
        }
        // The expected line has no byte order mark, also where it is UTF-8. The reader must
        // therefore recognise the encoding from the bytes alone, which the second phone book then
        // shows.
        QCOMPARE(ReadFile(strPath), "\"" + bytName + "\",44,\"07700900123\"\r\n");
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        QCOMPARE(Describe(objBook), QStringList{strName + QStringLiteral("|44|07700900123|")});
    }

    // A save writes each line by the encoding rule, straight to bytes where
    // the whole file fits Windows-1252: quotes doubled, every character's
    // byte, and UTF-8 for all when one line could not be read back.
    void savesEachCharacterByTheEncodingRule_data()
    {
        QTest::addColumn<QString>("strName");
        QTest::addColumn<QString>("strGroup");
        QTest::addColumn<QByteArray>("bytLine");
        // When this is true the expected file is built from the text as UTF-8 and bytLine is left
        // empty. When it is false, bytLine holds the contact's exact Windows-1252 bytes without
        // the line end.
        QTest::addColumn<bool>("blnUtf8");
        QTest::newRow("quotes") << "Jo \"JJ\""
                                << "The \"A\" team"
                                << QByteArray("\"Jo \"\"JJ\"\"\",44,\"07700900123\",\"The \"\"A\"\" team\"") << false;
        QTest::newRow("Latin-1 and the euro")
            << "René €"
            << "Café" << QByteArray("\"Ren\xE9 \x80\",44,\"07700900123\",\"Caf\xE9\"") << false;
        // U+0081 goes out as the byte 81 and comes back as the same character, so it does not
        // force UTF-8. The expected bytes are split before the B because it would be read as a
        // further hex digit of the escape.
        QTest::newRow("a control the code page keeps") << QString::fromUtf16(u"A\u0081B") << "G"
                                                       << QByteArray("\"A\x81"
                                                                     "B\",44,\"07700900123\",\"G\"")
                                                       << false;
        // In Windows-1252 the byte 80 is the euro sign, so U+0080 has no byte of its own. Writing
        // it as 80 would bring back another character, and so the file becomes UTF-8.
        QTest::newRow("a control it lacks") << QString::fromUtf16(u"A\u0080B") << "G" << QByteArray() << true;
        // Each character fits Windows-1252, as C3 and A9, but those two bytes are also valid UTF-8
        // for é. The line would be read back as another name, so the save has to use UTF-8
        // although the text fits.
        QTest::newRow("bytes that read as UTF-8") << "Ã©"
                                                  << "G" << QByteArray() << true;
        QTest::newRow("a group name that reads as UTF-8") << "Bob"
                                                          << "Ã©" << QByteArray() << true;
        QTest::newRow("Greek") << "Ελένη"
                               << "G" << QByteArray() << true;
        QTest::newRow("a Greek group") << "Bob"
                                       << "Φίλοι" << QByteArray() << true;
    }
    void savesEachCharacterByTheEncodingRule()
    {
        QFETCH(QString, strName);
        QFETCH(QString, strGroup);
        QFETCH(QByteArray, bytLine);
        QFETCH(bool, blnUtf8);
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QSPhoneBook objBook;
        // A line before the one under test, so that the choice is seen to hold for the file and
        // not just for a file with a single line. It is plain ASCII and so has the same bytes in
        // both encodings.
        AddContact(objBook, QStringLiteral("Plain"), 44, QStringLiteral("07700900001"));
        AddContact(objBook, strName, 44, QStringLiteral("07700900123"), {strGroup});
        objBook.OpenPhoneBook(strPath);
        // Builds the expected file here, with quotes doubled by a simple replace, so the result
        // does not depend on the code that the save uses.
        const QString strText = QStringLiteral("\"Plain\",44,\"07700900001\"\r\n\"") +
                                QString(strName).replace(u'"', QStringLiteral("\"\"")) +
                                QStringLiteral("\",44,\"07700900123\",\"") +
                                QString(strGroup).replace(u'"', QStringLiteral("\"\"")) + QStringLiteral("\"\r\n");
        const QByteArray bytSaved = ReadFile(strPath);
        if (blnUtf8)
            QCOMPARE(bytSaved, strText.toUtf8());
        else
            QCOMPARE(bytSaved, "\"Plain\",44,\"07700900001\"\r\n" + bytLine + "\r\n");
        // Reading the saved file again is the real aim of the rule: whichever encoding was chosen,
        // the name and the group must come back as the same characters.
        objBook.RevertToSaved();
        QCOMPARE(Describe(objBook).last(), QStringLiteral("%1|44|07700900123|%2").arg(strName, strGroup));
    }

    // A large phone book is written in parts at once: the file is the same
    // as written in one piece, gaps left by removed contacts included, and one
    // name far down that needs UTF-8 makes all of it UTF-8.
    void savesALargePhoneBookInPartsAsOne()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QSPhoneBook objBook;
        std::vector<QSContactPtr> colContacts;
        // The contacts differ in ways that change a line's length and bytes: each third name has
        // quotes to double, the others an é, and those with an odd index have a group field. A
        // part written to the wrong place would show in the comparison.
        for (int i = 0; i < 60000; ++i) {
            colContacts.push_back(
                AddContact(objBook, (i % 3 ? QStringLiteral("Ren\u00e9 %1") : QStringLiteral("\"Jo\" %1")).arg(i), 44,
                           QStringLiteral("07700 9%1").arg(i, 5, 10, QLatin1Char('0')),
                           i % 2 ? QStringList{QStringLiteral("Caf\u00e9")} : QStringList{}));
        }
        // Gaps where a part ends and inside one.
        for (int i : {0, 19999, 20000, 30001, 59999})
            colContacts[static_cast<std::size_t>(i)]->Destroy();
        // Builds the file's text in one piece from the contacts present at the time of the call,
        // so it can be used again after a name has changed. The group field is added for contacts
        // with more than one membership, since the all-contacts group counts as one and is not
        // written.
        const auto fnExpected = [&] {
            QString strText;
            for (const QSContactPtr &objContact : objBook.AllContacts()) {
                strText += QLatin1Char('"') + QString(objContact->Name()).replace(u'"', QStringLiteral("\"\"")) +
                           QStringLiteral("\",44,\"") + objContact->UserMobile() + QLatin1Char('"');
                if (objContact->GroupMembership().Count() > 1)
                    strText += QStringLiteral(",\"Caf\u00e9\"");
                strText += QStringLiteral("\r\n");
            }
            return strText;
        };
        objBook.OpenPhoneBook(strPath);
        // The text must fit Windows-1252 at this point, as the result of the conversion is used
        // without a check. The names and the group contain é as their only character outside
        // ASCII, so it does.
        QCOMPARE(ReadFile(strPath), *Encodings::ToWindows1252(fnExpected()));
        // One Greek name, well after the first lines have been prepared as Windows-1252. The
        // choice of encoding must cover all parts, or the lines before it would be left with
        // single bytes for é in a UTF-8 file.
        colContacts[45000]->SetName(QStringLiteral("Ελένη"));
        objBook.SavePhoneBook();
        QCOMPARE(ReadFile(strPath), fnExpected().toUtf8());
        objBook.RevertToSaved();
        // Of the 60000 contacts five were removed, which leaves 59995. The count shows that no
        // part was lost or written twice in the UTF-8 file either.
        QCOMPARE(objBook.AllContacts().Count(), 59995);
    }

    void openMissingFileCreatesFoldersAndFile()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("one/two/book.qpb"));
        QSPhoneBook objBook;
        // Neither of the two folders exists, so the open has to make both before it can write.
        // With no contacts in memory the new file has length 0, as the format has no header.
        objBook.OpenPhoneBook(strPath);
        QCOMPARE(objBook.FileName(), strPath);
        QVERIFY(QFileInfo(strPath).isFile());
        QCOMPARE(QFileInfo(strPath).size(), 0);
        QCOMPARE(objBook.AllContacts().Count(), 0);
        QCOMPARE(FileMode(strPath), 0600u);
    }

    void defaultFileName()
    {
        TestFolders objFolders;
        // The data folder is XDG_DATA_HOME, which the test folders point here.
        QCOMPARE(QSPhoneBook::DefaultFileName(),
                 objFolders.Path(QStringLiteral("data/Orvanto/Quillsend/")) +
                     Utils::DefaultIfEmpty(Utils::GetLoginName(), QStringLiteral("orvanto")) + QStringLiteral(".qpb"));
    }

    void saveMakesAnOldFilePrivate()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QVERIFY(QFile::copy(kFixtures.Path(QStringLiteral("cr_only.qpb")), strPath));
        // Gives the copy the mode 0644, readable by others on the computer. The save must not
        // carry that over: the new file is private whatever the old one allowed.
        QVERIFY(QFile::setPermissions(strPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        objBook.SavePhoneBook();
        QCOMPARE(FileMode(strPath), 0600u);
    }

    void saveFailingHalfWayKeepsTheOldFile()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QVERIFY(QFile::copy(kFixtures.Path(QStringLiteral("quotes_commas.qpb")), strPath));
        const QByteArray bytOld = ReadFile(strPath);
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        // Even the shortest of these lines takes 30 bytes, so the phone book is far beyond the
        // 1000 bytes allowed below and the write fails part of the way through.
        for (int i = 0; i < 2000; ++i)
            AddContact(objBook, QStringLiteral("Contact %1").arg(i), 44, QStringLiteral("07700900123"));

        QSError objError(0, QString(), QString());
        {
            // Writes past 1000 bytes fail, as when the disk fills up.
            FileSizeLimit objLimit(1000);
            objError = CatchError([&] { objBook.SavePhoneBook(); });
        }
        QVERIFY2(objError.Number() != 0, qPrintable(objError.Description()));
        QCOMPARE(objError.Source(), QStringLiteral("Orvanto.PhoneBook"));
        QCOMPARE(objError.Number(), QSError::DiskFull);
        QCOMPARE(ReadFile(strPath), bytOld);
        // No temporary file is left beside it; the lock stays, as the file is still open.
        QCOMPARE(QDir(objFolders.Root()).entryList(QDir::Files), (QStringList{"book.qpb", "book.qpb.lock"}));

        // The limit ended with its block, so this save has room. It shows that the failed one did
        // not leave the phone book in a state in which it can no longer be saved.
        objBook.SavePhoneBook();
        QSPhoneBook objAgain;
        objBook.ClosePhoneBook();
        objAgain.OpenPhoneBook(strPath);
        // The three contacts of the fixture and the 2000 added ones. The first phone book had to
        // be closed before this one could open the file, because of its lock.
        QCOMPARE(objAgain.AllContacts().Count(), 2003);
    }

    void backupAndExportOnAFullDiskKeepTheOldFile_data()
    {
        QTest::addColumn<bool>("blnExport");
        QTest::addColumn<bool>("blnOldFile");
        QTest::newRow("backup over a file") << false << true;
        QTest::newRow("backup to a new file") << false << false;
        QTest::newRow("export over a file") << true << true;
        QTest::newRow("export to a new file") << true << false;
    }
    void backupAndExportOnAFullDiskKeepTheOldFile()
    {
        QFETCH(bool, blnExport);
        QFETCH(bool, blnOldFile);
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        const QString strTarget = objFolders.Path(QStringLiteral("target"));
        QSPhoneBook objBook;
        for (int i = 0; i < 2000; ++i)
            AddContact(objBook, QStringLiteral("Contact %1").arg(i), 44, QStringLiteral("07700900123"));
        objBook.OpenPhoneBook(strPath);
        const QByteArray bytBook = ReadFile(strPath);
        const QStringList colBefore = Describe(objBook);
        if (blnOldFile)
            QVERIFY(WriteFile(strTarget, "\"Old\",44,\"07700900000\"\r\n"));
        // The target's content before the attempt. In the rows without an old file there is
        // nothing to read, so the test also checks afterwards whether the target exists: a
        // half-written or an empty file in its place would be wrong.
        const QByteArray bytTarget = ReadFile(strTarget);

        QSError objError(0, QString(), QString());
        {
            FileSizeLimit objLimit(1000);
            objError = CatchError([&] {
                if (blnExport)
                    objBook.Export(strTarget);
                else
                    objBook.Backup(strTarget);
            });
        }
        QCOMPARE(objError.Number(), QSError::DiskFull);
        QCOMPARE(objError.Source(), QStringLiteral("Orvanto.PhoneBook"));
        QVERIFY2(objError.Description().contains(strTarget), qPrintable(objError.Description()));
        QCOMPARE(QFileInfo::exists(strTarget), blnOldFile);
        QCOMPARE(ReadFile(strTarget), bytTarget);
        QCOMPARE(Describe(objBook), colBefore);
        QCOMPARE(ReadFile(strPath), bytBook);
        // Hidden files are listed too, so that a temporary file with a leading dot would be seen.
        // The lock in the expected list belongs to the phone book, which is still open.
        const QStringList colLeft = QDir(objFolders.Root()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(colLeft, blnOldFile ? QStringList({"book.qpb", "book.qpb.lock", "target"})
                                     : QStringList({"book.qpb", "book.qpb.lock"}));
    }

    void readOnlyFileIsNotReplaced()
    {
        // Root may write any file: the save runs as the user nobody.
        TestFolders objFolders;
        const QString strFolder = objFolders.Path(QStringLiteral("book"));
        QVERIFY(QDir().mkpath(strFolder));
        const QString strPath = strFolder + QStringLiteral("/book.qpb");
        QVERIFY(QFile::copy(kFixtures.Path(QStringLiteral("groups.qpb")), strPath));
        const QByteArray bytOld = ReadFile(strPath);
        // Leaves only the owner's right to read. A save that renames a new file into place needs
        // write access to the folder and not to the old file, so the system would not stop it; the
        // program has to look at the file's own permissions.
        QVERIFY(QFile::setPermissions(strPath, QFile::ReadOwner));
        if (geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            // The temporary folder is root's own: nobody may pass through it.
            QCOMPARE(::chmod(QFile::encodeName(objFolders.Root()).constData(), 0711), 0);
            // The folder is given to the same user as the file, so that the saver could make files
            // in it. The refusal can then only come from the read-only file and not from the
            // folder.
            QCOMPARE(::chown(QFile::encodeName(strFolder).constData(), kNobody, kNobody), 0);
            QCOMPARE(::chown(QFile::encodeName(strPath).constData(), kNobody, kNobody), 0);
        }
        QProcess objSaver;
        // The saving is done by a separate program, because a change of user would otherwise
        // affect the whole test process. It prints what it did, and the test reads that output and
        // its exit code.
        objSaver.start(QStringLiteral(QS_CRASHSAVER), {QStringLiteral("save-as-nobody"), strPath});
        QVERIFY(objSaver.waitForFinished(30000));
        const QByteArray bytOutput = objSaver.readAllStandardOutput();
        if (bytOutput.startsWith("error cannot reach"))
            QSKIP("the test folder cannot be reached as the user nobody here");
        // Opened and read, then the save is refused and says why.
        QVERIFY2(bytOutput.startsWith("open 4\nerror "), bytOutput.constData());
        QVERIFY2(bytOutput.contains("not writable") && bytOutput.contains(QFile::encodeName(strPath)),
                 bytOutput.constData());
        QCOMPARE(objSaver.exitCode(), 2);
        QCOMPARE(ReadFile(strPath), bytOld);
        QCOMPARE(FileMode(strPath), 0400u);
        QCOMPARE(QDir(strFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"book.qpb"});
    }

    void saveIntoAnImpossiblePlaceRaises()
    {
        TestFolders objFolders;
        QVERIFY(WriteFile(objFolders.Path(QStringLiteral("plain")), "x"));
        QSPhoneBook objBook;
        // An ordinary file stands where the path needs a folder, so the folder cannot be made and
        // the open fails for root as well. The phone book still remembers the path it was asked to
        // open.
        const QSError objError =
            CatchError([&] { objBook.OpenPhoneBook(objFolders.Path(QStringLiteral("plain/book.qpb"))); });
        QVERIFY2(objError.Number() != 0, qPrintable(objError.Description()));
        QCOMPARE(objBook.FileName(), objFolders.Path(QStringLiteral("plain/book.qpb")));
        // A folder is no phone book either.
        QVERIFY(QDir(objFolders.Root()).mkdir(QStringLiteral("folder.qpb")));
        QVERIFY(CatchError([&] { objBook.OpenPhoneBook(objFolders.Path(QStringLiteral("folder.qpb"))); }).Number() !=
                0);
        QVERIFY(CatchError([&] { objBook.Restore(objFolders.Path(QStringLiteral("folder.qpb"))); }).Number() != 0);
    }

    void openRemovesWhatAKilledSaveLeftUnderItsTemporaryName()
    {
        TestFolders objFolders;
        const QString strFolder = objFolders.Path(QStringLiteral("book"));
        QVERIFY(QDir().mkpath(strFolder));
        const QString strPath = strFolder + QStringLiteral("/book.qpb");
        QVERIFY(WriteFile(strPath, "\"Ann\",44,\"07700900001\"\r\n"));
        // A save killed while it wrote, or between its write and its rename.
        QVERIFY(WriteFile(strPath + QStringLiteral(".quillsend-saving"), "\"Ann\",44,\"0770"));
        // Names that are not the program's own stay, whatever they look like.
        QVERIFY(WriteFile(strPath + QStringLiteral(".Ab12Cd"), "someone else's"));
        const QString strOther = objFolders.Path(QStringLiteral("other.qpb"));
        QVERIFY(WriteFile(strOther, "kept"));
        const QString strLinkedBook = strFolder + QStringLiteral("/linked.qpb");
        // The name has the program's own ending but belongs to a different phone book, which this
        // test does not open, so it has to stay. It is also a link, and the file it points to is
        // read at the end to show that nothing was written through it.
        QVERIFY(QFile::link(strOther, strLinkedBook + QStringLiteral(".quillsend-saving")));

        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        QCOMPARE(Describe(objBook), QStringList{"Ann|44|07700900001|"});
        // Only the half-written file of the opened phone book is gone. The lock is there because
        // the phone book is open, and after the close below it is gone from the list.
        QCOMPARE(QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"book.qpb", "book.qpb.Ab12Cd", "book.qpb.lock", "linked.qpb.quillsend-saving"}));
        // A save leaves nothing beside the file either.
        AddContact(objBook, QStringLiteral("Bob"), 44, QStringLiteral("07700900002"));
        objBook.SavePhoneBook();
        objBook.ClosePhoneBook();
        QCOMPARE(QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"book.qpb", "book.qpb.Ab12Cd", "linked.qpb.quillsend-saving"}));
        QCOMPARE(ReadFile(strOther), QByteArray("kept"));
        QCOMPARE(FileMode(strPath), 0600u);
    }

    void anExportGetsANewFilesPermissionsOrKeepsTheOldOnes()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("export.vcf"));
        QSPhoneBook objBook;
        AddContact(objBook, QStringLiteral("Ann"), 44, QStringLiteral("07700900001"));
        // A new export is made with the usual mode 0666 less the bits of this mask, and 0666
        // without 027 is 0640. A phone book is private in any case, but an export is meant to be
        // passed on and follows the user's setting.
        const mode_t intMask = ::umask(027);
        objBook.ExportVCard(strPath);
        QCOMPARE(FileMode(strPath), 0640u);
        // Sets 0604, a mode that the mask of 027 could not produce. Finding it again after the
        // second export shows that the permissions came from the file being replaced.
        QVERIFY(QFile::setPermissions(strPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        objBook.ExportVCard(strPath);
        ::umask(intMask);
        QCOMPARE(FileMode(strPath), 0604u);
        QVERIFY(ReadFile(strPath).startsWith("BEGIN:VCARD"));
    }

    void secondWriterIsKeptOut()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QVERIFY(QFile::copy(kFixtures.Path(QStringLiteral("cr_only.qpb")), strPath));
        const QByteArray bytOld = ReadFile(strPath);
        QSPhoneBook objFirst;
        objFirst.OpenPhoneBook(strPath);
        QVERIFY(QFileInfo::exists(strPath + QStringLiteral(".lock")));

        QSPhoneBook objSecond;
        AddContact(objSecond, QStringLiteral("Never read"), 44, QStringLiteral("07700900999"));
        // The second phone book fails to open the file but keeps its path and the contact it had
        // in memory. The checks below are about exactly that state: a path is set, but its content
        // was not read.
        const QSError objOpen = CatchError([&] { objSecond.OpenPhoneBook(strPath); });
        QCOMPARE(objOpen.Number(), QSError::PermissionDenied);
        QVERIFY2(objOpen.Description().contains(QStringLiteral("in use")), qPrintable(objOpen.Description()));
        QCOMPARE(objSecond.FileName(), strPath);

        // What the second phone book holds was never read from the file: it
        // must not replace it, even after the first lets go.
        QVERIFY(CatchError([&] { objSecond.SavePhoneBook(); }).Number() != 0);
        objFirst.ClosePhoneBook();
        QVERIFY(!QFileInfo::exists(strPath + QStringLiteral(".lock")));
        // The lock is free now, so this refusal has a different cause from the one before: the
        // content in memory does not come from the file. Restore is refused for the same reason,
        // because it would save over the file too.
        const QSError objSave = CatchError([&] { objSecond.SavePhoneBook(); });
        QVERIFY2(objSave.Description().contains(QStringLiteral("not overwritten")), qPrintable(objSave.Description()));
        QVERIFY(CatchError([&] { objSecond.Restore(kFixtures.Path(QStringLiteral("groups.qpb"))); }).Number() != 0);
        QCOMPARE(ReadFile(strPath), bytOld);

        // Reading it makes saving safe again.
        objSecond.RevertToSaved();
        QCOMPARE(objSecond.AllContacts().Count(), 2);
        AddContact(objSecond, QStringLiteral("New"), 44, QStringLiteral("07700900999"));
        objSecond.SavePhoneBook();
        QVERIFY(ReadFile(strPath).endsWith("\"New\",44,\"07700900999\"\r\n"));
    }

    void tooLargeFileIsRefusedAndKept()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("huge.qpb"));
        {
            QFile objFile(strPath);
            QVERIFY(objFile.open(QIODevice::WriteOnly));
            // One byte more than the limit, the smallest size that has to be refused. The length
            // is only set and no data is written, and the comparison at the end checks that the
            // refused save did not shorten the file.
            QVERIFY(objFile.resize(QSPhoneBook::kMaxFileBytes + 1)); // sparse: costs no disk
        }
        QSPhoneBook objBook;
        QVERIFY(
            CatchError([&] { objBook.OpenPhoneBook(strPath); }).Description().contains(QStringLiteral("too large")));
        QVERIFY(CatchError([&] { objBook.SavePhoneBook(); }).Number() != 0);
        QCOMPARE(QFileInfo(strPath).size(), QSPhoneBook::kMaxFileBytes + 1);
    }

    void everyWrittenFileHasItsFolderSynced()
    {
        TestFolders objFolders;
        QVERIFY(QDir(objFolders.Root()).mkpath(QStringLiteral("book")));
        QVERIFY(QDir(objFolders.Root()).mkpath(QStringLiteral("elsewhere")));
        QVERIFY(QDir(objFolders.Root()).mkpath(QStringLiteral("linked")));
        const QString strFolder = objFolders.Path(QStringLiteral("book"));
        const QString strPath = strFolder + QStringLiteral("/book.qpb");
        const QString strElsewhere = objFolders.Path(QStringLiteral("elsewhere"));
        // Each sync with the files of its folder that hold "Synced" by then:
        // the sync must follow the rename that put the file in place.
        QStringList colSyncs;
        // The watcher is told the folder and the error code of each sync. It notes them with the
        // names of the files that hold the marker at that moment, in the order of their names, so
        // an entry reads like "book 0: book.qpb". A sync made before the rename would lack the new
        // file's name.
        CrashSafety::SetWatcher([&](const QString &strSynced, int lngError) {
            QStringList colHolding;
            for (const QString &strName : QDir(strSynced).entryList(QDir::Files, QDir::Name)) {
                // Keeps the part of the name before the first hyphen. What follows may differ from
                // run to run, and without it the copy kept by a restore has the fixed name
                // book.qpb.before.
                if (ReadFile(strSynced + u'/' + strName).contains("Synced"))
                    colHolding << strName.section(QLatin1Char('-'), 0, 0);
            }
            colSyncs << QStringLiteral("%1 %2: %3")
                            .arg(QDir(objFolders.Root()).relativeFilePath(strSynced))
                            .arg(lngError)
                            .arg(colHolding.join(u' '));
        });
        // The watcher refers to local variables of this test, and a failing QCOMPARE returns from
        // the function at once. The guard removes the watcher on each way out, so it is not called
        // after those variables are gone.
        const auto objUnwatch = qScopeGuard([] { CrashSafety::SetWatcher({}); });

        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        // The open wrote the missing file and synced its folder, with error 0. The list of names
        // is empty because no contact with the marker exists yet.
        QCOMPARE(colSyncs, QStringList{"book 0: "});
        AddContact(objBook, QStringLiteral("Synced"), 44, QStringLiteral("07700900000"));
        colSyncs.clear();
        objBook.SavePhoneBook();
        objBook.Backup(strElsewhere + QStringLiteral("/backup.qpb"));
        objBook.Export(strElsewhere + QStringLiteral("/export.csv"));
        // The export goes to the same folder as the backup, so by its sync both files hold the
        // marker and both are named.
        QCOMPARE(colSyncs,
                 (QStringList{"book 0: book.qpb", "elsewhere 0: backup.qpb", "elsewhere 0: backup.qpb export.csv"}));

        // The copy a restore keeps, then the restored phone book.
        const QString strOther = strElsewhere + QStringLiteral("/other.qpb");
        QVERIFY(WriteFile(strOther, "\"Other\",44,\"07700900001\"\r\n"));
        colSyncs.clear();
        objBook.Restore(strOther);
        // At the first sync the phone book still has its old content beside the new copy, and at
        // the second only the copy has it. So the copy is safely on disk before the phone book is
        // replaced, and a crash between the two loses nothing.
        QCOMPARE(colSyncs, (QStringList{"book 0: book.qpb book.qpb.before", "book 0: book.qpb.before"}));

        // Through a link the save replaces the file it points to, in its folder.
        const QString strLinked = objFolders.Path(QStringLiteral("linked/book.qpb"));
        QVERIFY(QFile::link(strPath, strLinked));
        QSPhoneBook objLinked;
        objLinked.OpenPhoneBook(strLinked);
        AddContact(objLinked, QStringLiteral("Synced"), 44, QStringLiteral("07700900002"));
        colSyncs.clear();
        objLinked.SavePhoneBook();
        // The folder synced is the one that holds the real file and not the one that holds the
        // link, because the rename happened there. The link still being a link shows that it was
        // followed and not replaced.
        QCOMPARE(colSyncs, QStringList{"book 0: book.qpb book.qpb.before"});
        QVERIFY(QFileInfo(strLinked).isSymLink());
    }

    void staleLockIsTakenOver_data()
    {
        // A lock left by a program that is gone (no such process).
        const QByteArray bytGone = "2147480000\ntst_phonebookfile\n" + QSysInfo::machineHostName().toUtf8() + "\n";
        // The text of a QLockFile: process id, program name and host name, each on its own line.
        // The host has to be this computer, as only then can the id be checked against running
        // processes and the lock be found stale.
        QTest::addColumn<QByteArray>("bytLock");
        QTest::addColumn<QByteArray>("bytRemovalLock"); // QLockFile's, while it removes a stale lock
        QTest::newRow("no such process") << bytGone << QByteArray();
        // Made by a program killed before it could write its name in it.
        QTest::newRow("left empty") << QByteArray() << QByteArray();
        // Left by a program killed while it took a stale lock over.
        QTest::newRow("removal lock left empty beside it") << bytGone << QByteArray("");
        QTest::newRow("removal lock of no such process alone") << QByteArray() << bytGone;
    }
    void staleLockIsTakenOver()
    {
        QFETCH(QByteArray, bytLock);
        QFETCH(QByteArray, bytRemovalLock);
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QVERIFY(QFile::copy(kFixtures.Path(QStringLiteral("cr_only.qpb")), strPath));
        // A null value means that no such file is made, while an empty one means an empty file.
        // The exception is when both are null: then the lock is made empty, which is the "left
        // empty" row. In the last row the lock is null but the removal lock is not, so only the
        // removal lock is written.
        if (!bytLock.isNull() || bytRemovalLock.isNull())
            QVERIFY(WriteLeftBehindLock(strPath + QStringLiteral(".lock"), bytLock));
        if (!bytRemovalLock.isNull())
            QVERIFY(WriteLeftBehindLock(strPath + QStringLiteral(".lock.rmlock"), bytRemovalLock));
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        QCOMPARE(objBook.AllContacts().Count(), 2);
        objBook.SavePhoneBook();
        // The lock is ours now: it keeps a second writer out.
        QSPhoneBook objSecond;
        QCOMPARE(CatchError([&] { objSecond.OpenPhoneBook(strPath); }).Number(), QSError::PermissionDenied);
        objBook.ClosePhoneBook();
        // After the close neither the lock nor the removal lock remains, so the leftovers were
        // cleared away and not just ignored.
        QCOMPARE(QDir(objFolders.Root()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.qpb"});
    }

    void backupAndRestoreRoundTrip()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        const QString strBackup = objFolders.Path(QStringLiteral("backup.qpb"));
        QVERIFY(QFile::copy(kFixtures.Path(QStringLiteral("utf8_bom_greek.qpb")), strPath));
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        // The contact is chosen to strain the format: a comma and quotes in the name, and a group
        // name with both. The groups share one quoted field, separated by semicolons, so a comma
        // in a group's name must not split it.
        AddContact(objBook, QStringLiteral("Smith, \"J\""), 33, QStringLiteral("0612 345678"),
                   {QStringLiteral("Work"), QStringLiteral("Друзья"), QStringLiteral("The \"A\" team, 2")});
        objBook.Groups().CreateGroup(QStringLiteral("Empty"));
        objBook.SavePhoneBook();
        const QStringList colBefore = Describe(objBook);
        const QByteArray bytSaved = ReadFile(strPath);

        objBook.Backup(strBackup);
        QCOMPARE(ReadFile(strBackup), bytSaved);
        QCOMPARE(objBook.FileName(), strPath); // the phone book's own file is untouched

        // Empties the phone book and saves other content over the file, so that the restore has
        // something to undo both in memory and on disk.
        objBook.ClearAll();
        AddContact(objBook, QStringLiteral("Other"), 44, QStringLiteral("07700900000"));
        objBook.SavePhoneBook();
        objBook.Restore(strBackup);
        QCOMPARE(Describe(objBook), colBefore);
        // The groups are in the order in which the backup's lines first name them. The group
        // without contacts is missing, since the file has no place for it.
        QCOMPARE(GroupNames(objBook), QStringList({"Everyone", "Друзья", "Work", "The \"A\" team, 2"}));
        QCOMPARE(ReadFile(strPath), bytSaved); // restored and saved
        QVERIFY(bytSaved.contains(QStringLiteral(",\"Work;Друзья;The \"\"A\"\" team, 2\"\r\n").toUtf8()));
    }

    void backupThatFailsLeavesThePhoneBookAlone()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QVERIFY(QFile::copy(kFixtures.Path(QStringLiteral("groups.qpb")), strPath));
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        const QStringList colBefore = Describe(objBook);
        const QSError objError =
            CatchError([&] { objBook.Backup(objFolders.Path(QStringLiteral("missing/backup.qpb"))); });
        QVERIFY2(objError.Number() != 0, qPrintable(objError.Description()));
        QCOMPARE(objError.Source(), QStringLiteral("Orvanto.PhoneBook"));
        QCOMPARE(objBook.FileName(), strPath);
        QCOMPARE(Describe(objBook), colBefore);
        QCOMPARE(ReadFile(strPath), ReadFile(kFixtures.Path(QStringLiteral("groups.qpb"))));
        QVERIFY(QFileInfo::exists(strPath + QStringLiteral(".lock"))); // still open
    }

    void restoreThatCannotSaveKeepsTheOldFile()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        const QString strBackup = objFolders.Path(QStringLiteral("backup.qpb"));
        QSPhoneBook objBook;
        for (int i = 0; i < 2000; ++i)
            AddContact(objBook, QStringLiteral("Backed up %1").arg(i), 44, QStringLiteral("07700900123"));
        objBook.OpenPhoneBook(strPath);
        objBook.Backup(strBackup);
        objBook.ClearAll();
        AddContact(objBook, QStringLiteral("Current"), 44, QStringLiteral("07700900000"));
        objBook.SavePhoneBook();
        const QByteArray bytCurrent = ReadFile(strPath);

        QSError objError(0, QString(), QString());
        {
            // The current phone book is one line of 28 bytes, so a copy of it still fits under the
            // limit. The 2000 restored contacts do not, and the restore fails when it comes to
            // write them, after it has read them into memory.
            FileSizeLimit objLimit(1000);
            objError = CatchError([&] { objBook.Restore(strBackup); });
        }
        QCOMPARE(objError.Number(), QSError::DiskFull);
        // Both phone books are still whole: the current one in its file, the
        // restored one in memory and in the backup.
        QCOMPARE(ReadFile(strPath), bytCurrent);
        QCOMPARE(objBook.AllContacts().Count(), 2000);
        // The memory holds the restored contacts and the file the current one. Reverting settles
        // this in favour of the file, and the second restore, now without the limit, brings memory
        // and file to the backup.
        objBook.RevertToSaved();
        QCOMPARE(Describe(objBook), QStringList{"Current|44|07700900000|"});
        objBook.Restore(strBackup);
        QCOMPARE(ReadFile(strPath), ReadFile(strBackup));
    }

    void restoreOfNothingOrOfAMissingFile()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        AddContact(objBook, QStringLiteral("Kept"), 44, QStringLiteral("07700900000"));
        objBook.SavePhoneBook();

        // A file that cannot be read changes nothing.
        const QSError objError = CatchError([&] { objBook.Restore(objFolders.Path(QStringLiteral("missing.qpb"))); });
        QCOMPARE(objError.Number(), QSError::FileNotFound);
        QCOMPARE(objBook.AllContacts().Count(), 1);
        QVERIFY(!ReadFile(strPath).isEmpty());

        // An empty file is an empty phone book: restored, and saved.
        const QString strEmpty = objFolders.Path(QStringLiteral("empty.qpb"));
        QVERIFY(WriteFile(strEmpty, QByteArray()));
        objBook.Restore(strEmpty);
        QCOMPARE(objBook.AllContacts().Count(), 0);
        // An empty file is valid input for a restore, unlike the missing one above, so the old
        // contact has to disappear from the file as well as from memory.
        QCOMPARE(ReadFile(strPath), QByteArray());
    }

    void emptyFileAndReopen()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QVERIFY(WriteFile(strPath, QByteArray()));
        QSPhoneBook objBook;
        AddContact(objBook, QStringLiteral("Dropped"), 44, QStringLiteral("07700900000"));
        // The file exists, so its content wins even though it is empty, and the contact in memory
        // is dropped. This differs from a missing file, to which an open writes what is in memory.
        objBook.OpenPhoneBook(strPath);
        QCOMPARE(objBook.AllContacts().Count(), 0);
        objBook.ClosePhoneBook();
        QCOMPARE(objBook.FileName(), QString());
        QVERIFY(!QFileInfo::exists(strPath + QStringLiteral(".lock")));
    }

    void namesWithLineBreaksRoundTrip()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QSPhoneBook objBook;
        QSGroupList &colGroups = objBook.Groups();
        // The three groups have a CR, an LF and a CR LF in their names. Each of these becomes one
        // space, the pair too: "A\r\nB" is expected as "A B" with a single space. A break kept in
        // a name would be taken for the end of a line by other readers.
        const QSGroupPtr objWork = colGroups.CreateGroup(QStringLiteral("Wo\rrk"));
        const QSGroupPtr objFamily = colGroups.CreateGroup(QStringLiteral("Fam\nily"));
        const QSGroupPtr objAB = colGroups.CreateGroup(QStringLiteral("A\r\nB"));
        objWork->Add(*AddContact(objBook, QStringLiteral("Ann\rMarie"), 44, QStringLiteral("07700900001")));
        const QSContactPtr objBob = AddContact(objBook, QStringLiteral("Bob\nSmith"), 33, QStringLiteral("0612345678"));
        // Bob joins the family group before the work group, although they were created the other
        // way round. His line must list them in the order of joining, while the phone book's list
        // of groups goes by the order of first mention, where Ann's group comes first.
        objFamily->Add(*objBob);
        objWork->Add(*objBob);
        objAB->Add(*AddContact(objBook, QStringLiteral("Cy\r\nDee\r"), 44, QStringLiteral("07700900003")));
        objBook.OpenPhoneBook(strPath); // missing: written from memory
        const QByteArray bytSaved("\"Ann Marie\",44,\"07700900001\",\"Wo rk\"\r\n"
                                  "\"Bob Smith\",33,\"0612345678\",\"Fam ily;Wo rk\"\r\n"
                                  "\"Cy Dee \",44,\"07700900003\",\"A B\"\r\n");
        QCOMPARE(ReadFile(strPath), bytSaved);
        objBook.ClosePhoneBook();

        QSPhoneBook objBack;
        objBack.OpenPhoneBook(strPath);
        // The first phone book is closed but still has its contacts in memory, so the two can be
        // compared. They are equal because the breaks were replaced when the names were set, not
        // only when the file was written.
        QCOMPARE(DescribeMemberships(objBack), DescribeMemberships(objBook));
        QCOMPARE(DescribeMemberships(objBack),
                 QStringList({"Ann Marie=<Wo rk>", "Bob Smith=<Fam ily><Wo rk>", "Cy Dee =<A B>"}));
        QCOMPARE(Describe(objBack), Describe(objBook));
        QCOMPARE(GroupNames(objBack), QStringList({"Everyone", "Wo rk", "Fam ily", "A B"}));
        objBack.SavePhoneBook();
        QCOMPARE(ReadFile(strPath), bytSaved);
    }

    void longGroupNameNamesOneGroup()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QVERIFY(QFile::copy(kFixtures.Path(QStringLiteral("long_group_name.qpb")), strPath));
        // Group names are cut at 50 characters, like contact names. Names that become equal by the
        // cut must lead to one group, so a lookup has to use the cut name; with the full name each
        // line would make a further group with the same name.
        const QString strCut(50, u'g');
        const QStringList colExpected{"A=<" + strCut + ">", "B=<" + strCut + "><Work>", "C=<" + strCut + ">",
                                      "D=<Work><" + strCut + ">"};
        QSPhoneBook objBook;
        objBook.OpenPhoneBook(strPath);
        QCOMPARE(GroupNames(objBook), QStringList({"Everyone", strCut, "Work"}));
        QCOMPARE(DescribeMemberships(objBook), colExpected);
        // All four contacts are in the same group object, so its count is 4, and the list of
        // groups above has the cut name only once.
        QCOMPARE(objBook.Groups().Lookup(strCut)->Count(), 4);

        // Saved under the name it has, which reads back as the same group.
        objBook.SavePhoneBook();
        const QByteArray bytCut = strCut.toLatin1();
        QCOMPARE(ReadFile(strPath), "\"A\",44,\"07700900001\",\"" + bytCut + "\"\r\n\"B\",44,\"07700900002\",\"" +
                                        bytCut + ";Work\"\r\n\"C\",44,\"07700900003\",\"" + bytCut +
                                        "\"\r\n\"D\",44,\"07700900004\",\"Work;" + bytCut + "\"\r\n");
        objBook.ClosePhoneBook();
        QSPhoneBook objBack;
        objBack.OpenPhoneBook(strPath);
        QCOMPARE(GroupNames(objBack), QStringList({"Everyone", strCut, "Work"}));
        QCOMPARE(DescribeMemberships(objBack), colExpected);
    }

    void membershipOfAGroupNamedEmptyRoundTrips()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QSPhoneBook objBook;
        const QSGroupPtr objEmpty = objBook.Groups().CreateGroup(QString());
        const QSGroupPtr objWork = objBook.Groups().CreateGroup(QStringLiteral("Work"));
        objEmpty->Add(*AddContact(objBook, QStringLiteral("A"), 44, QStringLiteral("07700900001")));
        const QSContactPtr objB = AddContact(objBook, QStringLiteral("B"), 44, QStringLiteral("07700900002"));
        // Joining the work group first and the one named "" second gives the field "Work;", in
        // which the empty part after the semicolon is the second group. The reader must not skip
        // that part as if it were a trailing separator.
        objWork->Add(*objB);
        objEmpty->Add(*objB);
        AddContact(objBook, QStringLiteral("C"), 44, QStringLiteral("07700900003"));
        objBook.OpenPhoneBook(strPath); // missing: written from memory
        // Only a contact in another group has a fourth field, so an empty
        // one is the group "".
        const QByteArray bytSaved("\"A\",44,\"07700900001\",\"\"\r\n"
                                  "\"B\",44,\"07700900002\",\"Work;\"\r\n"
                                  "\"C\",44,\"07700900003\"\r\n");
        QCOMPARE(ReadFile(strPath), bytSaved);
        objBook.ClosePhoneBook();

        QSPhoneBook objBack;
        objBack.OpenPhoneBook(strPath);
        // A's empty fourth field is read as one membership and C's missing field as none. If the
        // two were treated alike, A would lose its group or C would gain one.
        QCOMPARE(DescribeMemberships(objBack), QStringList({"A=<>", "B=<Work><>", "C="}));
        QCOMPARE(GroupNames(objBack), QStringList({"Everyone", "", "Work"}));
        objBack.SavePhoneBook();
        QCOMPARE(ReadFile(strPath), bytSaved);
    }
};

// Runs the tests with an application object but without a graphical interface, so no display is
// needed. The moc file is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestPhoneBookFile)
#include "tst_phonebookfile.moc"
