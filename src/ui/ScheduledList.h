// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

// The sends waiting for their time, and those that need the user (failed,
// missed, interrupted): each one's time, recipients, text and state, with
// Send Now, Cancel and Change Time.
class ScheduledList final : public QDialog
{
    Q_OBJECT

public:
    explicit ScheduledList(QWidget *objParent = nullptr);

    // Reads the list again from the store.
    void Refresh();

private:
    qint64 CurrentID() const;
    void SendNowClicked();
    void CancelClicked();
    void ChangeTimeClicked();
    void SelectionChanged();
    void TellTaken();

    QTreeWidget *lvwScheduled = nullptr;
    QPushButton *cmdSendNow = nullptr;
    QPushButton *cmdCancelSend = nullptr;
    QPushButton *cmdChangeTime = nullptr;
    QPushButton *cmdClose = nullptr;
};
