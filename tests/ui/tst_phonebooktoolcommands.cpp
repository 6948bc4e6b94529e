// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "numbers/QSCountryList.h"
#include "ui/PhoneBook.h"

#include "ModalScript.h"
#include "PhoneBookWindowTest.h"
#include "ScriptedToolkit.h"
#include "TestFiles.h"
#include "TestFolders.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {

// Drives the Delete Multiple and Merge Duplicates commands from their menu items and checks the
// contact list, the status bar and the saved file afterwards. A test first puts a phone book at
// m_strFile and has the window load it, then shows the window, notes the state and triggers the
// command. Dialogs are answered by a script and message boxes by a prepared toolkit answer, both
// set up before the trigger. Delete Multiple is also run on random phone books against
// DeleteByPlainRule, a direct form of the same rule, and both must leave the same file.
const FixtureFolder kFixtures(QStringLiteral("ui"));

// Exact matching as the rule reads: every line against every contact.
qint32 DeleteByPlainRule(QSPhoneBook &objBook, const QStringList &colLines)
{
    qint32 lngCount = 0;
    QSGroup &objAll = objBook.AllContacts();
    for (const QString &strLine : colLines) {
        for (const QSContactPtr &objContact : objAll.Contacts()) {
            // A contact destroyed for an earlier line must not count again. The membership test
            // skips one that has already left the group, so the result is the number of contacts
            // deleted, not the number of matches.
            if (objAll.IsMember(*objContact) && objContact->Match(strLine, true)) {
                objContact->Destroy();
                ++lngCount;
            }
        }
    }
    return lngCount;
}

} // namespace

// Qt Test runs each private slot as a test, except init, cleanup and the _data slots, which fill
// the rows for the slot of the same name. QObject has to stay the first base, because moc requires
// it.
class TestPhoneBookToolCommands : public QObject, public PhoneBookWindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deleteMultipleRemovesExactMatches_data();
    void deleteMultipleRemovesExactMatches();
    void deleteMultipleCancelledChangesNothing();
    void deleteMultipleOffersTheLastLines();
    void deleteMultipleEqualsThePlainRule_data();
    void deleteMultipleEqualsThePlainRule();
    void mergeAsksFirst_data();
    void mergeAsksFirst();
    void mergeKeepsFirstIdentityAndLastRealName();
    void mergeLeavesContactsWithoutANumberAlone();

private:
    void Load(const QString &strFixture);
    void OpenWindow();
    void Trigger(const char *strName);
    // Runs Delete Multiple with strText typed into its dialog, confirmed.
    void DeleteMultiple(const QString &strText);
    // Names in the row order of the window's list, which can differ from the order in the file.
    QStringList ContactNames() const { return Column(*Contacts()->model(), 0); }
    QStringList GroupNames() const { return Column(*Groups()->model(), 0); }
    // Reads the file from disk, so it shows what a command has saved and not what the window holds
    // in memory.
    QString Saved() const { return QString::fromUtf8(ReadFile(m_strFile)); }
};

// Runs before every data row, not just once per test function, so a row starts with its own window
// and cannot see what an earlier row deleted.
void TestPhoneBookToolCommands::init()
{
    StartWindow();
}

void TestPhoneBookToolCommands::cleanup()
{
    StopWindow();
}

void TestPhoneBookToolCommands::Load(const QString &strFixture)
{
    // QFile::copy refuses to overwrite, so a file already at the target has to go first.
    QFile::remove(m_strFile);
    QVERIFY(QFile::copy(strFixture, m_strFile));
    // The copy takes over the fixture's permissions. A read-only fixture would otherwise give a
    // file that the commands could not save to.
    QFile::setPermissions(m_strFile, QFile::ReadOwner | QFile::WriteOwner);
    m_frm->LoadData();
}

void TestPhoneBookToolCommands::OpenWindow()
{
    m_frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
    m_frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frm.get()));
}

// Finds the action by object name and runs it the way a menu choice would. A command that opens a
// modal dialog returns from here only once the dialog is closed, so the answer has to be prepared
// before the call.
void TestPhoneBookToolCommands::Trigger(const char *strName)
{
    auto *mnuItem = m_frm->findChild<QAction *>(QLatin1String(strName));
    QVERIFY2(mnuItem, strName);
    // As when chosen: the menu works out its items first.
    for (QMenu *mnuMenu : m_frm->findChildren<QMenu *>())
        if (mnuMenu->actions().contains(mnuItem))
            QVERIFY(QMetaObject::invokeMethod(mnuMenu, "aboutToShow"));
    // Triggering a disabled action does nothing at all. Checking here makes the test fail with the
    // name of the action instead of with a puzzling result later.
    QVERIFY2(mnuItem->isEnabled(), strName);
    mnuItem->trigger();
}

void TestPhoneBookToolCommands::DeleteMultiple(const QString &strText)
{
    // The script must exist before Trigger, which does not come back while the dialog is open. The
    // lambda may hold strText by reference because the dialog is finished before this method
    // returns.
    ModalScript objScript([&](QDialog *dlg) {
        auto *txtExclude = dlg->findChild<QPlainTextEdit *>(QStringLiteral("txtExclude"));
        QVERIFY(txtExclude);
        txtExclude->setPlainText(strText);
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    Trigger("mnuExclude");
    // Checks inside the script do not run if no dialog appears, so its appearance is checked
    // separately.
    QVERIFY(objScript.m_blnShown);
    QCOMPARE(objScript.m_strTitle, QStringLiteral("Delete Multiple"));
}

void TestPhoneBookToolCommands::deleteMultipleRemovesExactMatches_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("deleted");
    // The dialog breaks lines with LF; the command reads them as CR LF lines.
    QTest::newRow("the sample lines, names ignore case")
        << "07971001234\nFred Bloggs\n"
        << QStringList{"Ann Archer", "Fred Bloggs", "FRED BLOGGS", "Eve Evans"};
    QTest::newRow("international number") << "+447971001234" << QStringList{"Ann Archer", "Eve Evans"};
    QTest::newRow("local number without its 0") << "7971001234" << QStringList{"Ann Archer", "Eve Evans"};
    QTest::newRow("another country's number") << "+33612345678" << QStringList{"FRED BLOGGS"};
    QTest::newRow("local number of another country") << "0612345679" << QStringList{"Dee Dunn"};
    QTest::newRow("spaces inside are not cleaned") << "07971 001234" << QStringList{};
    QTest::newRow("spaces around are trimmed") << "   Cy Carter  " << QStringList{"Cy Carter"};
    QTest::newRow("names match whole, not in part") << "Fred" << QStringList{};
    // A leading 0 is dropped before the name is compared too.
    QTest::newRow("a name typed as a number") << "07700900333" << QStringList{};
    // Only one 0 is dropped: 007700900333 becomes 07700900333, which equals the contact's name. In
    // the row above, 07700900333 becomes 7700900333, which does not.
    QTest::newRow("a name typed as a number, once more 0") << "007700900333" << QStringList{"07700900333"};
    QTest::newRow("empty lines and 0 delete nothing") << "\n0\n  \nNobody\n" << QStringList{};
    // Four lines give five or more matches but four deletions: the first line takes Ann Archer,
    // the number then finds only Eve Evans, the third line takes both Freds whatever their case,
    // and the last finds nothing left.
    QTest::newRow("each contact counts once") << "Ann Archer\n+447971001234\nfred bloggs\nFred Bloggs"
                                              << QStringList{"Ann Archer", "Eve Evans", "Fred Bloggs", "FRED BLOGGS"};
    QTest::newRow("one deleted") << "Dee Dunn" << QStringList{"Dee Dunn"};
}

void TestPhoneBookToolCommands::deleteMultipleRemovesExactMatches()
{
    QFETCH(QString, lines);
    QFETCH(QStringList, deleted);
    Load(kFixtures.Path("delete_multiple.qpb"));
    OpenWindow();
    const QStringList colBefore = ContactNames();
    DeleteMultiple(lines);

    QVERIFY(m_toolkit->Boxes().isEmpty());
    // The busy state must have been entered at least once and must be over again when the command
    // ends.
    QVERIFY(m_toolkit->BusyCount() > 0);
    QVERIFY(!m_toolkit->Busy());
    QCOMPARE(StatusText(), QString::number(deleted.size()) + QStringLiteral(" contacts deleted"));
    // Removing the expected names from the earlier list keeps the order of the rest, so the
    // comparison also shows that the remaining rows did not move. removeOne returns false for a
    // name that is not there, which catches a wrong name in the data row.
    QStringList colLeft = colBefore;
    for (const QString &strName : deleted)
        QVERIFY2(colLeft.removeOne(strName), qPrintable(strName));
    QCOMPARE(ContactNames(), colLeft);
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), colLeft.size());
    // Saved: the file's lines less those of the deleted contacts.
    QString strExpected;
    for (const QString &strLine :
         QString::fromUtf8(ReadFile(kFixtures.Path("delete_multiple.qpb"))).split("\r\n", Qt::SkipEmptyParts)) {
        // The name is the text between the first two quotes: a line starting \"Ann\",44 gives Ann.
        // The lookup that follows respects case, so the data rows must list Fred Bloggs and FRED
        // BLOGGS separately.
        const QString strName = strLine.section(QLatin1Char('"'), 1, 1);
        if (!deleted.contains(strName))
            strExpected += strLine + "\r\n";
    }
    QCOMPARE(Saved(), strExpected);
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Work", "Friends"}));
}

void TestPhoneBookToolCommands::deleteMultipleCancelledChangesNothing()
{
    Load(kFixtures.Path("delete_multiple.qpb"));
    OpenWindow();
    const QString strBefore = Saved();
    const QStringList colBefore = ContactNames();
    const QString strStatus = StatusText();
    ModalScript objScript([](QDialog *dlg) {
        dlg->findChild<QPlainTextEdit *>(QStringLiteral("txtExclude"))->setPlainText("Ann Archer");
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    Trigger("mnuExclude");
    QVERIFY(objScript.m_blnShown);
    QCOMPARE(ContactNames(), colBefore);
    QCOMPARE(StatusText(), strStatus);
    // Cancelling has to end the command before it enters the busy state, not merely leave the
    // contacts as they were.
    QCOMPARE(m_toolkit->BusyCount(), 0);
    QCOMPARE(Saved(), strBefore);
}

// Opens the dialog twice in one window. The first time it must offer the sample lines, the second
// time the text confirmed before, including the line that matched no contact.
void TestPhoneBookToolCommands::deleteMultipleOffersTheLastLines()
{
    Load(kFixtures.Path("delete_multiple.qpb"));
    OpenWindow();
    QString strFirst;
    {
        // The inner block ends this script before the second one is created, so that each dialog
        // is answered by its own script.
        ModalScript objScript([&](QDialog *dlg) {
            strFirst = dlg->findChild<QPlainTextEdit *>(QStringLiteral("txtExclude"))->toPlainText();
            dlg->findChild<QPlainTextEdit *>(QStringLiteral("txtExclude"))->setPlainText("Nobody\nCy Carter");
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        Trigger("mnuExclude");
        QVERIFY(objScript.m_blnShown);
    }
    QCOMPARE(strFirst, QStringLiteral("07971001234\nFred Bloggs\n"));
    QCOMPARE(StatusText(), QStringLiteral("1 contacts deleted"));
    QString strSecond;
    ModalScript objScript([&](QDialog *dlg) {
        strSecond = dlg->findChild<QPlainTextEdit *>(QStringLiteral("txtExclude"))->toPlainText();
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    Trigger("mnuExclude");
    QVERIFY(objScript.m_blnShown);
    // The text must come back unchanged, although Cy Carter is already deleted. Confirming it
    // again therefore finds no contact.
    QCOMPARE(strSecond, QStringLiteral("Nobody\nCy Carter"));
    // Nothing left to match: 0 is reported too.
    QCOMPARE(StatusText(), QStringLiteral("0 contacts deleted"));
}

void TestPhoneBookToolCommands::deleteMultipleEqualsThePlainRule_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("randomLines");
    // Alone, the lines each rule has to get right are not hidden by random
    // lines that delete the same contacts another way.
    QTest::newRow("tricky lines only") << 1u << 0;
    QTest::newRow("seed 1") << 1u << 120;
    QTest::newRow("seed 2") << 2u << 120;
    QTest::newRow("seed 3") << 3u << 120;
}

// Builds one random phone book, saves it twice, lets the window delete from one file and
// DeleteByPlainRule from the other, and compares the files. The seed fixes every draw, so a
// failing row can be repeated. An added or moved draw changes all draws after it.
void TestPhoneBookToolCommands::deleteMultipleEqualsThePlainRule()
{
    QFETCH(quint32, seed);
    QFETCH(int, randomLines);
    QRandomGenerator objRandom(seed);
    const auto fnPick = [&objRandom](const QStringList &colFrom) {
        // The bound is exclusive, so the index runs from 0 to size - 1. The list must not be
        // empty.
        return colFrom.at(static_cast<qsizetype>(objRandom.bounded(static_cast<quint32>(colFrom.size()))));
    };
    // Names that fold alike and unlike (Kelvin sign, long s, final sigma,
    // dotted I, sharp s, beyond the first plane), names that look like
    // numbers, and numbers in every form a line may give.
    const QStringList colNames{"Ann",
                               "ANN",
                               "ann",
                               "Anna",
                               "Fred Bloggs",
                               "fred BLOGGS",
                               "Fred  Bloggs",
                               QString::fromUtf8("\u212Aelvin"),
                               "kelvin",
                               QString::fromUtf8("\u017Fam"),
                               "Sam",
                               QString::fromUtf8("\u03A3\u039F\u03A6\u0399\u0391"),
                               QString::fromUtf8("\u03C3\u03BF\u03C6\u03B9\u03B1"),
                               QString::fromUtf8("\u03C3\u03BF\u03C6\u03B9\u03C2"),
                               QString::fromUtf8("\u0130stanbul"),
                               "istanbul",
                               QString::fromUtf8("Stra\u00DFe"),
                               "STRASSE",
                               QString::fromUtf8("\U0001F600 Joy"),
                               QString::fromUtf8("\U0001F600 JOY"),
                               QString::fromUtf8("\U00010400\U00010428"),
                               "07700900333",
                               "7700900333",
                               "+447700900333",
                               "0Ann",
                               "0",
                               "00",
                               "Tab\tName",
                               "O'Neil"};
    // The same digits appear with and without the leading 0, and with spaces, dashes or brackets,
    // so that differently typed numbers can meet the same line.
    const QStringList colLocals{"07700 900333", "7700900333", "(0)7700 900333", "07700-900-444", "0612345678",
                                "612345678",    "2025550123", "07971001234",    "7971001234"};
    // The two draws from this list use the bound 3u. A code added here would not be picked until
    // both are raised.
    const QList<qint16> colCodes{44, 33, 1};

    QSPhoneBook objSource;
    QSGroup &objWork = *objSource.Groups().CreateGroup("Work");
    // With 600 contacts and 29 names, many contacts share a name, so a single line can delete
    // several at once.
    for (int i = 0; i < 600; ++i) {
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(fnPick(colNames));
        objContact->SetCountryCode(colCodes.at(static_cast<qsizetype>(objRandom.bounded(3u))));
        objContact->SetUserMobile(fnPick(colLocals));
        objSource.AllContacts().Add(*objContact);
        // Every third contact, 200 in all, is also in Work, so the saved files also show whether
        // group memberships survive the deletions correctly.
        if (i % 3 == 0)
            objWork.Add(*objContact);
    }
    // The phone book file is written from it, as a missing file is.
    QFile::remove(m_strFile);
    objSource.OpenPhoneBook(m_strFile);
    objSource.ClosePhoneBook();
    const QString strPlainFile = m_folders->Path("plain.qpb");
    // The copy is taken before the window loads the file, so both sides start from identical
    // contents.
    QVERIFY(QFile::copy(m_strFile, strPlainFile));
    m_frm->LoadData();
    OpenWindow();

    QStringList colLines;
    for (int i = 0; i < randomLines; ++i) {
        QString strLine;
        switch (objRandom.bounded(8u)) {
        case 0: strLine = fnPick(colNames); break;
        case 1: strLine = fnPick(colNames).toUpper(); break;
        case 2: strLine = QStringLiteral("  ") + fnPick(colNames).toLower() + QStringLiteral(" "); break;
        case 3: strLine = fnPick(colLocals); break;
        // Builds the international form: 07700 900333 with code 44 becomes +447700900333. Only a 0
        // at the very start is removed, so (0)7700 900333 keeps its brackets and gives
        // +44(0)7700900333.
        case 4: {
            QString strLocal = fnPick(colLocals).remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
            if (strLocal.startsWith(QLatin1Char('0')))
                strLocal.remove(0, 1);
            strLine = QStringLiteral("+") +
                      QString::number(colCodes.at(static_cast<qsizetype>(objRandom.bounded(3u)))) + strLocal;
            break;
        }
        // Puts one 0 more in front of a name, as in 0Ann, to exercise the rule that a leading 0 is
        // dropped before names are compared.
        case 5: strLine = QStringLiteral("0") + fnPick(colNames); break;
        // Lines with little or nothing to match. They must not delete more through the window than
        // they do by the plain rule.
        case 6: strLine = fnPick(QStringList{"", "0", "00", "+", " ", "+44", "Nobody", "\t"}); break;
        // Taking out every 0 gives near misses: 07700 900333 becomes 77 9333.
        default: strLine = fnPick(colLocals).remove(QLatin1Char('0')); break;
        }
        colLines << strLine;
    }

    // Lines each rule has to get right, among the random lines.
    const QStringList colMustHave{QString::fromUtf8("\U00010428\U00010428"),
                                  "KELVIN",
                                  "SAM",
                                  QString::fromUtf8("\u03C3\u03BF\u03C6\u03B9\u03B1"),
                                  QString::fromUtf8("\U0001F600 joy"),
                                  "0ann",
                                  "007700900333",
                                  "+447700900333",
                                  "7700900333",
                                  "+33612345678",
                                  "07971001234"};
    // The + 1 allows a place after the last line. It also covers the row without random lines,
    // where the list starts empty and the first position is 0.
    for (const QString &strLine : colMustHave)
        colLines.insert(static_cast<qsizetype>(objRandom.bounded(static_cast<quint32>(colLines.size() + 1))), strLine);

    // Lines typed into the dialog cannot hold a line break of their own.
    DeleteMultiple(colLines.join(QLatin1Char('\n')));

    QSPhoneBook objPlain;
    objPlain.OpenPhoneBook(strPlainFile);
    // Gets the lines as a list, while the window had to split them from the dialog's text. A
    // mistake in that splitting would show up as a difference too.
    const qint32 lngPlainCount = DeleteByPlainRule(objPlain, colLines);
    objPlain.SavePhoneBook();
    objPlain.ClosePhoneBook();
    // The case must not be trivial either way.
    QVERIFY(lngPlainCount > 0);
    // Reads the count after ClosePhoneBook, so the test relies on closing to keep the contacts in
    // memory.
    QVERIFY(objPlain.AllContacts().Count() > 0);
    QCOMPARE(StatusText(), QString::number(lngPlainCount) + QStringLiteral(" contacts deleted"));
    // Equal counts could still hide different contacts. Comparing the whole files also covers
    // which contacts are left, their order and their groups.
    QCOMPARE(Saved(), QString::fromUtf8(ReadFile(strPlainFile)));
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), objPlain.AllContacts().Count());
}

void TestPhoneBookToolCommands::mergeAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestPhoneBookToolCommands::mergeAsksFirst()
{
    QFETCH(bool, yes);
    Load(kFixtures.Path("merge_duplicates.qpb"));
    OpenWindow();
    const QString strBefore = Saved();
    const QStringList colBefore = ContactNames();
    const QString strStatus = StatusText();
    // The answer has to be waiting before the trigger, because the question is asked while the
    // command runs.
    m_toolkit->Answer(yes ? Toolkit::Answer::Yes : Toolkit::Answer::No);
    Trigger("mnuMergeDuplicates");
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    const Toolkit::MessageBox objBox = m_toolkit->Boxes().first();
    QCOMPARE(objBox.Text, QStringLiteral("This will merge contacts with the same mobile phone number across the "
                                         "entire phone book.\r\n\r\nAre you sure you want to merge duplicate "
                                         "contacts?"));
    QCOMPARE(objBox.Caption, QStringLiteral("Merge Duplicates"));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::None);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::YesNo);
    // After No, the list, the status bar, the file and the nine contacts in memory must all be as
    // before.
    if (!yes) {
        QCOMPARE(ContactNames(), colBefore);
        QCOMPARE(StatusText(), strStatus);
        QCOMPARE(Saved(), strBefore);
        QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 9);
        return;
    }
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 5);
    // No count is shown: the status bar counts the rows, as after any rebuild.
    QCOMPARE(StatusText(), QStringLiteral("5 contacts"));
    QVERIFY(Saved() != strBefore);
}

void TestPhoneBookToolCommands::mergeKeepsFirstIdentityAndLastRealName()
{
    Load(kFixtures.Path("merge_duplicates.qpb"));
    OpenWindow();
    // The IDs are read before the merge because two of the names change: Ann becomes Annie and Dee
    // becomes 07700 900123. Finding the same IDs under the new names proves that the first contact
    // was kept and renamed, not replaced by its duplicate.
    const qint32 lngAnnID = ContactNamed("Ann").ContactID();
    const qint32 lngBobID = ContactNamed("Bob").ContactID();
    const qint32 lngDeeID = ContactNamed("Dee").ContactID();
    m_toolkit->Answer(Toolkit::Answer::Yes);
    Trigger("mnuMergeDuplicates");

    // Ann's duplicates: one named by its typed number (no name of its own),
    // then Annie. Bob's only duplicate is named by its number. Dee's
    // duplicate's name is its number with a space: not the typed text.
    QCOMPARE(Saved(), QStringLiteral("\"Annie\",44,\"07971 001234\",\"Friends;Work;Family\"\r\n"
                                     "\"Bob\",33,\"612345678\",\"Work;Friends;Family\"\r\n"
                                     "\"Cy\",1,\"2025550123\"\r\n"
                                     "\"07700 900123\",44,\"07700900123\"\r\n"
                                     "\"Cy\",44,\"2025550123\",\"Work\"\r\n"));
    QCOMPARE(ContactNamed("Annie").ContactID(), lngAnnID);
    QCOMPARE(ContactNamed("Bob").ContactID(), lngBobID);
    QCOMPARE(ContactNamed("07700 900123").ContactID(), lngDeeID);
    // Both lists were rebuilt from the merged phone book.
    QCOMPARE(ContactNames(), (QStringList{"07700 900123", "Annie", "Bob", "Cy", "Cy"}));
    // Groups in the order of the rows checked above. The list joins them with a comma and a space,
    // the file with a semicolon.
    QCOMPARE(Column(*Contacts()->model(), 2),
             (QStringList{"", "Friends, Work, Family", "Work, Friends, Family", "", "Work"}));
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Family", "Work", "Friends"}));
    // Lookup's result is used without a test of its own. The comparison of the group names above
    // ends the test first if Family is missing.
    m_frm->SelectGroup(*m_frm->ReadOnlyPhoneBook().Groups().Lookup("Family"));
    QCOMPARE(ContactNames(), (QStringList{"Annie", "Bob"}));
}

// Two contacts without a number have equal, empty numbers. Treating those as duplicates would
// merge Nemo and Nobody into one.
void TestPhoneBookToolCommands::mergeLeavesContactsWithoutANumberAlone()
{
    Load(kFixtures.Path("merge_duplicates.qpb"));
    OpenWindow();
    // No file holds a contact without a number; only code can make one.
    QSPhoneBook &objBook = m_frm->ReadOnlyPhoneBook();
    for (const char *strName : {"Nemo", "Nobody"}) {
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(QLatin1String(strName));
        objBook.AllContacts().Add(*objContact);
    }
    // Makes sure the case is the intended one: without a number set, the international form is
    // empty.
    QCOMPARE(ContactNamed("Nemo").InternationalMobile(), QString());
    m_toolkit->Answer(Toolkit::Answer::Yes);
    Trigger("mnuMergeDuplicates");
    // The fixture's nine contacts merge into five, and the two added ones stay: 5 + 2 = 7. Merging
    // those two as well would leave 6.
    QCOMPARE(objBook.AllContacts().Count(), 7);
    QCOMPARE(ContactNamed("Nemo").Name(), QStringLiteral("Nemo"));
    QCOMPARE(ContactNamed("Nobody").Name(), QStringLiteral("Nobody"));
    QCOMPARE(StatusText(), QStringLiteral("7 contacts"));
}

QTEST_MAIN(TestPhoneBookToolCommands)
#include "tst_phonebooktoolcommands.moc"
