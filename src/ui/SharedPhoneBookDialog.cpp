// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SharedPhoneBookDialog.h"

#include "core/QSError.h"
#include "core/Toolkit.h"
#include "messaging/QSCardDavClient.h"
#include "messaging/SharedPhoneBook.h"
#include "ui/Accessibility.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Runs the settings dialog for the phone book shared over CardDAV. The constructor lays out and
// connects the controls but leaves them empty, so Load has to be called before the dialog is
// shown. From then on the boxes hold a working copy of the settings: UpdateWarning and Test read
// them without storing anything, and accept writes them back through SharedPhoneBook.
// UpdateWarning and accept both treat the bare scheme from DefaultURL as no address at all.
SharedPhoneBookDialog::SharedPhoneBookDialog(QWidget *objParent) : QDialog(objParent)
{
    setObjectName(QStringLiteral("SharedPhoneBookDialog"));
    setWindowTitle(QStringLiteral("Shared Phone Book"));
    setModal(true);
    auto *objLayout = new QVBoxLayout(this);

    auto *lblIntro =
        Controls::NamedLabel(QStringLiteral("lblIntro"),
                             QStringLiteral("Keep this phone book in step with an address book your team shares "
                                            "on a CardDAV server."),
                             this);
    lblIntro->setWordWrap(true);
    objLayout->addWidget(lblIntro);
    chkEnabled = new QCheckBox(QStringLiteral("&Synchronise with the shared address book"), this);
    chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    objLayout->addWidget(chkEnabled);

    auto *objGrid = new QGridLayout;
    QLabel *lblURL = Controls::NamedLabel(QStringLiteral("lblURL"), QStringLiteral("Address book &URL:"), this);
    txtURL = new QLineEdit(this);
    txtURL->setObjectName(QStringLiteral("txtURL"));
    txtURL->setMinimumWidth(360);
    lblURL->setBuddy(txtURL);
    // The helper is handed only the label, so the buddy has to be set before this call; the same
    // order holds for the two boxes below.
    Accessibility::NameBuddyAfterLabel(lblURL);
    QLabel *lblUser = Controls::NamedLabel(QStringLiteral("lblUser"), QStringLiteral("User &name:"), this);
    txtUser = new QLineEdit(this);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    lblUser->setBuddy(txtUser);
    Accessibility::NameBuddyAfterLabel(lblUser);
    QLabel *lblPassword = Controls::NamedLabel(QStringLiteral("lblPassword"), QStringLiteral("&Password:"), this);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    // Masks only what is drawn: text() still returns the real password, which Test and accept pass
    // on.
    txtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(txtPassword);
    Accessibility::NameBuddyAfterLabel(lblPassword);
    objGrid->addWidget(lblURL, 0, 0);
    objGrid->addWidget(txtURL, 0, 1);
    objGrid->addWidget(lblUser, 1, 0);
    objGrid->addWidget(txtUser, 1, 1);
    objGrid->addWidget(lblPassword, 2, 0);
    objGrid->addWidget(txtPassword, 2, 1);
    objGrid->setColumnStretch(1, 1);
    objLayout->addLayout(objGrid);

    lblWarning = Controls::NamedLabel(QStringLiteral("lblWarning"), QString(), this);
    lblWarning->setWordWrap(true);
    lblWarning->setStyleSheet(QStringLiteral("color: #a00000;"));
    // A hidden label takes no room in the layout, so the dialog shows no gap until UpdateWarning
    // has something to say.
    lblWarning->hide();
    objLayout->addWidget(lblWarning);

    auto *objEvery = new QHBoxLayout;
    QLabel *lblEvery = Controls::NamedLabel(QStringLiteral("lblEvery"), QStringLiteral("Synchronise &every"), this);
    spnMinutes = new QSpinBox(this);
    spnMinutes->setObjectName(QStringLiteral("spnMinutes"));
    // The lower bound of 1 matters beyond this box: SharedPhoneBookSync turns the stored minutes
    // into a timer interval, and an interval of 0 would fire without pause.
    spnMinutes->setRange(1, SharedPhoneBook::kMaxSyncMinutes);
    lblEvery->setBuddy(spnMinutes);
    objEvery->addWidget(lblEvery);
    objEvery->addWidget(spnMinutes);
    objEvery->addWidget(
        Controls::NamedLabel(QStringLiteral("lblMinutes"), QStringLiteral("minutes while Quillsend runs"), this), 1);
    objLayout->addLayout(objEvery);

    auto *objTest = new QHBoxLayout;
    cmdTest = Controls::NamedButton(QStringLiteral("cmdTest"), QStringLiteral("&Test"), this);
    lblTestResult = Controls::NamedLabel(QStringLiteral("lblTestResult"), QString(), this);
    lblTestResult->setWordWrap(true);
    lblTestResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    objTest->addWidget(cmdTest, 0, Qt::AlignTop);
    objTest->addWidget(lblTestResult, 1);
    objLayout->addLayout(objTest);

    auto *objButtons = new QHBoxLayout;
    cmdOK = Controls::NamedButton(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = Controls::NamedButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    objButtons->addStretch(1);
    objButtons->addWidget(cmdOK);
    objButtons->addWidget(cmdCancel);
    objLayout->addLayout(objButtons);

    // OK goes through the override below, so the address is checked and the settings are stored
    // before the dialog can close.
    connect(cmdOK, &QPushButton::clicked, this, &SharedPhoneBookDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &SharedPhoneBookDialog::reject);
    connect(cmdTest, &QPushButton::clicked, this, &SharedPhoneBookDialog::Test);
    connect(txtURL, &QLineEdit::textChanged, this, &SharedPhoneBookDialog::UpdateWarning);
    connect(chkEnabled, &QCheckBox::toggled, this, &SharedPhoneBookDialog::UpdateWarning);
}

SharedPhoneBookDialog::~SharedPhoneBookDialog() = default;

// Can be called again to throw away what was typed, since every box is set afresh and the last
// test result is cleared.
void SharedPhoneBookDialog::Load()
{
    const QString strURL = SharedPhoneBook::URL();
    // With no address stored the box offers the scheme to type on from; accept turns it back into
    // an empty address if nothing is added.
    txtURL->setText(strURL.isEmpty() ? DefaultURL() : strURL);
    txtUser->setText(SharedPhoneBook::User());
    txtPassword->setText(SharedPhoneBook::Password());
    spnMinutes->setValue(SharedPhoneBook::SyncMinutes());
    chkEnabled->setChecked(SharedPhoneBook::Enabled());
    lblTestResult->clear();
    // textChanged comes only when the text really differs, so this direct call brings the warning
    // up to date when the box already held the same address.
    UpdateWarning();
    txtURL->setFocus(Qt::OtherFocusReason);
}

// CheckURL gives the reason an address is refused, or an empty text when it has no objection, so
// the one string decides both the label's text and whether it shows. The warning does not block
// anything; accept makes its own check.
void SharedPhoneBookDialog::UpdateWarning()
{
    const QString strURL = txtURL->text().trimmed();
    // Nothing typed yet past the scheme offered is no fault to point at.
    const QString strWhy = strURL.isEmpty() || strURL == DefaultURL() ? QString() : QSCardDavClient::CheckURL(strURL);
    lblWarning->setText(strWhy);
    lblWarning->setVisible(!strWhy.isEmpty());
}

// Tries the values as typed, stored or not. A failure can come from two places: MakeClient puts
// its reason in strWhy, while Probe leaves its reason in the client's LastError.
void SharedPhoneBookDialog::Test()
{
    QSCardDavClient objClient;
    QString strWhy;
    QSDavCollectionInfo objInfo;
    bool blnOk = false;
    {
        // The request waits in an event loop that keeps the window painted.
        const Toolkit::BusyPointer objBusy;
        // Events are still handled while the request waits, so an enabled button would let a
        // second click start another test inside this one.
        cmdTest->setEnabled(false);
        lblTestResult->setText(QStringLiteral("Reading the address book..."));
        // Probe runs only on a client that MakeClient could set up.
        blnOk = SharedPhoneBook::MakeClient(objClient, txtURL->text(), txtUser->text(), txtPassword->text(), strWhy) &&
                objClient.Probe(objInfo);
        // An empty strWhy here means the client was made and the probe failed, so the reason is
        // fetched from the client.
        if (!blnOk && strWhy.isEmpty())
            strWhy = objClient.LastError();
        cmdTest->setEnabled(true);
    }
    // The busy pointer ended with the block above, before the outcome is written.
    if (!blnOk) {
        lblTestResult->setText(QStringLiteral("Test failed: ") + strWhy);
        return;
    }
    const QString strName = objInfo.strName.isEmpty() ? QStringLiteral("(no name)") : objInfo.strName;
    // A book named "Team" with one card reads: Address book "Team": 1 contact. With 0 or 2 cards
    // the word is "contacts".
    lblTestResult->setText(QStringLiteral("Address book \"%1\": %2 %3.")
                               .arg(strName)
                               .arg(objInfo.lngCards)
                               .arg(objInfo.lngCards == 1 ? QStringLiteral("contact") : QStringLiteral("contacts")));
}

// Leaves the dialog open, with everything typed still in place, whenever the address is refused or
// storing fails.
void SharedPhoneBookDialog::accept()
{
    QString strURL = txtURL->text().trimmed();
    // Keeps the bare scheme from being stored as if it were an address.
    if (strURL == DefaultURL())
        strURL.clear();
    const QString strWhy =
        strURL.isEmpty() ? QStringLiteral("Give the address book's URL.") : QSCardDavClient::CheckURL(strURL);
    // The address has to pass only while synchronising is ticked; with it off, this check lets an
    // empty or unfinished address through to Save.
    if (chkEnabled->isChecked() && !strWhy.isEmpty()) {
        Toolkit::MsgBox(strWhy, Toolkit::Buttons::OK, Toolkit::Icon::Exclamation, windowTitle());
        txtURL->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        // Save comes first, so when it throws, the interval is not stored either.
        SharedPhoneBook::Save(strURL, txtUser->text(), txtPassword->text(), chkEnabled->isChecked());
        SharedPhoneBook::SaveSyncMinutes(spnMinutes->value());
    } catch (const QSError &objError) {
        Toolkit::MsgBox(objError.Description(), Toolkit::Buttons::OK, Toolkit::Icon::Exclamation, windowTitle());
        return;
    }
    // Reached only after both saves went through; the base class ends exec with Accepted, which
    // SharedPhoneBookSync::ShowSettings waits for.
    QDialog::accept();
}
