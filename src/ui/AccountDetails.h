// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpinBox;

// The modal dialog that edits the gateway account, and the program's one
// accessor for the "Account" settings: the three properties read and write
// the settings store at every access, so they also work while the dialog is
// not shown (the Compose window reads them before every send).
//
// The user name and the password are stored while the user types; Cancel
// does not restore them. The reply-to address is stored only by OK.
class AccountDetails : public QDialog
{
    Q_OBJECT

public:
    explicit AccountDetails(QWidget *objParent = nullptr);
    ~AccountDetails() override;

    QString Username() const;
    void SetUsername(const QString &strUsername);
    // Kept protected in the store; "" when the stored value cannot be decrypted.
    QString Password() const;
    void SetPassword(const QString &strPassword);
    QString ReplyEmailAddress() const;
    void SetReplyEmailAddress(const QString &strReplyEmailAddress);

    // Opens the ordering page for the stored user name and reply-to address.
    void BuyMessages();

    // The text txtEmail shows while no address is stored: "e.g. " and the example address.
    static QString EmailHint();

    void accept() override;

protected:
    void showEvent(QShowEvent *objEvent) override;
    bool eventFilter(QObject *objWatched, QEvent *objEvent) override;

private:
    void FormLoad();
    void UserNameChanged(const QString &strText);
    void PasswordChanged(const QString &strText);
    void GetBalanceClicked();
    void OpenAccountClicked();
    // Runs a store write; a store that cannot be written is reported, and false returned.
    template <typename Fn> bool Stored(Fn fnWrite);

    bool m_blnLoading = false;
    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QLineEdit *txtEmail = nullptr;
    QSpinBox *spnAskAbove = nullptr;
    QPushButton *cmdBuyMessages = nullptr;
    QPushButton *cmdBalance = nullptr;
    QPushButton *cmdOpenAccount = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
