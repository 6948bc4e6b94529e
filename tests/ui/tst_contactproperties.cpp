// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "numbers/QSCountryList.h"
#include "ui/ContactProperties.h"

#include "ScriptedToolkit.h"
#include "TestFolders.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// Drives the contact dialog through its real controls and checks both what it shows and what it
// writes back. A test usually calls Setup() with a contact and the phone book, finds controls by
// object name, edits them, then presses OK or leaves the dialog another way. Message boxes and
// opened pages go to a scripted toolkit, so an expected box needs its answer queued before the
// action that raises it. The tests share the global country table, which init() refills with
// France, the United Kingdom and the USA, and which the dialog reads again in Setup().
class TestContactProperties : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogTexts_data();
    void dialogTexts();
    void newContactWithInternationalNumber();
    void internationalFormat_data();
    void internationalFormat();
    void leavingTheNumberSplitsIt();
    void guaranteePanels_data();
    void guaranteePanels();
    void okRefusesBadInput_data();
    void okRefusesBadInput();
    void okWritesContactAndGroups();
    void cancelAndCloseBoxWriteNothing_data();
    void cancelAndCloseBoxWriteNothing();
    void doubleClickTogglesRememberedRow();
    void missingCountryTakesTheFirst();
    void tabComesBack();
    void guaranteeInfoOpensThePage();
    void noCountries();
    void countryBoxShowsTheWholeEntryAsToolTip();
    void countryBoxShowsTheLongestEntryWhole();

private:
    // Finds a control by type and object name, so a control of another type counts as missing. A
    // miss ends the whole test program through qFatal, which is why callers use the result without
    // a null check.
    template <typename T> T *Child(const char *strName) const
    {
        T *objChild = m_dlg->findChild<T *>(QLatin1String(strName));
        if (!objChild)
            qFatal("no control %s", strName);
        return objChild;
    }
    QSContactPtr ExistingContact();
    // Goes through a real click on the button, so the connection from the button to the dialog's
    // OK handling is tested as well.
    void PressOK() { QTest::mouseClick(Child<QPushButton>("cmdOK"), Qt::LeftButton); }

    // The order of these four matters: members are destroyed in reverse, so the dialog would go
    // first and the folders last, the same order that cleanup() follows by hand.
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<ScriptedToolkit> m_toolkit;
    std::unique_ptr<QSPhoneBook> m_book;
    std::unique_ptr<ContactProperties> m_dlg;
};

// Makes the same start for each test: three countries, two groups and a dialog that has not been
// set up. Tests that need a different country list when the dialog is constructed have to change
// the table and then build the dialog anew.
void TestContactProperties::init()
{
    m_folders = std::make_unique<TestFolders>();
    m_toolkit = std::make_unique<ScriptedToolkit>();
    // The table is global to the process, so it is emptied before filling in case entries are
    // already there.
    gCountries.Clear();
    gCountries.Add(QStringLiteral("France"), 33, false);
    // The last argument is the guarantee flag. Here it is true for code 44 and false for 33 and 1,
    // which guaranteePanels() depends on.
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);
    gCountries.Add(QStringLiteral("USA"), 1, false);
    m_book = std::make_unique<QSPhoneBook>();
    m_book->Groups().CreateGroup("Friends");
    m_book->Groups().CreateGroup("Work");
    m_dlg = std::make_unique<ContactProperties>();
}

// Releases things in the reverse order of init(). The dialog was set up with a reference to the
// book, so it must be gone before the book is.
void TestContactProperties::cleanup()
{
    m_dlg.reset();
    m_book.reset();
    if (m_toolkit)
        m_toolkit->VerifyAllUsed();
    m_toolkit.reset();
    m_folders.reset();
    gCountries.Clear();
}

// Gives Ann, with code 44 and the number "07971 001234", listed in the book and a member of
// Friends but not of Work. The tests compare against these values to see whether the dialog wrote
// anything. The groups from init() must exist, since the result of the lookup is used unchecked.
QSContactPtr TestContactProperties::ExistingContact()
{
    const QSContactPtr objContact = QSContact::Create();
    objContact->SetName("Ann");
    objContact->SetCountryCode(44);
    objContact->SetUserMobile("07971 001234");
    m_book->AllContacts().Add(*objContact);
    m_book->Groups().Lookup("Friends")->Add(*objContact);
    return objContact;
}

// Pairs object names with the exact text expected. An ampersand marks the letter that serves as
// the keyboard shortcut, so moving it would fail the test too.
void TestContactProperties::dialogTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("lblName") << "lblName"
                             << "&Name:";
    QTest::newRow("lblCountry") << "lblCountry"
                                << "&Country code:";
    QTest::newRow("lblMobilePrompt") << "lblMobilePrompt"
                                     << "&Phone number:";
    QTest::newRow("lblInternationalFormat") << "lblInternationalFormat"
                                            << "International format:";
    QTest::newRow("lblGroups") << "lblGroups"
                               << "This contact is a member of:";
    QTest::newRow("cmdCancel") << "cmdCancel"
                               << "Cancel";
}

void TestContactProperties::dialogTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    // Looks the control up as a plain QObject because the rows name both labels and a button.
    QObject *objControl = m_dlg->findChild<QObject *>(name);
    QVERIFY(objControl);
    // Reading the text as a property works for both kinds of control, with no cast to the concrete
    // class.
    QCOMPARE(objControl->property("text").toString(), text);
}

// Sets the same dialog up twice, first for a new contact and then for a stored one, to show that
// the second setup replaces what the first left in the controls.
void TestContactProperties::newContactWithInternationalNumber()
{
    const QSContactPtr objContact = QSContact::Create();
    // The number arrives in international form and is split on the way in: "+33612345678" selects
    // code 33 and leaves "612345678" in the number field, while the read-only field joins them
    // again.
    QVERIFY(m_dlg->Setup(*objContact, *m_book, true, "Jean", "+33612345678"));
    QCOMPARE(m_dlg->windowTitle(), QStringLiteral("New Contact"));
    QCOMPARE(Child<QLineEdit>("txtName")->text(), QStringLiteral("Jean"));
    QCOMPARE(Child<QComboBox>("cboCountryCode")->currentData().toInt(), 33);
    QCOMPARE(Child<QLineEdit>("txtMobile")->text(), QStringLiteral("612345678"));
    QCOMPARE(Child<QLineEdit>("txtInternationalMobile")->text(), QStringLiteral("+33612345678"));
    QVERIFY(Child<QLineEdit>("txtInternationalMobile")->isReadOnly());
    auto *tab = Child<QTabWidget>("tabPropertyPages");
    QCOMPARE(tab->count(), 2);
    QCOMPARE(tab->tabText(0), QStringLiteral("Mobile phone"));
    QCOMPARE(tab->tabText(1), QStringLiteral("Group membership"));
    QCOMPARE(Child<QPushButton>("cmdOK")->isDefault(), true);
    QVERIFY(Child<QLabel>("lblGuaranteeHelp")->text().contains(">Guarantee Info<"));
    // A name longer than a contact takes is cut to its 50 characters.
    Child<QLineEdit>("txtName")->setText(QString(60, QLatin1Char('x')));
    QCOMPARE(Child<QLineEdit>("txtName")->text().size(), 50);
    // Every group but "Everyone", none ticked for a new contact.
    auto *lvw = Child<QTreeWidget>("lvwGroups");
    QCOMPARE(lvw->headerItem()->text(0), QStringLiteral("Group"));
    QCOMPARE(lvw->topLevelItemCount(), 2);
    QCOMPARE(lvw->topLevelItem(0)->text(0), QStringLiteral("Friends"));
    // Rows carry the letter g followed by the group's number as hidden data. That ties a row to
    // its group independently of the caption shown.
    QCOMPARE(lvw->topLevelItem(0)->data(0, Qt::UserRole).toString(),
             "g" + QString::number(m_book->Groups().Lookup("Friends")->GroupID()));
    QCOMPARE(lvw->topLevelItem(0)->checkState(0), Qt::Unchecked);
    QVERIFY(!m_dlg->Canceled());

    // Ann is created after the first setup, so her membership in Friends can reach the list only
    // through the second call to Setup().
    const QSContactPtr objAnn = ExistingContact();
    QVERIFY(m_dlg->Setup(*objAnn, *m_book, false, "", ""));
    QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Edit Contact"));
    // For a stored contact the number is shown as it was saved, space and leading zero included.
    QCOMPARE(Child<QLineEdit>("txtMobile")->text(), QStringLiteral("07971 001234"));
    // The list widget is the same one as before, but the rows are fetched again by index because
    // Setup() may have rebuilt them.
    QCOMPARE(lvw->topLevelItem(0)->checkState(0), Qt::Checked);
    QCOMPARE(lvw->topLevelItem(1)->checkState(0), Qt::Unchecked);
}

// Gives a country code, the text typed and the international form expected. In the plain case,
// code 44 with "07700 900123" loses the space and the leading zero and gains the code, giving
// "+447700900123".
void TestContactProperties::internationalFormat_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("national with spaces") << 44 << "07700 900123"
                                          << "+447700900123";
    // This number has no leading zero to drop, so code 1 is simply put in front of the digits.
    QTest::newRow("other country") << 1 << "202 555 0123"
                                   << "+12025550123";
    // Text that starts with a plus keeps its own code. The selected code 1 is not added, and even
    // this short number is shown.
    QTest::newRow("already international") << 1 << "+441"
                                           << "+441";
    // A leading 00 stands for the plus, so "0033 612345678" gives a number for 33 although 44 is
    // selected.
    QTest::newRow("00 prefix") << 44 << "0033 612345678"
                               << "+33612345678";
    QTest::newRow("leading bracketed trunk zero") << 44 << "(0)7700-900321"
                                                  << "+447700900321";
    // The zero in brackets is dropped even after a written country code, because it is dialled
    // just within the country.
    QTest::newRow("bracketed zero after the code") << 44 << "+44 (0)7700 900321"
                                                   << "+447700900321";
    // Text with no usable number empties the field, so no half-made number is shown.
    QTest::newRow("letters") << 44 << "abc"
                             << "";
    // Without its leading zero "012" leaves two digits, which are too few to be shown as a number.
    QTest::newRow("too short") << 44 << "012"
                               << "";
}

void TestContactProperties::internationalFormat()
{
    QFETCH(int, code);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    const QSContactPtr objContact = QSContact::Create();
    objContact->SetCountryCode(static_cast<qint16>(code));
    QVERIFY(m_dlg->Setup(*objContact, *m_book, true, "", ""));
    m_dlg->show();
    auto *txtMobile = Child<QLineEdit>("txtMobile");
    txtMobile->setFocus();
    // Types key by key, so the field is worked out again as the text grows. The focus stays in the
    // number field, and the result therefore comes without the split tested in
    // leavingTheNumberSplitsIt().
    QTest::keyClicks(txtMobile, typed);
    QCOMPARE(Child<QLineEdit>("txtInternationalMobile")->text(), shown);
}

// Shows that the country changes when the focus leaves the number field, not while the user is
// typing. Code 33 is set at first so that the move to 44 can be seen.
void TestContactProperties::leavingTheNumberSplitsIt()
{
    const QSContactPtr objContact = QSContact::Create();
    objContact->SetCountryCode(33);
    QVERIFY(m_dlg->Setup(*objContact, *m_book, true, "", ""));
    m_dlg->show();
    // Focus events reach a widget only in an active window, and the split depends on the one sent
    // when the field is left.
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    auto *txtMobile = Child<QLineEdit>("txtMobile");
    txtMobile->setFocus();
    QTest::keyClicks(txtMobile, "+447700900123");
    // The whole foreign number has been typed, yet the country must still be the old one.
    // Switching during typing could act on a code that is not finished.
    QCOMPARE(Child<QComboBox>("cboCountryCode")->currentData().toInt(), 33);
    // Moving the focus triggers the split: "+447700900123" becomes code 44 and "7700900123", and
    // the international form stays the same.
    Child<QLineEdit>("txtName")->setFocus();
    QCOMPARE(Child<QComboBox>("cboCountryCode")->currentData().toInt(), 44);
    QCOMPARE(txtMobile->text(), QStringLiteral("7700900123"));
    QCOMPARE(Child<QLineEdit>("txtInternationalMobile")->text(), QStringLiteral("+447700900123"));
    // The field that gets the focus has all its text selected.
    Child<QLineEdit>("txtName")->setText("Some Name");
    txtMobile->setFocus();
    // Retries for a while, because the selection may be made from the event loop after the focus
    // has arrived.
    QTRY_COMPARE(txtMobile->selectedText(), QStringLiteral("7700900123"));
}

// The codes match the guarantee flags given to the country table in init(), so a change there has
// to be made here as well.
void TestContactProperties::guaranteePanels_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("guaranteed");
    QTest::newRow("guaranteed") << 44 << true;
    QTest::newRow("not guaranteed") << 33 << false;
}

void TestContactProperties::guaranteePanels()
{
    QFETCH(int, code);
    QFETCH(bool, guaranteed);
    const QSContactPtr objContact = QSContact::Create();
    // Start on the other kind, so the panels must change.
    objContact->SetCountryCode(guaranteed ? 33 : 44);
    QVERIFY(m_dlg->Setup(*objContact, *m_book, true, "", ""));
    auto *cbo = Child<QComboBox>("cboCountryCode");
    // Picks the entry by its code rather than its place, so the order of the list does not matter.
    // The change of index is what makes the dialog swap its panels.
    cbo->setCurrentIndex(cbo->findData(code));
    // The dialog is not shown in this test, so isVisible() would be false for both panels.
    // isHidden() tells which one was hidden on purpose.
    QWidget *fraGuaranteed = Child<QWidget>("fraGuarantee0");
    QWidget *fraNot = Child<QWidget>("fraGuarantee1");
    QCOMPARE(!fraGuaranteed->isHidden(), guaranteed);
    QCOMPARE(!fraNot->isHidden(), !guaranteed);
    QWidget *fraShown = guaranteed ? fraGuaranteed : fraNot;
    // Both panels hold labels with the same object names, so the search has to start at the panel
    // and not at the dialog.
    QCOMPARE(fraShown->findChild<QLabel *>("lblGuaranteeTitle")->text(),
             guaranteed ? QStringLiteral("Guaranteed delivery") : QStringLiteral("Delivery not guaranteed"));
    QCOMPARE(fraShown->findChild<QLabel *>("lblGuaranteeDescription")->text(),
             guaranteed ? QStringLiteral("All text messages you send to this country are guaranteed to be delivered.")
                        : QStringLiteral("You can send text messages to this country, however delivery is not "
                                         "guaranteed."));
}

// Each row spoils one field and leaves the other good, so the message and the focused field show
// which check refused the input.
void TestContactProperties::okRefusesBadInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    // The lone zero is not empty and is made of digits, but it leaves no number once the leading
    // zero is taken away.
    QTest::newRow("number 0") << "Ann"
                              << "0"
                              << "Please enter a valid phone number."
                              << "txtMobile";
    QTest::newRow("empty number") << "Ann"
                                  << ""
                                  << "Please enter a valid phone number."
                                  << "txtMobile";
    // Digits followed by letters are refused as a whole. The dialog must not save the part that
    // could be read.
    QTest::newRow("letters") << "Ann"
                             << "07700abc"
                             << "Please enter a valid phone number."
                             << "txtMobile";
    // Spaces alone do not make a name, although spaces in front of a real name are kept, as
    // okWritesContactAndGroups() shows.
    QTest::newRow("name of spaces") << "   "
                                    << "07700900123"
                                    << "Please enter a the name for this contact."
                                    << "txtName";
}

// Tries to save bad input on a stored contact and checks three things: the right box appears, the
// dialog stays open at the bad field, and the contact and its groups stay as they were.
void TestContactProperties::okRefusesBadInput()
{
    QFETCH(QString, name);
    QFETCH(QString, mobile);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    const QSContactPtr objContact = ExistingContact();
    QVERIFY(m_dlg->Setup(*objContact, *m_book, false, "", ""));
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    // Starts on the group page, so that the return to page 0 is a change the dialog must make to
    // bring the bad field into view.
    Child<QTabWidget>("tabPropertyPages")->setCurrentIndex(1);
    // Ticks Work as a pending change. If groups were written before the fields were checked, this
    // membership would be found at the end.
    Child<QTreeWidget>("lvwGroups")->topLevelItem(1)->setCheckState(0, Qt::Checked);
    Child<QLineEdit>("txtName")->setText(name);
    Child<QLineEdit>("txtMobile")->setText(mobile);
    // Must come before PressOK(), because the box is answered during the click itself.
    m_toolkit->Answer(Toolkit::Answer::OK);
    PressOK();
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    const Toolkit::MessageBox objBox = m_toolkit->Boxes().first();
    QCOMPARE(objBox.Text, message);
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Exclamation);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::OK);
    QCOMPARE(objBox.Caption, QStringLiteral("Quillsend"));
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(Child<QTabWidget>("tabPropertyPages")->currentIndex(), 0);
    auto *txtField = Child<QLineEdit>(qPrintable(focused));
    // The bad text is selected so that typing replaces it. In the row with an empty number both
    // sides are empty, and there the focus check below is the one that tells something.
    QCOMPARE(txtField->selectedText(), txtField->text());
    QCOMPARE(QApplication::focusWidget(), txtField);
    QCOMPARE(objContact->Name(), QStringLiteral("Ann"));
    QCOMPARE(objContact->UserMobile(), QStringLiteral("07971 001234"));
    QVERIFY(!m_book->Groups().Lookup("Work")->IsMember(*objContact));
}

// Changes each editable part at once, including one membership removed and one added, and checks
// that a single OK writes them all back to the contact and the book.
void TestContactProperties::okWritesContactAndGroups()
{
    const QSContactPtr objContact = ExistingContact();
    QVERIFY(m_dlg->Setup(*objContact, *m_book, false, "", ""));
    m_dlg->show();
    // The two leading spaces must survive: the name is stored as typed, not trimmed.
    Child<QLineEdit>("txtName")->setText("  Ann Smith");
    auto *cbo = Child<QComboBox>("cboCountryCode");
    cbo->setCurrentIndex(cbo->findData(33));
    // The spaces and the leading zero are kept in the stored number. The international form is for
    // display and is not what gets saved.
    Child<QLineEdit>("txtMobile")->setText("06 12 34 56 78");
    auto *lvw = Child<QTreeWidget>("lvwGroups");
    lvw->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Together with the line before, this moves Ann from Friends to Work, so both directions of
    // the membership update are exercised.
    lvw->topLevelItem(1)->setCheckState(0, Qt::Checked);
    PressOK();
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    QVERIFY(!m_dlg->Canceled());
    QCOMPARE(objContact->Name(), QStringLiteral("  Ann Smith"));
    QCOMPARE(objContact->CountryCode(), qint16(33));
    QCOMPARE(objContact->UserMobile(), QStringLiteral("06 12 34 56 78"));
    QVERIFY(!m_book->Groups().Lookup("Friends")->IsMember(*objContact));
    QVERIFY(m_book->Groups().Lookup("Work")->IsMember(*objContact));
}

void TestContactProperties::cancelAndCloseBoxWriteNothing_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Cancel") << false;
    QTest::newRow("close box") << true;
}

// Edits name, number and a group, then leaves by the button or by the window's close box. Both
// ways must end as a cancel with the contact and the book unchanged.
void TestContactProperties::cancelAndCloseBoxWriteNothing()
{
    QFETCH(bool, closeBox);
    const QSContactPtr objContact = ExistingContact();
    QVERIFY(m_dlg->Setup(*objContact, *m_book, false, "", ""));
    m_dlg->show();
    Child<QLineEdit>("txtName")->setText("Other");
    Child<QLineEdit>("txtMobile")->setText("07800000000");
    Child<QTreeWidget>("lvwGroups")->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    if (closeBox)
        m_dlg->close();
    else
        QTest::mouseClick(Child<QPushButton>("cmdCancel"), Qt::LeftButton);
    // Rejected is also the value of a dialog that was never finished, so the hidden window and
    // Canceled() are what prove that the dialog really ended.
    QVERIFY(!m_dlg->isVisible());
    QVERIFY(m_dlg->Canceled());
    QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
    QCOMPARE(objContact->Name(), QStringLiteral("Ann"));
    QCOMPARE(objContact->UserMobile(), QStringLiteral("07971 001234"));
    QVERIFY(m_book->Groups().Lookup("Friends")->IsMember(*objContact));
}

void TestContactProperties::doubleClickTogglesRememberedRow()
{
    const QSContactPtr objContact = QSContact::Create();
    QVERIFY(m_dlg->Setup(*objContact, *m_book, true, "", ""));
    m_dlg->show();
    // The group page has to be the current one, or its rows would have no laid-out position to
    // click at.
    Child<QTabWidget>("tabPropertyPages")->setCurrentIndex(1);
    auto *lvw = Child<QTreeWidget>("lvwGroups");
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
    // Away from the check box, so only the double click toggles it.
    const QRect objRect = lvw->visualItemRect(lvw->topLevelItem(1));
    // Takes a point near the right end of the row, halfway down. visualItemRect() uses the
    // viewport's coordinates, and so the mouse events below are sent to the viewport rather than
    // to the tree.
    const QPoint objAt(objRect.right() - 5, objRect.center().y());
    // As a mouse gives it: a click, then the second press as a double click.
    const auto fnDoubleClick = [lvw, objAt] {
        // The single click comes first and must not toggle the box by itself, or the two actions
        // would cancel each other out.
        QTest::mouseClick(lvw->viewport(), Qt::LeftButton, {}, objAt);
        QTest::mouseDClick(lvw->viewport(), Qt::LeftButton, {}, objAt);
        QTest::mouseRelease(lvw->viewport(), Qt::LeftButton, {}, objAt);
    };
    fnDoubleClick();
    QCOMPARE(lvw->topLevelItem(1)->checkState(0), Qt::Checked);
    // The other row must keep its state, which shows that the toggle went to the row under the
    // mouse.
    QCOMPARE(lvw->topLevelItem(0)->checkState(0), Qt::Unchecked);
    fnDoubleClick();
    QCOMPARE(lvw->topLevelItem(1)->checkState(0), Qt::Unchecked);
}

// A contact may hold a code that the country table no longer has. The dialog then selects the
// first entry, and pressing OK stores that entry's code, so 49 becomes 33 here even though nothing
// was edited.
void TestContactProperties::missingCountryTakesTheFirst()
{
    gCountries.Add(QStringLiteral("Germany"), 49, false);
    const QSContactPtr objContact = ExistingContact();
    objContact->SetCountryCode(49);
    // The country table no longer has the contact's country.
    gCountries.Clear();
    gCountries.Add(QStringLiteral("France"), 33, false);
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);
    // The dialog was built while the table still had other countries, so this also relies on
    // Setup() filling the box again.
    QVERIFY(m_dlg->Setup(*objContact, *m_book, false, "", ""));
    QCOMPARE(Child<QComboBox>("cboCountryCode")->currentIndex(), 0);
    m_dlg->show();
    PressOK();
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    QCOMPARE(objContact->CountryCode(), qint16(33));
}

// The page last used is remembered in the settings between dialogs. The test covers a normal
// return, a new contact that ignores the stored page, and a stored value that cannot be used.
void TestContactProperties::tabComesBack()
{
    const QSContactPtr objContact = ExistingContact();
    QVERIFY(m_dlg->Setup(*objContact, *m_book, false, "", ""));
    m_dlg->show();
    Child<QTabWidget>("tabPropertyPages")->setCurrentIndex(1);
    // Cancelling is enough to store the page. It belongs to the window layout and not to the
    // contact's data.
    m_dlg->reject();
    QCOMPARE(Settings::GetSetting("Contact Properties", "PropertyPage"), QStringLiteral("1"));

    // A second dialog object has no memory of the first, so the page can come to it only through
    // the settings.
    ContactProperties objAgain;
    QVERIFY(objAgain.Setup(*objContact, *m_book, false, "", ""));
    QCOMPARE(objAgain.findChild<QTabWidget *>("tabPropertyPages")->currentIndex(), 1);
    // A new contact always starts on the number.
    const QSContactPtr objNew = QSContact::Create();
    QVERIFY(objAgain.Setup(*objNew, *m_book, true, "", ""));
    QCOMPARE(objAgain.findChild<QTabWidget *>("tabPropertyPages")->currentIndex(), 0);

    // Text that is not a number must lead to the first page, not to a failed setup.
    Settings::SaveSetting("Contact Properties", "PropertyPage", "many");
    ContactProperties objBroken;
    QVERIFY(objBroken.Setup(*objContact, *m_book, false, "", ""));
    QCOMPARE(objBroken.findChild<QTabWidget *>("tabPropertyPages")->currentIndex(), 0);
}

void TestContactProperties::guaranteeInfoOpensThePage()
{
    const QSContactPtr objContact = QSContact::Create();
    QVERIFY(m_dlg->Setup(*objContact, *m_book, true, "", ""));
    // Raises the label's signal by name, which avoids having to find the place of the link within
    // the drawn text.
    QVERIFY(QMetaObject::invokeMethod(Child<QLabel>("lblGuaranteeHelp"), "linkActivated", Q_ARG(QString, "guarantee")));
    QCOMPARE(m_toolkit->OpenedDocuments().size(), 1);
    // Checks the start and the end of the address and leaves the host open.
    QVERIFY(m_toolkit->OpenedDocuments().first().endsWith("/quillsend/guarantee.html"));
    QVERIFY(m_toolkit->OpenedDocuments().first().startsWith("http"));
}

// Without countries the dialog cannot offer a code, so Setup() reports this in a box and returns
// false. Callers must check that result before showing the dialog.
void TestContactProperties::noCountries()
{
    // The table is emptied after the dialog was built, so the check has to be made in Setup() and
    // not just in the constructor.
    gCountries.Clear();
    const QSContactPtr objContact = QSContact::Create();
    m_toolkit->Answer(Toolkit::Answer::OK);
    QVERIFY(!m_dlg->Setup(*objContact, *m_book, true, "Ann", "07700900123"));
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    QCOMPARE(m_toolkit->Boxes().first().Text,
             QStringLiteral("No country information loaded, please reinstall Quillsend."));
    QCOMPARE(m_toolkit->Boxes().first().MsgIcon, Toolkit::Icon::Critical);
    QCOMPARE(m_toolkit->Boxes().first().Caption, QStringLiteral("Quillsend"));
    QVERIFY(m_dlg->result() != QDialog::Accepted);
    // The name and number passed to Setup() must not have reached the contact when it failed.
    QCOMPARE(objContact->Name(), QString());
    QCOMPARE(objContact->UserMobile(), QString());
}

void TestContactProperties::countryBoxShowsTheWholeEntryAsToolTip()
{
    // A long name that may not fit the box, with the code 4499 so that findData() cannot confuse
    // it with the plain 44.
    gCountries.Add(QStringLiteral("United Kingdom, Guernsey, Isle of Man, Jersey and the far islands"), 4499, true);
    // The new dialog is built before the old one is destroyed, and it sees the table with the
    // added country.
    m_dlg = std::make_unique<ContactProperties>();
    const QSContactPtr objContact = ExistingContact();
    QVERIFY(m_dlg->Setup(*objContact, *m_book, false, "", ""));
    auto *cbo = Child<QComboBox>("cboCountryCode");
    // Ann's code 44 is selected during setup, so the tip has to be right before the user changes
    // anything.
    QCOMPARE(cbo->toolTip(), QStringLiteral("United Kingdom (+44)"));
    cbo->setCurrentIndex(cbo->findData(4499));
    QCOMPARE(cbo->toolTip(),
             QStringLiteral("United Kingdom, Guernsey, Isle of Man, Jersey and the far islands (+4499)"));
    // The entry carries the tip as well, so it can also be read in the opened list.
    QCOMPARE(cbo->itemData(cbo->currentIndex(), Qt::ToolTipRole).toString(), cbo->toolTip());
}

// Measures the space that the style leaves for text in the closed box and compares it with the
// width of the longest entry, code included. The result depends on the style and font in use, so
// no fixed pixel number is given.
void TestContactProperties::countryBoxShowsTheLongestEntryWhole()
{
    // The longest entry of the country table.
    const QString strLongest = QStringLiteral("United Kingdom, Guernsey, Isle of Man, Jersey");
    gCountries.Add(strLongest, 4481, true);
    m_dlg = std::make_unique<ContactProperties>();
    const QSContactPtr objContact = ExistingContact();
    QVERIFY(m_dlg->Setup(*objContact, *m_book, false, "", ""));
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
    auto *cbo = Child<QComboBox>("cboCountryCode");
    cbo->setCurrentIndex(cbo->findData(4481));
    QStyleOptionComboBox objOption;
    // The widget's own way to fill this option is protected, so the state needed for measuring is
    // copied here by hand.
    objOption.initFrom(cbo);
    objOption.currentText = cbo->currentText();
    // The edit field part leaves out the frame and the arrow, so its width is what the text can
    // really use.
    const QRect rctText =
        cbo->style()->subControlRect(QStyle::CC_ComboBox, &objOption, QStyle::SC_ComboBoxEditField, cbo);
    // The text measured must have the same form as the entry, name and then " (+4481)". On failure
    // the width found is printed.
    QVERIFY2(rctText.width() >= cbo->fontMetrics().horizontalAdvance(strLongest + QStringLiteral(" (+4481)")),
             qPrintable(QString::number(rctText.width())));
}

QTEST_MAIN(TestContactProperties)
#include "tst_contactproperties.moc"
