// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/QSGroupList.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The modal dialog that picks one group from a list. The phone book window
// keeps one for the whole run: OK and Cancel only hide it, and the group last
// chosen is offered again next time.
//
// Use: ActionTitle, Populate, SetChosenGroupID, exec(); then read Cancel()
// and ChosenGroupID().
class ChooseGroup : public QDialog
{
    Q_OBJECT

public:
    explicit ChooseGroup(QWidget *objParent = nullptr);
    ~ChooseGroup() override;

    void ActionTitle(const QString &strAction);
    // One entry per group, in the list's order, then the remembered choice.
    void Populate(const QSGroupList &objGroupList);
    // Selects the first entry carrying the ID, or the first entry when none does.
    void SetChosenGroupID(qint32 lngGroupID);
    // 0 when no entry is selected.
    qint32 ChosenGroupID() const;
    bool Cancel() const { return m_blnCancel; }
    qint32 DefaultGroupID() const { return m_lngDefaultGroupID; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *objEvent) override;
    void closeEvent(QCloseEvent *objEvent) override;

private:
    bool m_blnCancel = true;
    qint32 m_lngDefaultGroupID = 0;
    bool m_blnLoaded = false; // the saved position was applied

    QLabel *lblGroupPrompt = nullptr;
    QComboBox *cboGroup = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
