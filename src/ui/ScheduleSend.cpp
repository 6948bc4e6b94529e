// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ScheduleSend.h"

#include "core/Toolkit.h"
#include "messaging/QSClock.h"
#include "messaging/ScheduledSending.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Asks for a date and time in a given zone and returns the moment chosen. Ask runs the dialog
// modally; OK leads to accept(), which converts and checks the typed time and closes the dialog
// only if there is no refusal. Cancelling gives nullopt.
ScheduleSend::ScheduleSend(QWidget *objParent, const QDateTime &objOffered, const QTimeZone &objZone)
    : QDialog(objParent), m_objZone(objZone)
{
    setObjectName(QStringLiteral("ScheduleSend"));
    setWindowTitle(QStringLiteral("Send Later"));
    auto *objLayout = new QVBoxLayout(this);
    auto *lblWhen = new QLabel(QStringLiteral("&Send at:"), this);
    lblWhen->setObjectName(QStringLiteral("lblWhen"));
    objLayout->addWidget(lblWhen);
    dtpWhen = new QDateTimeEdit(this);
    dtpWhen->setObjectName(QStringLiteral("dtpWhen"));
    dtpWhen->setCalendarPopup(true);
    dtpWhen->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    // With an offer of 12:00 UTC and a zone two hours ahead, the edit shows 14:00.
    const QDateTime objLocal = objOffered.toTimeZone(objZone);
    // The edit holds the wall-clock time as the user reads it; the zone is applied on OK.
    dtpWhen->setDateTime(QDateTime(objLocal.date(), objLocal.time()));
    lblWhen->setBuddy(dtpWhen);
    objLayout->addWidget(dtpWhen);
    auto *objButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    objButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    objButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(objButtons, &QDialogButtonBox::accepted, this, &ScheduleSend::accept);
    connect(objButtons, &QDialogButtonBox::rejected, this, &ScheduleSend::reject);
    objLayout->addWidget(objButtons);
}

void ScheduleSend::accept()
{
    const QDateTime objTyped = dtpWhen->dateTime();
    // Rebuilt from hour and minute, as the display format hides seconds: 14:30:45 becomes
    // 14:30:00.
    const std::optional<QDateTime> objMoment = ScheduledSending::FromLocal(
        objTyped.date(), QTime(objTyped.time().hour(), objTyped.time().minute()), m_objZone);
    // A missing moment is passed as an invalid QDateTime. The dereference below relies on Refusal
    // returning a text for it.
    const QString strRefusal = ScheduledSending::Refusal(objMoment.value_or(QDateTime()), QSClock::NowUtc());
    if (!strRefusal.isEmpty()) {
        Toolkit::MsgBox(strRefusal, Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
        dtpWhen->setFocus();
        // Without the base accept() the dialog stays open, with the typed time kept for
        // correction.
        return;
    }
    // Stored before the base accept() ends exec(), after which Ask reads it.
    m_objChosen = *objMoment;
    QDialog::accept();
}

std::optional<QDateTime> ScheduleSend::Ask(QWidget *objParent, const QDateTime &objOffered, const QTimeZone &objZone)
{
    ScheduleSend dlgSchedule(objParent, objOffered, objZone);
    if (dlgSchedule.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlgSchedule.Chosen();
}
