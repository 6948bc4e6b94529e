// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SendFixtures.h"

#include "core/PasswordStore.h"
#include "core/Settings.h"

#include <QTest>

// Builds the recipients, gateway and stored settings a sending test needs, and starts and stops
// the state such tests share. StartSending makes the folders first, so that the gateway address
// StartGateway saves lands in them, and the windows last. It does not call UseAccount; a test that
// needs a stored account does so itself.
std::unique_ptr<TestRecipients> MakeRecipients(const std::vector<std::pair<QString, QString>> &aContacts)
{
    auto objRecipients = std::make_unique<TestRecipients>();
    for (const auto &[strName, strMobile] : aContacts) {
        QSContactPtr objContact = QSContact::Create();
        objContact->SetName(strName);
        objContact->SetUserMobile(strMobile);
        objRecipients->List.Add(*objContact);
        objRecipients->Contacts.push_back(objContact);
    }
    objRecipients->List.SetName(QStringLiteral("Friends"));
    return objRecipients;
}

std::unique_ptr<QSTestGateway> StartGateway(const QString &strUser, const QString &strPassword, qint32 lngBalance)
{
    auto objGateway = std::make_unique<QSTestGateway>();
    objGateway->AddAccount(strUser, strPassword, lngBalance);
    if (!objGateway->Listen())
        return nullptr;
    UseGateway(*objGateway);
    return objGateway;
}

void UseGateway(const QSTestGateway &objGateway)
{
    Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"), objGateway.BaseURL());
}

void UseAccount(const QString &strUser, const QString &strPassword)
{
    Settings::SaveSetting(QStringLiteral("Account"), QStringLiteral("Username"), strUser);
    PasswordStore::Write(QStringLiteral("Account"), QStringLiteral("Password"), strPassword);
}

void SendingTest::StartSending(const QString &strUser, const QString &strPassword)
{
    m_objFolders = std::make_unique<TestFolders>();
    m_objToolkit = std::make_unique<ScriptedToolkit>();
    m_objGateway = StartGateway(strUser, strPassword, 100);
    // QVERIFY returns from this function only: after a failure no windows are made, and the caller
    // runs on unless it checks.
    QVERIFY(m_objGateway);
    m_objWindows = std::make_unique<SendingWindows>(2000);
}

void SendingTest::StopSending()
{
    // The windows go first, because their destructor flushes the send history, which still needs
    // the folders and may show notices through the toolkit.
    m_objWindows.reset();
    m_objGateway.reset();
    if (m_objToolkit)
        m_objToolkit->VerifyAllUsed();
    m_objToolkit.reset();
    m_objFolders.reset();
}
