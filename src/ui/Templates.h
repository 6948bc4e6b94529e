// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSSavedTexts.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Tools ▸ Templates: texts saved under a name. Saves Compose's text, renames
// and deletes saved ones, and hands back the one chosen for insertion.
class Templates : public QDialog
{
    Q_OBJECT

public:
    // strCurrentText: Compose's text as it would be sent.
    explicit Templates(const QString &strCurrentText, QWidget *objParent = nullptr);
    ~Templates() override;

    // The text chosen with Insert; none when the dialog was closed otherwise.
    const std::optional<QString> &ChosenText() const { return m_strChosen; }

    void SaveCommand();
    void InsertCommand();
    void RenameCommand();
    void DeleteCommand();

private:
    void Fill(const QString &strSelect);
    QString SelectedName() const;
    void SelectionChanged();
    void Tell(const QString &strText);

    QSSavedTexts m_objTexts;
    QString m_strCurrent;
    std::optional<QString> m_strChosen;

    QListWidget *lstTexts = nullptr;
    QPlainTextEdit *txtPreview = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdInsert = nullptr;
    QPushButton *cmdRename = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdClose = nullptr;
};
