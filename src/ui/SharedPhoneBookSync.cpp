// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SharedPhoneBookSync.h"

#include "core/Toolkit.h"
#include "messaging/QSSendHistory.h"
#include "messaging/SharedPhoneBook.h"
#include "ui/PhoneBook.h"
#include "ui/SharedPhoneBookDialog.h"
#include "ui/SyncCopiesReport.h"

#include <QApplication>
#include <QTime>

namespace {
// Decides when the shared phone book is synchronised and reports how each run went. The timer, the
// first delayed run and the user's command all enter through SyncNow, which hands the stored
// settings to QSCardDavBackground. That object calls back through the hooks set in the constructor
// and ends in Finished, which writes the status and lists any copies kept. The status may hold
// markup, so error texts pass through Escaped on their way there.
QString Now()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm"));
}

// Turns "a<b" into "a&lt;b", so that an error text cannot be taken for markup beside the link
// Finished adds.
QString Escaped(const QString &strText)
{
    return strText.toHtmlEscaped();
}
} // namespace

SharedPhoneBookSync::SharedPhoneBookSync(PhoneBook &frmPhoneBook)
    : m_frmPhoneBook(frmPhoneBook), m_objBackground(frmPhoneBook.ReadOnlyPhoneBook())
{
    QSCardDavBackground::Hooks objHooks;
    // Asks for a hold while a modal dialog is open or a contact is being edited, because bringing
    // in changes refreshes the lists the user is working over.
    objHooks.fnHold = [this] { return QApplication::activeModalWidget() != nullptr || m_frmPhoneBook.IsEditing(); };
    objHooks.fnAskUpload = [this](qint64 lngCount) {
        // After a "Not Now", runs the user did not start answer no without a box. A run the user
        // started asks again, and its answer replaces the old one.
        if (m_blnUploadDeclined && !m_blnAskedByUser)
            return false;
        const bool blnYes =
            Toolkit::Ask(QStringLiteral("%1 contacts of this phone book are not in the shared address book yet."
                                        "\r\n\r\nUpload them all to the shared address book now?")
                             .arg(lngCount),
                         QStringLiteral("Upload"), QStringLiteral("Not Now"), Toolkit::Icon::Question,
                         QStringLiteral("Shared Phone Book")) == Toolkit::Answer::Yes;
        m_blnUploadDeclined = !blnYes;
        return blnYes;
    };
    objHooks.fnSave = [this](bool blnChanged) {
        // With nothing changed there is no need to rebuild the lists or write the file.
        if (!blnChanged)
            return;
        // The lists show what came in, as after an import.
        m_frmPhoneBook.RefreshGroupList();
        m_frmPhoneBook.RefreshContactList();
        QSPhoneBook &objBook = m_frmPhoneBook.ReadOnlyPhoneBook();
        // A book without a file name has nowhere to be written, so its changes stay in memory.
        if (!objBook.FileName().isEmpty())
            objBook.SavePhoneBook();
    };
    m_objBackground.SetHooks(std::move(objHooks));
    connect(&m_objBackground, &QSCardDavBackground::finished, this, &SharedPhoneBookSync::Finished);
    m_tmrEvery.setObjectName(QStringLiteral("tmrSharedPhoneBook"));
    // Passing false keeps the timer's runs quiet when a sync is already running or the feature is
    // off.
    connect(&m_tmrEvery, &QTimer::timeout, this, [this] { SyncNow(false); });
}

SharedPhoneBookSync::~SharedPhoneBookSync() = default;

void SharedPhoneBookSync::ApplyInterval()
{
    // QTimer counts in milliseconds: 15 minutes become 900000. Setting the interval of a running
    // timer also restarts its countdown.
    m_tmrEvery.setInterval(SharedPhoneBook::SyncMinutes() * 60 * 1000);
}

// The timer runs even while the feature is off, as SyncNow then just returns. The single shot is
// tied to this object and does not fire once it is gone.
void SharedPhoneBookSync::StartTimers(int lngFirstDelayMs)
{
    ApplyInterval();
    m_tmrEvery.start();
    QTimer::singleShot(lngFirstDelayMs, this, [this] { SyncNow(false); });
}

bool SharedPhoneBookSync::SyncNow(bool blnAskedByUser)
{
    if (m_objBackground.Running()) {
        if (blnAskedByUser)
            SetStatus(QStringLiteral("The shared phone book is being synchronised already."));
        return false;
    }
    if (!SharedPhoneBook::Enabled()) {
        if (blnAskedByUser)
            SetStatus(QStringLiteral("The shared phone book is off: Tools, Shared Phone Book... sets it up."));
        return false;
    }
    QSCardDavBackground::Setup objSetup;
    // The settings are read afresh for each run, so a change takes effect with the next sync.
    objSetup.strURL = SharedPhoneBook::URL();
    objSetup.strUser = SharedPhoneBook::User();
    objSetup.strPassword = SharedPhoneBook::Password();
    objSetup.strStore = QSSendHistory::DefaultFileName();
    objSetup.objLimits = m_objLimits;
    QString strWhy;
    // Set only after the checks above, so a call refused because a sync is running cannot change
    // how that sync asks about uploads.
    m_blnAskedByUser = blnAskedByUser;
    // Unlike the two refusals above, a failed start is shown for automatic runs too.
    if (!m_objBackground.Start(objSetup, strWhy)) {
        SetStatus(QStringLiteral("Shared phone book not synchronised: ") + Escaped(strWhy));
        return false;
    }
    SetStatus(QStringLiteral("Synchronising the shared phone book..."));
    return true;
}

void SharedPhoneBookSync::Finished(bool blnOk, const QString &strWhy, const QSSyncReport &objReport)
{
    QString strText;
    if (blnOk) {
        strText = QStringLiteral("Shared phone book in step at ") + Now();
        // With 3 received, 1 removed here and 2 sent, the text ends in "(4 in, 2 out)"; when
        // nothing moved, the brackets are left out.
        if (objReport.lngReceived + objReport.lngRemovedHere + objReport.lngSent + objReport.lngRemovedThere > 0)
            strText += QStringLiteral(" (%1 in, %2 out)")
                           .arg(objReport.lngReceived + objReport.lngRemovedHere)
                           .arg(objReport.lngSent + objReport.lngRemovedThere);
        if (objReport.blnUploadDeclined)
            strText += QStringLiteral("; contacts new here not uploaded");
    } else {
        strText =
            QStringLiteral("Shared phone book not synchronised at ") + Now() + QStringLiteral(": ") + Escaped(strWhy);
    }
    // Stands outside the success branch, so copies made by a run that failed later are listed as
    // well.
    if (!objReport.lstCopies.isEmpty()) {
        strText += QStringLiteral(" &mdash; <a href=\"copies\">%1 kept as my copy</a>").arg(objReport.lstCopies.size());
        // The pointer is null before the first report and again if the window has been destroyed;
        // the phone book window owns it as parent.
        if (!m_frmReport)
            m_frmReport = new SyncCopiesReport(&m_frmPhoneBook);
        m_frmReport->AddCopies(objReport.lstCopies);
        m_frmReport->show();
        m_frmReport->raise();
    }
    SetStatus(strText);
    // Comes last, so whoever listens finds the status text and the report already up to date.
    emit syncFinished(blnOk);
}

void SharedPhoneBookSync::SetStatus(const QString &strText)
{
    m_strStatus = strText;
    m_frmPhoneBook.SetSyncStatus(strText);
}

void SharedPhoneBookSync::ShowReport()
{
    // Opened before any copies were made, the report is simply an empty list.
    if (!m_frmReport)
        m_frmReport = new SyncCopiesReport(&m_frmPhoneBook);
    m_frmReport->show();
    m_frmReport->raise();
    m_frmReport->activateWindow();
}

void SharedPhoneBookSync::ShowSettings()
{
    SharedPhoneBookDialog dlgSettings(&m_frmPhoneBook);
    dlgSettings.Load();
    // Has to be read before exec, because OK overwrites the stored setting.
    const bool blnWasOn = SharedPhoneBook::Enabled();
    if (dlgSettings.exec() != QDialog::Accepted)
        return;
    ApplyInterval();
    // Off at start-up, the syncs every few minutes begin once it is turned on.
    if (SharedPhoneBook::Enabled() && !m_tmrEvery.isActive()) {
        m_tmrEvery.start();
    }
    // Only a switch from off to on syncs at once; other changes wait for the next run. An earlier
    // "Not Now" is forgotten, so later automatic runs may ask about the upload again.
    if (SharedPhoneBook::Enabled() && !blnWasOn) {
        m_blnUploadDeclined = false;
        SyncNow(true);
    }
}
