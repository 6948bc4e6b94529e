// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSMessageRequest.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSHistoryModel;
class QSSendHistory;
class QTreeView;
class QTreeWidget;

// The history of what was sent: the sends newest first, a search by text,
// name or number, one send's messages with their results, saving those as
// the send results window saves them, and sending again to the failed.
class History final : public QDialog
{
    Q_OBJECT

public:
    explicit History(QWidget *objParent = nullptr);
    // Shows the history in objHistory (the shared one by default), for tests and benchmarks.
    History(QSSendHistory &objHistory, QWidget *objParent = nullptr);

    void done(int lngResult) override;

protected:
    void showEvent(QShowEvent *objEvent) override;

private:
    void BuildControls();
    void SearchChanged(const QString &strText);
    void ShowSend();
    void SelectNewest();
    void ExportClicked();
    void SendAgainClicked();

    QSSendHistory &m_objHistory;
    QSHistoryModel *m_objModel = nullptr;
    QSMessageRequests m_aShown; // the messages of the send on show
    bool m_blnLayoutLoaded = false;

    QLabel *lblSearch = nullptr;
    QLineEdit *txtSearch = nullptr;
    QTreeView *lvwSends = nullptr;
    QLabel *lblSend = nullptr;
    QTreeWidget *lvwMessages = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdSendAgain = nullptr;
    QPushButton *cmdClose = nullptr;
};
