// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSMessage.h"
#include "phonebook/QSContactList.h"

#include <QMainWindow>
#include <QPointer>

class AccountDetails;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSAfterFirstFrame;
class QSContactList;
class QSPhoneBook;
class QSRecipientsModel;
class QStatusBar;

// The main window, where messages are written and sent. It reads the phone
// book through the phone book window object and the account through the
// account dialog object; closing it ends the program.
class Compose : public QMainWindow
{
    Q_OBJECT

public:
    explicit Compose(QWidget *objParent = nullptr);
    ~Compose() override;

    // What a send made in the background did, in the status text.
    void ShowSendStatus(const QString &strText) { SetStatus(strText); }
    void ShowHistory();

signals:
    // The recipient list is full after the first show, and the window takes
    // input from now on.
    void inputReady();

protected:
    bool event(QEvent *objEvent) override;
    bool eventFilter(QObject *objWatched, QEvent *objEvent) override;
    void closeEvent(QCloseEvent *objEvent) override;

private:
    void BuildControls();
    void BuildMenus();
    void FormLoad();
    void FormResize();

    void FillRecipients(const QSPhoneBook &objPhoneBook);
    void FillRecipientsIfStale();
    AccountDetails &Account();
    void RecipientTextChanged();
    void TextMessageChanged();
    void TrimToMaxLength();
    // The box's text with every line break as CR LF, as the message counts it.
    QString TextMessage() const;
    void SetTextMessage(const QString &strText);
    void UpdateCharacterCount();
    // The status width that shows every status text whole.
    int LongestStatusWidth() const;
    // Who the "To:" box names, found without asking anything: none when it
    // names no one yet.
    QSContactList NamedRecipients() const;
    void InsertField(QStringView strField);
    void PreviewTexts();
    void SetStatus(const QString &strText);
    void ShowBalance();
    void SendCommand();
    void SendLaterCommand();
    // Asks for an account where there is none; false when the user gave none.
    bool EnsureAccount();
    bool ResolveRecipient(QSContactList &objRecipients);
    void ShowPhoneBook();
    // false when the dialog was cancelled.
    bool ShowAccount();
    void ShowAbout();
    void OnlineHelp();
    void FirstShow();
    void SaveMessageText();
    void LoadMessageText();

    QSMessage m_objMessage;
    bool m_blnAutoComplete = false;
    bool m_blnResized = false;     // the first resize has run FirstShow
    bool m_blnSettingText = false; // the handler itself is changing the message box
    int m_lngChangePos = 0;        // where the message box's last change began
    int m_lngChangeAdded = 0;      // and how much it put in

    // The phone book the recipient list was last filled from (null once it
    // ends), and whether it changed since.
    QPointer<QSPhoneBook> m_objRecipientsFrom;
    bool m_blnRecipientsStale = true;
    QSAfterFirstFrame *m_objFirstFrame = nullptr;

    AccountDetails *m_dlgAccount = nullptr;
    QSRecipientsModel *m_objRecipients = nullptr;

    QWidget *m_picClient = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *cboTo = nullptr;
    QPushButton *cmdPhoneBook = nullptr;
    QPlainTextEdit *txtTextMessage = nullptr;
    QLabel *StatusBar = nullptr;
    QPushButton *cmdSend = nullptr;
    QStatusBar *StatusBarResizer = nullptr;
    QMenu *mnuFile = nullptr;
    QAction *mnuSend = nullptr;
    QAction *mnuSendLater = nullptr;
};
