// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ApplicationModule.h"
#include "core/Settings.h"
#include "numbers/QSCountryList.h"
#include "ui/PhoneBook.h"

#include "../core/Unprivileged.h"
#include "PhoneBookWindowTest.h"
#include "ScriptedToolkit.h"
#include "TestFiles.h"
#include "TestFolders.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <memory>

namespace {

} // namespace

// Drives a phone book window with simulated clicks, key presses and direct calls, then compares
// its lists, status text, stored settings and saved file with fixed expectations. Qt Test runs
// init and cleanup around each test function, and again around each data row, so a case begins
// from the fixture and not from what the case before it left. init loads the data but leaves the
// window hidden; OpenWindow shows it, which gives a test room to store settings or add contacts
// first. The expected names, numbers and memberships are those of the fixture's four contacts and
// its groups Friends and Work, so a change to the fixture shifts many literals here at once.
class TestPhoneBookWindow : public QObject, public PhoneBookWindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsAfterOpening();
    void toolbarAndSearchBand();
    void menuTexts_data();
    void menuTexts();
    void displayMobile_data();
    void displayMobile();
    void storedSort_data();
    void storedSort();
    void sortClicksAndPersistence();
    void searchNarrowsTheList();
    void choosingAGroupEmptiesTheSearch();
    void groupsListKeysActOnce();
    void addContactShowsTheRowAnywhere();
    void addContactWhileClosedOnlySaves();
    void menuEnabling_data();
    void menuEnabling();
    void rightClickOnContacts();
    void rightClickOnGroups();
    void selectGroupAndContact();
    void inPlaceEditing();
    void removeDeletedContactItems_data();
    void removeDeletedContactItems();
    void listsFollowModelChanges();
    void membershipMovesRowsSortedByGroups();
    void changesToManySelectedContactsMoveRowsOnce_data();
    void changesToManySelectedContactsMoveRowsOnce();
    void everyChangeSaves_data();
    void everyChangeSaves();
    void rebuildSavesNothing();
    void failedAutosaveIsReportedOnce_data();
    void failedAutosaveIsReportedOnce();
    void listsFollowAReplacedPhoneBook();
    void layoutComesBack();
    void lastContactColumnReachesTheEdge();
    void inPlaceEditorStaysInsideItsCell_data();
    void inPlaceEditorStaysInsideItsCell();
    void firstActivationFocusesSearch();
    void startupReportsAnUnreadablePhoneBook();

private:
    void OpenWindow();
    void ChooseGroupRow(const QString &strName);
    // Reads the name column from the model at the moment of the call, so the result is in display
    // order. A row number found with indexOf holds only until the next change to the list.
    QStringList ContactNames() const { return Column(*Contacts()->model(), 0); }
};

// Loading comes before showing on purpose: settings saved between here and OpenWindow still decide
// the sort order, which storedSort relies on.
void TestPhoneBookWindow::init()
{
    StartWindow(WindowFixture());
    m_frm->LoadData();
}

// Qt Test calls this after a failed test function too, so a test that returns early at a QVERIFY
// still has its window stopped.
void TestPhoneBookWindow::cleanup()
{
    StopWindow();
}

// Shows the same window object again when a test has closed it; the object is not rebuilt. Tests
// of what survives a new object, such as layoutComesBack, must replace m_frm themselves.
void TestPhoneBookWindow::OpenWindow()
{
    m_frm->show();
    // Later clicks take their positions from visualRect and the header's sections, which need a
    // window that has been laid out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
}

// Chooses a group the way a user does, with a real click on its row, so the list's own mouse
// handling is part of what is tested. SelectGroup is the direct call for tests that need only the
// result.
void TestPhoneBookWindow::ChooseGroupRow(const QString &strName)
{
    QListView *lvw = Groups();
    const QStringList colNames = Column(*lvw->model(), 0);
    // The row is searched by its text because groups do not stand in the phone book's order; a
    // missing name gives -1 and fails with that name as the message.
    const int lngRow = colNames.indexOf(strName);
    QVERIFY2(lngRow >= 0, qPrintable(strName));
    const QRect objRect = lvw->visualRect(lvw->model()->index(lngRow, 0));
    // Item views take mouse events on their viewport, and visualRect answers in the viewport's
    // coordinates, so both must refer to the same widget.
    QTest::mouseClick(lvw->viewport(), Qt::LeftButton, {}, objRect.center());
}

// Checks what the lists hold right after the first opening: texts, keys, images, sort order and
// count. The other tests build on this starting state.
void TestPhoneBookWindow::listsAfterOpening()
{
    OpenWindow();
    QSPhoneBook &objBook = m_frm->ReadOnlyPhoneBook();
    const QAbstractItemModel &objGroups = *Groups()->model();
    // The user's groups below "Everyone", in the reverse of the phone book's order.
    QCOMPARE(Column(objGroups, 0), (QStringList{"Everyone", "Work", "Friends"}));
    // A row's key sits in the user role: "g" and the group's ID here, "c" and the contact's ID in
    // the contact list. RemoveGroupItem takes a key of this form.
    QCOMPARE(Column(objGroups, 0, Qt::UserRole), (QStringList{"g" + QString::number(objBook.AllContacts().GroupID()),
                                                              "g" + QString::number(GroupNamed("Work").GroupID()),
                                                              "g" + QString::number(GroupNamed("Friends").GroupID())}));
    // "Everyone" has the phone book's image, every other group the group's.
    const auto fnImage = [](const QModelIndex &objIndex) {
        // Two icons can look the same without being the same object, so the lambda draws each at
        // 16 by 16 and hands back pixels to compare.
        return objIndex.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    };
    QVERIFY(!fnImage(objGroups.index(0, 0)).isNull());
    QVERIFY(!fnImage(objGroups.index(1, 0)).isNull());
    QVERIFY(fnImage(objGroups.index(0, 0)) != fnImage(objGroups.index(1, 0)));
    QCOMPARE(fnImage(objGroups.index(1, 0)), fnImage(objGroups.index(2, 0)));
    // Compares addresses, not names: the current group has to be the phone book's own object.
    QCOMPARE(&m_frm->CurrentGroup(), &objBook.AllContacts());

    const QAbstractItemModel &objContacts = *Contacts()->model();
    QCOMPARE(objContacts.columnCount(), 3);
    QCOMPARE(objContacts.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(objContacts.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Mobile"));
    QCOMPARE(objContacts.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Group membership"));
    // Sorted by name, regardless of letter case.
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker", "Cy Carter", "Dee Dunn"}));
    // Code 44 shows in national form, the others with a plus sign and their country code;
    // displayMobile covers the conversion itself.
    QCOMPARE(Column(objContacts, 1), (QStringList{"07971001234", "+33612345678", "+12025550123", "07700900123"}));
    // "Everyone" is never named; no other group leaves the column empty.
    QCOMPARE(Column(objContacts, 2), (QStringList{"Friends", "Friends, Work", "", "Work"}));
    // The expected keys are gathered by walking the names in display order, so this checks that
    // each key stands beside its own contact and not just that the keys exist.
    QStringList colKeys;
    for (const QString &strName : ContactNames())
        colKeys << "c" + QString::number(ContactNamed(strName).ContactID());
    QCOMPARE(Column(objContacts, 0, Qt::UserRole), colKeys);
    for (int lngRow = 0; lngRow < objContacts.rowCount(); ++lngRow)
        QVERIFY(!fnImage(objContacts.index(lngRow, 0)).isNull());
    QCOMPARE(StatusText(), QStringLiteral("4 contacts"));
    QCOMPARE(m_frm->windowTitle(), QStringLiteral("Phone Book"));
}

// Works on the window before it is first shown for texts and structure, then opens it for what
// depends on being on screen: the images and the focus.
void TestPhoneBookWindow::toolbarAndSearchBand()
{
    // The design text stays until the lists are first filled.
    QCOMPARE(StatusText(), QStringLiteral("Ready"));
    auto *tbToolBar = m_frm->findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    QVERIFY(tbToolBar);
    const QList<QAction *> colButtons = tbToolBar->actions();
    QCOMPARE(colButtons.size(), 3);
    const QStringList colCaptions{"New Contact", "New Group", "Import"};
    const QStringList colTips{"Create a new contact", "Create a new group", "Import contacts from a CSV file"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(colButtons[i]->text(), colCaptions[i]);
        // Each button carries its caption in lower case as data, for instance "new contact" for
        // "New Contact", so a changed caption must be matched by changed data.
        QCOMPARE(colButtons[i]->data().toString(), colCaptions[i].toLower());
        QCOMPARE(colButtons[i]->toolTip(), colTips[i]);
    }
    auto *lblFind = m_frm->findChild<QLabel *>(QStringLiteral("lblFind"));
    QCOMPARE(lblFind->text(), QStringLiteral("&Search:"));
    // The buddy gives the label's "&S" its effect: the mnemonic moves the focus to the search box.
    QCOMPARE(lblFind->buddy(), Find());
    QCOMPARE(Find()->toolTip(), QStringLiteral("Search for a contact by name or phone number"));
    // Both bands share the rebar; the panes sit side by side in the splitter.
    auto *CoolBar1 = m_frm->findChild<QWidget *>(QStringLiteral("CoolBar1"));
    QVERIFY(CoolBar1->isAncestorOf(tbToolBar));
    QVERIFY(CoolBar1->isAncestorOf(Find()));
    auto *Splitter1 = m_frm->findChild<QSplitter *>(QStringLiteral("Splitter1"));
    QCOMPARE(Splitter1->orientation(), Qt::Horizontal);
    QCOMPARE(Splitter1->widget(0)->objectName(), QStringLiteral("picGroupsContainer"));
    QCOMPARE(Splitter1->widget(1)->objectName(), QStringLiteral("picContactsContainer"));
    QVERIFY(Splitter1->widget(0)->isAncestorOf(Groups()));
    QVERIFY(Splitter1->widget(1)->isAncestorOf(Contacts()));

    // The images are looked up on the way to the screen.
    OpenWindow();
    for (QAction *btnButton : colButtons)
        QVERIFY(!btnButton->icon().isNull());
    QVERIFY(!m_frm->windowIcon().isNull());

    // When the search box gets the focus, all its text is selected.
    m_frm->activateWindow();
    // Focus changes take effect only in the active window, so the check on the selected text has
    // to wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(m_frm.get()));
    QTest::keyClicks(Find(), "ann");
    // Takes the focus away first, so that the click that follows is one by which the search box
    // gains it.
    Contacts()->setFocus();
    QTest::mouseClick(Find(), Qt::LeftButton);
    // Retries because the selection may be made only after the click itself has been handled, when
    // the event loop runs again.
    QTRY_COMPARE(Find()->selectedText(), QStringLiteral("ann"));
}

// One row for each menu title or command. The object name serves as the row's tag and as the key
// by which menuTexts finds the item, so a renamed object fails under its old name.
void TestPhoneBookWindow::menuTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    // A row without keys compares against an empty sequence and so asserts that the item has no
    // shortcut. That matters for the popup twins: "mnuNewGroup" has Ctrl+G and "mnuPopupNewGroup"
    // must have none, since Qt treats one shortcut on two active actions as ambiguous.
    const auto fnRow = [](const char *strName, const char *strCaption, QKeySequence objKeys = QKeySequence()) {
        QTest::newRow(strName) << QString::fromLatin1(strName) << QString::fromLatin1(strCaption) << objKeys;
    };
    fnRow("mnuFile", "&File");
    fnRow("mnuBackup", "&Backup Phonebook...");
    fnRow("mnuRestore", "&Restore Phonebook...");
    fnRow("mnuExit", "E&xit");
    fnRow("mnuEdit", "&Edit");
    fnRow("mnuDelete", "&Delete");
    fnRow("mnuSelectAllContacts", "&Select All", QKeySequence(Qt::CTRL | Qt::Key_A));
    fnRow("mnuEditGroupName", "&Rename Group");
    fnRow("mnuEditContact", "&Properties...");
    fnRow("mnuContacts", "&Contacts");
    fnRow("mnuAddContact", "&New Contact...", QKeySequence(Qt::CTRL | Qt::Key_N));
    fnRow("mnuNewGroup", "&New Group", QKeySequence(Qt::CTRL | Qt::Key_G));
    fnRow("mnuAddContactsTo", "&Add To Group");
    fnRow("mnuAddContactsToNewGroup", "&New Group");
    fnRow("mnuAddContactsToExistingGroup", "&Existing Group...");
    fnRow("mnuRemoveContactsFrom", "&Remove From Group");
    fnRow("mnuRemoveContactsFromAllGroups", "&All Groups");
    fnRow("mnuRemoveContactsFromThisGroup", "&This Group");
    fnRow("mnuContactsImport", "&Import from CSV File...");
    fnRow("mnuContactsExport", "&Export to CSV File...");
    fnRow("mnuContactsExportVCard", "Export to &vCard File...");
    fnRow("mnuTools", "&Tools");
    fnRow("mnuExclude", "Delete &Multiple...");
    fnRow("mnuMergeDuplicates", "Merge &Duplicates...");
    fnRow("mnuHelp", "&Help");
    fnRow("mnuOnlineHelp", "Online Help", QKeySequence(Qt::Key_F1));
    fnRow("mnuPopupRenameGroup", "&Rename");
    fnRow("mnuPopupNewGroup", "&New Group");
    fnRow("mnuPopupDeleteGroup", "&Delete");
    fnRow("mnuPopupEditContact", "&Properties...");
    fnRow("mnuPopupNewContact", "&New Contact...");
    fnRow("mnuPopupAddContactsTo", "&Add To Group");
    fnRow("mnuPopupAddContactsToNewGroup", "&New Group");
    fnRow("mnuPopupAddContactsToExistingGroup", "&Existing Group...");
    fnRow("mnuPopupRemoveContactsFrom", "&Remove From Group");
    fnRow("mnuPopupRemoveContactsFromAllGroups", "&All Groups");
    fnRow("mnuPopupRemoveContactsFromThisGroup", "&This Group");
    fnRow("mnuPopupDeleteContacts", "&Delete");
    fnRow("mnuPopupSelectAllContacts", "Select &All");
}

// Looks an item up by name among actions and menus alike, so the table need not say which of the
// two a name is.
void TestPhoneBookWindow::menuTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QAction *mnuItem = m_frm->findChild<QAction *>(name);
    // A submenu's title and state belong to its menuAction, not to an action that bears the menu's
    // object name; the menu therefore wins over the first lookup.
    if (auto *mnuMenu = m_frm->findChild<QMenu *>(name))
        mnuItem = mnuMenu->menuAction();
    QVERIFY(mnuItem);
    QCOMPARE(mnuItem->text(), caption);
    QCOMPARE(mnuItem->shortcut(), shortcut);
}

// Rows pair a number as typed with the number as shown. Code 44 gives the national form, adding
// the zero if it was left out: "7971001234" becomes "07971001234". Other codes give the
// international form without the leading zero and the hyphens: "0612345678" with 33 becomes
// "+33612345678".
void TestPhoneBookWindow::displayMobile_data()
{
    // Qt Test insists that the streamed value has exactly the column's type, hence the qint16
    // casts in the rows; a plain 44 would be an int and stop the run.
    QTest::addColumn<qint16>("code");
    QTest::addColumn<QString>("userMobile");
    QTest::addColumn<QString>("shown");
    QTest::newRow("44 national form") << qint16(44) << "07971 001234"
                                      << "07971001234";
    QTest::newRow("44 without the zero") << qint16(44) << "7971001234"
                                         << "07971001234";
    QTest::newRow("33 international") << qint16(33) << "0612345678"
                                      << "+33612345678";
    QTest::newRow("1 international") << qint16(1) << "202-555-0123"
                                     << "+12025550123";
}

// DisplayMobile needs nothing but the contact, so the one made here never joins the phone book.
void TestPhoneBookWindow::displayMobile()
{
    QFETCH(qint16, code);
    QFETCH(QString, userMobile);
    QFETCH(QString, shown);
    const QSContactPtr objContact = QSContact::Create();
    objContact->SetCountryCode(code);
    objContact->SetUserMobile(userMobile);
    QCOMPARE(PhoneBook::DisplayMobile(*objContact), shown);
}

// Rows give the stored strings and the sorting they must lead to. The column counts from 1, as in
// the settings: 1 name, 2 mobile, 3 group membership. Values outside that range and values that
// are not numbers fall back to the name.
void TestPhoneBookWindow::storedSort_data()
{
    QTest::addColumn<QString>("sortBy");
    QTest::addColumn<QString>("reverse");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("names");
    const QStringList colByName{"Ann Archer", "bob Baker", "Cy Carter", "Dee Dunn"};
    // Null strings stand for settings that were never written; storedSort tells them from stored
    // text with isNull.
    QTest::newRow("nothing stored") << QString() << QString() << 1 << false << colByName;
    QTest::newRow("0 is name") << "0"
                               << "False" << 1 << false << colByName;
    QTest::newRow("4 is name") << "4"
                               << "False" << 1 << false << colByName;
    QTest::newRow("not a number") << "two"
                                  << "False" << 1 << false << colByName;
    // Numbers compare as shown text, and "0" stands after "+". Descending therefore gives
    // 07971001234, 07700900123, +33612345678, +12025550123, which is Ann, Dee, bob, Cy.
    QTest::newRow("mobile descending") << "2"
                                       << "True" << 2 << true
                                       << QStringList{"Ann Archer", "Dee Dunn", "bob Baker", "Cy Carter"};
    // Ascending by membership text: Cy has none, Ann "Friends", bob "Friends, Work" and Dee
    // "Work". An empty text sorts first.
    QTest::newRow("unknown word is False")
        << "3"
        << "yes" << 3 << false << QStringList{"Cy Carter", "Ann Archer", "bob Baker", "Dee Dunn"};
}

// Writes the settings before the window is shown, since showing it is what applies them here.
void TestPhoneBookWindow::storedSort()
{
    QFETCH(QString, sortBy);
    QFETCH(QString, reverse);
    QFETCH(int, column);
    QFETCH(bool, descending);
    QFETCH(QStringList, names);
    if (!sortBy.isNull())
        Settings::SaveSetting("Contact Columns", "SortBy", sortBy);
    if (!reverse.isNull())
        Settings::SaveSetting("Contact Columns", "ReverseSort", reverse);
    OpenWindow();
    QCOMPARE(int(m_frm->SortBy()), column);
    QCOMPARE(m_frm->ReverseSort(), descending);
    QCOMPARE(ContactNames(), names);
    // The settings count columns from 1 and Qt's header counts sections from 0, so column 2 must
    // put the indicator on section 1.
    QCOMPARE(Contacts()->header()->sortIndicatorSection(), column - 1);
}

// Follows one sorting through clicks, an added row, closing and reopening, then through a change
// back to the name column. The steps build on each other and cannot be reordered.
void TestPhoneBookWindow::sortClicksAndPersistence()
{
    OpenWindow();
    QHeaderView *objHeader = Contacts()->header();
    // Clicks the middle of a header section. A press near a section's border would be taken as the
    // start of a column resize and not as a sort.
    const auto fnClick = [objHeader](int lngSection) {
        const QPoint objAt(objHeader->sectionViewportPosition(lngSection) + objHeader->sectionSize(lngSection) / 2,
                           objHeader->height() / 2);
        QTest::mouseClick(objHeader->viewport(), Qt::LeftButton, {}, objAt);
    };
    // The first click on another column sorts it ascending: +12025550123, +33612345678,
    // 07700900123, 07971001234.
    fnClick(1);
    QCOMPARE(ContactNames(), (QStringList{"Cy Carter", "bob Baker", "Dee Dunn", "Ann Archer"}));
    // A second click on the same column turns the order round.
    fnClick(1);
    QCOMPARE(int(m_frm->SortBy()), 2);
    QVERIFY(m_frm->ReverseSort());
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "Dee Dunn", "bob Baker", "Cy Carter"}));
    QCOMPARE(objHeader->sortIndicatorSection(), 1);
    QCOMPARE(objHeader->sortIndicatorOrder(), Qt::DescendingOrder);
    // A row added now takes its sorted place.
    const QSContactPtr objNew = QSContact::Create();
    objNew->SetName("Eve");
    objNew->SetUserMobile("07800000000");
    m_frm->AddContact(*objNew);
    // 07800000000 lies between Ann's 07971001234 and Dee's 07700900123, so in descending order the
    // new row comes second.
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "Eve", "Dee Dunn", "bob Baker", "Cy Carter"}));
    m_frm->close();
    // Closing is what writes the sorting; the direction is stored as the word "True" or "False".
    QCOMPARE(Settings::GetSetting("Contact Columns", "SortBy"), QStringLiteral("2"));
    QCOMPARE(Settings::GetSetting("Contact Columns", "ReverseSort"), QStringLiteral("True"));

    OpenWindow();
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "Eve", "Dee Dunn", "bob Baker", "Cy Carter"}));
    // Moving to another column starts ascending again, although the column left behind was
    // descending.
    fnClick(0);
    QCOMPARE(int(m_frm->SortBy()), 1);
    QVERIFY(!m_frm->ReverseSort());
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker", "Cy Carter", "Dee Dunn", "Eve"}));
    QCOMPARE(objHeader->sortIndicatorSection(), 0);
    QCOMPARE(objHeader->sortIndicatorOrder(), Qt::AscendingOrder);
    m_frm->close();
    QCOMPARE(Settings::GetSetting("Contact Columns", "SortBy"), QStringLiteral("1"));
    QCOMPARE(Settings::GetSetting("Contact Columns", "ReverseSort"), QStringLiteral("False"));
}

// Types into the search box and checks rows, count text, busy state and focus after each step.
void TestPhoneBookWindow::searchNarrowsTheList()
{
    OpenWindow();
    Find()->setFocus();
    QTest::keyClicks(Find(), "b");
    // Only bob Baker has a "b" in his name; the match ignores letter case and takes any part of
    // the name.
    QCOMPARE(ContactNames(), (QStringList{"bob Baker"}));
    // The text has no singular form, so one hit reads "1 contacts found". "found" appears only
    // while the search box holds text.
    QCOMPARE(StatusText(), QStringLiteral("1 contacts found"));
    // Two checks on the busy state: it was entered at least once during the search, and it has
    // been left again afterwards.
    QVERIFY(m_toolkit->BusyCount() >= 1);
    QVERIFY(!m_toolkit->Busy());
    QTest::keyClick(Find(), Qt::Key_Backspace);
    QCOMPARE(ContactNames().size(), 4);
    QCOMPARE(StatusText(), QStringLiteral("4 contacts"));
    // Numbers match in their national form too.
    QTest::keyClicks(Find(), "077");
    // "077" occurs in Dee's 07700900123 and in nobody else's number or name.
    QCOMPARE(ContactNames(), (QStringList{"Dee Dunn"}));
    QTest::keyClick(Find(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), Contacts());

    // Typing on after the phone book changed still asks every contact.
    Find()->clear();
    QTest::keyClicks(Find(), "b");
    QCOMPARE(ContactNames(), (QStringList{"bob Baker"}));
    // Dee had no row when "b" was typed. Filtering only the rows shown at that time would miss her
    // new name, so the next letter must search the contacts themselves.
    ContactNamed("Dee Dunn").SetName("Dee Bb");
    QTest::keyClicks(Find(), "b");
    // For "bb" only "Dee Bb" is left: in "bob Baker" the two letters never stand side by side.
    QCOMPARE(ContactNames(), (QStringList{"Dee Bb"}));
    QCOMPARE(StatusText(), QStringLiteral("1 contacts found"));
}

// Covers the ways of choosing a group, by click and by key, and that the group then shows whole,
// without what was left in the search box.
void TestPhoneBookWindow::choosingAGroupEmptiesTheSearch()
{
    OpenWindow();
    ChooseGroupRow("Friends");
    QCOMPARE(&m_frm->CurrentGroup(), &GroupNamed("Friends"));
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker"}));
    QCOMPARE(StatusText(), QStringLiteral("2 contacts"));
    QTest::keyClicks(Find(), "ann");
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer"}));
    // Clicking the current group again shows it whole.
    ChooseGroupRow("Friends");
    // The second click lands on the row that is already current, where Qt reports no change of the
    // current item. Emptying the search must therefore hang on the click too, not only on a change
    // of row.
    QCOMPARE(Find()->text(), QString());
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker"}));
    // The arrow keys choose too.
    Groups()->setFocus();
    // Friends is the last of the three rows, so one step up reaches Work.
    QTest::keyClick(Groups(), Qt::Key_Up);
    QCOMPARE(&m_frm->CurrentGroup(), &GroupNamed("Work"));
    QCOMPARE(ContactNames(), (QStringList{"bob Baker", "Dee Dunn"}));
}

namespace {

// Counts the presses of one key that reach the object it watches.
class KeyCounter : public QObject
{
public:
    explicit KeyCounter(int lngKey) : m_lngKey(lngKey) {}
    int m_lngCount = 0;

protected:
    // Returns false so that the watched object still receives the event; the filter counts and
    // changes nothing.
    bool eventFilter(QObject *, QEvent *objEvent) override
    {
        // The type is tested first because only then is the event a QKeyEvent; the cast would be
        // invalid for other events.
        if (objEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(objEvent)->key() == m_lngKey)
            ++m_lngCount;
        return false;
    }

private:
    int m_lngKey;
};

} // namespace

// Checks both fates of a key pressed in the groups list: one the list uses takes effect once, and
// one it does not use passes up to the window once.
void TestPhoneBookWindow::groupsListKeysActOnce()
{
    OpenWindow();
    m_frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frm.get()));
    // Sets a known current group, so that the last comparison shows that neither key changed it.
    ChooseGroupRow("Work");
    Groups()->setFocus();
    // The list acts on a key once, and a key it leaves goes on to the window.
    QSignalSpy objActivated(Groups(), &QAbstractItemView::activated);
    QTest::keyClick(Groups(), Qt::Key_Return);
    // Exactly one: a key handled both by the view and by added key handling would emit the signal
    // twice.
    QCOMPARE(objActivated.count(), 1);
    // F5 means nothing to the list (Delete, which the window takes, is tested with the commands).
    KeyCounter objLeft(Qt::Key_F5);
    // The filter sits on the window, not on the list, so it sees only what the list has left
    // unhandled and Qt passes on to the parents.
    m_frm->installEventFilter(&objLeft);
    QTest::keyClick(Groups(), Qt::Key_F5);
    m_frm->removeEventFilter(&objLeft);
    // A count of 0 would mean that the list swallowed the key, a count of 2 that it was forwarded
    // in addition to Qt's own propagation.
    QCOMPARE(objLeft.m_lngCount, 1);
    QCOMPARE(&m_frm->CurrentGroup(), &GroupNamed("Work"));
}

// A new contact gets a row even where the view would leave it out. Zed is not in Work and does not
// match "dee", yet must appear, be selected and be saved.
void TestPhoneBookWindow::addContactShowsTheRowAnywhere()
{
    OpenWindow();
    ChooseGroupRow("Work");
    QTest::keyClicks(Find(), "dee");
    const QSContactPtr objNew = QSContact::Create();
    objNew->SetName("Zed");
    objNew->SetUserMobile("07811111111");
    m_frm->AddContact(*objNew);
    QCOMPARE(ContactNames(), (QStringList{"Dee Dunn", "Zed"}));
    QCOMPARE(m_frm->SelectedContact().data(), objNew.data());
    QCOMPARE(Contacts()->selectionModel()->selectedRows().size(), 1);
    // The count covers the rows shown, the extra one included, and keeps the search wording
    // because the box still holds "dee".
    QCOMPARE(StatusText(), QStringLiteral("2 contacts found"));
    // A line of the file holds the quoted name, the bare country code and the quoted number, ended
    // by CR LF. The contact was given no code, and 44 is written for it.
    QVERIFY(ReadFile(m_strFile).contains("\"Zed\",44,\"07811111111\"\r\n"));
}

// With the window not yet shown the lists hold no rows, so AddContact has only the file to update;
// the row comes when opening fills the list.
void TestPhoneBookWindow::addContactWhileClosedOnlySaves()
{
    const QSContactPtr objNew = QSContact::Create();
    objNew->SetName("Zed");
    objNew->SetUserMobile("07811111111");
    m_frm->AddContact(*objNew);
    QVERIFY(ReadFile(m_strFile).contains("\"Zed\""));
    QCOMPARE(Contacts()->model()->rowCount(), 0);
    OpenWindow();
    QVERIFY(ContactNames().contains("Zed"));
}

// Rows set up a focus, a current group and at most one selected contact, then name a menu and
// which of its items must be on or off. The Edit menu serves both lists, so the same "mnuDelete"
// depends on the group when the groups have the focus and on the selection when the contacts have
// it.
void TestPhoneBookWindow::menuEnabling_data()
{
    QTest::addColumn<bool>("groupsFocused");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("selected"); // the focused and selected row, if any
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");

    // "Everyone" is not a user group: it can be neither deleted nor renamed, and the contact
    // commands are off while the groups have the focus.
    QTest::newRow("edit, groups focused, Everyone")
        << true << "Everyone"
        << ""
        << "mnuEdit" << QStringList{}
        << QStringList{"mnuDelete", "mnuEditContact", "mnuSelectAllContacts", "mnuEditGroupName"};
    QTest::newRow("edit, groups focused, user group") << true << "Work"
                                                      << ""
                                                      << "mnuEdit" << QStringList{"mnuDelete", "mnuEditGroupName"}
                                                      << QStringList{"mnuEditContact", "mnuSelectAllContacts"};
    QTest::newRow("edit, contacts focused, none selected")
        << false << "Everyone"
        << ""
        << "mnuEdit" << QStringList{"mnuSelectAllContacts"}
        << QStringList{"mnuDelete", "mnuEditContact", "mnuEditGroupName"};
    QTest::newRow("edit, contacts focused, one selected")
        << false << "Work"
        << "Dee Dunn"
        << "mnuEdit" << QStringList{"mnuDelete", "mnuEditContact", "mnuSelectAllContacts"}
        << QStringList{"mnuEditGroupName"};
    QTest::newRow("contacts, none selected")
        << false << "Everyone"
        << ""
        << "mnuContacts" << QStringList{"mnuSelectAllContacts", "mnuAddContact"}
        << QStringList{"mnuDelete", "mnuAddContactsTo", "mnuRemoveContactsFrom", "mnuEditContact"};
    // Cy is in no user group, so there is nothing to remove him from, while he can still be added
    // to one.
    QTest::newRow("contacts, selected in no group")
        << false << "Everyone"
        << "Cy Carter"
        << "mnuContacts" << QStringList{"mnuDelete", "mnuAddContactsTo", "mnuEditContact", "mnuSelectAllContacts"}
        << QStringList{"mnuRemoveContactsFrom"};
    QTest::newRow("contacts, selected in a group")
        << false << "Everyone"
        << "Ann Archer"
        << "mnuContacts" << QStringList{"mnuDelete", "mnuAddContactsTo", "mnuRemoveContactsFrom", "mnuEditContact"}
        << QStringList{};
    QTest::newRow("contacts popup, none selected")
        << false << "Everyone"
        << ""
        << "mnuPopupContacts" << QStringList{"mnuPopupSelectAllContacts", "mnuPopupNewContact"}
        << QStringList{"mnuPopupDeleteContacts", "mnuPopupAddContactsTo", "mnuPopupRemoveContactsFrom",
                       "mnuPopupEditContact"};
    QTest::newRow("contacts popup, selected in a group")
        << false << "Friends"
        << "bob Baker"
        << "mnuPopupContacts"
        << QStringList{"mnuPopupDeleteContacts", "mnuPopupAddContactsTo", "mnuPopupRemoveContactsFrom",
                       "mnuPopupEditContact", "mnuPopupSelectAllContacts"}
        << QStringList{};
    QTest::newRow("groups popup, Everyone") << true << "Everyone"
                                            << ""
                                            << "mnuPopupGroups" << QStringList{"mnuPopupNewGroup"}
                                            << QStringList{"mnuPopupRenameGroup", "mnuPopupDeleteGroup"};
    QTest::newRow("groups popup, user group")
        << true << "Friends"
        << ""
        << "mnuPopupGroups" << QStringList{"mnuPopupNewGroup", "mnuPopupRenameGroup", "mnuPopupDeleteGroup"}
        << QStringList{};
}

// Puts the window into the row's state, sets the items to the wrong state, announces the menu and
// reads the states back.
void TestPhoneBookWindow::menuEnabling()
{
    QFETCH(bool, groupsFocused);
    QFETCH(QString, group);
    QFETCH(QString, selected);
    QFETCH(QString, menu);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    OpenWindow();
    m_frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frm.get()));
    // "Everyone" is current after opening and needs no call. The focus is set only after these two
    // selections because SelectGroup and SelectContact both move it.
    if (group != "Everyone")
        m_frm->SelectGroup(GroupNamed(group));
    if (!selected.isEmpty())
        m_frm->SelectContact(ContactNamed(selected));
    (groupsFocused ? static_cast<QWidget *>(Groups()) : Contacts())->setFocus();
    // Makes sure that the focus really arrived, since the expected states depend on it.
    QCOMPARE(QApplication::focusWidget() == Groups(), groupsFocused);

    // Start from the opposite of what is expected, so each state is computed.
    const auto fnState = [this](const QString &strName) -> QAction * {
        // A name may belong to a command or to a submenu such as "mnuAddContactsTo"; a submenu is
        // switched on and off through its menuAction.
        if (auto *mnuItem = m_frm->findChild<QAction *>(strName))
            return mnuItem;
        if (auto *mnuSub = m_frm->findChild<QMenu *>(strName))
            return mnuSub->menuAction();
        return nullptr;
    };
    // Items that no menu ever disables are only looked at.
    const QStringList colAlwaysOn{"mnuAddContact", "mnuPopupNewContact", "mnuPopupNewGroup"};
    for (const QString &strName : enabled + disabled) {
        QVERIFY2(fnState(strName), qPrintable(strName));
        // An item expected to be enabled is switched off and one expected to be disabled is
        // switched on: for "mnuDelete" in the enabled list, contains gives false. An item the menu
        // forgets to update then fails. The always-on items are left out, as no code would switch
        // them on again.
        if (!colAlwaysOn.contains(strName))
            fnState(strName)->setEnabled(disabled.contains(strName));
    }
    auto *mnuMenu = m_frm->findChild<QMenu *>(menu);
    QVERIFY(mnuMenu);
    // Emits the menu's signal by name, which runs the connected code without putting a menu on the
    // screen.
    QVERIFY(QMetaObject::invokeMethod(mnuMenu, "aboutToShow"));
    for (const QString &strName : enabled)
        QVERIFY2(fnState(strName)->isEnabled(), qPrintable(strName));
    for (const QString &strName : disabled)
        QVERIFY2(!fnState(strName)->isEnabled(), qPrintable(strName));
}

// A right press has three cases: on a selected row it keeps the selection, on another row it
// selects that row alone, and below the rows it opens the popup with a different default command.
void TestPhoneBookWindow::rightClickOnContacts()
{
    OpenWindow();
    QTreeView *lvw = Contacts();
    QItemSelectionModel *objSelection = lvw->selectionModel();
    const auto fnRowCenter = [lvw](int lngRow) { return lvw->visualRect(lvw->model()->index(lngRow, 0)).center(); };
    QTest::mouseClick(lvw->viewport(), Qt::LeftButton, {}, fnRowCenter(0));
    // Ctrl adds row 2 to row 0, giving a selection of several rows for the first case.
    QTest::mouseClick(lvw->viewport(), Qt::LeftButton, Qt::ControlModifier, fnRowCenter(2));
    QCOMPARE(objSelection->selectedRows().size(), 2);

    auto *mnuPopup = m_frm->findChild<QMenu *>(QStringLiteral("mnuPopupContacts"));
    // Only the press is sent: the popup has to open on the press, without waiting for a release.
    QTest::mousePress(lvw->viewport(), Qt::RightButton, {}, fnRowCenter(0));
    QCOMPARE(objSelection->selectedRows().size(), 2);
    // Retries because the popup may open only when the event loop runs again after the press.
    QTRY_VERIFY(mnuPopup->isVisible());
    QCOMPARE(mnuPopup->defaultAction(), nullptr);
    // Hidden after each case, so that the next isVisible check proves a new popup and not the last
    // one.
    mnuPopup->hide();

    QTest::mousePress(lvw->viewport(), Qt::RightButton, {}, fnRowCenter(3));
    const QModelIndexList colRows = objSelection->selectedRows();
    QCOMPARE(colRows.size(), 1);
    QCOMPARE(colRows.first().row(), 3);
    QCOMPARE(m_frm->SelectedContact().data(), &ContactNamed("Dee Dunn"));
    QTRY_VERIFY(mnuPopup->isVisible());
    mnuPopup->hide();

    // Below the rows: the popup all the same, offering a new contact.
    objSelection->clearSelection();
    // Three pixels above the lower edge, far below the four rows, so the press hits no item.
    QTest::mousePress(lvw->viewport(), Qt::RightButton, {}, QPoint(5, lvw->viewport()->height() - 3));
    QTRY_VERIFY(mnuPopup->isVisible());
    QCOMPARE(mnuPopup->defaultAction(), m_frm->findChild<QAction *>(QStringLiteral("mnuPopupNewContact")));
    mnuPopup->hide();
}

// A right press on a group chooses it as a left click would, emptying the search on the way,
// before the popup opens for it.
void TestPhoneBookWindow::rightClickOnGroups()
{
    OpenWindow();
    QTest::keyClicks(Find(), "a");
    QListView *lvw = Groups();
    const QRect objRect = lvw->visualRect(lvw->model()->index(1, 0));
    QTest::mousePress(lvw->viewport(), Qt::RightButton, {}, objRect.center());
    QCOMPARE(&m_frm->CurrentGroup(), &GroupNamed("Work"));
    QCOMPARE(Find()->text(), QString());
    QCOMPARE(ContactNames(), (QStringList{"bob Baker", "Dee Dunn"}));
    auto *mnuPopup = m_frm->findChild<QMenu *>(QStringLiteral("mnuPopupGroups"));
    QTRY_VERIFY(mnuPopup->isVisible());
    // The item's state must already suit Work, the group under the mouse, and not "Everyone",
    // which was current before the press.
    QVERIFY(m_frm->findChild<QAction *>(QStringLiteral("mnuPopupDeleteGroup"))->isEnabled());
    mnuPopup->hide();
}

// Covers the window's direct calls for choosing a group and a contact, and the calls that report
// what is selected.
void TestPhoneBookWindow::selectGroupAndContact()
{
    OpenWindow();
    // No fixture contact has an "x", so the list is empty until SelectGroup clears the search.
    QTest::keyClicks(Find(), "x");
    m_frm->SelectGroup(GroupNamed("Friends"));
    QCOMPARE(Find()->text(), QString());
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker"}));
    QCOMPARE(QApplication::focusWidget(), Groups());

    // Selects both rows first, to show that SelectContact replaces a selection and does not add to
    // it.
    Contacts()->selectAll();
    m_frm->SelectContact(ContactNamed("bob Baker"));
    QCOMPARE(Contacts()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(m_frm->SelectedContact().data(), &ContactNamed("bob Baker"));
    QCOMPARE(QApplication::focusWidget(), Contacts());
    // A contact without a row is passed over.
    m_frm->SelectContact(ContactNamed("Dee Dunn"));
    QCOMPARE(m_frm->SelectedContact().data(), &ContactNamed("bob Baker"));

    Contacts()->selectAll();
    const std::vector<QSContactPtr> colSelected = m_frm->SelectedContacts();
    QCOMPARE(colSelected.size(), std::size_t(2));
    QCOMPARE(colSelected[0]->Name(), QStringLiteral("Ann Archer"));
    const QSGroupList objGroups = m_frm->GroupsOfSelectedContacts();
    // Ann is in Friends and bob in Friends and Work; a group shared by several selected contacts
    // is listed once.
    QCOMPARE(objGroups.AsString(";"), QStringLiteral("Friends;Work"));
    // The current row counts only while it is selected.
    Contacts()->selectionModel()->clearSelection();
    QVERIFY(!m_frm->SelectedContact());
}

// Checks which cells the models declare editable, then that the rename command opens an editor
// only for a group that may be renamed.
void TestPhoneBookWindow::inPlaceEditing()
{
    OpenWindow();
    // Only a contact's name and a user group's name can be edited in place.
    const QAbstractItemModel &objContacts = *Contacts()->model();
    QVERIFY(objContacts.flags(objContacts.index(0, 0)) & Qt::ItemIsEditable);
    QVERIFY(!(objContacts.flags(objContacts.index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(!(objContacts.flags(objContacts.index(0, 2)) & Qt::ItemIsEditable));
    const QAbstractItemModel &objGroups = *Groups()->model();
    QVERIFY(!(objGroups.flags(objGroups.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(objGroups.flags(objGroups.index(1, 0)) & Qt::ItemIsEditable);

    // "Everyone" current: the rename command starts nothing.
    Contacts()->setFocus();
    // The command moves the focus to the groups even when no editor opens, so the missing editor
    // is checked separately.
    m_frm->BeginRenameGroup();
    QCOMPARE(QApplication::focusWidget(), Groups());
    QCOMPARE(Groups()->findChild<QLineEdit *>(), nullptr);

    m_frm->SelectGroup(GroupNamed("Work"));
    Contacts()->setFocus();
    m_frm->BeginRenameGroup();
    // An open editor is a child widget inside the list, so finding a QLineEdit there tells whether
    // editing is under way.
    auto *txtEditor = Groups()->findChild<QLineEdit *>();
    QVERIFY(txtEditor);
    QCOMPARE(txtEditor->text(), QStringLiteral("Work"));
}

// The two rows stand on either side of the limit: up to 19 deleted contacts lose their rows
// singly, from 20 the list is rebuilt.
void TestPhoneBookWindow::removeDeletedContactItems_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("19 rows go one by one") << 19 << false;
    QTest::newRow("20 rebuild the list") << 20 << true;
}

// Tells the two ways of removal apart by a row that only a rebuild drops. Work then holds 32
// contacts and the list 33 rows with the outsider: after 19 deletions 14 rows are left, after 20
// only 12, because the outsider goes too.
void TestPhoneBookWindow::removeDeletedContactItems()
{
    QFETCH(int, count);
    QFETCH(bool, rebuilt);
    QSGroup &objWork = GroupNamed("Work");
    for (int i = 0; i < 30; ++i) {
        const QSContactPtr objContact = QSContact::Create();
        // Two digits with a leading zero make the order by text the same as the order by number,
        // and keep the names distinct.
        objContact->SetName(QStringLiteral("Temp %1").arg(i, 2, 10, QLatin1Char('0')));
        // Seven fixed digits and four counted ones give an eleven-digit number, 07900000007 for i
        // = 7.
        objContact->SetUserMobile(QStringLiteral("0790000%1").arg(i, 4, 10, QLatin1Char('0')));
        m_frm->ReadOnlyPhoneBook().AllContacts().Add(*objContact);
        objWork.Add(*objContact);
    }
    OpenWindow();
    m_frm->SelectGroup(objWork);
    // Outside the group: only a rebuild drops its row.
    const QSContactPtr objOutsider = QSContact::Create();
    objOutsider->SetName("Outsider");
    objOutsider->SetUserMobile("07811111111");
    m_frm->AddContact(*objOutsider);
    QStringList colExpected = ContactNames();

    QTreeView *lvw = Contacts();
    // AddContact left the outsider selected; without this it would stay in the selection beside
    // the contacts about to be deleted.
    lvw->selectionModel()->clearSelection();
    std::vector<QSContactPtr> colDoomed;
    for (int i = 0; i < count; ++i) {
        const QString strName = QStringLiteral("Temp %1").arg(i, 2, 10, QLatin1Char('0'));
        const int lngRow = ContactNames().indexOf(strName);
        lvw->selectionModel()->select(lvw->model()->index(lngRow, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        colExpected.removeOne(strName);
        // The contacts are collected here and destroyed in a second loop, so lookups by name and
        // by row run against an unchanged list.
        colDoomed.push_back(QSContactPtr(&ContactNamed(strName)));
    }
    for (const QSContactPtr &objContact : colDoomed)
        objContact->Destroy();
    // Read after the contacts are destroyed and before the call, so a difference afterwards comes
    // from RemoveDeletedContactItems saving the phone book.
    const QByteArray strBefore = ReadFile(m_strFile);
    m_frm->RemoveDeletedContactItems(count);
    if (rebuilt)
        colExpected.removeOne("Outsider");
    QCOMPARE(ContactNames(), colExpected);
    QCOMPARE(StatusText(), QString::number(colExpected.size()) + " contacts");
    const QByteArray strAfter = ReadFile(m_strFile);
    QVERIFY(strAfter != strBefore);
    QVERIFY(!strAfter.contains("Temp 00"));
}

// Changes contacts and groups directly and expects the rows to follow. It runs as one sequence, so
// names and positions further down depend on the changes above them.
void TestPhoneBookWindow::listsFollowModelChanges()
{
    OpenWindow();
    QSPhoneBook &objBook = m_frm->ReadOnlyPhoneBook();
    QSContact &objAnn = ContactNamed("Ann Archer");
    // No refresh is asked for: the change of name alone must move the row from first to last.
    objAnn.SetName("Zoe Archer");
    QCOMPARE(ContactNames(), (QStringList{"bob Baker", "Cy Carter", "Dee Dunn", "Zoe Archer"}));
    ContactNamed("Dee Dunn").SetName("Aaron Dunn");
    QCOMPARE(ContactNames(), (QStringList{"Aaron Dunn", "bob Baker", "Cy Carter", "Zoe Archer"}));
    // A rebuild after the changes sorts the same way as the moved rows.
    m_frm->RefreshContactList();
    QCOMPARE(ContactNames(), (QStringList{"Aaron Dunn", "bob Baker", "Cy Carter", "Zoe Archer"}));
    // Takes the name back, which leaves Zoe Archer last, in row 3, where the next checks look for
    // her groups.
    ContactNamed("Aaron Dunn").SetName("Dee Dunn");
    GroupNamed("Work").Add(objAnn);
    QCOMPARE(Contacts()->model()->index(3, 2).data().toString(), QStringLiteral("Friends, Work"));
    GroupNamed("Friends").SetName("Pals");
    // A renamed group keeps its place; the groups list is not sorted by name.
    QCOMPARE(Column(*Groups()->model(), 0), (QStringList{"Everyone", "Work", "Pals"}));
    QCOMPARE(Contacts()->model()->index(3, 2).data().toString(), QStringLiteral("Pals, Work"));
    // A new group shows directly below "Everyone".
    objBook.Groups().CreateGroup("Family");
    m_frm->AddGroupItem(GroupNamed("Family"), false);
    QCOMPARE(Column(*Groups()->model(), 0), (QStringList{"Everyone", "Family", "Work", "Pals"}));
    // A destroyed group's row goes; its members stay.
    m_frm->SelectGroup(GroupNamed("Work"));
    // The key is taken while the group still exists. Once it is destroyed GroupNamed can no longer
    // find it, and the key is what is left to identify its row.
    const QString strKey = "g" + QString::number(GroupNamed("Work").GroupID());
    objBook.Groups().DestroyGroup(GroupNamed("Work"));
    m_frm->RemoveGroupItem(strKey);
    QCOMPARE(Column(*Groups()->model(), 0), (QStringList{"Everyone", "Family", "Pals"}));
    // The group shown was the one destroyed, so the window must fall back to "Everyone" and show
    // its four contacts.
    QCOMPARE(&m_frm->CurrentGroup(), &objBook.AllContacts());
    QCOMPARE(ContactNames().size(), 4);
    QVERIFY(!ReadFile(m_strFile).contains("Work"));
    // Reopening builds the lists afresh, groups in reverse order.
    objBook.Groups().CreateGroup("Club");
    m_frm->close();
    OpenWindow();
    // Creation order is Pals, Family, Club, and the list turns it round. That is also why a new
    // group goes directly below "Everyone": it has the same place after reopening.
    QCOMPARE(Column(*Groups()->model(), 0), (QStringList{"Everyone", "Club", "Family", "Pals"}));
}

// Sorted by the membership column, a row's place depends on its groups, so joining one or renaming
// one must move rows although no contact changed its name.
void TestPhoneBookWindow::membershipMovesRowsSortedByGroups()
{
    Settings::SaveSetting("Contact Columns", "SortBy", "3");
    OpenWindow();
    QCOMPARE(ContactNames(), (QStringList{"Cy Carter", "Ann Archer", "bob Baker", "Dee Dunn"}));
    GroupNamed("Work").Add(ContactNamed("Cy Carter"));
    // Cy's text goes from empty to "Work", the same as Dee's; equal texts are ordered by contact
    // name, which puts Cy before Dee.
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker", "Cy Carter", "Dee Dunn"}));
    GroupNamed("Friends").SetName("Zed Club");
    // Cy and Dee keep "Work" and now come first. bob has to sort behind Ann's "Zed Club", as "Zed
    // Club, Work" does and "Work, Zed Club" would not, so the names in the text are not put in
    // alphabetical order.
    QCOMPARE(ContactNames(), (QStringList{"Cy Carter", "Dee Dunn", "Ann Archer", "bob Baker"}));
    m_frm->RefreshContactList();
    QCOMPARE(ContactNames(), (QStringList{"Cy Carter", "Dee Dunn", "Ann Archer", "bob Baker"}));
    // Renamed while the search shows no row: the whole list still sorts by the new name.
    QTest::keyClicks(Find(), "zzz");
    QCOMPARE(ContactNames(), QStringList());
    // No row is shown at this moment, so the new name has no row to move; the sort order must
    // still take account of it when the search is cleared.
    GroupNamed("Zed Club").SetName("Friends");
    Find()->clear();
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker", "Cy Carter", "Dee Dunn"}));
}

// The expected orders are by group text, then by name. Cy, without a group, comes first in each
// row of the table.
void TestPhoneBookWindow::changesToManySelectedContactsMoveRowsOnce_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("expected");
    QStringList colTemps;
    for (int i = 0; i < 30; ++i)
        colTemps << QStringLiteral("Temp %1").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList colRest{"Ann Archer", "bob Baker", "Dee Dunn"};
    // "club" sorts between no group and "friends".
    QTest::newRow("30 added to a group") << "add" << 30 << QStringList{"Cy Carter"} + colTemps + colRest;
    QTest::newRow("30 destroyed") << "destroy" << 30 << QStringList{"Cy Carter"} + colRest;
    // Temp 19 to Temp 29 survive: mid(19) keeps eleven names. They are in no group, so they follow
    // Cy by name.
    QTest::newRow("19 destroyed, rows removed one by one")
        << "destroy" << 19 << QStringList{"Cy Carter"} + colTemps.mid(19) + colRest;
}

// Sorted by group membership, a change to many selected contacts is one
// reordering of the list, not a row move for each contact.
void TestPhoneBookWindow::changesToManySelectedContactsMoveRowsOnce()
{
    QFETCH(QString, operation);
    QFETCH(int, count);
    QFETCH(QStringList, expected);
    QSPhoneBook &objBook = m_frm->ReadOnlyPhoneBook();
    // Made before the window opens, so that creating it is no part of the changes being counted.
    const QSGroupPtr objGym = objBook.Groups().CreateGroup("Gym");
    for (int i = 0; i < 30; ++i) {
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(QStringLiteral("Temp %1").arg(i, 2, 10, QLatin1Char('0')));
        objContact->SetUserMobile(QStringLiteral("0790000%1").arg(i, 4, 10, QLatin1Char('0')));
        objBook.AllContacts().Add(*objContact);
    }
    // Stored before OpenWindow, because the sorting is taken over when the window is shown.
    Settings::SaveSetting("Contact Columns", "SortBy", "3");
    OpenWindow();
    // Confirms the starting order: the new contacts are in no user group and follow Cy directly.
    QCOMPARE(ContactNames().mid(0, 2), (QStringList{"Cy Carter", "Temp 00"}));
    QTreeView *lvw = Contacts();
    std::vector<QSContactPtr> colChosen;
    for (int i = 0; i < count; ++i) {
        const QString strName = QStringLiteral("Temp %1").arg(i, 2, 10, QLatin1Char('0'));
        lvw->selectionModel()->select(lvw->model()->index(ContactNames().indexOf(strName), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        colChosen.push_back(QSContactPtr(&ContactNamed(strName)));
    }
    // The spies are created after the set-up, so they count only the moves and layout changes of
    // the operation itself.
    QSignalSpy objMoved(lvw->model(), &QAbstractItemModel::rowsMoved);
    QSignalSpy objLayout(lvw->model(), &QAbstractItemModel::layoutChanged);
    if (operation == "add") {
        // Each joins a group that sorts it among "friends" and "work", leaves
        // it, and joins one that sorts it before "friends".
        const QSGroupPtr objClub = objBook.Groups().CreateGroup("Club");
        // Three separate passes give each contact three changes of group, which would move a row
        // up to three times if each change were acted on at once. "Gym" sorts between "Friends"
        // and "Work", "Club" before "Friends".
        for (const QSContactPtr &objContact : colChosen)
            objGym->Add(*objContact);
        for (const QSContactPtr &objContact : colChosen)
            objGym->Remove(*objContact);
        for (const QSContactPtr &objContact : colChosen)
            objClub->Add(*objContact);
        m_frm->RefreshSelectedContactItems();
        // The selection followed its contacts.
        std::vector<QSContactPtr> colSelected = m_frm->SelectedContacts();
        auto fnByID = [](const QSContactPtr &objA, const QSContactPtr &objB) {
            return objA->ContactID() < objB->ContactID();
        };
        // The two lists may hold the same contacts in different orders; sorting both by ID makes
        // the comparison one of content only.
        std::sort(colSelected.begin(), colSelected.end(), fnByID);
        std::sort(colChosen.begin(), colChosen.end(), fnByID);
        QCOMPARE(colSelected, colChosen);
    } else {
        for (const QSContactPtr &objContact : colChosen) {
            // Leaving a group first moves the row, while it is still shown.
            objGym->Add(*objContact);
            // Destroyed while a change of order caused by the new group may still be waiting, so
            // the pending update must cope with contacts that are gone.
            objContact->Destroy();
        }
        m_frm->RemoveDeletedContactItems(count);
    }
    QCOMPARE(ContactNames(), expected);
    // Moves and layout changes are added together, so a reordering may be done in either way. One
    // move for each contact would give at least 19 and fail.
    QVERIFY2(objMoved.count() + objLayout.count() <= 2,
             qPrintable(QStringLiteral("%1 moves, %2 layout changes").arg(objMoved.count()).arg(objLayout.count())));
    // Nothing is left to move later, and a rebuild agrees.
    QCoreApplication::processEvents();
    QCOMPARE(ContactNames(), expected);
    m_frm->RefreshContactList();
    QCOMPARE(ContactNames(), expected);
}

// Each row names a call that must leave the phone book saved. The last branch in everyChangeSaves
// runs close, so a row added here without a branch of its own would test close again.
void TestPhoneBookWindow::everyChangeSaves_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("UpdateContactItem") << "UpdateContactItem";
    QTest::newRow("RefreshSelectedContactItems") << "RefreshSelectedContactItems";
    QTest::newRow("RefreshLists") << "RefreshLists";
    QTest::newRow("AddGroupItem") << "AddGroupItem";
    QTest::newRow("RemoveGroupItem") << "RemoveGroupItem";
    QTest::newRow("RemoveDeletedContactItems") << "RemoveDeletedContactItems";
    QTest::newRow("close") << "close";
}

// Makes a change that is only in memory, runs one operation and looks for the change in the file.
// The operation need not concern the change, since a save writes the whole phone book.
void TestPhoneBookWindow::everyChangeSaves()
{
    QFETCH(QString, operation);
    OpenWindow();
    QSContact &objCy = ContactNamed("Cy Carter");
    m_frm->SelectContact(objCy);
    // Changed in memory only; the operation must write it.
    objCy.SetName("Cyril Carter");
    // Proves that the new name is not in the file yet; otherwise the last check could pass without
    // the operation doing anything.
    QVERIFY(!ReadFile(m_strFile).contains("Cyril"));
    // False as the second argument of UpdateContactItem and AddGroupItem asks for the save;
    // rebuildSavesNothing passes true. RemoveDeletedContactItems has to save even with a count of
    // 0.
    if (operation == "UpdateContactItem")
        m_frm->UpdateContactItem(objCy, false);
    else if (operation == "RefreshSelectedContactItems")
        m_frm->RefreshSelectedContactItems();
    else if (operation == "RefreshLists")
        m_frm->RefreshLists();
    else if (operation == "AddGroupItem")
        m_frm->AddGroupItem(GroupNamed("Work"), false);
    else if (operation == "RemoveGroupItem")
        m_frm->RemoveGroupItem("g0");
    else if (operation == "RemoveDeletedContactItems")
        m_frm->RemoveDeletedContactItems(0);
    else
        m_frm->close();
    // The file keeps the country code and the number apart, so Cy's record holds 1 and
    // "2025550123" and not the "+12025550123" shown in the list.
    QVERIFY(ReadFile(m_strFile).contains("\"Cyril Carter\",1,\"2025550123\"\r\n"));
}

// The counterpart of everyChangeSaves: filling the lists, or updating items with true as the
// second argument, must not write the file. The unsaved name shows whether a write took place.
void TestPhoneBookWindow::rebuildSavesNothing()
{
    OpenWindow();
    QSContact &objCy = ContactNamed("Cy Carter");
    objCy.SetName("Cyril Carter");
    m_frm->RefreshContactList();
    m_frm->RefreshGroupList();
    m_frm->UpdateContactItem(objCy, true);
    m_frm->AddGroupItem(GroupNamed("Work"), true);
    QVERIFY(!ReadFile(m_strFile).contains("Cyril"));
}

// Two ways to make a save fail. Permissions do not bind root, which is why the first row works
// without them and the second needs a process without privileges.
void TestPhoneBookWindow::failedAutosaveIsReportedOnce_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    // A folder in the file's place refuses the save even to root.
    QTest::newRow("folder in the file's place") << false;
    QTest::newRow("read-only folder") << true;
}

// Follows a save that fails, fails again, works and then fails once more. The message box may come
// up once only, while the label in the status bar follows the state each time.
void TestPhoneBookWindow::failedAutosaveIsReportedOnce()
{
    QFETCH(bool, readOnlyFolder);
    OpenWindow();
    auto *lblSaveFailed = m_frm->findChild<QLabel *>(QStringLiteral("lblSaveFailed"));
    QVERIFY(lblSaveFailed);
    QVERIFY(lblSaveFailed->isHidden());

    const QString strFolder = QFileInfo(m_strFile).absolutePath();
    // Held by pointer because only one of the rows needs it, yet it has to last until the end of
    // the test. Declared before objRestore, it is destroyed after it, so the permissions are put
    // back while it is still in force.
    std::unique_ptr<Unprivileged> objGuard;
    if (readOnlyFolder) {
        objGuard = std::make_unique<Unprivileged>(m_folders->Root());
        QS_REQUIRE_UNPRIVILEGED(*objGuard);
    }
    // Writable again when the test ends, however it ends.
    const auto objRestore = qScopeGuard([&] {
        // Permissions come first: nothing inside the folder can be removed until it is writable
        // again.
        QFile::setPermissions(strFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (QFileInfo(m_strFile).isDir())
            QDir(m_strFile).removeRecursively();
    });
    const auto fnBlock = [&] {
        // A folder without write permission takes no new or renamed entries, while what is in it
        // can still be read.
        if (readOnlyFolder)
            return QFile::setPermissions(strFolder, QFile::ReadOwner | QFile::ExeOwner);
        // The file must be gone before a folder can take its name; if removing it fails, mkpath is
        // not tried.
        return QFile::remove(m_strFile) && QDir().mkpath(m_strFile);
    };
    const auto fnUnblock = [&] {
        if (readOnlyFolder)
            return QFile::setPermissions(strFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Leaves neither file nor folder under that name, so the next save has to create the file
        // afresh.
        return QDir(m_strFile).removeRecursively();
    };
    // AddContact saves by itself, so in the blocked state each call is one failing save. The
    // contact is returned for the caller to check that it is still a member.
    const auto fnAdd = [this](const QString &strName, const QString &strMobile) {
        const QSContactPtr objNew = QSContact::Create();
        objNew->SetName(strName);
        objNew->SetUserMobile(strMobile);
        m_frm->AddContact(*objNew);
        return objNew;
    };
    const QString strLead = QStringLiteral("Your changes to the phone book could not be saved: ");

    QVERIFY(fnBlock());
    // Gives the scripted toolkit the reply for the one box expected; the later failures are to
    // need none.
    m_toolkit->Answer(Toolkit::Answer::OK);
    const QSContactPtr objZed = fnAdd("Zed", "07811111111");
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    const Toolkit::MessageBox objBox = m_toolkit->Boxes().first();
    QVERIFY2(objBox.Text.startsWith(strLead), qPrintable(Describe(objBox)));
    // Longer than the fixed lead, so the message goes on to say something about the cause.
    QVERIFY2(objBox.Text.size() > strLead.size(), qPrintable(Describe(objBox)));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Exclamation);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::OK);
    QCOMPARE(objBox.Caption, QStringLiteral("Quillsend"));
    // The change stays in memory and on screen; the status bar says it is not saved.
    QVERIFY(m_frm->ReadOnlyPhoneBook().AllContacts().IsMember(*objZed));
    QVERIFY(ContactNames().contains("Zed"));
    QVERIFY(!lblSaveFailed->isHidden());
    QCOMPARE(lblSaveFailed->text(), QStringLiteral("Changes not saved"));
    // The label is short; its tool tip keeps the full message for after the box has been closed.
    QCOMPARE(lblSaveFailed->toolTip(), objBox.Text);

    // The second failing change interrupts nothing, and the count beside it goes on.
    const int lngRows = Contacts()->model()->rowCount();
    fnAdd("Amy", "07822222222");
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    QVERIFY(!lblSaveFailed->isHidden());
    QCOMPARE(StatusText(), QString::number(lngRows + 1) + QStringLiteral(" contacts"));

    // A save that works clears it and writes both changes.
    QVERIFY(fnUnblock());
    // One save is enough for both contacts because the whole phone book is written, not only the
    // latest change.
    m_frm->Autosave();
    QVERIFY2(lblSaveFailed->isHidden(), qPrintable(lblSaveFailed->toolTip()));
    const QByteArray bytSaved = ReadFile(m_strFile);
    QVERIFY2(bytSaved.contains("\"Zed\"") && bytSaved.contains("\"Amy\""), bytSaved.constData());

    // A later failure in the same run shows again, without a second box.
    QVERIFY(fnBlock());
    fnAdd("Bea", "07833333333");
    // Still one box although a save worked in between: success clears the label but does not make
    // the box due again.
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    QVERIFY(!lblSaveFailed->isHidden());
    QVERIFY(fnUnblock());
    m_frm->Autosave();
    QVERIFY(lblSaveFailed->isHidden());
}

// Replaces the file from outside and reloads it. No window call follows the reload, so the lists
// must react to the phone book itself.
void TestPhoneBookWindow::listsFollowAReplacedPhoneBook()
{
    OpenWindow();
    m_frm->SelectGroup(GroupNamed("Work"));
    {
        // The inner block ends the file object's life, which flushes and closes it before the
        // phone book reads the file.
        QFile objFile(m_strFile);
        QVERIFY(objFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The fourth field names the contact's group, so Una brings the group Choir with her and
        // Vic is in none.
        objFile.write("\"Una\",44,\"07700900001\",\"Choir\"\r\n\"Vic\",44,\"07700900002\"\r\n");
    }
    m_frm->ReadOnlyPhoneBook().RevertToSaved();
    QCOMPARE(Column(*Groups()->model(), 0), (QStringList{"Everyone", "Choir"}));
    // Work, which was current, no longer exists after the reload, so the window has to return to
    // "Everyone".
    QCOMPARE(&m_frm->CurrentGroup(), &m_frm->ReadOnlyPhoneBook().AllContacts());
    QCOMPARE(ContactNames(), (QStringList{"Una", "Vic"}));
    QCOMPARE(StatusText(), QStringLiteral("2 contacts"));
}

// Changes the pane sizes, a column width and the window size, closes, and expects a newly made
// window to take them up from the settings.
void TestPhoneBookWindow::layoutComesBack()
{
    OpenWindow();
    auto *Splitter1 = m_frm->findChild<QSplitter *>(QStringLiteral("Splitter1"));
    Splitter1->setSizes({150, 400});
    Contacts()->setColumnWidth(1, 77);
    m_frm->resize(640, 480);
    // Read back after the resize: the splitter shares out the space it really has, so the left
    // pane need not be the 150 asked for.
    const int lngGroupsWidth = Splitter1->sizes().at(0);
    m_frm->close();
    for (const char *strSection : {"PhoneBook", "picGroupsContainer", "picContactsContainer"})
        QVERIFY2(!Settings::GetSetting(strSection, "Width").isEmpty(), strSection);
    QVERIFY(!Settings::GetSetting("lvwContacts Column Widths", "Mobile").isEmpty());

    // The old window is destroyed before the new one is made, so the new one can know the layout
    // only from the settings.
    m_frm.reset();
    m_frm = std::make_unique<PhoneBook>();
    m_frm->LoadData();
    OpenWindow();
    QCOMPARE(m_frm->size(), QSize(640, 480));
    QCOMPARE(Contacts()->columnWidth(1), 77);
    QCOMPARE(m_frm->findChild<QSplitter *>(QStringLiteral("Splitter1"))->sizes().at(0), lngGroupsWidth);
}

// The search box takes the focus when the window is first activated. Closing and showing the same
// object again must not repeat this.
void TestPhoneBookWindow::firstActivationFocusesSearch()
{
    OpenWindow();
    m_frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frm.get()));
    QCOMPARE(QApplication::focusWidget(), Find());
    m_frm->close();
    OpenWindow();
    // Puts the focus elsewhere before the second activation, so that a repeated jump to the search
    // box would be noticed.
    Contacts()->setFocus();
    m_frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frm.get()));
    // Only once in the window object's life.
    QCOMPARE(QApplication::focusWidget(), Contacts());
}

// Runs the program's own start-up with a phone book it cannot read: it must still start, and
// report the problem in one message box.
void TestPhoneBookWindow::startupReportsAnUnreadablePhoneBook()
{
    // Start-up makes its own window, so the fixture's one is destroyed first.
    m_frm.reset();
    // A folder where the file should be can be neither read nor written.
    QVERIFY(QFile::remove(m_strFile));
    QVERIFY(QDir().mkpath(m_strFile));
    // Start-up loads the program's own country table.
    gCountries.Clear();
    m_toolkit->Answer(Toolkit::Answer::OK);
    // The result is kept and checked only after Shutdown, because a failing QVERIFY returns at
    // once and would leave the program's parts running.
    const bool blnStarted = ApplicationModule::Main();
    QApplication::closeAllWindows();
    ApplicationModule::Shutdown();
    QVERIFY(blnStarted);
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    const Toolkit::MessageBox objBox = m_toolkit->Boxes().first();
    QVERIFY2(objBox.Text.startsWith("Problem reading from the phone book: "), qPrintable(objBox.Text));
    QVERIFY(objBox.Text.size() > QStringLiteral("Problem reading from the phone book: \r\n").size() + m_strFile.size());
    QVERIFY2(objBox.Text.endsWith("\r\n\r\nThe phonebook file is: \r\n\r\n" + m_strFile), qPrintable(objBox.Text));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Exclamation);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::OK);
    QCOMPARE(objBox.Caption, QStringLiteral("Quillsend"));
}

// The last contact column takes whatever width the others leave, while the widths stored for the
// others are kept, both after reopening and after a resize.
void TestPhoneBookWindow::lastContactColumnReachesTheEdge()
{
    OpenWindow();
    m_frm->resize(900, 500);
    QTreeView *lvw = Contacts();
    lvw->setColumnWidth(0, 150);
    lvw->setColumnWidth(1, 120);
    m_frm->close();
    // Reopened: the stored widths of the first columns hold, the last takes the rest.
    OpenWindow();
    QCoreApplication::processEvents();
    const QHeaderView *objHeader = lvw->header();
    QCOMPARE(lvw->columnWidth(0), 150);
    QCOMPARE(lvw->columnWidth(1), 120);
    // Left edge plus width is the section's right edge; equal to the viewport's width, it leaves
    // no gap and needs no scrolling.
    QCOMPARE(objHeader->sectionViewportPosition(2) + objHeader->sectionSize(2), lvw->viewport()->width());
    // The window gets 200 pixels wider; column 0 must stay at 150, so the last column has to
    // follow the new edge.
    m_frm->resize(1100, 500);
    QCoreApplication::processEvents();
    QCOMPARE(lvw->columnWidth(0), 150);
    QCOMPARE(objHeader->sectionViewportPosition(2) + objHeader->sectionSize(2), lvw->viewport()->width());
}

// Both lists can be edited in place, so the same check runs on each.
void TestPhoneBookWindow::inPlaceEditorStaysInsideItsCell_data()
{
    QTest::addColumn<bool>("contacts");
    QTest::newRow("contact name") << true;
    QTest::newRow("group name") << false;
}

// Opens an editor, fills it with far more text than fits and checks that its rectangle stays
// within the cell.
void TestPhoneBookWindow::inPlaceEditorStaysInsideItsCell()
{
    QFETCH(bool, contacts);
    OpenWindow();
    // The cast gives both arms of the choice a common base type, which a QTreeView and a QListView
    // pointer do not have by themselves.
    QAbstractItemView *lvw = contacts ? static_cast<QAbstractItemView *>(Contacts()) : Groups();
    // Row 1 suits both lists: in the groups list row 0 is "Everyone", which cannot be edited.
    const QModelIndex objIndex = lvw->model()->index(1, 0);
    lvw->setCurrentIndex(objIndex);
    lvw->edit(objIndex);
    auto *txtEditor = lvw->viewport()->findChild<QLineEdit *>();
    QVERIFY(txtEditor);
    // Longer than the list is wide: the stock editor grows with it over the next columns.
    txtEditor->setText(QString(120, QLatin1Char('W')));
    QCoreApplication::processEvents();
    const QRect objCell = lvw->visualRect(objIndex);
    // The editor is a child of the viewport, so its geometry and visualRect use the same
    // coordinates and can be compared directly.
    QVERIFY2(objCell.contains(txtEditor->geometry()), "editor leaves its cell");
    QVERIFY2(lvw->viewport()->rect().contains(txtEditor->geometry()), "editor leaves the list");
    // An editor squeezed to no width would stay inside its cell too, but would be of no use.
    QVERIFY(txtEditor->width() > 0);
    // Leave the name as it was.
    QTest::keyClick(txtEditor, Qt::Key_Escape);
}

// Supplies main with the application object that widgets need. The generated moc file has to be
// included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestPhoneBookWindow)
#include "tst_phonebookwindow.moc"
