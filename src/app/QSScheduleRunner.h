// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/ScheduledSending.h"

#include <QObject>
#include <QString>
#include <QTimer>

// The window program's side of the scheduled sends: at start it asks about
// the missed ones; then, at each due time, it posts quietly through the same
// send order as Compose, with no window in front of the user, and tells the
// outcome on the desktop and in Compose's status.
class QSScheduleRunner : public QObject
{
    Q_OBJECT

public:
    explicit QSScheduleRunner(QObject *objParent = nullptr);

    // Asks about the missed sends now, then looks for due ones every interval.
    void Start(int lngIntervalMs = 15000);
    // Sends what is due now; skipped while the user is in a dialog or a send is running.
    void SendDueNow();

signals:
    void statusChanged(const QString &strText);
    // The user asked the notification for the results.
    void resultsRequested();

private slots:
    void OnActionInvoked(uint lngID, const QString &strAction);

private:
    // false, after telling it once, when a send is due but the do-not-text list cannot be read.
    bool HoldForList();
    void Tell(const ScheduledSending::Sent &objSent);
    void Notify(const QString &strBody);

    QTimer m_tmrDue;
    bool m_blnBusy = false;
    // The do-not-text list's refusal last told, so each minute does not tell it again.
    QString m_strToldListProblem;
    QList<quint32> m_aNotifications;
};
