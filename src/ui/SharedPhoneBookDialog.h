// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The shared phone book's settings: the address book's URL, the user name
// and password (kept protected as the account's password is), how often to
// sync, and on/off. Test reads the address book's name and size with what is
// typed, before anything is stored; OK stores it all.
class SharedPhoneBookDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SharedPhoneBookDialog(QWidget *objParent = nullptr);
    ~SharedPhoneBookDialog() override;

    // Fills the boxes from the settings.
    void Load();
    // Reads the address book with the boxes' values; the outcome shows below them.
    void Test();
    void accept() override;

    static QString DefaultURL() { return QStringLiteral("https://"); }

private:
    void UpdateWarning();

    QCheckBox *chkEnabled = nullptr;
    QLineEdit *txtURL = nullptr;
    QLineEdit *txtUser = nullptr;
    QLineEdit *txtPassword = nullptr;
    QSpinBox *spnMinutes = nullptr;
    QLabel *lblWarning = nullptr;
    QLabel *lblTestResult = nullptr;
    QPushButton *cmdTest = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
