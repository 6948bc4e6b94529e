// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"

#include "QSTestGateway.h"
#include "ScriptedToolkit.h"
#include "SendingWindows.h"
#include "TestFolders.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

// Contacts to send to, kept alive with the list that holds them.
struct TestRecipients
{
    std::vector<QSContactPtr> Contacts;
    QSContactList List;
};

// A list "Friends" of the given (name, mobile as typed) contacts, in order.
std::unique_ptr<TestRecipients> MakeRecipients(const std::vector<std::pair<QString, QString>> &aContacts);

// A test gateway listening on loopback with one account, and the program
// pointed at it; nothing when it cannot listen.
std::unique_ptr<QSTestGateway> StartGateway(const QString &strUser, const QString &strPassword, qint32 lngBalance);
// Points the program's gateway address at objGateway.
void UseGateway(const QSTestGateway &objGateway);
// Stores the account the program signs in with, as the account window does.
void UseAccount(const QString &strUser, const QString &strPassword);

// What the tests that send through the real post and results windows share:
// their own folders, a scripted toolkit, a test gateway with one account and
// a balance of 100, and the windows.
class SendingTest
{
protected:
    // Fails the test when the gateway cannot listen.
    void StartSending(const QString &strUser, const QString &strPassword);
    // Fails the test when a scripted answer was left unused.
    void StopSending();

    std::unique_ptr<TestFolders> m_objFolders;
    std::unique_ptr<ScriptedToolkit> m_objToolkit;
    std::unique_ptr<QSTestGateway> m_objGateway;
    std::unique_ptr<SendingWindows> m_objWindows;
};
