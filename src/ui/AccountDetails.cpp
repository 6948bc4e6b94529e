// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/AccountDetails.h"
#include "ui/Accessibility.h"

#include "core/PasswordStore.h"
#include "core/QSError.h"
#include "core/Settings.h"
#include "core/Toolkit.h"
#include "messaging/AccountSettings.h"
#include "messaging/GatewayEncodings.h"
#include "messaging/SendingSMS.h"
#include "messaging/ServerAddress.h"
#include "numbers/EmailAddresses.h"
#include "ui/Controls.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The setters below write under these names, while the getters read through AccountSettings; the
// two must keep agreeing on where a value lives.
const QString kSection = QStringLiteral("Account");
const QString kUsernameKey = QStringLiteral("Username");
const QString kPasswordKey = QStringLiteral("Password");
const QString kReplyKey = QStringLiteral("ReplyEmailAddress");
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// Builds the widgets and their connections but reads no stored account values; FormLoad does that
// each time the dialog is shown, so one dialog object can be opened repeatedly.
AccountDetails::AccountDetails(QWidget *objParent) : QDialog(objParent)
{
    setObjectName(QStringLiteral("AccountDetails"));
    setWindowTitle(QStringLiteral("Account Details"));
    setModal(true);
    auto *objLayout = new QVBoxLayout(this);

    auto *fraMyAccount = new QGroupBox(QStringLiteral("Quillsend Account"), this);
    fraMyAccount->setObjectName(QStringLiteral("fraMyAccount"));
    auto *objAccount = new QGridLayout(fraMyAccount);
    QLabel *lblUsername =
        Controls::NamedLabel(QStringLiteral("lblUsername"), QStringLiteral("&Username:"), fraMyAccount);
    txtUserName = new QLineEdit(fraMyAccount);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    lblUsername->setBuddy(txtUserName);
    // Must follow setBuddy, as the name goes to whatever buddy the label has at that moment;
    // without one the call does nothing.
    Accessibility::NameBuddyAfterLabel(lblUsername);
    QLabel *lblPassword =
        Controls::NamedLabel(QStringLiteral("lblPassword"), QStringLiteral("&Password:"), fraMyAccount);
    txtPassword = new QLineEdit(fraMyAccount);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(txtPassword);
    Accessibility::NameBuddyAfterLabel(lblPassword);
    QLabel *Label1 = Controls::NamedLabel(QStringLiteral("Label1"), QStringLiteral("Reply-To Email:"), fraMyAccount);
    txtEmail = new QLineEdit(fraMyAccount);
    txtEmail->setObjectName(QStringLiteral("txtEmail"));
    Label1->setBuddy(txtEmail);
    Accessibility::NameBuddyAfterLabel(Label1);
    QLabel *Label3 =
        Controls::NamedLabel(QStringLiteral("Label3"),
                             QStringLiteral("Replies to your messages are forwarded to this email address. If left "
                                            "blank, replies are sent to the email address you gave when you opened "
                                            "your account."),
                             fraMyAccount);
    Label3->setWordWrap(true);
    cmdBuyMessages =
        Controls::NamedButton(QStringLiteral("cmdBuyMessages"), QStringLiteral("&Buy Messages..."), fraMyAccount);
    cmdBalance = Controls::NamedButton(QStringLiteral("cmdBalance"), QStringLiteral("&Get Balance..."), fraMyAccount);
    // Both buttons stay off until UserNameChanged sees a user name that is not empty.
    cmdBuyMessages->setEnabled(false);
    cmdBalance->setEnabled(false);
    auto *objAccountButtons = new QHBoxLayout;
    objAccountButtons->addStretch(1);
    objAccountButtons->addWidget(cmdBuyMessages);
    objAccountButtons->addWidget(cmdBalance);
    objAccount->addWidget(lblUsername, 0, 0);
    objAccount->addWidget(txtUserName, 0, 1);
    objAccount->addWidget(lblPassword, 1, 0);
    objAccount->addWidget(txtPassword, 1, 1);
    objAccount->addWidget(Label1, 2, 0);
    objAccount->addWidget(txtEmail, 2, 1);
    objAccount->addWidget(Label3, 3, 0, 1, 2);
    objAccount->addLayout(objAccountButtons, 4, 0, 1, 2);
    objAccount->setColumnStretch(1, 1);
    objLayout->addWidget(fraMyAccount);

    // How many messages a send may take before the cost is asked about.
    auto *objAskAbove = new QHBoxLayout;
    QLabel *lblAskAbove =
        Controls::NamedLabel(QStringLiteral("lblAskAbove"), QStringLiteral("&Ask before sending more than"), this);
    spnAskAbove = new QSpinBox(this);
    spnAskAbove->setObjectName(QStringLiteral("spnAskAbove"));
    // The spin box clamps what setValue gives it, so a stored limit outside this range is shown as
    // the nearest end, and accept then stores that end.
    spnAskAbove->setRange(0, 999999);
    spnAskAbove->setToolTip(QStringLiteral("0 asks before every send"));
    lblAskAbove->setBuddy(spnAskAbove);
    QLabel *lblAskAboveUnit =
        Controls::NamedLabel(QStringLiteral("lblAskAboveUnit"), QStringLiteral("messages (0: always ask)"), this);
    objAskAbove->addWidget(lblAskAbove);
    objAskAbove->addWidget(spnAskAbove);
    objAskAbove->addWidget(lblAskAboveUnit, 1);
    objLayout->addLayout(objAskAbove);

    auto *fraNewUsers = new QGroupBox(QStringLiteral("Open an Account"), this);
    fraNewUsers->setObjectName(QStringLiteral("fraNewUsers"));
    auto *objNewUsers = new QHBoxLayout(fraNewUsers);
    QLabel *Label2 = Controls::NamedLabel(
        QStringLiteral("Label2"), QStringLiteral("To open an account, please buy messages from the Quillsend website:"),
        fraNewUsers);
    Label2->setWordWrap(true);
    cmdOpenAccount =
        Controls::NamedButton(QStringLiteral("cmdOpenAccount"), QStringLiteral("&Buy Messages..."), fraNewUsers);
    // Two buttons read the same; the description tells this one from the account's own.
    cmdOpenAccount->setAccessibleDescription(QStringLiteral("Open an account"));
    objNewUsers->addWidget(Label2, 1);
    objNewUsers->addWidget(cmdOpenAccount, 0, Qt::AlignBottom);
    objLayout->addWidget(fraNewUsers);

    auto *objButtons = new QHBoxLayout;
    cmdOK = Controls::NamedButton(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = Controls::NamedButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    objButtons->addStretch(1);
    objButtons->addWidget(cmdOK);
    objButtons->addWidget(cmdCancel);
    objLayout->addLayout(objButtons);

    // Each call places its second widget right after its first, so the calls must run in chain
    // order; a new control needs its own link in the chain.
    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, txtEmail);
    setTabOrder(txtEmail, cmdBuyMessages);
    setTabOrder(cmdBuyMessages, cmdBalance);
    setTabOrder(cmdBalance, spnAskAbove);
    setTabOrder(spnAskAbove, cmdOpenAccount);
    setTabOrder(cmdOpenAccount, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // QDialog turns Escape into reject(), which is Cancel.
    connect(cmdOK, &QPushButton::clicked, this, &AccountDetails::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &AccountDetails::reject);
    // textChanged also fires when code calls setText, not just when the user types. That is why
    // FormLoad raises m_blnLoading while it fills the password box.
    connect(txtUserName, &QLineEdit::textChanged, this, &AccountDetails::UserNameChanged);
    connect(txtPassword, &QLineEdit::textChanged, this, &AccountDetails::PasswordChanged);
    connect(cmdBuyMessages, &QPushButton::clicked, this, &AccountDetails::BuyMessages);
    connect(cmdBalance, &QPushButton::clicked, this, &AccountDetails::GetBalanceClicked);
    connect(cmdOpenAccount, &QPushButton::clicked, this, &AccountDetails::OpenAccountClicked);
    // Without the filter, eventFilter would not see the box gain focus and the hint would not be
    // selected for overtyping.
    txtEmail->installEventFilter(this);
    // The hint is real text in the box, not a placeholder, so accept has to recognise it and treat
    // it as blank.
    txtEmail->setText(EmailHint());
}

AccountDetails::~AccountDetails() = default;

QString AccountDetails::Username() const
{
    return AccountSettings::Username();
}

void AccountDetails::SetUsername(const QString &strUsername)
{
    // A balance reported before belongs to the account that was.
    if (strUsername != Username())
        SendingSMS::ForgetBalance();
    // The comparison has to come before this write: once the new name is stored, the old one is
    // gone and the change could no longer be noticed.
    Settings::SaveSetting(kSection, kUsernameKey, strUsername);
}

QString AccountDetails::Password() const
{
    return AccountSettings::Password();
}

// Follows the same rule as SetUsername, comparing first and then writing, but the value goes to
// PasswordStore rather than to the plain settings.
void AccountDetails::SetPassword(const QString &strPassword)
{
    if (strPassword != Password())
        SendingSMS::ForgetBalance();
    PasswordStore::Write(kSection, kPasswordKey, strPassword);
}

QString AccountDetails::ReplyEmailAddress() const
{
    return AccountSettings::ReplyEmailAddress();
}

// An empty string means that no address is set; FormLoad then shows the hint in its place.
void AccountDetails::SetReplyEmailAddress(const QString &strReplyEmailAddress)
{
    Settings::SaveSetting(kSection, kReplyKey, strReplyEmailAddress);
}

// FormLoad and the constructor show this text and accept compares against it, so all of them must
// take it from here; a differing copy would be checked as if the user had typed it.
QString AccountDetails::EmailHint()
{
    return QStringLiteral("e.g. ") + ServerAddress::ExampleEmail();
}

// Works from the stored values, not the boxes. The user name is stored at each change and so is
// current, but a reply address just typed counts only after OK has stored it.
void AccountDetails::BuyMessages()
{
    const QString strUsername = Username();
    const QString strReply = ReplyEmailAddress();
    if (strUsername.isEmpty() && strReply.isEmpty()) {
        Toolkit::OpenDocument(ServerAddress::OrderURL());
        return;
    }
    // One of the two may still be empty; its parameter is sent all the same, as in
    // "?username=ann&email=". The values are encoded because a raw & inside one would start
    // another parameter.
    Toolkit::OpenDocument(ServerAddress::OrderURL() + QStringLiteral("?username=") +
                          GatewayEncodings::UrlEncode(strUsername) + QStringLiteral("&email=") +
                          GatewayEncodings::UrlEncode(strReply));
}

// Runs fnWrite and turns a QSError into a message box and false, so that the exception does not
// escape from a slot into Qt's event loop. Nothing is rolled back: what fnWrite wrote before the
// error stays written.
template <typename Fn> bool AccountDetails::Stored(Fn fnWrite)
{
    try {
        fnWrite();
        return true;
    } catch (const QSError &objError) {
        Toolkit::MsgBox(objError.Description(), Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
        return false;
    }
}

void AccountDetails::FormLoad()
{
    // Only the user name runs its change rule while the boxes are filled.
    m_blnLoading = true;
    // This setText runs PasswordChanged, which would write the password straight back if
    // m_blnLoading were not set.
    txtPassword->setText(Password());
    const QString strReply = ReplyEmailAddress();
    txtEmail->setText(strReply.isEmpty() ? EmailHint() : strReply);
    spnAskAbove->setValue(AccountSettings::AskAboveMessages());
    // Cleared before the user name is filled in, so UserNameChanged runs in full. It stores the
    // name just read, which is no change and therefore keeps the known balance.
    m_blnLoading = false;
    const QString strUsername = Username();
    // setText emits nothing when the text stays the same, so the rule is then called directly. On
    // a first showing with no stored name, both are empty and the direct call is what settles the
    // buttons.
    if (txtUserName->text() == strUsername)
        UserNameChanged(strUsername);
    else
        txtUserName->setText(strUsername);
    txtUserName->setFocus(Qt::OtherFocusReason);
}

void AccountDetails::showEvent(QShowEvent *objEvent)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Reloading then would throw away a reply address or message limit typed but not yet
    // accepted.
    if (!objEvent->spontaneous())
        FormLoad();
    QDialog::showEvent(objEvent);
}

// Runs at every keystroke: typing "ann" stores "a", "an" and "ann" in turn, and each change
// forgets the balance. The buttons follow the text even while loading; only the write is held
// back.
void AccountDetails::UserNameChanged(const QString &strText)
{
    cmdBuyMessages->setEnabled(!strText.isEmpty());
    cmdBalance->setEnabled(cmdBuyMessages->isEnabled());
    if (!m_blnLoading)
        Stored([&] { SetUsername(strText); });
}

void AccountDetails::PasswordChanged(const QString &strText)
{
    if (!m_blnLoading)
        Stored([&] { SetPassword(strText); });
}

bool AccountDetails::eventFilter(QObject *objWatched, QEvent *objEvent)
{
    // The event is only watched and still goes on to the base class, so the box takes the focus as
    // usual. Giving txtEmail as the timer's context drops the call if the box is destroyed first.
    if (objWatched == txtEmail && objEvent->type() == QEvent::FocusIn) {
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, txtEmail, [this] { Controls::SelectAllText(txtEmail); });
    }
    return QDialog::eventFilter(objWatched, objEvent);
}

// Checks the address before writing anything, so an invalid one leaves the dialog open, with the
// limit and reply address as they were stored.
void AccountDetails::accept()
{
    const QString strEmail = txtEmail->text();
    QString strReply;
    // A blank box and the untouched hint both leave strReply empty, which clears a stored address.
    if (!strEmail.isEmpty() && strEmail != EmailHint()) {
        if (!EmailAddresses::IsValidEmailAddress(strEmail)) {
            Toolkit::MsgBox(
                QStringLiteral("Please enter a valid email address, or leave the Reply-To Email box blank."),
                Toolkit::Buttons::OK, Toolkit::Icon::Exclamation, QStringLiteral("Reply-To Email"));
            txtEmail->setFocus(Qt::OtherFocusReason);
            return;
        }
        strReply = strEmail;
    }
    // The writes run in this order and the first failure skips the rest, leaving the dialog open
    // for another try. User name and password are normally stored already; writing them again
    // catches a write that failed during typing, and equal values do not forget the balance.
    if (!Stored([&] {
            SetReplyEmailAddress(strReply);
            AccountSettings::SetAskAboveMessages(spnAskAbove->value());
            SetUsername(txtUserName->text());
            SetPassword(txtPassword->text());
        }))
        return;
    QDialog::accept();
}

// Asks with the stored user name and password, which the change rules keep in step with the boxes,
// so OK need not be pressed first.
void AccountDetails::GetBalanceClicked()
{
    const QString strUsername = Username();
    const QString strPassword = Password();
    qint16 intBalance = -1;
    QString strError;
    qint32 lngCode = SendingSMS::CodeTransferFailed;
    // An exception is turned into the same code and text that a failed transfer gives, so both end
    // in the connection message at the bottom.
    try {
        lngCode = SendingSMS::GetBalance(strUsername, strPassword, intBalance, strError);
    } catch (const QSError &objError) {
        lngCode = SendingSMS::CodeTransferFailed;
        strError = objError.Description();
    }
    // A canceled request ends without a message, since the user already knows.
    if (lngCode == SendingSMS::CodeCanceled)
        return;
    if (lngCode == SendingSMS::CodeSuccess) {
        Toolkit::MsgBox(QStringLiteral("Username: ") + strUsername + kCrLf + QStringLiteral("Balance: ") +
                            QString::number(intBalance) + QStringLiteral(" Messages Remaining"),
                        Toolkit::Buttons::OK, Toolkit::Icon::Information, QStringLiteral("Account Balance"));
        return;
    }
    // This code gets the logon message rather than the connection one. Saying Yes opens the plain
    // order page, without the user name and reply address that BuyMessages adds.
    if (lngCode == 3) {
        const Toolkit::Answer enmAnswer =
            Toolkit::MsgBox(QStringLiteral("Logon Failed.") + kCrLf + kCrLf +
                                QStringLiteral("Please open a Quillsend account, or check your username and password "
                                               "if you have one already.") +
                                kCrLf + kCrLf + QStringLiteral("Do you want to open a Quillsend account now?"),
                            Toolkit::Buttons::YesNo, Toolkit::Icon::Exclamation, QStringLiteral("Account Balance"));
        if (enmAnswer == Toolkit::Answer::Yes)
            Toolkit::OpenDocument(ServerAddress::OrderURL());
        return;
    }
    // Every remaining code ends here. The error text is shown only when it starts with "Invalid
    // URL"; other texts are dropped in favour of the general advice.
    QString strText = QStringLiteral("Could not connect over the internet to Orvanto. Unable to get balance.") + kCrLf +
                      kCrLf + QStringLiteral("Please check you are connected to the internet.");
    // An address that does not parse is named (without its credentials), or
    // the user would look for a fault in the connection.
    if (strError.startsWith(QStringLiteral("Invalid URL")))
        strText += kCrLf + kCrLf + strError;
    Toolkit::MsgBox(strText, Toolkit::Buttons::OK, Toolkit::Icon::Exclamation, QStringLiteral("Quillsend"));
}

// Opens the order page without account details even when some are stored, unlike BuyMessages,
// because this button is for a new account.
void AccountDetails::OpenAccountClicked()
{
    Toolkit::OpenDocument(ServerAddress::OrderURL());
}
