// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/QSImportReport.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSPhoneBook;
class QTreeWidget;

// What an import found, shown before any of it joins the phone book: the
// first contacts as they will be stored, how many were found and skipped,
// and why each skipped line was. OK imports, Cancel leaves the phone book as
// it was. The user sees where the contacts will go, and may put them into
// the file's own groups as well.
class ImportPreview : public QDialog
{
    Q_OBJECT

public:
    // Rows shown in the list; the counts cover the whole file.
    static constexpr int kPreviewRows = 50;

    // strGroupName is the new group every contact goes into; objInto is the
    // phone book they join, whose groups of the file's names are used.
    ImportPreview(const QSPhoneBook &objContacts, const QSImportReport &objReport, const QSPhoneBook &objInto,
                  const QString &strGroupName, QWidget *objParent = nullptr);
    ~ImportPreview() override;

    // The user wants the contacts in the file's own groups as well.
    bool IntoFileGroups() const;

private:
    void UpdateDestination();

    QString m_strGroupName;
    QString m_strFileGroups;      // the file's groups as the destination names them
    bool m_blnFileGroups = false; // the file has groups with members
    QCheckBox *chkFileGroups = nullptr;
    QLabel *lblDestination = nullptr;
    QLabel *lblSummary = nullptr;
    QLabel *lblOtherNumbers = nullptr;
    QTreeWidget *lvwPreview = nullptr;
    QLabel *lblSkipped = nullptr;
    QPlainTextEdit *txtSkipped = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
