#pragma once

#include "phonebook/QSImportReport.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSPhoneBook;
class QTreeWidget;

// What an import found, shown before any of it joins the phone book: the
// first contacts as they will be stored, how many were found and skipped,
// and why each skipped line was. OK imports, Cancel leaves the phone book as
// it was.
class ImportPreview : public QDialog
{
    Q_OBJECT

public:
    // Rows shown in the list; the counts cover the whole file.
    static constexpr int kPreviewRows = 50;

    ImportPreview(const QSPhoneBook &objContacts, const QSImportReport &objReport, QWidget *objParent = nullptr);
    ~ImportPreview() override;

private:
    QLabel *lblSummary = nullptr;
    QLabel *lblOtherNumbers = nullptr;
    QTreeWidget *lvwPreview = nullptr;
    QLabel *lblSkipped = nullptr;
    QPlainTextEdit *txtSkipped = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
