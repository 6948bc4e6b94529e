// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "numbers/QSCountryList.h"
#include "ui/ChooseGroup.h"
#include "ui/PhoneBook.h"

#include "ModalScript.h"
#include "PhoneBookWindowTest.h"
#include "ScriptedToolkit.h"
#include "TestFiles.h"
#include "TestFolders.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

} // namespace

// Drives the phone book window by menu, shortcut, toolbar, mouse and in-place editor, and checks
// the outcome in the lists, in the phone book object and in the saved file. Qt Test calls init()
// and cleanup() around each data row, so no row sees the changes of another. A window test calls
// OpenWindow(), sets the selection, prepares the answer to a message box or a ModalScript for a
// dialog, and only then runs the command, because the command may not return before it is
// answered. The last two tests work on ChooseGroup directly, with a phone book of their own.
class TestPhoneBookCommands : public QObject, public PhoneBookWindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deleteContactsAsksFirst_data();
    void deleteContactsAsksFirst();
    void deleteNamesAndDeletesTheSelectedRowNotTheFocusedOne_data();
    void deleteNamesAndDeletesTheSelectedRowNotTheFocusedOne();
    void shownGroupStaysCurrentWhenItsHighlightWouldGo_data();
    void shownGroupStaysCurrentWhenItsHighlightWouldGo();
    void groupCommandsActOnTheShownGroupAfterAClickOnEmptySpace();
    void deleteGroupKeepsItsContacts_data();
    void deleteGroupKeepsItsContacts();
    void everyoneIsNeverRenamedOrDeleted();
    void largeGroupEmptiedAnnouncesItsRowsOnce_data();
    void largeGroupEmptiedAnnouncesItsRowsOnce();
    void renamingALargeGroupKeepsEveryoneSorted();
    void newGroupsGetUniqueNames();
    void addSelectedToNewGroup();
    void renameGroupInPlace_data();
    void renameGroupInPlace();
    void renameGroupFromTheMenus();
    void renameContactInPlace_data();
    void renameContactInPlace();
    void cancelledNewContactLeavesNoTrace();
    void confirmedNewContactJoinsCurrentGroup();
    void propertiesWithoutSelectionMakesANewContact_data();
    void propertiesWithoutSelectionMakesANewContact();
    void editSelectedContact();
    void existingGroupPreselectsCurrentGroup_data();
    void existingGroupPreselectsCurrentGroup();
    void existingGroupWithoutUserGroups();
    void removeFromGroups_data();
    void removeFromGroups();
    void selectAll();
    void shortcutsFollowSelectionAndFocus();
    void enablingWithFocusedRowUnselected();
    void enablingOnAnEmptyList();
    void onlineHelpAndExit();
    void chooseGroupDialog();
    void chooseGroupCloseBoxCancels();

private:
    void OpenWindow();
    void SelectContacts(const QStringList &colNames);
    QAction *Item(const char *strName) const;
    void Trigger(const char *strName);
    // Read afresh from the model on each call, so the position of a name in the result is its row
    // at that moment. An index kept from before a command may be stale after it.
    QStringList ContactNames() const { return Column(*Contacts()->model(), 0); }
    // In list order, with "Everyone" at row 0 and user groups below it, a newly made group going
    // in directly under "Everyone".
    QStringList GroupNames() const { return Column(*Groups()->model(), 0); }
    // Adds lngCount contacts "Member 000"... to the phone book and to a new
    // group of that name.
    QSGroup &AddLargeGroup(const QString &strName, int lngCount);
    // The rows sorted by the "Group membership" text and then by identity,
    // as a sort from nothing puts them.
    bool RowsSortedByGroups() const;
    // Reads the file again on each call, so a copy taken before a command can be compared with the
    // contents after it.
    QString Saved() const { return QString::fromUtf8(ReadFile(m_strFile)); }
    // Changes a contact in memory only: finding it in the file shows a save.
    void MarkUnsaved();
    // Means something only after MarkUnsaved(), whose new name for Cy Carter must be the text
    // searched for here.
    bool SavedSinceMark() const { return Saved().contains("Cyril Carter"); }
    // The view puts its in-place editor inside the viewport, so a null result means that no row is
    // being edited.
    QLineEdit *Editor(QAbstractItemView *lvw) const { return lvw->viewport()->findChild<QLineEdit *>(); }
    void TypeInEditor(QAbstractItemView *lvw, const QString &strText);
    void CloseEditor(QAbstractItemView *lvw);
};

// The data is loaded before the test body runs and before the window is shown. A test that needs
// other settings or extra groups at the first showing must set them before it calls OpenWindow().
void TestPhoneBookCommands::init()
{
    StartWindow(WindowFixture());
    m_frm->LoadData();
}

// Qt Test runs this after a failed test function as well, so a check that returns early does not
// leave its window to the next row.
void TestPhoneBookCommands::cleanup()
{
    StopWindow();
}

// Waits until the window is exposed and then active, because Qt reports a focus widget and
// delivers shortcuts only in an active window. A failing QVERIFY in a helper like this one returns
// from the helper alone: the test is marked as failed but its body goes on.
void TestPhoneBookCommands::OpenWindow()
{
    m_frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
    m_frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frm.get()));
}

// Selects whole rows by name, so the names must be on show in the current group. An empty list
// leaves no selected row and no focused row, which is how the tests set up "nothing selected".
void TestPhoneBookCommands::SelectContacts(const QStringList &colNames)
{
    // The first named row is the focused one, as after a click and Ctrl+clicks.
    QItemSelectionModel *objSelection = Contacts()->selectionModel();
    // clear() drops the current index along with the selection; clearSelection() would leave the
    // old focused row behind.
    objSelection->clear();
    for (const QString &strName : colNames) {
        const int lngRow = ContactNames().indexOf(strName);
        QVERIFY2(lngRow >= 0, qPrintable(strName));
        objSelection->select(Contacts()->model()->index(lngRow, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // NoUpdate moves the focus without touching the selection just built. For {"Cy Carter", "Ann
    // Archer"} in the full list, rows 2 and 0 are selected and row 2 has the focus.
    if (!colNames.isEmpty())
        objSelection->setCurrentIndex(Contacts()->model()->index(ContactNames().indexOf(colNames.first()), 0),
                                      QItemSelectionModel::NoUpdate);
    Contacts()->setFocus();
}

// Looks for an action of that object name first, then for a submenu, whose menuAction() carries
// the enabled state of its entry in the parent menu. An unknown name ends the program through
// qFatal, so callers use the result without a null check.
QAction *TestPhoneBookCommands::Item(const char *strName) const
{
    if (auto *mnuItem = m_frm->findChild<QAction *>(QLatin1String(strName)))
        return mnuItem;
    if (auto *mnuSub = m_frm->findChild<QMenu *>(QLatin1String(strName)))
        return mnuSub->menuAction();
    qFatal("no item %s", strName);
}

// Emits aboutToShow on the menus that hold the item, by name through the meta-object, so that
// their handlers set the enabled states from the present focus and selection without a menu being
// opened on screen.
void TestPhoneBookCommands::Trigger(const char *strName)
{
    // As when chosen: the menu works out its items first.
    for (QMenu *mnuMenu : m_frm->findChildren<QMenu *>())
        if (mnuMenu->actions().contains(Item(strName)))
            QVERIFY(QMetaObject::invokeMethod(mnuMenu, "aboutToShow"));
    // A disabled action ignores trigger() silently. Checking first turns that into a failure that
    // names the item, rather than a puzzling result further on.
    QVERIFY2(Item(strName)->isEnabled(), strName);
    Item(strName)->trigger();
}

// Goes straight to the phone book and not through a window command. Contacts join the full list
// first and then the new group, so they count for "Everyone" too.
QSGroup &TestPhoneBookCommands::AddLargeGroup(const QString &strName, int lngCount)
{
    QSPhoneBook &objBook = m_frm->ReadOnlyPhoneBook();
    QSGroup &objGroup = *objBook.Groups().CreateGroup(strName);
    for (int i = 0; i < lngCount; ++i) {
        const QSContactPtr objContact = QSContact::Create();
        // Padding to three digits makes name order the same as creation order for up to 1000
        // members. For i = 42 the name is "Member 042" and the number, padded to four digits, is
        // "07700900042".
        objContact->SetName(QStringLiteral("Member %1").arg(i, 3, 10, QLatin1Char('0')));
        objContact->SetUserMobile(QStringLiteral("0770090%1").arg(i, 4, 10, QLatin1Char('0')));
        objBook.AllContacts().Add(*objContact);
        objGroup.Add(*objContact);
    }
    return objGroup;
}

// Compares neighbouring rows only, which is enough to prove the whole order. Case is folded as in
// the list's own order, and rows with equal text must have ascending identities. A list of no rows
// or one row counts as sorted.
bool TestPhoneBookCommands::RowsSortedByGroups() const
{
    const QAbstractItemModel &objModel = *Contacts()->model();
    for (int lngRow = 1; lngRow < objModel.rowCount(); ++lngRow) {
        const QString strA = objModel.index(lngRow - 1, 2).data().toString().toCaseFolded();
        const QString strB = objModel.index(lngRow, 2).data().toString().toCaseFolded();
        // The key in the user role is one leading character followed by the number, so mid(1)
        // leaves the digits. They are compared as integers because as text "10" would come before
        // "9".
        const qint32 lngA = objModel.index(lngRow - 1, 0).data(Qt::UserRole).toString().mid(1).toInt();
        const qint32 lngB = objModel.index(lngRow, 0).data(Qt::UserRole).toString().mid(1).toInt();
        if (strA > strB || (strA == strB && lngA > lngB))
            return false;
    }
    return true;
}

// SetName() is called on the contact itself, with no window command behind it, and the check
// confirms that this alone writes nothing. Afterwards the contact no longer goes by "Cy Carter",
// so a test must not look it up by that name.
void TestPhoneBookCommands::MarkUnsaved()
{
    ContactNamed("Cy Carter").SetName("Cyril Carter");
    QVERIFY(!SavedSinceMark());
}

// Needs an open editor. The old text is selected first so that the first character typed replaces
// it, and Return commits. The wait at the end lets the caller read the model and the file once the
// commit is done.
void TestPhoneBookCommands::TypeInEditor(QAbstractItemView *lvw, const QString &strText)
{
    QLineEdit *txtEditor = Editor(lvw);
    QVERIFY(txtEditor);
    txtEditor->selectAll();
    QTest::keyClicks(txtEditor, strText);
    QTest::keyClick(txtEditor, Qt::Key_Return);
    // The delegate commits and closes a moment later.
    QTRY_COMPARE(Editor(lvw), nullptr);
}

// Escape closes the editor without committing, so the row keeps the name it had: a group just made
// stays "New Group". The editor goes away through the event loop, hence the retrying check.
void TestPhoneBookCommands::CloseEditor(QAbstractItemView *lvw)
{
    QVERIFY(Editor(lvw));
    QTest::keyClick(Editor(lvw), Qt::Key_Escape);
    QTRY_COMPARE(Editor(lvw), nullptr);
}

void TestPhoneBookCommands::deleteContactsAsksFirst_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("prompt");
    const QString strOne =
        QStringLiteral("Are you sure you want to permanently delete 'Ann Archer' from your phone book?");
    const QString strThree =
        QStringLiteral("Are you sure you want to permanently delete the 3 selected contacts from your phone book?");
    // "Dee Dunn" comes first and so gets the focus, although hers is the last row. The selection
    // is thus not given in list order.
    const QStringList colThree{"Dee Dunn", "Ann Archer", "Cy Carter"};
    QTest::newRow("one, Delete key, yes") << QStringList{"Ann Archer"} << "key" << true << strOne;
    QTest::newRow("one, Delete key, no") << QStringList{"Ann Archer"} << "key" << false << strOne;
    QTest::newRow("three, popup, yes") << colThree << "mnuPopupDeleteContacts" << true << strThree;
    QTest::newRow("three, Edit menu, no") << colThree << "mnuDelete" << false << strThree;
    // An empty prompt tells the test to prepare no answer and to expect no message box at all.
    QTest::newRow("none selected asks nothing") << QStringList{} << "key" << false << QString();
}

// One body serves the Delete key and the two menu routes, since they must ask the same question
// and have the same effect. After No the file has to be identical to the copy taken before; after
// Yes the list, the phone book, the status text and the file must agree on who is left.
void TestPhoneBookCommands::deleteContactsAsksFirst()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, route);
    QFETCH(bool, yes);
    QFETCH(QString, prompt);
    OpenWindow();
    SelectContacts(selected);
    const QString strBefore = Saved();
    // The answer has to be waiting before the command runs, because the question is put and
    // answered inside the key click or trigger.
    if (!prompt.isEmpty())
        m_toolkit->Answer(yes ? Toolkit::Answer::Yes : Toolkit::Answer::No);
    if (route == "key")
        QTest::keyClick(Contacts(), Qt::Key_Delete);
    else
        Trigger(route.toLatin1().constData());

    if (prompt.isEmpty()) {
        QVERIFY(m_toolkit->Boxes().isEmpty());
        QCOMPARE(ContactNames().size(), 4);
        return;
    }
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    const Toolkit::MessageBox objBox = m_toolkit->Boxes().first();
    QCOMPARE(objBox.Text, prompt);
    QCOMPARE(objBox.Caption, QStringLiteral("Delete Contacts?"));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Question);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::YesNo);
    QStringList colLeft{"Ann Archer", "bob Baker", "Cy Carter", "Dee Dunn"};
    if (yes) {
        for (const QString &strName : selected)
            colLeft.removeOne(strName);
        // The busy state must have been entered at least once during the deletion and left again
        // by its end.
        QVERIFY(m_toolkit->BusyCount() > 0);
        QVERIFY(!m_toolkit->Busy());
    }
    QCOMPARE(ContactNames(), colLeft);
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), colLeft.size());
    // The word is the same for any number: with three of the four contacts deleted, the expected
    // text is "1 contacts".
    QCOMPARE(StatusText(), QString::number(colLeft.size()) + " contacts");
    if (!yes) {
        QCOMPARE(Saved(), strBefore);
        return;
    }
    for (const QString &strName : selected)
        QVERIFY2(!Saved().contains(strName), qPrintable(strName));
    for (const QString &strName : colLeft)
        QVERIFY2(Saved().contains(strName), qPrintable(strName));
    // The group left with fewer members is no less a group.
    QVERIFY(m_frm->ReadOnlyPhoneBook().Groups().Exists("Friends"));
}

void TestPhoneBookCommands::deleteNamesAndDeletesTheSelectedRowNotTheFocusedOne_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("key"); // moved with Ctrl, which leaves the selection where it is
    QTest::addColumn<bool>("yes");
    // In the full list the rows are Ann 0, bob 1, Cy 2 and Dee 3. Ctrl+Down takes the focus from 0
    // to 1, Ctrl+Up from 2 to 1 and Ctrl+End from 1 to 3, so in no case does it stay on the
    // clicked row.
    QTest::newRow("Ctrl+Down, yes") << "Ann Archer" << int(Qt::Key_Down) << true;
    QTest::newRow("Ctrl+Down, no") << "Ann Archer" << int(Qt::Key_Down) << false;
    QTest::newRow("Ctrl+Up, yes") << "Cy Carter" << int(Qt::Key_Up) << true;
    QTest::newRow("Ctrl+End, yes") << "bob Baker" << int(Qt::Key_End) << true;
}

// Deletion has to go by the selected rows and not by the current index. In the first row of data,
// going by the current index would ask about bob Baker while Ann Archer is the one highlighted.
void TestPhoneBookCommands::deleteNamesAndDeletesTheSelectedRowNotTheFocusedOne()
{
    QFETCH(QString, clicked);
    QFETCH(int, key);
    QFETCH(bool, yes);
    OpenWindow();
    const QModelIndex objRow = Contacts()->model()->index(ContactNames().indexOf(clicked), 0);
    QTest::mouseClick(Contacts()->viewport(), Qt::LeftButton, {}, Contacts()->visualRect(objRow).center());
    QTest::keyClick(Contacts(), Qt::Key(key), Qt::ControlModifier);
    // The focus has moved off the one selected row.
    QVERIFY(Contacts()->currentIndex().row() != objRow.row());
    QCOMPARE(Contacts()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(Contacts()->selectionModel()->selectedRows().first().row(), objRow.row());
    m_toolkit->Answer(yes ? Toolkit::Answer::Yes : Toolkit::Answer::No);
    QTest::keyClick(Contacts(), Qt::Key_Delete);
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    QCOMPARE(m_toolkit->Boxes().first().Text,
             "Are you sure you want to permanently delete '" + clicked + "' from your phone book?");
    QStringList colLeft{"Ann Archer", "bob Baker", "Cy Carter", "Dee Dunn"};
    if (yes)
        colLeft.removeOne(clicked);
    QCOMPARE(ContactNames(), colLeft);
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), colLeft.size());
    QCOMPARE(Saved().contains(clicked), !yes);
}

void TestPhoneBookCommands::shownGroupStaysCurrentWhenItsHighlightWouldGo_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("click on empty space") << "empty";
    QTest::newRow("Ctrl+Space") << "ctrl-space";
}

// Both actions would take the highlight off the chosen group: a click below the last row clears
// the selection, and Ctrl+Space toggles the focused row. The window has to keep the row selected,
// or the contacts on show and the group that commands act on would drift apart.
void TestPhoneBookCommands::shownGroupStaysCurrentWhenItsHighlightWouldGo()
{
    QFETCH(QString, how);
    OpenWindow();
    const int lngFriends = GroupNames().indexOf("Friends");
    const QRect objFriends = Groups()->visualRect(Groups()->model()->index(lngFriends, 0));
    QTest::mouseClick(Groups()->viewport(), Qt::LeftButton, {}, objFriends.center());
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker"}));
    if (how == "empty") {
        // Three pixels above the lower edge of the viewport. This is empty space only while the
        // groups do not fill the list, which the next check makes sure of.
        const QPoint objBelow(objFriends.center().x(), Groups()->viewport()->height() - 3);
        QVERIFY(!Groups()->indexAt(objBelow).isValid());
        QTest::mouseClick(Groups()->viewport(), Qt::LeftButton, {}, objBelow);
    } else {
        QTest::keyClick(Groups(), Qt::Key_Space, Qt::ControlModifier);
    }
    // The list still shows Friends, and Friends is still what the commands work on.
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker"}));
    const QModelIndexList colSelected = Groups()->selectionModel()->selectedRows();
    QCOMPARE(colSelected.size(), 1);
    QCOMPARE(colSelected.first().row(), lngFriends);
    // Compares addresses, so it must be the very same group object and not merely one with an
    // equal name.
    QCOMPARE(&m_frm->CurrentGroup(), &GroupNamed("Friends"));
    SelectContacts({"bob Baker"});
    Trigger("mnuRemoveContactsFromThisGroup");
    // The group passed as second argument is left out of the text. Bob is still a member of
    // "Everyone", yet only "Work" is expected here.
    QCOMPARE(ContactNamed("bob Baker").GroupMembership().AsString(", ", &m_frm->ReadOnlyPhoneBook().AllContacts()),
             QStringLiteral("Work"));
    QVERIFY2(Saved().contains("\"bob Baker\",33,\"612345678\",\"Work\"\r\n"), qPrintable(Saved()));
}

// The click on empty space is followed by commands from two sides: Delete in the groups list and
// Add Contact from the menu. Both must still mean Friends and not fall back to "Everyone".
void TestPhoneBookCommands::groupCommandsActOnTheShownGroupAfterAClickOnEmptySpace()
{
    OpenWindow();
    const QRect objFriends = Groups()->visualRect(Groups()->model()->index(GroupNames().indexOf("Friends"), 0));
    const QPoint objBelow(objFriends.center().x(), Groups()->viewport()->height() - 3);
    QTest::mouseClick(Groups()->viewport(), Qt::LeftButton, {}, objFriends.center());
    QTest::mouseClick(Groups()->viewport(), Qt::LeftButton, {}, objBelow);
    // The click on empty space still focuses the list, so Delete is about the group.
    QCOMPARE(QApplication::focusWidget(), Groups());
    m_toolkit->Answer(Toolkit::Answer::No);
    QTest::keyClick(Groups(), Qt::Key_Delete);
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    QCOMPARE(m_toolkit->Boxes().first().Text,
             QStringLiteral("Are you sure you want to remove the group \"Friends\" from your Phone Book?"));

    // A new contact joins the group on show.
    QTest::mouseClick(Groups()->viewport(), Qt::LeftButton, {}, objBelow);
    // Must exist before the command is triggered. The contact dialog is modal, so Trigger() comes
    // back only once this callback has clicked OK; m_blnShown then tells whether a dialog came up
    // at all.
    ModalScript objScript([](QDialog *dlg) {
        dlg->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText("Zed");
        dlg->findChild<QLineEdit *>(QStringLiteral("txtMobile"))->setText("07811111111");
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    Trigger("mnuAddContact");
    QVERIFY(objScript.m_blnShown);
    QVERIFY(GroupNamed("Friends").IsMember(ContactNamed("Zed")));
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker", "Zed"}));
}

void TestPhoneBookCommands::deleteGroupKeepsItsContacts_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Delete key, yes") << "key" << true;
    QTest::newRow("Delete key, no") << "key" << false;
    // The same menu item deletes contacts in deleteContactsAsksFirst(). Here, with a group just
    // selected, it has to delete the group.
    QTest::newRow("Edit menu, groups focused") << "mnuDelete" << true;
    QTest::newRow("groups popup") << "mnuPopupDeleteGroup" << true;
}

// Deleting a group removes memberships, not people. The case answered No also proves that neither
// the groups list nor the file is touched before the question is answered.
void TestPhoneBookCommands::deleteGroupKeepsItsContacts()
{
    QFETCH(QString, route);
    QFETCH(bool, yes);
    OpenWindow();
    m_frm->SelectGroup(GroupNamed("Work"));
    QCOMPARE(ContactNames(), (QStringList{"bob Baker", "Dee Dunn"}));
    const QString strBefore = Saved();
    m_toolkit->Answer(yes ? Toolkit::Answer::Yes : Toolkit::Answer::No);
    if (route == "key")
        QTest::keyClick(Groups(), Qt::Key_Delete);
    else
        Trigger(route.toLatin1().constData());
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    const Toolkit::MessageBox objBox = m_toolkit->Boxes().first();
    QCOMPARE(objBox.Text, QStringLiteral("Are you sure you want to remove the group \"Work\" from your Phone Book?"));
    QCOMPARE(objBox.Caption, QStringLiteral("Delete Group?"));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Question);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::YesNo);
    if (!yes) {
        QCOMPARE(GroupNames(), (QStringList{"Everyone", "Work", "Friends"}));
        QCOMPARE(Saved(), strBefore);
        return;
    }
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Friends"}));
    QVERIFY(!m_frm->ReadOnlyPhoneBook().Groups().Exists("Work"));
    // Its members stay, and the list shows everyone.
    QCOMPARE(&m_frm->CurrentGroup(), &m_frm->ReadOnlyPhoneBook().AllContacts());
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker", "Cy Carter", "Dee Dunn"}));
    // The whole file is compared. Bob's field shrinks from two groups to "Friends", and Dee, now
    // in no user group, gets no fourth field at all, not even an empty one.
    QCOMPARE(Saved(), QStringLiteral("\"Ann Archer\",44,\"07971 001234\",\"Friends\"\r\n"
                                     "\"bob Baker\",33,\"612345678\",\"Friends\"\r\n"
                                     "\"Cy Carter\",1,\"2025550123\"\r\n"
                                     "\"Dee Dunn\",44,\"07700900123\"\r\n"));
}

void TestPhoneBookCommands::largeGroupEmptiedAnnouncesItsRowsOnce_data()
{
    // The setting counts columns from one: "1" is the name in model column 0 and "3" the group
    // membership text in model column 2.
    QTest::addColumn<QString>("sortBy");
    QTest::newRow("sorted by name") << "1";
    QTest::newRow("sorted by groups") << "3";
}

// A group of hundreds emptied is one announcement of the rows it changed,
// not one for each member; the list and the file end as for a small group.
void TestPhoneBookCommands::largeGroupEmptiedAnnouncesItsRowsOnce()
{
    QFETCH(QString, sortBy);
    // With the four contacts of the fixture this gives 304 rows, far more than the two
    // announcements allowed below.
    constexpr int kMembers = 300;
    // Saved before OpenWindow() so that the list comes up in this order.
    Settings::SaveSetting("Contact Columns", "SortBy", sortBy);
    QSPhoneBook &objBook = m_frm->ReadOnlyPhoneBook();
    AddLargeGroup("Big", kMembers);
    QSGroup &objOther = *objBook.Groups().CreateGroup("Other");
    // The members are in both large groups, so emptying "Other" changes the text of 300 rows while
    // none of them leaves the list.
    for (const QSContactPtr &objContact : GroupNamed("Big"))
        objOther.Add(*objContact);
    OpenWindow();
    QCOMPARE(ContactNames().size(), kMembers + 4);

    // Emptied behind the window's back while everyone is shown: the rows stay,
    // with their new texts, announced together by the next turn.
    QSignalSpy objChanged(Contacts()->model(), &QAbstractItemModel::dataChanged);
    // Called on the group itself and not through a command. The window learns of it from the phone
    // book, and the announcement may wait for the event loop, which is why events are processed
    // before counting.
    objOther.RemoveAllContacts();
    QCoreApplication::processEvents();
    QVERIFY2(objChanged.count() <= 2, qPrintable(QString::number(objChanged.count())));
    QCOMPARE(ContactNames().size(), kMembers + 4);
    // Only here can the recorded ranges be checked against rows: sorted by groups, the rows may
    // move once their texts change, and the numbers in the signals would no longer match. Sorted
    // by name the members are rows 4 to 303, so one range over those rows that includes column 2
    // covers them.
    if (sortBy == "1") {
        // The rows did not move: every changed row lies in an announced range.
        for (int lngRow = 0; lngRow < ContactNames().size(); ++lngRow) {
            if (!ContactNames().at(lngRow).startsWith("Member"))
                continue;
            bool blnCovered = false;
            for (const QList<QVariant> &colArgs : std::as_const(objChanged)) {
                const auto objFirst = colArgs.at(0).value<QModelIndex>();
                const auto objLast = colArgs.at(1).value<QModelIndex>();
                blnCovered = blnCovered || (lngRow >= objFirst.row() && lngRow <= objLast.row() &&
                                            objFirst.column() <= 2 && objLast.column() >= 2);
            }
            QVERIFY2(blnCovered, qPrintable(QString::number(lngRow)));
        }
    } else {
        QVERIFY(RowsSortedByGroups());
    }
    for (const QString &strText : Column(*Contacts()->model(), 2))
        QVERIFY2(!strText.contains("Other"), qPrintable(strText));

    // Deleted by the command: the rows become everyone again, with one save.
    m_frm->SelectGroup(GroupNamed("Big"));
    QCOMPARE(ContactNames().size(), kMembers);
    // Drops what was recorded up to now, including anything from the change of group, so that the
    // limit below applies to the deletion alone.
    objChanged.clear();
    m_toolkit->Answer(Toolkit::Answer::Yes);
    QTest::keyClick(Groups(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    QVERIFY2(objChanged.count() <= 2, qPrintable(QString::number(objChanged.count())));
    // "Other" is still there although it has no members: emptying a group does not delete it. It
    // stands above Work and Friends because it was made later.
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Other", "Work", "Friends"}));
    QCOMPARE(&m_frm->CurrentGroup(), &objBook.AllContacts());
    QCOMPARE(ContactNames().size(), kMembers + 4);
    QCOMPARE(objBook.AllContacts().Count(), kMembers + 4);
    for (const QString &strText : Column(*Contacts()->model(), 2))
        QVERIFY2(!strText.contains("Big"), qPrintable(strText));
    if (sortBy == "3")
        QVERIFY(RowsSortedByGroups());
    const QString strSaved = Saved();
    QVERIFY(!strSaved.contains("Big"));
    QVERIFY(strSaved.contains("\"Member 042\",44,\"07700900042\"\r\n"));
    QVERIFY(strSaved.contains("\"bob Baker\",33,\"612345678\",\"Friends;Work\"\r\n"));
    // The file has one line for each contact and no heading, so 304 line ends are expected.
    QCOMPARE(strSaved.count("\r\n"), kMembers + 4);
}

// Sorted by groups, a renamed group's members move among everyone else, in
// the list shown and in the order kept for every later rebuild.
void TestPhoneBookCommands::renamingALargeGroupKeepsEveryoneSorted()
{
    // Column three is the membership text, so a renamed group changes the sort key of its 120
    // members at once. The rows must then be re-sorted both in the list on show and in the order
    // from which "Everyone" is filled later.
    Settings::SaveSetting("Contact Columns", "SortBy", "3");
    QSGroup &objBig = AddLargeGroup("Big", 120);
    // Some members in a second group too, so their texts differ.
    for (int i = 0; i < 120; i += 3)
        GroupNamed("Work").Add(ContactNamed(QStringLiteral("Member %1").arg(i, 3, 10, QLatin1Char('0'))));
    OpenWindow();
    QVERIFY(RowsSortedByGroups());
    // The names put the members in different places among the others, whose texts are empty,
    // "Friends", "Friends, Work" and "Work". "Aardvarks" goes before "Friends", "Zebras" after
    // "Work", and "Hares" between "Friends, Work" and "Work".
    for (const QString &strName : {QStringLiteral("Aardvarks"), QStringLiteral("Zebras"), QStringLiteral("Hares")}) {
        m_frm->SelectGroup(objBig);
        QTest::keyClick(Groups(), Qt::Key_F2);
        TypeInEditor(Groups(), strName);
        QCOMPARE(objBig.Name(), strName);
        QCOMPARE(ContactNames().size(), 120);
        QVERIFY(RowsSortedByGroups());
        // Member 003 is one of those in Work as well, since 3 is a multiple of 3. The file joins
        // group names with ";" where the list shows ", ".
        QVERIFY(Saved().contains("\"Member 003\",44,\"07700900003\",\"" + strName + ";Work\"\r\n"));
        // Everyone, from the kept order, as a sort from nothing puts it.
        QTest::mouseClick(Groups()->viewport(), Qt::LeftButton, {},
                          Groups()->visualRect(Groups()->model()->index(0, 0)).center());
        QCOMPARE(ContactNames().size(), 124);
        QVERIFY(RowsSortedByGroups());
        const QStringList colKept = ContactNames();
        // Sorting by name and then by groups again makes the window sort anew. The rows must come
        // out just as they were, which shows that the order kept through the rename was right also
        // among rows with equal texts.
        Contacts()->header()->sectionClicked(0);
        Contacts()->header()->sectionClicked(2);
        QCOMPARE(m_frm->SortBy(), qint16(3));
        QCOMPARE(ContactNames(), colKept);
        // Every row is found where it is shown.
        for (const QString &strContact : {QStringLiteral("Member 000"), QStringLiteral("Member 119"),
                                          QStringLiteral("Ann Archer"), QStringLiteral("Dee Dunn")}) {
            // Looks at both ends of the large group and at two contacts outside it. If the record
            // of where a contact is shown had not followed the move, another name would turn up
            // under the focus.
            m_frm->SelectContact(ContactNamed(strContact));
            QCOMPARE(Contacts()->currentIndex().data().toString(), strContact);
        }
    }
}

// "Everyone" stands for the whole phone book, so it must withstand keys, clicks, menus and a
// direct write to the model. The attempts run twice, because with no row chosen the current group
// is "Everyone" as well.
void TestPhoneBookCommands::everyoneIsNeverRenamedOrDeleted()
{
    OpenWindow();
    QSGroup &objAll = m_frm->ReadOnlyPhoneBook().AllContacts();
    const QString strBefore = Saved();
    QListView *lvw = Groups();
    const QModelIndex objEveryone = lvw->model()->index(0, 0);
    QCOMPARE(objEveryone.data().toString(), QStringLiteral("Everyone"));

    // With the row chosen by the mouse, and with no row chosen at all.
    for (bool blnChosen : {true, false}) {
        if (blnChosen)
            QTest::mouseClick(lvw->viewport(), Qt::LeftButton, {}, lvw->visualRect(objEveryone).center());
        else
            lvw->selectionModel()->clear();
        lvw->setFocus();
        QCOMPARE(&m_frm->CurrentGroup(), &objAll);
        // Keys: Delete asks nothing, F2 and a second click open no editor.
        QTest::keyClick(lvw, Qt::Key_Delete);
        QTest::keyClick(lvw, Qt::Key_F2);
        QCOMPARE(Editor(lvw), nullptr);
        QTest::mouseClick(lvw->viewport(), Qt::LeftButton, {}, lvw->visualRect(objEveryone).center());
        // A click on a row already chosen opens the editor only after the double-click interval,
        // when no second click has followed. Looking sooner would miss an editor that is still to
        // come.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QCOMPARE(Editor(lvw), nullptr);
        lvw->edit(objEveryone);
        QCOMPARE(Editor(lvw), nullptr);
        lvw->setFocus();
        // Menus and popup: disabled, and the commands refuse even when run.
        for (const char *strMenu : {"mnuEdit", "mnuPopupGroups"})
            QVERIFY(QMetaObject::invokeMethod(m_frm->findChild<QMenu *>(strMenu), "aboutToShow"));
        for (const char *strName : {"mnuDelete", "mnuEditGroupName", "mnuPopupRenameGroup", "mnuPopupDeleteGroup"}) {
            QVERIFY2(!Item(strName)->isEnabled(), strName);
            // Enabled by force because a disabled action never reaches its handler. This way the
            // refusal inside the command is tested apart from the grey menu item.
            Item(strName)->setEnabled(true);
            Item(strName)->trigger();
        }
        QCOMPARE(Editor(lvw), nullptr);
        // A name that reaches the model anyway changes nothing.
        QVERIFY(!lvw->model()->setData(objEveryone, "Nobody"));
    }
    QVERIFY(m_toolkit->Boxes().isEmpty());
    QCOMPARE(objAll.Name(), QStringLiteral("Everyone"));
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Work", "Friends"}));
    QVERIFY(m_frm->ReadOnlyPhoneBook().Groups().Contains(&objAll));
    QCOMPARE(objAll.Count(), 4);
    QCOMPARE(Saved(), strBefore);
}

// A new name is "New Group" if that is free, otherwise with the lowest free number from 2 on. With
// "New Group" and "New Group (2)" taken the third becomes "New Group (3)"; after the first is
// renamed "Pals" the plain name is used again, although the numbered ones remain.
void TestPhoneBookCommands::newGroupsGetUniqueNames()
{
    OpenWindow();
    // Ctrl+G, the toolbar and the groups popup all make a new group.
    QTest::keyClick(Contacts(), Qt::Key_G, Qt::ControlModifier);
    // The new group goes in directly below "Everyone", so later ones push earlier ones down.
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "New Group", "Work", "Friends"}));
    // The new group is current, empty and open for its name.
    QCOMPARE(m_frm->CurrentGroup().Name(), QStringLiteral("New Group"));
    QCOMPARE(ContactNames(), QStringList());
    QCOMPARE(QApplication::focusWidget() == Groups() || Editor(Groups()), true);
    QVERIFY(Editor(Groups()));
    QCOMPARE(Editor(Groups())->text(), QStringLiteral("New Group"));
    CloseEditor(Groups());

    auto *tbToolBar = m_frm->findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    tbToolBar->findChild<QAction *>(QStringLiteral("new group"))->trigger();
    CloseEditor(Groups());
    Trigger("mnuPopupNewGroup");
    QCOMPARE(Editor(Groups())->text(), QStringLiteral("New Group (3)"));
    CloseEditor(Groups());
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "New Group (3)", "New Group (2)", "New Group", "Work", "Friends"}));

    // Once the first has another name, "New Group" is free again.
    m_frm->SelectGroup(GroupNamed("New Group"));
    Trigger("mnuPopupRenameGroup");
    TypeInEditor(Groups(), "Pals");
    Trigger("mnuNewGroup");
    QCOMPARE(Editor(Groups())->text(), QStringLiteral("New Group"));
    CloseEditor(Groups());
    QCOMPARE(GroupNames(),
             (QStringList{"Everyone", "New Group", "New Group (3)", "New Group (2)", "Pals", "Work", "Friends"}));
    QVERIFY(m_toolkit->Boxes().isEmpty());
}

void TestPhoneBookCommands::addSelectedToNewGroup()
{
    OpenWindow();
    SelectContacts({"Cy Carter", "Ann Archer"});
    Trigger("mnuPopupAddContactsToNewGroup");
    QCOMPARE(m_frm->CurrentGroup().Name(), QStringLiteral("New Group"));
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "Cy Carter"}));
    TypeInEditor(Groups(), "Club");
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Club", "Work", "Friends"}));
    // A group joined later is added at the end of the text. Ann reads "Friends, Club", which is
    // neither alphabetical nor the order of the groups list.
    QCOMPARE(Column(*Contacts()->model(), 2), (QStringList{"Friends, Club", "Club"}));
    QVERIFY(Saved().contains("\"Ann Archer\",44,\"07971 001234\",\"Friends;Club\"\r\n"));
    QVERIFY(Saved().contains("\"Cy Carter\",1,\"2025550123\",\"Club\"\r\n"));
}

void TestPhoneBookCommands::renameGroupInPlace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name"); // "" when nothing may change
    const QString strLong = QString(50, QLatin1Char('L'));
    QTest::newRow("another group's name") << "Work"
                                          << "Work (2)";
    QTest::newRow("spaces around") << "  Pals  "
                                   << "Pals";
    // The suffix " (2)" takes 4 characters, so the name is cut to 46 to make room and the result
    // is again 50 long.
    QTest::newRow("taken name of 50 characters") << strLong << QString(46, QLatin1Char('L')) + " (2)";
    QTest::newRow("spaces only") << "   " << QString();
    QTest::newRow("its present name") << "Friends" << QString();
}

void TestPhoneBookCommands::renameGroupInPlace()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    // Makes the long name a taken one, so that typing it forces a suffix.
    m_frm->ReadOnlyPhoneBook().Groups().CreateGroup(QString(50, QLatin1Char('L')));
    OpenWindow();
    m_frm->SelectGroup(GroupNamed("Friends"));
    QSGroup &objFriends = GroupNamed("Friends");
    // A rename that changes nothing must not write the file either. The mark, set before the
    // editor opens, shows whether a save took place.
    MarkUnsaved();
    // A second click on the chosen row starts the editing.
    QListView *lvw = Groups();
    // The rectangle is measured after SelectGroup(), so the click lands on a row that is already
    // current. Such a click starts editing, but only after the double-click interval, hence the
    // retrying check that follows.
    const QRect objRect = lvw->visualRect(lvw->model()->index(GroupNames().indexOf("Friends"), 0));
    QTest::mouseClick(lvw->viewport(), Qt::LeftButton, {}, objRect.center());
    QTRY_VERIFY(Editor(lvw));
    TypeInEditor(lvw, typed);
    if (name.isEmpty()) {
        QCOMPARE(objFriends.Name(), QStringLiteral("Friends"));
        QVERIFY(GroupNames().contains("Friends"));
        QVERIFY(!SavedSinceMark());
        return;
    }
    QCOMPARE(objFriends.Name(), name);
    QCOMPARE(GroupNames().at(GroupNames().indexOf(name)), name);
    QVERIFY(!GroupNames().contains("Friends"));
    // The rename must change the group in place: references to it stay valid and it stays the
    // current one.
    QCOMPARE(&m_frm->CurrentGroup(), &objFriends);
    // The membership texts follow, in the list and in the file.
    QCOMPARE(Column(*Contacts()->model(), 2), (QStringList{name, name + ", Work"}));
    QVERIFY(SavedSinceMark());
    QVERIFY(Saved().contains("\"bob Baker\",33,\"612345678\",\"" + name + ";Work\"\r\n"));
}

void TestPhoneBookCommands::renameGroupFromTheMenus()
{
    OpenWindow();
    m_frm->SelectGroup(GroupNamed("Work"));
    Contacts()->setFocus();
    // The Edit menu's item only with the groups list focused.
    QVERIFY(QMetaObject::invokeMethod(m_frm->findChild<QMenu *>("mnuEdit"), "aboutToShow"));
    QVERIFY(!Item("mnuEditGroupName")->isEnabled());
    // Trigger() has the menu work out its items again, so the item found disabled a moment ago is
    // enabled now that the groups list has the focus.
    Groups()->setFocus();
    Trigger("mnuEditGroupName");
    QVERIFY(Editor(Groups()));
    TypeInEditor(Groups(), "Office");
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Office", "Friends"}));
    QVERIFY(Saved().contains("\"Dee Dunn\",44,\"07700900123\",\"Office\"\r\n"));
}

void TestPhoneBookCommands::renameContactInPlace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name"); // "" when nothing may change
    QTest::newRow("new name") << "Cyrus Carter"
                              << "Cyrus Carter";
    // The name as typed, spaces and all, once it is more than spaces.
    QTest::newRow("spaces kept") << " Cyrus "
                                 << " Cyrus ";
    QTest::newRow("spaces only") << "   " << QString();
    QTest::newRow("empty") << "" << QString();
}

// Contact names follow another rule than group names: spaces around the name are kept, and a name
// made only of spaces is refused. After a refusal the file must be the same to the last character.
void TestPhoneBookCommands::renameContactInPlace()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    OpenWindow();
    // Held by reference because the contact can no longer be looked up by its old name once it has
    // been renamed.
    QSContact &objCy = ContactNamed("Cy Carter");
    m_frm->SelectContact(objCy);
    const QString strBefore = Saved();
    Contacts()->edit(Contacts()->currentIndex());
    TypeInEditor(Contacts(), typed);
    if (name.isEmpty()) {
        QCOMPARE(objCy.Name(), QStringLiteral("Cy Carter"));
        QVERIFY(ContactNames().contains("Cy Carter"));
        QCOMPARE(Saved(), strBefore);
        return;
    }
    QCOMPARE(objCy.Name(), name);
    QVERIFY(ContactNames().contains(name));
    QVERIFY(Saved().contains("\"" + name + "\",1,\"2025550123\"\r\n"));
}

// The new contact already belongs to Friends while its dialog is open, so Cancel has to take it
// out again. Otherwise the group would count three members, one of them missing from the phone
// book.
void TestPhoneBookCommands::cancelledNewContactLeavesNoTrace()
{
    OpenWindow();
    m_frm->SelectGroup(GroupNamed("Friends"));
    QSGroup &objFriends = GroupNamed("Friends");
    const QString strBefore = Saved();
    bool blnMember = false;
    ModalScript objScript([&](QDialog *dlg) {
        // Already in Friends while the dialog is open.
        auto *lvwDialogGroups = dlg->findChild<QTreeWidget *>(QStringLiteral("lvwGroups"));
        const QList<QTreeWidgetItem *> colItems = lvwDialogGroups->findItems("Friends", Qt::MatchExactly);
        // The size is tested first, so first() is not called on an empty list when the dialog does
        // not offer the group.
        blnMember = colItems.size() == 1 && colItems.first()->checkState(0) == Qt::Checked;
        dlg->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText("Zed");
        dlg->findChild<QLineEdit *>(QStringLiteral("txtMobile"))->setText("07811111111");
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    QTest::keyClick(Contacts(), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(objScript.m_blnShown);
    QCOMPARE(objScript.m_strTitle, QStringLiteral("New Contact"));
    QVERIFY(blnMember);
    QCOMPARE(objFriends.Count(), 2);
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4);
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker"}));
    QCOMPARE(Saved(), strBefore);
}

void TestPhoneBookCommands::confirmedNewContactJoinsCurrentGroup()
{
    OpenWindow();
    m_frm->SelectGroup(GroupNamed("Friends"));
    ModalScript objScript([](QDialog *dlg) {
        dlg->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText("Zed");
        dlg->findChild<QLineEdit *>(QStringLiteral("txtMobile"))->setText("07811111111");
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    Trigger("mnuAddContact");
    QVERIFY(objScript.m_blnShown);
    QSContact &objZed = ContactNamed("Zed");
    QVERIFY(GroupNamed("Friends").IsMember(objZed));
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker", "Zed"}));
    QCOMPARE(m_frm->SelectedContact().data(), &objZed);
    // The status text counts the contacts on show and not the whole phone book: Friends now has
    // three, while the phone book has five.
    QCOMPARE(StatusText(), QStringLiteral("3 contacts"));
    // The new contact is written as the last line. The script typed only the name and the number;
    // the 44 comes from the dialog as it opened.
    QVERIFY(Saved().endsWith("\"Zed\",44,\"07811111111\",\"Friends\"\r\n"));
}

void TestPhoneBookCommands::propertiesWithoutSelectionMakesANewContact_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("Properties...") << "mnuEditContact";
    QTest::newRow("double-click on empty space") << "double-click";
    QTest::newRow("toolbar") << "new contact";
    QTest::newRow("popup") << "mnuPopupNewContact";
}

// With no contact selected, the edit command and a double-click beside the rows have to open the
// dialog for a new contact, just as the plain New Contact routes do. The script rejects the
// dialog, so the phone book must still hold four contacts.
void TestPhoneBookCommands::propertiesWithoutSelectionMakesANewContact()
{
    QFETCH(QString, route);
    OpenWindow();
    Contacts()->setFocus();
    QVERIFY(!m_frm->SelectedContact());
    ModalScript objScript([](QDialog *dlg) { dlg->reject(); });
    if (route == "double-click") {
        const QPoint objBelow(10, Contacts()->viewport()->height() - 5);
        // Makes sure that the point, five pixels above the lower edge, is below the last row; a
        // double-click on a contact would edit that contact.
        QVERIFY(!Contacts()->indexAt(objBelow).isValid());
        QTest::mouseDClick(Contacts()->viewport(), Qt::LeftButton, {}, objBelow);
        QTRY_VERIFY(objScript.m_blnShown);
    } else if (route == "new contact") {
        m_frm->findChild<QToolBar *>()->findChild<QAction *>(route)->trigger();
    } else if (route == "mnuEditContact") {
        // Disabled in the menu, but the command itself makes a new contact.
        Item("mnuEditContact")->setEnabled(true);
        Item("mnuEditContact")->trigger();
    } else {
        Trigger(route.toLatin1().constData());
    }
    QVERIFY(objScript.m_blnShown);
    QCOMPARE(objScript.m_strTitle, QStringLiteral("New Contact"));
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4);
}

// Changes only the name in the dialog. The number, the country and the membership of Work must
// come through unchanged, in the same contact object, with no second contact made.
void TestPhoneBookCommands::editSelectedContact()
{
    OpenWindow();
    QSContact &objDee = ContactNamed("Dee Dunn");
    m_frm->SelectContact(objDee);
    ModalScript objScript([](QDialog *dlg) {
        dlg->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText("Dee Dunne");
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    const QRect objRect = Contacts()->visualRect(Contacts()->currentIndex());
    QTest::mouseDClick(Contacts()->viewport(), Qt::LeftButton, {}, objRect.center());
    QTRY_VERIFY(objScript.m_blnShown);
    QCOMPARE(objScript.m_strTitle, QStringLiteral("Edit Contact"));
    QCOMPARE(objDee.Name(), QStringLiteral("Dee Dunne"));
    QVERIFY(ContactNames().contains("Dee Dunne"));
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4);
    QVERIFY(Saved().contains("\"Dee Dunne\",44,\"07700900123\",\"Work\"\r\n"));
    // The double-click opened no editor in the list.
    QCOMPARE(Editor(Contacts()), nullptr);
}

void TestPhoneBookCommands::existingGroupPreselectsCurrentGroup_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("preselected");
    QTest::addColumn<QString>("chosen"); // "" cancels
    QTest::newRow("user group current") << "Work"
                                        << "Work"
                                        << "Friends";
    // "Everyone" is not offered as a choice, so the first entry, "Friends", is shown instead.
    QTest::newRow("Everyone current") << "Everyone"
                                      << "Friends"
                                      << "Work";
    QTest::newRow("cancelled") << "Work"
                               << "Work"
                               << "";
}

void TestPhoneBookCommands::existingGroupPreselectsCurrentGroup()
{
    QFETCH(QString, current);
    QFETCH(QString, preselected);
    QFETCH(QString, chosen);
    OpenWindow();
    if (current != "Everyone")
        m_frm->SelectGroup(GroupNamed(current));
    SelectContacts({"Dee Dunn"});
    MarkUnsaved();
    QString strShown;
    QStringList colChoices;
    // Captures by reference what it reports back. That works because it runs inside Trigger(),
    // while these locals still exist.
    ModalScript objScript([&](QDialog *dlg) {
        auto *cboGroup = dlg->findChild<QComboBox *>(QStringLiteral("cboGroup"));
        strShown = cboGroup->currentText();
        for (int i = 0; i < cboGroup->count(); ++i)
            colChoices << cboGroup->itemText(i);
        if (chosen.isEmpty()) {
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
            return;
        }
        cboGroup->setCurrentIndex(cboGroup->findText(chosen));
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    Trigger("mnuAddContactsToExistingGroup");
    QVERIFY(objScript.m_blnShown);
    QCOMPARE(objScript.m_strTitle, QStringLiteral("Select Group to Add Contacts to"));
    // The choices are in alphabetical order, unlike the groups list, which has Work above Friends.
    QCOMPARE(colChoices, (QStringList{"Friends", "Work"}));
    QCOMPARE(strShown, preselected);
    QSContact &objDee = ContactNamed("Dee Dunn");
    if (chosen.isEmpty()) {
        // The two are "Everyone", which counts as a membership, and Work.
        QCOMPARE(objDee.GroupMembership().Count(), 2);
        QVERIFY(!SavedSinceMark());
        return;
    }
    QVERIFY(GroupNamed(chosen).IsMember(objDee));
    // Dee starts in Work. Adding her to Friends puts it at the end of the text, and adding her to
    // Work once more must not list it twice.
    const QString strText = chosen == "Friends" ? "Work, Friends" : "Work";
    QCOMPARE(Contacts()->model()->index(ContactNames().indexOf("Dee Dunn"), 2).data().toString(), strText);
    QVERIFY(SavedSinceMark());
    // replace() changes its string, so it works on a copy of the constant text: "Work, Friends"
    // becomes "Work;Friends" as in the file.
    QVERIFY(Saved().contains("\"Dee Dunn\",44,\"07700900123\",\"" + QString(strText).replace(", ", ";") + "\"\r\n"));
}

// With no user group to offer, the command must end quietly, with neither an empty dialog nor a
// message. The short wait gives a dialog that comes up late the chance to be noticed.
void TestPhoneBookCommands::existingGroupWithoutUserGroups()
{
    OpenWindow();
    m_frm->ReadOnlyPhoneBook().Groups().DestroyGroup(GroupNamed("Work"));
    m_frm->ReadOnlyPhoneBook().Groups().DestroyGroup(GroupNamed("Friends"));
    SelectContacts({"Dee Dunn"});
    ModalScript objScript([](QDialog *dlg) { dlg->reject(); });
    Trigger("mnuAddContactsToExistingGroup");
    QTest::qWait(50);
    QVERIFY(!objScript.m_blnShown);
    QVERIFY(m_toolkit->Boxes().isEmpty());
}

void TestPhoneBookCommands::removeFromGroups_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("membership"); // bob's afterwards
    QTest::newRow("this group, Friends current") << "Friends"
                                                 << "mnuRemoveContactsFromThisGroup"
                                                 << "Work";
    // A contact cannot be taken out of "Everyone", so the membership stays as it was. The test
    // still expects a save in this case.
    QTest::newRow("this group, Everyone current") << "Everyone"
                                                  << "mnuPopupRemoveContactsFromThisGroup"
                                                  << "Friends, Work";
    QTest::newRow("all groups") << "Friends"
                                << "mnuPopupRemoveContactsFromAllGroups"
                                << "";
}

void TestPhoneBookCommands::removeFromGroups()
{
    QFETCH(QString, current);
    QFETCH(QString, item);
    QFETCH(QString, membership);
    OpenWindow();
    if (current != "Everyone")
        m_frm->SelectGroup(GroupNamed(current));
    SelectContacts({"bob Baker"});
    MarkUnsaved();
    Trigger(item.toLatin1().constData());
    QSContact &objBob = ContactNamed("bob Baker");
    QCOMPARE(objBob.GroupMembership().AsString(", ", &m_frm->ReadOnlyPhoneBook().AllContacts()), membership);
    // The row stays, with its new text, until the list is rebuilt.
    const int lngRow = ContactNames().indexOf("bob Baker");
    QVERIFY(lngRow >= 0);
    QCOMPARE(Contacts()->model()->index(lngRow, 2).data().toString(), membership);
    QVERIFY(m_frm->ReadOnlyPhoneBook().AllContacts().IsMember(objBob));
    QVERIFY(SavedSinceMark());
    // Without a user group the line ends after the number; otherwise the names follow in a fourth
    // field, joined with ";".
    const QString strLine =
        membership.isEmpty() ? QStringLiteral("\"bob Baker\",33,\"612345678\"\r\n")
                             : "\"bob Baker\",33,\"612345678\",\"" + QString(membership).replace(", ", ";") + "\"\r\n";
    QVERIFY2(Saved().contains(strLine), qPrintable(Saved()));
}

// Starts with the focus in the search field and one row selected. The command has to select the
// four rows and bring the focus to the contacts list, so that a following key acts on them.
void TestPhoneBookCommands::selectAll()
{
    OpenWindow();
    m_frm->SelectContact(ContactNamed("Cy Carter"));
    Find()->setFocus();
    Trigger("mnuPopupSelectAllContacts");
    QCOMPARE(Contacts()->selectionModel()->selectedRows().size(), 4);
    QCOMPARE(QApplication::focusWidget(), Contacts());
}

// A shortcut works only while its action is enabled, and a user who presses one has opened no
// menu. The enabled states therefore have to be right as soon as the focus or the selection
// changes, which is why the test avoids Trigger().
void TestPhoneBookCommands::shortcutsFollowSelectionAndFocus()
{
    OpenWindow();
    QAction *mnuSelectAll = Item("mnuSelectAllContacts");
    // No menu is opened in this test: the states follow the focus and the selection.
    m_frm->SelectContact(ContactNamed("Cy Carter"));
    QVERIFY(mnuSelectAll->isEnabled());
    QVERIFY(Item("mnuDelete")->isEnabled());
    QTest::keyClick(Contacts(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(Contacts()->selectionModel()->selectedRows().size(), 4);

    // With the groups list focused Ctrl+A is not Select All.
    m_frm->SelectContact(ContactNamed("Cy Carter"));
    Groups()->setFocus();
    QVERIFY(!mnuSelectAll->isEnabled());
    QVERIFY(!Item("mnuDelete")->isEnabled()); // "Everyone" current
    QTest::keyClick(Groups(), Qt::Key_A, Qt::ControlModifier);
    // Only the row selected before the focus moved: Ctrl+A in the groups list must not reach the
    // contacts.
    QCOMPARE(Contacts()->selectionModel()->selectedRows().size(), 1);
    m_frm->SelectGroup(GroupNamed("Work"));
    QVERIFY(Item("mnuDelete")->isEnabled());
    QVERIFY(Item("mnuEditGroupName")->isEnabled());
    QVERIFY(Item("mnuPopupDeleteGroup")->isEnabled());

    // Back in an emptied list.
    Contacts()->setFocus();
    QVERIFY(mnuSelectAll->isEnabled());
    // No contact matches this text, so the list becomes empty and there is nothing left to select
    // or delete.
    QTest::keyClicks(Find(), "zzz");
    Contacts()->setFocus();
    QVERIFY(!mnuSelectAll->isEnabled());
    QVERIFY(!Item("mnuDelete")->isEnabled());
}

// Separates the two things a command can go by. Editing, adding to a group and the Delete items
// need the focused row to be selected, while removing from groups and the Delete key go by the
// selected rows.
void TestPhoneBookCommands::enablingWithFocusedRowUnselected()
{
    OpenWindow();
    // Two rows selected, the focus on a third that is not.
    SelectContacts({"Ann Archer", "bob Baker"});
    Contacts()->selectionModel()->setCurrentIndex(Contacts()->model()->index(ContactNames().indexOf("Dee Dunn"), 0),
                                                  QItemSelectionModel::NoUpdate);
    QCOMPARE(Contacts()->selectionModel()->selectedRows().size(), 2);
    QVERIFY(!m_frm->SelectedContact());
    QVERIFY(!Item("mnuDelete")->isEnabled());
    QVERIFY(!Item("mnuEditContact")->isEnabled());
    QVERIFY(Item("mnuSelectAllContacts")->isEnabled());
    for (const char *strMenu : {"mnuContacts", "mnuPopupContacts"})
        QVERIFY(QMetaObject::invokeMethod(m_frm->findChild<QMenu *>(strMenu), "aboutToShow"));
    for (const char *strName : {"mnuAddContactsTo", "mnuPopupAddContactsTo", "mnuPopupDeleteContacts",
                                "mnuPopupEditContact", "mnuDelete", "mnuEditContact"})
        QVERIFY2(!Item(strName)->isEnabled(), strName);
    // Remove follows the selected rows, not the focused one.
    for (const char *strName : {"mnuRemoveContactsFrom", "mnuPopupRemoveContactsFrom", "mnuPopupSelectAllContacts"})
        QVERIFY2(Item(strName)->isEnabled(), strName);

    // The Delete key asks about the selected rows.
    m_toolkit->Answer(Toolkit::Answer::No);
    // The key asks about the two rows although the Delete menu item was found disabled above, so
    // it must not depend on that item.
    QTest::keyClick(Contacts(), Qt::Key_Delete);
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    QCOMPARE(
        m_toolkit->Boxes().first().Text,
        QStringLiteral("Are you sure you want to permanently delete the 2 selected contacts from your phone book?"));

    // Focused row selected but in no user group, another selected row in one.
    SelectContacts({"Cy Carter", "Dee Dunn"});
    // Cy is in no user group but Dee is in Work, so there is something to remove. With Cy alone,
    // as selected next, there is not.
    QVERIFY(QMetaObject::invokeMethod(m_frm->findChild<QMenu *>("mnuContacts"), "aboutToShow"));
    QVERIFY(Item("mnuRemoveContactsFrom")->isEnabled());
    SelectContacts({"Cy Carter"});
    QVERIFY(QMetaObject::invokeMethod(m_frm->findChild<QMenu *>("mnuContacts"), "aboutToShow"));
    QVERIFY(!Item("mnuRemoveContactsFrom")->isEnabled());
}

// ClearAll() takes away the contacts and the user groups but leaves "Everyone". Commands that need
// a contact or a user group must then be disabled, while those that create one stay available.
void TestPhoneBookCommands::enablingOnAnEmptyList()
{
    m_frm->ReadOnlyPhoneBook().ClearAll();
    OpenWindow();
    QCOMPARE(ContactNames(), QStringList());
    QCOMPARE(GroupNames(), QStringList{"Everyone"});
    Contacts()->setFocus();
    for (const char *strMenu : {"mnuEdit", "mnuContacts", "mnuPopupContacts", "mnuPopupGroups"})
        QVERIFY(QMetaObject::invokeMethod(m_frm->findChild<QMenu *>(strMenu), "aboutToShow"));
    for (const char *strName :
         {"mnuDelete", "mnuEditContact", "mnuSelectAllContacts", "mnuEditGroupName", "mnuAddContactsTo",
          "mnuRemoveContactsFrom", "mnuPopupDeleteContacts", "mnuPopupAddContactsTo", "mnuPopupRemoveContactsFrom",
          "mnuPopupEditContact", "mnuPopupSelectAllContacts", "mnuPopupRenameGroup", "mnuPopupDeleteGroup"})
        QVERIFY2(!Item(strName)->isEnabled(), strName);
    for (const char *strName : {"mnuAddContact", "mnuNewGroup", "mnuPopupNewContact", "mnuPopupNewGroup"})
        QVERIFY2(Item(strName)->isEnabled(), strName);
    // Delete and Ctrl+A do nothing, and ask nothing.
    QTest::keyClick(Contacts(), Qt::Key_Delete);
    QTest::keyClick(Contacts(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(m_toolkit->Boxes().isEmpty());
}

void TestPhoneBookCommands::onlineHelpAndExit()
{
    OpenWindow();
    QTest::keyClick(Contacts(), Qt::Key_F1);
    // The build puts the help page beside the program.
    QCOMPARE(m_toolkit->OpenedDocuments(), QStringList{QUrl::fromLocalFile(QCoreApplication::applicationDirPath() +
                                                                           QStringLiteral("/help/index.html"))
                                                           .toString()});
    Trigger("mnuExit");
    QVERIFY(!m_frm->isVisible());
    // Only the window went: the phone book is still there.
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4);
}

// Follows one dialog object through several uses. A fresh dialog counts as cancelled and has 0 as
// its default group, and filling it with groups selects the first. Escape and Return both close
// it, and both record the group selected at that moment as the default for the next filling.
void TestPhoneBookCommands::chooseGroupDialog()
{
    QSPhoneBook objBook;
    QSGroup &objA = *objBook.Groups().CreateGroup("Alpha");
    QSGroup &objB = *objBook.Groups().CreateGroup("Beta");
    ChooseGroup dlg;
    QCOMPARE(dlg.DefaultGroupID(), 0);
    QVERIFY(dlg.Cancel());
    // Empty: nothing selected.
    dlg.Populate(QSGroupList());
    QCOMPARE(dlg.ChosenGroupID(), 0);
    dlg.ActionTitle("Pick");
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Pick"));

    dlg.Populate(objBook.GroupsExcludingAllContacts());
    auto *cboGroup = dlg.findChild<QComboBox *>("cboGroup");
    QCOMPARE(cboGroup->count(), 2);
    QCOMPARE(cboGroup->itemText(0), QStringLiteral("Alpha"));
    QCOMPARE(dlg.ChosenGroupID(), objA.GroupID());
    dlg.SetChosenGroupID(objB.GroupID());
    QCOMPARE(cboGroup->currentText(), QStringLiteral("Beta"));
    // An ID not offered picks the first entry, and is remembered as given.
    dlg.SetChosenGroupID(objBook.AllContacts().GroupID());
    QCOMPARE(dlg.ChosenGroupID(), objA.GroupID());
    QCOMPARE(dlg.DefaultGroupID(), objBook.AllContacts().GroupID());

    // Cancel after changing the selection still remembers it.
    ModalScript objCancel([&](QDialog *dlgShown) {
        dlgShown->findChild<QComboBox *>("cboGroup")->setCurrentIndex(1);
        QTest::keyClick(dlgShown, Qt::Key_Escape);
    });
    dlg.exec();
    QVERIFY(objCancel.m_blnShown);
    QVERIFY(dlg.Cancel());
    QCOMPARE(dlg.DefaultGroupID(), objB.GroupID());
    // Filled again, it offers the remembered group.
    dlg.Populate(objBook.GroupsExcludingAllContacts());
    QCOMPARE(dlg.ChosenGroupID(), objB.GroupID());

    ModalScript objOK([](QDialog *dlgShown) { QTest::keyClick(dlgShown, Qt::Key_Return); });
    dlg.exec();
    QVERIFY(objOK.m_blnShown);
    QVERIFY(!dlg.Cancel());
    QCOMPARE(dlg.ChosenGroupID(), objB.GroupID());
    // Hidden, not ended: the same entries are still there.
    QCOMPARE(cboGroup->count(), 2);
}

void TestPhoneBookCommands::chooseGroupCloseBoxCancels()
{
    QSPhoneBook objBook;
    QSGroup &objA = *objBook.Groups().CreateGroup("Alpha");
    // Two groups are needed so that the choice on closing differs from the recorded one. The block
    // below ends the first dialog before the second is made, so that the place it was moved to is
    // there to be read back.
    QSGroup &objB = *objBook.Groups().CreateGroup("Beta");
    {
        ChooseGroup dlg;
        dlg.Populate(objBook.GroupsExcludingAllContacts());
        dlg.SetChosenGroupID(objA.GroupID());
        // Accepted once first, so that Cancel() is false beforehand and its later true can only
        // come from closing the dialog.
        ModalScript objOK([](QDialog *dlgShown) { dlgShown->accept(); });
        dlg.exec();
        QVERIFY(!dlg.Cancel());
        // Closing by the window's close box counts as cancelling, but unlike Escape in
        // chooseGroupDialog() it does not record the choice: Beta stays selected in the box while
        // Alpha remains the default.
        ModalScript objClose([](QDialog *dlgShown) {
            dlgShown->findChild<QComboBox *>("cboGroup")->setCurrentIndex(1);
            dlgShown->close();
        });
        dlg.exec();
        QVERIFY(objClose.m_blnShown);
        QVERIFY(!dlg.isVisible());
        QVERIFY(dlg.Cancel());
        // Only OK and Cancel record the choice.
        QCOMPARE(dlg.DefaultGroupID(), objA.GroupID());
        QVERIFY(dlg.ChosenGroupID() == objB.GroupID());
        dlg.move(123, 77);
    }
    // Its place comes back in the next run.
    ChooseGroup dlgAgain;
    // Rejected as soon as it is shown, since only its position matters. The check adds the
    // horizontal and vertical distances: a dialog at (125, 80) is 2 + 3 = 5 pixels off and passes,
    // one at (127, 80) is 7 off and fails.
    ModalScript objLook([](QDialog *dlgShown) { dlgShown->reject(); });
    dlgAgain.exec();
    // Within the window frame's few pixels; unsaved, it would be centred.
    QVERIFY2((dlgAgain.pos() - QPoint(123, 77)).manhattanLength() <= 6, qPrintable(QString::number(dlgAgain.x())));
}

// Supplies main() with a QApplication, which widgets need, and runs the test functions. The moc
// output is included below it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestPhoneBookCommands)
#include "tst_phonebookcommands.moc"
