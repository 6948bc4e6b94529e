// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/QSPhoneBook.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The modal dialog that creates or edits one contact: name, country, mobile
// number and groups. On OK it writes the values and memberships into the
// contact; Cancel and the close box leave everything as it was.
//
// Use: Setup, then exec() only when Setup returned true; the contact was
// written exactly when exec() returned QDialog::Accepted (Canceled() is then
// false). Setup returns false, after telling the user, when no countries
// are loaded: nothing can be entered then.
class ContactProperties : public QDialog
{
    Q_OBJECT

public:
    explicit ContactProperties(QWidget *objParent = nullptr);
    ~ContactProperties() override;

    bool Setup(QSContact &objContact, QSPhoneBook &objPhoneBook, bool blnIsNew, const QString &strInitialName,
               const QString &strInitialUserMobile);
    void SetupTitle(bool blnIsNew);
    bool Canceled() const { return m_blnCanceled; }

    void accept() override;
    void reject() override;
    void done(int lngResult) override;

protected:
    bool eventFilter(QObject *objWatched, QEvent *objEvent) override;

private:
    bool FormLoad();
    void SelectCountry(qint16 intCountryCode);
    qint16 SelectedCountryCode() const;
    bool SelectedCountryGuaranteed() const;
    void UpdateInternationalFormat();
    void CountryChanged();
    void SplitInternationalNumber();
    void GroupClicked(QTreeWidgetItem *objItem);
    void GroupDoubleClicked();
    void GuaranteeInfoClicked();
    void ShowInvalid(QLineEdit *txtField, const QString &strMessage);

    QSContact *m_objContact = nullptr;
    QSPhoneBook *m_objPhoneBook = nullptr;
    bool m_blnCanceled = false;
    qint16 m_intLastClickedRow = 0; // 1-based; outside 1 to the row count means none

    QLineEdit *txtName = nullptr;
    QTabWidget *tabPropertyPages = nullptr;
    QComboBox *cboCountryCode = nullptr;
    QLineEdit *txtMobile = nullptr;
    QLineEdit *txtInternationalMobile = nullptr;
    QWidget *fraGuarantee[2] = {nullptr, nullptr};
    QTreeWidget *lvwGroups = nullptr;
};
