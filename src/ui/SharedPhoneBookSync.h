// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSCardDavBackground.h"
#include "ui/SyncCopiesReport.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class PhoneBook;

// The window program's syncs of the shared phone book: once soon after
// start-up, every few minutes while the program runs, and on Tools ▸
// "Synchronise Now"; never two at once. Each runs in the background (the
// windows keep taking input); its outcome is brought into the phone book
// only while no dialog is open over it, and saved as any edit is. How the
// last sync went shows on the phone book window's status bar, a failure
// included; contacts kept as "<name> (my copy)" are listed in a report
// window shown once for each sync that made some.
class SharedPhoneBookSync : public QObject
{
    Q_OBJECT

public:
    explicit SharedPhoneBookSync(PhoneBook &frmPhoneBook);
    ~SharedPhoneBookSync() override;

    // Syncs lngFirstDelayMs from now, and then every few minutes.
    void StartTimers(int lngFirstDelayMs);
    // Starts a sync; false when none was started (the status bar says why
    // when the user asked).
    bool SyncNow(bool blnAskedByUser = true);
    // Tools ▸ "Shared Phone Book...": the settings dialog; a sync follows
    // when it was turned on.
    void ShowSettings();
    void ShowReport();

    bool Running() const { return m_objBackground.Running(); }
    bool HoldingOutcome() const { return m_objBackground.Holding(); }
    SyncCopiesReport *Report() const { return m_frmReport; }
    QString StatusText() const { return m_strStatus; }
    int IntervalMs() const { return m_tmrEvery.interval(); }
    // Tests shorten the requests' bounds.
    void SetLimits(const QSDavRequest::Limits &objLimits) { m_objLimits = objLimits; }

signals:
    void syncFinished(bool blnOk);

private:
    void Finished(bool blnOk, const QString &strWhy, const QSSyncReport &objReport);
    void SetStatus(const QString &strText);
    void ApplyInterval();

    PhoneBook &m_frmPhoneBook;
    QSCardDavBackground m_objBackground;
    QTimer m_tmrEvery;
    QPointer<SyncCopiesReport> m_frmReport;
    QString m_strStatus;
    QSDavRequest::Limits m_objLimits;
    bool m_blnAskedByUser = false;
    // Declined once, a large upload is not asked about again by the syncs
    // that run by themselves: only "Synchronise Now" asks again.
    bool m_blnUploadDeclined = false;
};
