// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Times a send to 10,000 recipients with name fields in the text against the
// same send without fields, in the same run and alternating: the whole send
// as the Compose window makes it (each recipient's own text, one message per
// phone, the document, the post to the test gateway as its own process, the
// answer), and the part the fields change alone (the order: every
// recipient's text and parts, then the form body). The book holds 200
// contacts that share a number with another, and the do-not-text list 1,000
// numbers, 90 of them the book's: both sends read the list and leave those
// out. Run by hand in a Release or RelWithDebInfo build.
#include "BenchFigures.h"
#include "BenchSupport.h"
#include "YesBackend.h"

#include "core/Settings.h"
#include "messaging/QSDoNotText.h"
#include "messaging/QSMessage.h"
#include "messaging/QSSendOrder.h"
#include "messaging/SendingSMS.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRecipients = 10000;
constexpr int kShared = 200;
constexpr int kListed = 1000;
// Every 100th number from 1,000 on is the book's, the rest no one's.
constexpr int kListedInBook = (kRecipients - 1000) / 100;
constexpr int kRuns = 9;
const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("pw");

[[noreturn]] void Fail(const char *szWhat)
{
    throw std::runtime_error(szWhat);
}

double WholeSend(const QSContactList &objRecipients, const QSMessage &objMessage, const YesBackend &objBackend)
{
    const int lngBoxes = objBackend.m_lngBoxes;
    qint16 intRemaining = 0;
    QElapsedTimer tmrSend;
    tmrSend.start();
    const bool blnSent = SendingSMS::SendMessage(kUser, kPassword, QString(), objRecipients, objMessage, intRemaining);
    const double dblMs = tmrSend.nsecsElapsed() / 1e6;
    if (!blnSent || objBackend.m_lngBoxes != lngBoxes)
        Fail("a send did not succeed");
    return dblMs;
}

double OrderAndBody(const QSContactList &objRecipients, const QSMessage &objMessage, qsizetype &lngMessages)
{
    QElapsedTimer tmrOrder;
    tmrOrder.start();
    const QSSendOrder objOrder({kUser, kPassword, QString()}, objRecipients, objMessage);
    const QByteArray bytBody = SendingSMS::BuildRequestForm(objOrder.Requests(), QString(), kUser, kPassword);
    const double dblMs = tmrOrder.nsecsElapsed() / 1e6;
    if (bytBody.isEmpty() || objOrder.Duplicates() != kShared || objOrder.DoNotText() != kListedInBook ||
        objOrder.Requests().size() < kRecipients - kListedInBook)
        Fail("the order is not the one measured");
    lngMessages = objOrder.Requests().size();
    return dblMs;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir objHome;
    UseThrowAwayProfile(objHome);
    for (const char *szVar : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"})
        qunsetenv(szVar);
    QCoreApplication app(argc, argv);
    YesBackend objBackend;
    Toolkit::SetBackend(&objBackend);

    std::vector<QSContactPtr> aContacts;
    QSContactList objRecipients;
    objRecipients.SetName(QStringLiteral("Everyone"));
    const QStringList aFirst{QStringLiteral("Zo\u00EB"), QStringLiteral("\u0141ukasz"), QStringLiteral("Ann"),
                             QStringLiteral("J\u00FCrgen"), QStringLiteral("Fran\u00E7oise")};
    for (int i = 0; i < kRecipients + kShared; ++i) {
        QSContactPtr objContact = QSContact::Create();
        objContact->SetName(aFirst[i % aFirst.size()] + QStringLiteral(" Contact %1").arg(i));
        // The last contacts share the first ones' numbers.
        const int lngNumber = i < kRecipients ? i : i - kRecipients;
        objContact->SetUserMobile(QStringLiteral("07700%1").arg(lngNumber, 6, 10, QLatin1Char('0')));
        objRecipients.Add(*objContact);
        aContacts.push_back(objContact);
    }
    {
        QSDoNotText objList(QSDoNotText::DefaultFileName());
        QStringList aListed;
        for (int i = 0; i < kListedInBook; ++i)
            aListed << QStringLiteral("+447700%1").arg(1000 + i * 100, 6, 10, QLatin1Char('0'));
        for (int i = kListedInBook; i < kListed; ++i)
            aListed << QStringLiteral("+447800%1").arg(i, 6, 10, QLatin1Char('0'));
        QSDoNotText::ImportResult objResult;
        if (!objList.AddMany(aListed, objResult) || objResult.Added != kListed) {
            std::fprintf(stderr, "bench_fields: the do-not-text list was not made: %s\n", qPrintable(objList.Error()));
            return 1;
        }
    }
    QSMessage objFields;
    objFields.SetText(QStringLiteral("Dear <first name>, your table for tonight is ready at 8. See you, <name>!"));
    QSMessage objPlain;
    objPlain.SetText(QStringLiteral("Dear friend, your table for tonight is ready at 8. See you, dear guest!"));

    int lngExit = 0;
    try {
        BenchGateway objGateway;
        if (!objGateway.Start(QStringLiteral("normal"), kUser, kPassword))
            Fail("the test gateway did not start");
        Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"), objGateway.Base());
        BenchFigures objSendFields, objSendPlain, objOrderFields, objOrderPlain;
        qsizetype lngMessages = 0;
        for (int i = 0; i <= kRuns; ++i) {
            const double dblOrderFields = OrderAndBody(objRecipients, objFields, lngMessages);
            const double dblOrderPlain = OrderAndBody(objRecipients, objPlain, lngMessages);
            const double dblSendFields = WholeSend(objRecipients, objFields, objBackend);
            const double dblSendPlain = WholeSend(objRecipients, objPlain, objBackend);
            if (i == 0)
                continue;
            objOrderFields.Add(dblOrderFields);
            objOrderPlain.Add(dblOrderPlain);
            objSendFields.Add(dblSendFields);
            objSendPlain.Add(dblSendPlain);
        }
        std::printf("%d contacts, %d sharing a number, %d of them on a do-not-text list of %d: %lld messages a "
                    "send; %d runs after a warm-up\n",
                    kRecipients + kShared, kShared, kListedInBook, kListed, static_cast<long long>(lngMessages), kRuns);
        objSendFields.Print("whole send, with fields", 0);
        objSendPlain.Print("whole send, without fields (peer)", 0);
        BenchFigures::PrintRatio("whole send, fields / none", objSendFields.Median(), objSendPlain.Median(), "<= 1.2");
        objOrderFields.Print("order and form body, with fields", 0);
        objOrderPlain.Print("order and form body, without fields (peer)", 0);
        BenchFigures::PrintRatio("order and form body, fields / none", objOrderFields.Median(), objOrderPlain.Median(),
                                 nullptr);
    } catch (const std::runtime_error &objError) {
        std::fprintf(stderr, "bench_fields: %s\n", objError.what());
        lngExit = 1;
    }
    Toolkit::SetBackend(nullptr);
    return lngExit;
}
