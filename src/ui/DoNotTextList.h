// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSDoNotText.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

// Tools ▸ Do Not Text List: the numbers every send leaves out, with the name
// of the contact holding each where the phone book has one. Removes the
// chosen numbers and imports more from a text or CSV file.
class DoNotTextList : public QDialog
{
    Q_OBJECT

public:
    // The contact's name for an international number, "" when none has it.
    using NameOf = std::function<QString(const QString &strInternational)>;

    explicit DoNotTextList(NameOf fnNameOf, QWidget *objParent = nullptr);
    ~DoNotTextList() override;

    // Whether the list was changed while the dialog was open.
    bool Changed() const { return m_blnChanged; }

    void RemoveCommand();
    void ImportCommand();

    // What an import tells: what was added, already there and skipped.
    static QString ImportReport(const QSDoNotText::ImportResult &objResult);

private:
    void Fill();
    void SelectionChanged();

    QSDoNotText m_objList;
    NameOf m_fnNameOf;
    bool m_blnReadable = false;
    bool m_blnChanged = false;

    QTreeWidget *lvwNumbers = nullptr;
    QLabel *lblCount = nullptr;
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdRemove = nullptr;
    QPushButton *cmdClose = nullptr;
};
