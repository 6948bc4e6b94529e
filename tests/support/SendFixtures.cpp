#include "SendFixtures.h"

#include "core/PasswordStore.h"
#include "core/Settings.h"

#include "QSTestGateway.h"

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
