// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QDialog>
#include <QTimeZone>
#include <optional>

class QDateTimeEdit;

// Asks when a send is to go: a local date and time in the zone given, the
// next full hour offered; a time gone by, or one the clocks skip, is refused
// and the dialog stays open.
class ScheduleSend : public QDialog
{
    Q_OBJECT

public:
    ScheduleSend(QWidget *objParent, const QDateTime &objOffered, const QTimeZone &objZone);

    // The moment chosen (UTC), once accepted.
    QDateTime Chosen() const { return m_objChosen; }
    void accept() override;

    // Shows the dialog; none when the user cancelled.
    static std::optional<QDateTime> Ask(QWidget *objParent, const QDateTime &objOffered, const QTimeZone &objZone);

private:
    QDateTimeEdit *dtpWhen = nullptr;
    QTimeZone m_objZone;
    QDateTime m_objChosen;
};
