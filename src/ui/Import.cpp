// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Import.h"

#include "core/QSError.h"
#include "core/Settings.h"
#include "core/Toolkit.h"
#include "core/Utils.h"
#include "messaging/ServerAddress.h"
#include "phonebook/QSPhoneBook.h"
#include "ui/Controls.h"
#include "ui/Icons.h"
#include "ui/PhoneBook.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets the user pick a contact file and reads its whole text for the caller. Each showing loads
// the remembered path and position from the settings, Browse changes the path, and
// UpdateFileDisplay keeps the title box and the OK button in step with it. OK goes through
// LoadImportFile, and only when the text has been read and stored does the dialog count as not
// canceled. A successful OK, Cancel and the title bar's close button all end in done(), where the
// window is unloaded and the path written back. Nothing here parses the text.
const QString kSection = QStringLiteral("Import Contacts");
const QString kFileKey = QStringLiteral("FileName");
const QString kNoFile = QStringLiteral("Please browse for a file");

int Px(double dblTwips)
{
    return Toolkit::TwipsToPixels(dblTwips);
}

} // namespace

// Builds the widgets once for the object's life; the settings are read later, by FormLoad. The
// UpdateFileDisplay call at the end sets the state of OK from the path, which is still empty at
// that point.
Import::Import(QWidget *objParent)
    : QDialog(objParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Import"));
    setWindowTitle(QStringLiteral("Import Contacts from CSV File"));
    setModal(true);

    auto *imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setPixmap(Icons::Named(QStringLiteral("spreadsheet")).pixmap(32, 32));
    auto *lblHelp = new QLabel(QStringLiteral("You can import contacts from text files and Excel CSV files. Each line "
                                              "should contain a mobile and optionally a name."),
                               this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setWordWrap(true);
    // A wrapped label in a fixed-size dialog needs a width to wrap at.
    lblHelp->setFixedWidth(Px(4800));

    auto *lblFilePrompt = new QLabel(QStringLiteral("File to import:"), this);
    lblFilePrompt->setObjectName(QStringLiteral("lblFilePrompt"));
    txtFileTitle = new QLineEdit(kNoFile, this);
    txtFileTitle->setObjectName(QStringLiteral("txtFileTitle"));
    // Only a display: the chosen path is kept apart and never read back from here.
    txtFileTitle->setReadOnly(true);
    txtFileTitle->setFocusPolicy(Qt::NoFocus);
    QPalette objGrey = txtFileTitle->palette();
    objGrey.setColor(QPalette::Base, objGrey.color(QPalette::Window));
    txtFileTitle->setPalette(objGrey);
    auto *cmdBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));

    auto *lblHelpLink = new QLabel(QStringLiteral("<a href=\"help\">More help</a>"), this);
    lblHelpLink->setObjectName(QStringLiteral("lblHelpLink"));
    // Keyboard access makes the label take the focus, so the help link can be reached without a
    // mouse.
    lblHelpLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto *cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *objTop = new QHBoxLayout;
    objTop->addWidget(imgIcon, 0, Qt::AlignTop);
    objTop->addWidget(lblHelp, 1);
    auto *objFile = new QHBoxLayout;
    objFile->addWidget(lblFilePrompt);
    objFile->addWidget(txtFileTitle, 1);
    objFile->addWidget(cmdBrowse);
    auto *objButtons = new QHBoxLayout;
    objButtons->addWidget(lblHelpLink);
    objButtons->addStretch(1);
    objButtons->addWidget(cmdOK);
    objButtons->addWidget(cmdCancel);
    auto *objLayout = new QVBoxLayout(this);
    objLayout->addLayout(objTop);
    objLayout->addLayout(objFile);
    objLayout->addLayout(objButtons);
    // Fixed size: only the position is stored.
    objLayout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdBrowse, &QPushButton::clicked, this, &Import::BrowseClicked);
    // These are the overrides below, so the file is read before the base class gets to close the
    // dialog.
    connect(cmdOK, &QPushButton::clicked, this, &Import::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &Import::reject);
    connect(lblHelpLink, &QLabel::linkActivated, this, &Import::HelpLinkClicked);
    UpdateFileDisplay();
}

Import::~Import() = default;

// Show events also come when a minimised window is restored; m_blnLoaded keeps those from putting
// the stored path over one just chosen.
void Import::showEvent(QShowEvent *objEvent)
{
    if (!m_blnLoaded)
        FormLoad();
    QDialog::showEvent(objEvent);
}

void Import::FormLoad()
{
    m_blnLoaded = true;
    Controls::LoadFormPosition(this);
    m_strFileName = Settings::GetSetting(kSection, kFileKey, QString());
    // A loaded window starts from its design text, as the display keeps
    // whatever it shows when the stored path has no file name.
    txtFileTitle->setText(kNoFile);
    UpdateFileDisplay();
    // Set again at each load, or a dialog once closed with OK would still report success while it
    // is shown the next time.
    m_blnCanceled = true;
}

// Runs from done() for OK and Cancel alike, and clears m_blnLoaded so that the next showing reads
// the settings again.
void Import::FormUnload()
{
    m_blnLoaded = false;
    Controls::SaveFormPosition(this);
    try {
        Settings::SaveSetting(kSection, kFileKey, m_strFileName);
    } catch (const QSError &) {
        // Offering the file again next time is a convenience; the dialog must close.
    }
}

// OK is enabled exactly when the path yields a file title. Without one the box keeps its old text,
// which is why FormLoad resets the text first.
void Import::UpdateFileDisplay()
{
    const QString strFileTitle = Utils::FileTitle(m_strFileName);
    if (!strFileTitle.isEmpty())
        txtFileTitle->setText(strFileTitle);
    cmdOK->setEnabled(!strFileTitle.isEmpty());
}

void Import::BrowseClicked()
{
    // Without a file chosen before, or with its folder gone, the dialog
    // starts where the user keeps documents, not in the working folder.
    QString strOffered = m_strFileName;
    // With "/data/lists/new.csv" remembered and "/data/lists" removed, the default folder is
    // offered instead. The slash added at the end tells AskImportContactsFilename that this is a
    // folder and not a file.
    if (strOffered.isEmpty() || !QFileInfo(QFileInfo(strOffered).absolutePath()).isDir())
        strOffered = PhoneBook::DefaultFileFolder() + QLatin1Char('/');
    bool blnChosen = false;
    const QString strChosen = PhoneBook::AskImportContactsFilename(strOffered, &blnChosen);
    // The returned text cannot show a cancel, as it is then the name that was offered, possibly
    // just the folder. The flag decides, and the earlier path stays.
    if (!blnChosen)
        return;
    m_strFileName = strChosen;
    UpdateFileDisplay();
    // Browse would otherwise keep the focus, and Enter would open the file dialog again.
    if (cmdOK->isEnabled())
        cmdOK->setFocus(Qt::OtherFocusReason);
}

// Returns true only with text in hand. On a failure the user is told why, except for an empty
// path, and m_strContactData keeps what an earlier OK read.
bool Import::LoadImportFile()
{
    if (m_strFileName.isEmpty())
        return false;
    QString strText;
    try {
        strText = QSPhoneBook::ReadContactFile(m_strFileName);
    } catch (const QSError &objError) {
        Toolkit::MsgBox(QStringLiteral("The selected file cannot not be opened: ") + objError.Description() +
                            QStringLiteral("\r\n\r\nPlease ensure the file is not in use in another application, and "
                                           "try again."),
                        Toolkit::Buttons::OK, Toolkit::Icon::Exclamation, QStringLiteral("File not available"));
        return false;
    }
    if (strText.isEmpty()) {
        Toolkit::MsgBox(QStringLiteral("The selected file was empty."), Toolkit::Buttons::OK,
                        Toolkit::Icon::Exclamation, QStringLiteral("File empty"));
        return false;
    }
    m_strContactData = strText;
    return true;
}

void Import::HelpLinkClicked()
{
    Toolkit::OpenDocument(ServerAddress::BaseURL() + QStringLiteral("/quillsend/help_importing.html"));
}

// When the file cannot be read or is empty, the dialog stays open so that another can be chosen.
// The flag is cleared before the base call, as that call closes the dialog through done().
void Import::accept()
{
    if (!LoadImportFile())
        return;
    m_blnCanceled = false;
    QDialog::accept();
}

void Import::reject()
{
    m_blnCanceled = true;
    QDialog::reject();
}

// QDialog's accept() and reject() both come through here, which makes it the one place to unload.
// The check keeps a second call from saving again.
void Import::done(int lngResult)
{
    if (m_blnLoaded)
        FormUnload();
    QDialog::done(lngResult);
}
