// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ContactProperties.h"
#include "ui/Accessibility.h"

#include "core/QSError.h"
#include "core/Settings.h"
#include "core/Toolkit.h"
#include "messaging/ServerAddress.h"
#include "numbers/PhoneNumbers.h"
#include "ui/Controls.h"
#include "ui/CountryCombo.h"
#include "ui/Icons.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Moves one contact between the phone book and a form, and writes nothing to the contact before
// OK. Setup loads the countries, copies the contact into the controls and lists the groups with
// their check marks. While the user types, signal handlers keep the international number and the
// delivery panel in step with the country box. accept() tidies and checks the fields, writes the
// contact, then applies the changes in membership. Both ways out end in done(), which remembers
// the open page.
const QString kSection = QStringLiteral("Contact Properties");
const QString kPageKey = QStringLiteral("PropertyPage");
// Must match the order of the addTab calls in the constructor: the phone page is added first, so
// its index is 0.
constexpr int kMobileTab = 0;

// Builds one notice: a picture beside a bold title and a wrapping description. lngIndex makes the
// panel's object name distinct and picks the picture, a tick for 0 and the style's information
// icon for any other value. objParent owns the panel.
QWidget *MakeGuaranteePanel(QWidget *objParent, int lngIndex, const QString &strTitle, const QString &strDescription)
{
    auto *fraPanel = new QWidget(objParent);
    fraPanel->setObjectName(QStringLiteral("fraGuarantee") + QString::number(lngIndex));
    auto *objLayout = new QHBoxLayout(fraPanel);
    objLayout->setContentsMargins(0, 0, 0, 0);
    auto *imgGuarantee = new QLabel(fraPanel);
    imgGuarantee->setObjectName(QStringLiteral("imgGuarantee"));
    // Delivery not guaranteed is a notice, told in the desktop's own way.
    const QIcon objImage = lngIndex == 0 ? Icons::Named(QStringLiteral("tick"))
                                         : fraPanel->style()->standardIcon(QStyle::SP_MessageBoxInformation);
    imgGuarantee->setPixmap(objImage.pixmap(32, 32));
    imgGuarantee->setAccessibleDescription(strTitle);
    // Made without a parent on purpose: addLayout below puts it under objLayout, which then owns
    // it.
    auto *objTexts = new QVBoxLayout;
    auto *lblGuaranteeTitle = new QLabel(strTitle, fraPanel);
    lblGuaranteeTitle->setObjectName(QStringLiteral("lblGuaranteeTitle"));
    QFont objBold = lblGuaranteeTitle->font();
    objBold.setBold(true);
    lblGuaranteeTitle->setFont(objBold);
    auto *lblGuaranteeDescription = new QLabel(strDescription, fraPanel);
    lblGuaranteeDescription->setObjectName(QStringLiteral("lblGuaranteeDescription"));
    lblGuaranteeDescription->setWordWrap(true);
    objTexts->addWidget(lblGuaranteeTitle);
    objTexts->addWidget(lblGuaranteeDescription);
    objLayout->addWidget(imgGuarantee, 0, Qt::AlignTop);
    objLayout->addLayout(objTexts, 1);
    return fraPanel;
}

} // namespace

// Builds the controls once and connects them, but leaves the country box and group list empty.
// Setup fills those, so the dialog shows nothing useful before it has run.
ContactProperties::ContactProperties(QWidget *objParent) : QDialog(objParent)
{
    setObjectName(QStringLiteral("ContactProperties"));
    setModal(true);
    auto *objLayout = new QVBoxLayout(this);

    auto *objNameRow = new QHBoxLayout;
    auto *imgContact = new QLabel(this);
    imgContact->setObjectName(QStringLiteral("imgContact"));
    imgContact->setPixmap(Icons::Named(QStringLiteral("contact")).pixmap(32, 32));
    auto *lblName = new QLabel(QStringLiteral("&Name:"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setMaxLength(QSContact::NameMaxLength());
    lblName->setBuddy(txtName);
    Accessibility::NameBuddyAfterLabel(lblName);
    objNameRow->addWidget(imgContact);
    objNameRow->addWidget(lblName);
    objNameRow->addWidget(txtName, 1);
    objLayout->addLayout(objNameRow);

    tabPropertyPages = new QTabWidget(this);
    tabPropertyPages->setObjectName(QStringLiteral("tabPropertyPages"));

    auto *tabMobile = new QWidget(tabPropertyPages);
    auto *objMobile = new QGridLayout(tabMobile);
    auto *lblCountry = new QLabel(QStringLiteral("&Country code:"), tabMobile);
    lblCountry->setObjectName(QStringLiteral("lblCountry"));
    cboCountryCode = new QComboBox(tabMobile);
    cboCountryCode->setObjectName(QStringLiteral("cboCountryCode"));
    // Wide enough for the longest country with its code ("United Kingdom,
    // Guernsey, Isle of Man, Jersey (+44)"): a cut entry hides its code.
    cboCountryCode->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cboCountryCode->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    lblCountry->setBuddy(cboCountryCode);
    Accessibility::NameBuddyAfterLabel(lblCountry);
    auto *lblMobilePrompt = new QLabel(QStringLiteral("&Phone number:"), tabMobile);
    lblMobilePrompt->setObjectName(QStringLiteral("lblMobilePrompt"));
    txtMobile = new QLineEdit(tabMobile);
    txtMobile->setObjectName(QStringLiteral("txtMobile"));
    lblMobilePrompt->setBuddy(txtMobile);
    Accessibility::NameBuddyAfterLabel(lblMobilePrompt);
    auto *lblInternationalFormat = new QLabel(QStringLiteral("International format:"), tabMobile);
    lblInternationalFormat->setObjectName(QStringLiteral("lblInternationalFormat"));
    txtInternationalMobile = new QLineEdit(tabMobile);
    txtInternationalMobile->setObjectName(QStringLiteral("txtInternationalMobile"));
    // Read-only because its text is derived: UpdateInternationalFormat overwrites it whenever the
    // number or the country changes.
    txtInternationalMobile->setReadOnly(true);
    // The label has no buddy here, so the spoken name is set by hand.
    txtInternationalMobile->setAccessibleName(Accessibility::SpokenCaption(lblInternationalFormat->text()));
    auto *imgMobile = new QLabel(tabMobile);
    imgMobile->setObjectName(QStringLiteral("imgMobile"));
    imgMobile->setPixmap(Icons::Named(QStringLiteral("mobile")).pixmap(48, 48));
    fraGuarantee[0] = MakeGuaranteePanel(
        tabMobile, 0, QStringLiteral("Guaranteed delivery"),
        QStringLiteral("All text messages you send to this country are guaranteed to be delivered."));
    fraGuarantee[1] = MakeGuaranteePanel(
        tabMobile, 1, QStringLiteral("Delivery not guaranteed"),
        QStringLiteral("You can send text messages to this country, however delivery is not guaranteed."));
    // Only one of the two panels should be seen at a time. CountryChanged later shows the one that
    // fits the chosen country, and a hidden panel takes no room in the grid.
    fraGuarantee[0]->hide();
    // The href is only a marker. QLabel does not open links by itself unless told to, so a click
    // arrives as linkActivated and GuaranteeInfoClicked picks the page.
    auto *lblGuaranteeHelp = new QLabel(QStringLiteral("<a href=\"guarantee\">Guarantee Info</a>"), tabMobile);
    lblGuaranteeHelp->setObjectName(QStringLiteral("lblGuaranteeHelp"));
    lblGuaranteeHelp->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    objMobile->addWidget(imgMobile, 0, 0, 3, 1, Qt::AlignTop);
    objMobile->addWidget(lblCountry, 0, 1);
    objMobile->addWidget(cboCountryCode, 0, 2);
    objMobile->addWidget(lblMobilePrompt, 1, 1);
    objMobile->addWidget(txtMobile, 1, 2);
    objMobile->addWidget(lblInternationalFormat, 2, 1);
    objMobile->addWidget(txtInternationalMobile, 2, 2);
    objMobile->addWidget(fraGuarantee[0], 3, 0, 1, 3);
    objMobile->addWidget(fraGuarantee[1], 4, 0, 1, 3);
    objMobile->addWidget(lblGuaranteeHelp, 5, 2, Qt::AlignRight);
    objMobile->setColumnStretch(2, 1);
    // Row 6 is empty and takes all the spare height, which keeps the rows above it together at the
    // top.
    objMobile->setRowStretch(6, 1);
    tabPropertyPages->addTab(tabMobile, QStringLiteral("Mobile phone"));

    auto *tabGroups = new QWidget(tabPropertyPages);
    auto *objGroups = new QVBoxLayout(tabGroups);
    auto *lblGroups = new QLabel(QStringLiteral("This contact is a member of:"), tabGroups);
    lblGroups->setObjectName(QStringLiteral("lblGroups"));
    lvwGroups = new QTreeWidget(tabGroups);
    lvwGroups->setObjectName(QStringLiteral("lvwGroups"));
    lvwGroups->setHeaderLabels({QStringLiteral("Group")});
    lvwGroups->setRootIsDecorated(false);
    lvwGroups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lblGroups->setBuddy(lvwGroups);
    lvwGroups->setAccessibleName(QStringLiteral("Group membership"));
    objGroups->addWidget(lblGroups);
    objGroups->addWidget(lvwGroups, 1);
    tabPropertyPages->addTab(tabGroups, QStringLiteral("Group membership"));
    objLayout->addWidget(tabPropertyPages, 1);

    auto *objButtons = new QDialogButtonBox(this);
    // Buttons of text rather than standard ones, which would carry the style's stand-in pictures.
    QPushButton *cmdOK = objButtons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter in a text field presses this button, so accept() can run while the phone number still
    // has the focus.
    cmdOK->setDefault(true);
    Icons::SetDialogButtonIcon(cmdOK, QStringLiteral("dialog-ok"));
    QPushButton *cmdCancel = objButtons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Icons::SetDialogButtonIcon(cmdCancel, QStringLiteral("dialog-cancel"));
    objLayout->addWidget(objButtons);

    connect(cmdOK, &QPushButton::clicked, this, &ContactProperties::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &ContactProperties::reject);
    // textChanged also fires for setText, so numbers put in by Setup and SplitInternationalNumber
    // refresh the international format just as typed ones do.
    connect(txtMobile, &QLineEdit::textChanged, this, &ContactProperties::UpdateInternationalFormat);
    connect(cboCountryCode, &QComboBox::currentIndexChanged, this, &ContactProperties::CountryChanged);
    connect(lvwGroups, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *objItem) { GroupClicked(objItem); });
    connect(lvwGroups, &QTreeWidget::itemDoubleClicked, this, [this] { GroupDoubleClicked(); });
    connect(lblGuaranteeHelp, &QLabel::linkActivated, this, &ContactProperties::GuaranteeInfoClicked);
    // Both fields select their text when they get the focus; the phone number is also split when
    // it loses it. The eventFilter method does both.
    txtName->installEventFilter(this);
    txtMobile->installEventFilter(this);
}

ContactProperties::~ContactProperties() = default;

// Prepares the controls that do not depend on the contact: restores the page last used and refills
// the country box. Returns false when that box stays empty, and Setup then stops before touching
// the contact.
bool ContactProperties::FormLoad()
{
    m_blnCanceled = false;
    bool blnNumber = false;
    const int lngPage = Settings::GetSetting(kSection, kPageKey, QStringLiteral("0")).toInt(&blnNumber);
    // A stored value that is no number, or names no existing page, is ignored. With two pages, 0
    // and 1 are accepted, while 2 or -1 leaves the current page as it is.
    if (blnNumber && lngPage >= 0 && lngPage < tabPropertyPages->count())
        tabPropertyPages->setCurrentIndex(lngPage);
    {
        // Clearing and filling the box changes its current index, which would run CountryChanged
        // on a half-filled list. The blocker ends with this scope, so that later selections in
        // Setup are signalled again.
        const QSignalBlocker objBlocker(cboCountryCode);
        cboCountryCode->clear();
        CountryCombo::FillCountryCombo(cboCountryCode);
    }
    if (cboCountryCode->count() == 0) {
        Toolkit::MsgBox(QStringLiteral("No country information loaded, please reinstall Quillsend."),
                        Toolkit::Buttons::OK, Toolkit::Icon::Critical);
        done(QDialog::Rejected);
        return false;
    }
    return true;
}

// Can be called again for another contact, as the fields and lists are refilled each time. Only
// pointers to the contact and phone book are kept, so both must outlive the dialog's use, up to
// the end of accept().
bool ContactProperties::Setup(QSContact &objContact, QSPhoneBook &objPhoneBook, bool blnIsNew,
                              const QString &strInitialName, const QString &strInitialUserMobile)
{
    if (!FormLoad())
        return false;
    m_objContact = &objContact;
    m_objPhoneBook = &objPhoneBook;
    SetupTitle(blnIsNew);
    if (blnIsNew) {
        txtName->setText(strInitialName);
        txtMobile->setText(strInitialUserMobile);
        // The contact's own country is the starting choice. The split after it must come later, so
        // that a country code found in the initial number wins over this one.
        SelectCountry(objContact.CountryCode());
        SplitInternationalNumber();
    } else {
        txtName->setText(objContact.Name());
        txtMobile->setText(objContact.UserMobile());
        SelectCountry(objContact.CountryCode());
    }
    // The country may not have changed, yet the panels and format must be right.
    CountryChanged();

    lvwGroups->clear();
    // The group of all contacts is left out of the list, so membership of it cannot be changed
    // here.
    const QSGroup *objAll = &objPhoneBook.AllContacts();
    for (QSGroup *objGroup : objPhoneBook.Groups()) {
        if (objGroup == objAll)
            continue;
        auto *objItem = new QTreeWidgetItem(lvwGroups, {objGroup->Name()});
        // The row carries the group's ID, not a pointer, as text with a leading "g": group 12 is
        // stored as "g12". accept() reads it back by dropping the first character, so the two must
        // change together.
        objItem->setData(0, Qt::UserRole, QLatin1Char('g') + QString::number(objGroup->GroupID()));
        objItem->setFlags(objItem->flags() | Qt::ItemIsUserCheckable);
        objItem->setCheckState(0, objGroup->IsMember(objContact) ? Qt::Checked : Qt::Unchecked);
    }
    // A new contact starts on the phone page, whatever page FormLoad restored.
    if (blnIsNew)
        tabPropertyPages->setCurrentIndex(kMobileTab);
    m_blnCanceled = false;
    return true;
}

void ContactProperties::SetupTitle(bool blnIsNew)
{
    setWindowTitle(blnIsNew ? QStringLiteral("New Contact") : QStringLiteral("Edit Contact"));
}

// Selects the entry whose item data equals the code, or the first entry when there is none. When
// the index really changes, the box's signal runs CountryChanged.
void ContactProperties::SelectCountry(qint16 intCountryCode)
{
    const int lngIndex = Controls::FindComboItemData(cboCountryCode, intCountryCode, -1);
    cboCountryCode->setCurrentIndex(lngIndex >= 0 ? lngIndex : 0);
}

// Reads the code from the entry's item data rather than from its text. With nothing selected it
// answers 44, so callers that need a real choice must check the index themselves, as accept()
// does.
qint16 ContactProperties::SelectedCountryCode() const
{
    if (cboCountryCode->currentIndex() < 0)
        return 44;
    return static_cast<qint16>(cboCountryCode->currentData().toInt());
}

bool ContactProperties::SelectedCountryGuaranteed() const
{
    const qint16 intCode = SelectedCountryCode();
    // The existence test comes first, so Lookup is asked only for codes that are in the list.
    return gCountries.CountryExists(intCode) && gCountries.Lookup(intCode).Guaranteed;
}

// Works on a cleaned copy and leaves the typed text alone. A number already in international form
// is shown as it is. A national one gets the selected code: with 44 selected, 07700900123 becomes
// +447700900123 once its leading zero is stripped. Anything else, such as a half-typed number,
// empties the box.
void ContactProperties::UpdateInternationalFormat()
{
    const QString strMobile = PhoneNumbers::CleanMobile(txtMobile->text());
    if (PhoneNumbers::IsInternationalMobile(strMobile))
        txtInternationalMobile->setText(strMobile);
    else if (PhoneNumbers::IsMobileNumber(strMobile))
        txtInternationalMobile->setText(QLatin1Char('+') + QString::number(SelectedCountryCode()) +
                                        PhoneNumbers::StripLeadingZero(strMobile));
    else
        txtInternationalMobile->setText(QString());
}

// Brings everything that depends on the country up to date, leaving exactly one of the two
// delivery panels shown. It runs on each change of the box and once at the end of Setup.
void ContactProperties::CountryChanged()
{
    UpdateInternationalFormat();
    // The box shows the start of a long entry; the tip shows all of it.
    cboCountryCode->setToolTip(cboCountryCode->currentText());
    const bool blnGuaranteed = SelectedCountryGuaranteed();
    fraGuarantee[0]->setVisible(blnGuaranteed);
    fraGuarantee[1]->setVisible(!blnGuaranteed);
}

// Turns a number with a country code into a country choice and a local number: if +447700900123 is
// split into 44 and 7700900123, the box moves to 44 and the field keeps the rest. A number that is
// not international, or whose code is not recognised, stays as typed.
void ContactProperties::SplitInternationalNumber()
{
    const QString strMobile = PhoneNumbers::CleanMobile(txtMobile->text());
    qint16 intCode = 0;
    QString strLocal;
    if (PhoneNumbers::IsInternationalMobile(strMobile) && PhoneNumbers::FindCountryCode(strMobile, intCode, strLocal)) {
        // The country is set before the text, so the refresh that setText triggers already joins
        // the local number to the right code.
        SelectCountry(intCode);
        txtMobile->setText(strLocal);
    }
}

void ContactProperties::GroupClicked(QTreeWidgetItem *objItem)
{
    // Rows are kept from 1. An item that is not at the top level has index -1 and so gives 0,
    // which GroupDoubleClicked treats as no row.
    m_intLastClickedRow = static_cast<qint16>(lvwGroups->indexOfTopLevelItem(objItem) + 1);
}

void ContactProperties::GroupDoubleClicked()
{
    // Toggles the check mark of the row last clicked, so the whole row works and not just its box.
    // Row 3 is item 2 here. Only the mark changes; the membership itself waits for accept().
    if (m_intLastClickedRow >= 1 && m_intLastClickedRow <= lvwGroups->topLevelItemCount()) {
        QTreeWidgetItem *objItem = lvwGroups->topLevelItem(m_intLastClickedRow - 1);
        objItem->setCheckState(0, objItem->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // Forgets the row, so another toggle needs a new click first.
    m_intLastClickedRow = -1;
}

void ContactProperties::GuaranteeInfoClicked()
{
    Toolkit::OpenDocument(ServerAddress::BaseURL() + QStringLiteral("/quillsend/guarantee.html"));
}

// Takes the user to the field at fault and then explains. The phone page comes forward first so
// that txtMobile can be seen, and the focus is set before the message so that typing can go on in
// that field once it closes.
void ContactProperties::ShowInvalid(QLineEdit *txtField, const QString &strMessage)
{
    tabPropertyPages->setCurrentIndex(kMobileTab);
    Controls::SelectAllText(txtField);
    txtField->setFocus(Qt::OtherFocusReason);
    Toolkit::MsgBox(strMessage, Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
}

// Checks everything before writing anything. Each failed check returns without calling
// QDialog::accept, which leaves the dialog open with the user's input intact.
void ContactProperties::accept()
{
    if (!m_objContact || !m_objPhoneBook)
        return;
    // Pressing Enter does not take the focus from the phone number, so the split done on focus
    // loss may not have happened yet. The check below needs the local part alone.
    SplitInternationalNumber();
    const QString strMobile = PhoneNumbers::CleanMobile(txtMobile->text());
    if (!PhoneNumbers::IsLocalNumber(PhoneNumbers::StripLeadingZero(strMobile)) || cboCountryCode->currentIndex() < 0) {
        ShowInvalid(txtMobile, QStringLiteral("Please enter a valid phone number."));
        return;
    }
    if (txtName->text().trimmed().isEmpty()) {
        ShowInvalid(txtName, QStringLiteral("Please enter a the name for this contact."));
        return;
    }
    // The contact can refuse a value by throwing QSError. The user then sees its description, the
    // dialog stays open and the group memberships have not been touched.
    try {
        m_objContact->SetName(txtName->text());
        m_objContact->SetCountryCode(SelectedCountryCode());
        m_objContact->SetUserMobile(txtMobile->text());
    } catch (const QSError &objError) {
        Toolkit::MsgBox(objError.Description(), Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
        return;
    }
    // Compares each check mark with the present membership and acts only where they differ, so a
    // contact is neither added twice nor removed from a group it is not in.
    for (int lngRow = 0; lngRow < lvwGroups->topLevelItemCount(); ++lngRow) {
        const QTreeWidgetItem *objItem = lvwGroups->topLevelItem(lngRow);
        const qint32 lngGroupID = objItem->data(0, Qt::UserRole).toString().mid(1).toInt();
        const QSGroupPtr objGroup = m_objPhoneBook->Groups().GetGroup(lngGroupID);
        const bool blnChecked = objItem->checkState(0) == Qt::Checked;
        const bool blnMember = objGroup->IsMember(*m_objContact);
        if (blnChecked && !blnMember)
            objGroup->Add(*m_objContact);
        else if (!blnChecked && blnMember)
            objGroup->Remove(*m_objContact);
    }
    m_blnCanceled = false;
    QDialog::accept();
}

// QDialog also comes here for Escape and the close box, so those count as cancelling too. The flag
// is set before the base call, which goes on to done() and ends the dialog.
void ContactProperties::reject()
{
    m_blnCanceled = true;
    QDialog::reject();
}

// QDialog's accept and reject both end here, as does FormLoad when there are no countries, so this
// one place saves the page for every way out.
void ContactProperties::done(int lngResult)
{
    try {
        Settings::SaveSetting(kSection, kPageKey, QString::number(tabPropertyPages->currentIndex()));
    } catch (const QSError &) {
        // The tab shown next time is only a convenience.
    }
    QDialog::done(lngResult);
}

// Watches the two fields without consuming their events: the base class's answer is returned, so
// the fields still handle focus themselves.
bool ContactProperties::eventFilter(QObject *objWatched, QEvent *objEvent)
{
    if (objEvent->type() == QEvent::FocusIn && (objWatched == txtName || objWatched == txtMobile)) {
        // The cast holds because the test above admits only two objects, both line edits. The
        // field is also the timer's context, so the delayed call is dropped if the field is
        // destroyed first.
        auto *txtField = static_cast<QLineEdit *>(objWatched);
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, txtField, [txtField] { Controls::SelectAllText(txtField); });
    } else if (objEvent->type() == QEvent::FocusOut && objWatched == txtMobile) {
        SplitInternationalNumber();
    }
    return QDialog::eventFilter(objWatched, objEvent);
}
