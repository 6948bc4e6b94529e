// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSMessageRequest.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"
#include "ui/Accessibility.h"
#include "ui/AccountDetails.h"
#include "ui/Compose.h"
#include "ui/ContactProperties.h"
#include "ui/PhoneBook.h"
#include "ui/SendResults.h"

#include "ScriptedToolkit.h"
#include "TestFolders.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

namespace {

// A control the keyboard reaches: it takes the focus by Tab and hands it to no other.
bool IsTabStop(const QWidget *objWidget, const QWidget *objWindow)
{
    // The test is on the policy's tab bit, so StrongFocus and WheelFocus pass and ClickFocus does
    // not. Enabled and visible are judged relative to the window, so the answer does not depend on
    // whether the window itself is shown, while a control on a hidden tab page is left out.
    return (objWidget->focusPolicy() & Qt::TabFocus) && !objWidget->focusProxy() && objWidget->isEnabledTo(objWindow) &&
           objWidget->isVisibleTo(objWindow);
}

QString Describe(const QWidget *objWidget)
{
    // The class name comes from the meta object, so it is the widget's real class and not QWidget.
    // A widget without an object name shows as ''.
    return QStringLiteral("%1 '%2'").arg(QString::fromLatin1(objWidget->metaObject()->className()),
                                         objWidget->objectName());
}

// Every tab stop of the window that a screen reader would announce without a
// name or a role, with each page of each tab widget shown in turn.
QStringList UnnamedControls(QWidget *objWindow)
{
    QStringList strFaults;
    // Adds to strFaults through the captured reference, so the passes over the tab pages collect
    // into one list. Children are looked up afresh in each pass, which takes in widgets made when
    // a page is first shown.
    const auto Check = [&] {
        for (QWidget *objWidget : objWindow->findChildren<QWidget *>()) {
            if (!IsTabStop(objWidget, objWindow))
                continue;
            QAccessibleInterface *objInterface = QAccessible::queryAccessibleInterface(objWidget);
            if (!objInterface) {
                strFaults.append(Describe(objWidget) + QStringLiteral(": no accessible interface"));
                continue;
            }
            const QString strName = objInterface->text(QAccessible::Name);
            // The name gives at most one fault, and the role is tested separately, so one control
            // can be listed twice. Any & counts here, even one meant to be read: both "&Save" and
            // "Save & Close" would be reported.
            if (strName.trimmed().isEmpty())
                strFaults.append(Describe(objWidget) + QStringLiteral(": no name"));
            else if (strName.contains(QLatin1Char('&')))
                strFaults.append(Describe(objWidget) + QStringLiteral(": name '%1' keeps the &").arg(strName));
            const QAccessible::Role enmRole = objInterface->role();
            // Client is what Qt's accessible interface for widgets reports when no role was given
            // to it, so it says no more to the user than NoRole does.
            if (enmRole == QAccessible::NoRole || enmRole == QAccessible::Client)
                strFaults.append(Describe(objWidget) + QStringLiteral(": no role of its own"));
        }
    };
    const QList<QTabWidget *> aTabs = objWindow->findChildren<QTabWidget *>();
    // This pass covers windows without tab widgets. The loops below then repeat the check with
    // each page in front, because controls on the other pages fail the visibility test in
    // IsTabStop.
    Check();
    for (QTabWidget *tab : aTabs) {
        const int lngShown = tab->currentIndex();
        for (int i = 0; i < tab->count(); ++i) {
            tab->setCurrentIndex(i);
            Check();
        }
        // The page first shown is put back before the next tab widget is walked, and the window is
        // left as it was found.
        tab->setCurrentIndex(lngShown);
    }
    // Controls outside the tab pages are met in every pass: with one tab widget of three pages,
    // Check runs four times and would list the same fault four times. Two unnamed controls of one
    // class also fold into one line, as their texts are equal.
    strFaults.removeDuplicates();
    return strFaults;
}

// The menu bar's menus and their items as a screen reader lists them.
QStringList UnnamedMenuItems(QMainWindow *frm)
{
    QStringList strFaults;
    QAccessibleInterface *objBar = QAccessible::queryAccessibleInterface(frm->menuBar());
    if (!objBar)
        return {QStringLiteral("the menu bar has no accessible interface")};
    // Three levels are walked: the bar's entries, the popup under each entry, and the items in
    // that popup. Children of an item, such as a submenu, are not followed.
    for (int i = 0; i < objBar->childCount(); ++i) {
        QAccessibleInterface *objMenu = objBar->child(i);
        const QString strMenu = objMenu->text(QAccessible::Name);
        if (strMenu.isEmpty() || strMenu.contains(QLatin1Char('&')))
            strFaults.append(QStringLiteral("menu %1 is named '%2'").arg(i).arg(strMenu));
        // The items are the children of the menu the bar's entry opens.
        for (int j = 0; j < objMenu->childCount(); ++j) {
            QAccessibleInterface *objPopup = objMenu->child(j);
            for (int k = 0; k < objPopup->childCount(); ++k) {
                QAccessibleInterface *objItem = objPopup->child(k);
                // A separator has neither a name nor the MenuItem role, so without this skip each
                // one would be reported as a fault.
                if (objItem->role() == QAccessible::Separator)
                    continue;
                const QString strItem = objItem->text(QAccessible::Name);
                // Both names are filled in by a single arg call, so a marker such as %3 inside the
                // menu's name is not replaced by the item's name.
                if (strItem.isEmpty() || strItem.contains(QLatin1Char('&')) || objItem->role() != QAccessible::MenuItem)
                    strFaults.append(QStringLiteral("item %1 of menu '%2' is named '%3' (role %4)")
                                         .arg(k)
                                         .arg(strMenu, strItem)
                                         .arg(int(objItem->role())));
            }
        }
    }
    return strFaults;
}

// Selects the window in the test rows, so that the data functions need not create any widget
// themselves.
enum class Window { Compose, PhoneBook, Contact, Account, Results };

// The window, made for the test or, for the phone book window, the program's one instance.
QWidget *Open(Window enmWindow, std::unique_ptr<QWidget> &frmHolder)
{
    // A window made here belongs to frmHolder, so the caller must keep the holder alive for as
    // long as it uses the returned pointer.
    switch (enmWindow) {
    case Window::Compose: frmHolder = std::make_unique<Compose>(); break;
    // Returns early and leaves frmHolder empty: the instance is not the caller's to delete, and
    // cleanup() ends it through DestroyInstance.
    case Window::PhoneBook: return &PhoneBook::Instance();
    case Window::Contact: frmHolder = std::make_unique<ContactProperties>(); break;
    case Window::Account: frmHolder = std::make_unique<AccountDetails>(); break;
    case Window::Results: frmHolder = std::make_unique<SendResults>(); break;
    }
    return frmHolder.get();
}

} // namespace

// Lets QTest keep the enum in a data column and QFETCH read it back. The macro has to stand at
// global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Window)

// What a screen reader finds in the windows: a name and a role for every
// control the keyboard reaches, menu items without their access-key marks,
// lists of rows and cells, and the focus moving in the windows' tab order.
class TestAccessibleNames : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs init and cleanup around every data row, not just once per function, so each row
    // gets its own folders, toolkit, country list and phone book window.
    void init();
    void cleanup();

    void spokenCaption_data();
    void spokenCaption();
    void everyTabStopHasANameAndRole_data();
    void everyTabStopHasANameAndRole();
    void menuItemsAreNamedWithoutAccessKeys_data();
    void menuItemsAreNamedWithoutAccessKeys();
    void textBoxesTakeTheirLabelsNames_data();
    void textBoxesTakeTheirLabelsNames();
    void composeFocusFollowsItsTabOrder();
    void contactsListExposesRowsAndCells();
    void sendResultsStatusIconsAreDescribed();

private:
    // Both objects last for one row: init() makes them and cleanup() releases them, the toolkit
    // before the folders.
    std::unique_ptr<TestFolders> m_objFolders;
    std::unique_ptr<ScriptedToolkit> m_objToolkit;
};

void TestAccessibleNames::init()
{
    m_objFolders = std::make_unique<TestFolders>();
    m_objToolkit = std::make_unique<ScriptedToolkit>();
    // The country list is global, so it is emptied before the two known entries go in. It is
    // filled ahead of LoadData because a phone book line with a code missing from the list does
    // not become a contact.
    gCountries.Clear();
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);
    gCountries.Add(QStringLiteral("France"), 33, false);
    const QString strFile = QSPhoneBook::DefaultFileName();
    // QFile::copy makes no folders, so the path must exist first; mkpath also succeeds when it is
    // already there. The copy itself does not overwrite, so a book left at this path would fail
    // the row.
    QVERIFY(QDir().mkpath(QFileInfo(strFile).absolutePath()));
    QVERIFY(QFile::copy(QStringLiteral(QS_TEST_DATA_DIR "/ui/compose.qpb"), strFile));
    // The copy takes over the permissions of the fixture, which may be read-only in a source tree.
    // The book is made readable and writable for its owner.
    QFile::setPermissions(strFile, QFile::ReadOwner | QFile::WriteOwner);
    PhoneBook::Instance().LoadData();
}

void TestAccessibleNames::cleanup()
{
    // The phone book window goes first, while the toolkit, the folders and the country list it was
    // loaded with still exist.
    PhoneBook::DestroyInstance();
    if (m_objToolkit)
        QVERIFY(m_objToolkit->VerifyAllUsed());
    m_objToolkit.reset();
    m_objFolders.reset();
    gCountries.Clear();
}

void TestAccessibleNames::spokenCaption_data()
{
    QTest::addColumn<QString>("strCaption");
    QTest::addColumn<QString>("strSpoken");
    QTest::newRow("access key and colon") << QStringLiteral("&Phone number:") << QStringLiteral("Phone number");
    QTest::newRow("access key inside") << QStringLiteral("E&xit") << QStringLiteral("Exit");
    // Here "&&" becomes one "&" and the "&" before "Close" goes, giving "Save & Close". Dropping
    // every "&" would lose the word's meaning and leave two blanks.
    QTest::newRow("doubled ampersand is one") << QStringLiteral("Save && &Close") << QStringLiteral("Save & Close");
    QTest::newRow("trailing ampersand") << QStringLiteral("To&") << QStringLiteral("To");
    // The colon is not the last character until the blanks are trimmed, so this row fixes that
    // trailing blanks do not protect it.
    QTest::newRow("colon and blanks") << QStringLiteral("  To:  ") << QStringLiteral("To");
    QTest::newRow("no marks") << QStringLiteral("Reply-To Email") << QStringLiteral("Reply-To Email");
}

void TestAccessibleNames::spokenCaption()
{
    QFETCH(QString, strCaption);
    QFETCH(QString, strSpoken);
    QCOMPARE(Accessibility::SpokenCaption(strCaption), strSpoken);
}

void TestAccessibleNames::everyTabStopHasANameAndRole_data()
{
    QTest::addColumn<Window>("enmWindow");
    QTest::newRow("Compose") << Window::Compose;
    QTest::newRow("phone book window") << Window::PhoneBook;
    QTest::newRow("contact dialog") << Window::Contact;
    QTest::newRow("account dialog") << Window::Account;
    QTest::newRow("send results") << Window::Results;
}

void TestAccessibleNames::everyTabStopHasANameAndRole()
{
    QFETCH(Window, enmWindow);
    // Declared before the window is opened and kept to the end of the function, so a window made
    // for this row is destroyed even when a check returns early.
    std::unique_ptr<QWidget> frmHolder;
    QWidget *objWindow = Open(enmWindow, frmHolder);
    objWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(objWindow));
    const QStringList strFaults = UnnamedControls(objWindow);
    // All faults are joined into one message, so a single failing row names every control at
    // fault.
    QVERIFY2(strFaults.isEmpty(), qPrintable(strFaults.join(QLatin1Char('\n'))));
    // The phone book window outlives this function, so it is hidden here rather than left on
    // screen until cleanup().
    objWindow->hide();
}

void TestAccessibleNames::menuItemsAreNamedWithoutAccessKeys_data()
{
    QTest::addColumn<bool>("blnPhoneBook");
    QTest::newRow("Compose") << false;
    QTest::newRow("phone book window") << true;
}

void TestAccessibleNames::menuItemsAreNamedWithoutAccessKeys()
{
    QFETCH(bool, blnPhoneBook);
    std::unique_ptr<QWidget> frmHolder;
    auto *frm = qobject_cast<QMainWindow *>(Open(blnPhoneBook ? Window::PhoneBook : Window::Compose, frmHolder));
    QVERIFY(frm);
    // Without this, a window with an empty menu bar would pass, since UnnamedMenuItems finds no
    // fault where there is nothing to walk.
    QVERIFY(frm->menuBar()->actions().size() > 0);
    const QStringList strFaults = UnnamedMenuItems(frm);
    QVERIFY2(strFaults.isEmpty(), qPrintable(strFaults.join(QLatin1Char('\n'))));
}

void TestAccessibleNames::textBoxesTakeTheirLabelsNames_data()
{
    // Each row pairs a control's object name with its label's text, less access key and colon.
    // "txtEmail" must be announced as "Reply-To Email", which shows that the name comes from the
    // label.
    QTest::addColumn<Window>("enmWindow");
    QTest::addColumn<QString>("strControl");
    QTest::addColumn<QString>("strName");
    const Window compose = Window::Compose;
    const Window contact = Window::Contact;
    const Window account = Window::Account;
    QTest::newRow("To box") << compose << QStringLiteral("cboTo") << QStringLiteral("To");
    QTest::newRow("message box") << compose << QStringLiteral("txtTextMessage") << QStringLiteral("Text message");
    QTest::newRow("contact name") << contact << QStringLiteral("txtName") << QStringLiteral("Name");
    QTest::newRow("country code") << contact << QStringLiteral("cboCountryCode") << QStringLiteral("Country code");
    QTest::newRow("phone number") << contact << QStringLiteral("txtMobile") << QStringLiteral("Phone number");
    QTest::newRow("international format")
        << contact << QStringLiteral("txtInternationalMobile") << QStringLiteral("International format");
    QTest::newRow("user name") << account << QStringLiteral("txtUserName") << QStringLiteral("Username");
    QTest::newRow("password") << account << QStringLiteral("txtPassword") << QStringLiteral("Password");
    QTest::newRow("reply-to address") << account << QStringLiteral("txtEmail") << QStringLiteral("Reply-To Email");
}

void TestAccessibleNames::textBoxesTakeTheirLabelsNames()
{
    QFETCH(Window, enmWindow);
    QFETCH(QString, strControl);
    QFETCH(QString, strName);
    std::unique_ptr<QWidget> frmHolder;
    QWidget *frm = Open(enmWindow, frmHolder);
    auto *objControl = frm->findChild<QWidget *>(strControl);
    QVERIFY2(objControl, qPrintable(strControl));
    QCOMPARE(QAccessible::queryAccessibleInterface(objControl)->text(QAccessible::Name), strName);
    // Where an editable box has a text box of its own, that is where typing happens.
    for (QWidget *objInner : objControl->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Only visible direct children with editable text are compared, such as the line edit
        // inside an editable combo box. For a control without one the loop compares nothing, and
        // the check above stands alone.
        if (QAccessibleInterface *objInterface = QAccessible::queryAccessibleInterface(objInner);
            objInterface && objInterface->editableTextInterface() && objInner->isVisibleTo(frm))
            QCOMPARE(objInterface->text(QAccessible::Name), strName);
    }
}

// Tab from the To box visits the phone book button, the message and Send, and comes back.
void TestAccessibleNames::composeFocusFollowsItsTabOrder()
{
    Compose frm;
    // Send is enabled once there is a text to send.
    auto *txtTextMessage = frm.findChild<QPlainTextEdit *>(QStringLiteral("txtTextMessage"));
    QVERIFY(txtTextMessage);
    // Must come before the walk: IsTabStop leaves out disabled controls, so with an empty message
    // cmdSend would be missing from the list.
    txtTextMessage->setPlainText(QStringLiteral("Hello"));
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QWidget *cboTo = frm.findChild<QWidget *>(QStringLiteral("cboTo"));
    QStringList strVisited;
    QWidget *objAt = cboTo;
    // The focus chain is a ring through all the window's widgets, labels and containers included,
    // so IsTabStop picks the real stops. The walk reads the chain without moving the focus. It
    // ends on returning to cboTo, or once eleven names are gathered, so a chain that passes more
    // stops without returning fails the comparison instead of running on.
    do {
        if (IsTabStop(objAt, &frm))
            strVisited.append(objAt->objectName());
        objAt = objAt->nextInFocusChain();
    } while (objAt != cboTo && strVisited.size() <= 10);
    QCOMPARE(strVisited, QStringList({QStringLiteral("cboTo"), QStringLiteral("cmdPhoneBook"),
                                      QStringLiteral("txtTextMessage"), QStringLiteral("cmdSend")}));
}

void TestAccessibleNames::contactsListExposesRowsAndCells()
{
    PhoneBook &frm = PhoneBook::Instance();
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    auto *lvwContacts = frm.findChild<QTreeView *>(QStringLiteral("lvwContacts"));
    QVERIFY(lvwContacts);
    QAccessibleInterface *objList = QAccessible::queryAccessibleInterface(lvwContacts);
    QCOMPARE(objList->text(QAccessible::Name), QStringLiteral("Contacts"));
    QAccessibleTableInterface *objTable = objList->tableInterface();
    QVERIFY2(objTable, "the contacts list is not a table to a screen reader");
    // The row count is held against the model's top-level rows, so a contact that the view has but
    // the screen reader lacks fails here. The minimums below keep an empty list from passing.
    QCOMPARE(objTable->rowCount(), lvwContacts->model()->rowCount());
    QVERIFY(objTable->rowCount() >= 4);
    QVERIFY(objTable->columnCount() >= 2);
    QStringList strNames;
    QStringList strColumns;
    for (int lngColumn = 0; lngColumn < objTable->columnCount(); ++lngColumn)
        strColumns.append(objTable->columnDescription(lngColumn));
    for (int lngRow = 0; lngRow < objTable->rowCount(); ++lngRow) {
        QAccessibleInterface *objCell = objTable->cellAt(lngRow, 0);
        QVERIFY(objCell);
        // A cell must be announced with the same text that the model displays for it, row by row
        // in the same order.
        QCOMPARE(objCell->text(QAccessible::Name),
                 lvwContacts->model()->index(lngRow, 0).data(Qt::DisplayRole).toString());
        strNames.append(objCell->text(QAccessible::Name));
    }
    QVERIFY2(strNames.contains(QStringLiteral("Ann Archer")), qPrintable(strNames.join(QLatin1Char(','))));
    QVERIFY2(strColumns.contains(QStringLiteral("Name")), qPrintable(strColumns.join(QLatin1Char(','))));
    frm.hide();
}

void TestAccessibleNames::sendResultsStatusIconsAreDescribed()
{
    QSMessageRequests aRequests(3);
    // The three requests cover the three outcomes: a response flagged true, one flagged false, and
    // no response at all. They must come out as tick, cross and question mark in that order.
    aRequests[0] = {QStringLiteral("+447700900001"), QStringLiteral("John Smith"), QStringLiteral("Hi"),
                    QSMessageResponse{1, true, QString()}};
    aRequests[1] = {QStringLiteral("+447700900002"), QStringLiteral("Ann Archer"), QStringLiteral("Hi"),
                    QSMessageResponse{2, false, QStringLiteral("Refused")}};
    aRequests[2] = {QStringLiteral("+447700900003"), QStringLiteral("Dee Dunn"), QStringLiteral("Hi"), std::nullopt};
    SendResults frm;
    frm.Results(aRequests);
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    auto *lvw = frm.findChild<QTreeWidget *>();
    QVERIFY(lvw);
    QAccessibleTableInterface *objTable = QAccessible::queryAccessibleInterface(lvw)->tableInterface();
    QVERIFY(objTable);
    QCOMPARE(objTable->rowCount(), 3);
    QStringList strDescriptions;
    // Only the first column is read, and by its Description rather than its Name, since that is
    // where the meaning of the status icon is put into words.
    for (int lngRow = 0; lngRow < 3; ++lngRow)
        strDescriptions.append(objTable->cellAt(lngRow, 0)->text(QAccessible::Description));
    QCOMPARE(strDescriptions, QStringList({QStringLiteral("Tick: the gateway took the message"),
                                           QStringLiteral("Cross: the gateway refused the message"),
                                           QStringLiteral("Question mark: the gateway did not confirm the message")}));
    frm.hide();
}

// The windows are widgets, so the test needs the full QApplication that this macro makes. The moc
// file is included because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
