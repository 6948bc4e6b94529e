// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Times a whole send of a three-part message to 1,000 recipients the way the
// Compose window does it (SendingSMS::SendMessage: build the requests and the
// document, encode, post, read the answer, check every result), against the
// test gateway as its own process, once as it normally answers (it decodes
// and parses every document) and once in its instant mode (it answers as soon
// as the request is in). Beside each, in the same run and alternating with
// ours, curl posts the same prepared body to the same gateway, a fresh
// process and connection each time. Every send must succeed with a result
// for each of its 3,000 messages; anything else fails the benchmark. Run by
// hand in a Release or RelWithDebInfo build.
#include "BenchFigures.h"
#include "BenchSupport.h"
#include "YesBackend.h"

#include "core/Settings.h"
#include "messaging/QSMessage.h"
#include "messaging/QSSendHistory.h"
#include "messaging/SendingSMS.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRecipients = 1000;
constexpr int kRuns = 15;
const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("pw");
const QString kReply = QStringLiteral("me@example.org");

// Thrown rather than exiting, so the gateway processes are ended on the way out.
[[noreturn]] void Fail(const char *szWhat)
{
    throw std::runtime_error(szWhat);
}

// One send as the Compose window makes it; fails the benchmark unless every
// message was accepted.
double OurSend(const QSContactList &objRecipients, const QSMessage &objMessage, const YesBackend &objBackend)
{
    const int lngBoxes = objBackend.m_lngBoxes;
    qint16 intRemaining = 0;
    QElapsedTimer tmrSend;
    tmrSend.start();
    const bool blnSent = SendingSMS::SendMessage(kUser, kPassword, kReply, objRecipients, objMessage, intRemaining);
    const double dblMs = tmrSend.nsecsElapsed() / 1e6;
    // A success means a result for every message and every result OK; a
    // problem would also have shown a box.
    if (!blnSent || objBackend.m_lngBoxes != lngBoxes)
        Fail("our send did not succeed");
    return dblMs;
}

// curl posting the prepared body, headers as ours; its own clock (the
// transfer, without its start-up) and the whole process, which is checked
// to have had every message accepted.
void CurlSend(const QString &strCurl, const QString &strBodyFile, const QString &strURL, qsizetype lngMessages,
              double &dblOwnMs, double &dblWallMs)
{
    QProcess prcCurl;
    QElapsedTimer tmrCurl;
    tmrCurl.start();
    prcCurl.start(strCurl,
                  {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                   QStringLiteral("-H"), QStringLiteral("Expect:"), QStringLiteral("-H"),
                   QStringLiteral("Content-Type: application/x-www-form-urlencoded"), QStringLiteral("--data-binary"),
                   QLatin1Char('@') + strBodyFile, QStringLiteral("-w"), QStringLiteral("\n%{time_total}"), strURL});
    if (!prcCurl.waitForFinished(60000) || prcCurl.exitCode() != 0)
        Fail("curl failed");
    dblWallMs = tmrCurl.nsecsElapsed() / 1e6;
    const QByteArray bytOut = prcCurl.readAllStandardOutput();
    const qsizetype lngLastLine = bytOut.lastIndexOf('\n');
    dblOwnMs = bytOut.mid(lngLastLine + 1).toDouble() * 1000.0;
    const QByteArray bytAnswer = bytOut.left(lngLastLine);
    if (!bytAnswer.startsWith("<LOGON>OK</LOGON>") || bytAnswer.count("<STATUS>OK</STATUS>") != lngMessages)
        Fail("curl's send was not accepted whole");
}

void Measure(const char *szMode, const QString &strCurl, const QString &strBodyFile, qsizetype lngMessages,
             const QSContactList &objRecipients, const QSMessage &objMessage, const YesBackend &objBackend,
             double dblGoal)
{
    BenchGateway objGateway;
    if (!objGateway.Start(QString::fromLatin1(szMode), kUser, kPassword))
        Fail("the test gateway did not start");
    Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"), objGateway.Base());
    const QString strURL = objGateway.Base() + QStringLiteral("/quillsend/gateway/gateway.php");

    BenchFigures objOurs, objCurlOwn, objCurlWall;
    // Runs alternate between the two clients, after a warm-up of each, so
    // both meet the same state of the machine and of the gateway.
    for (int i = 0; i <= kRuns; ++i) {
        const double dblOurs = OurSend(objRecipients, objMessage, objBackend);
        double dblOwn = 0, dblWall = 0;
        if (!strCurl.isEmpty())
            CurlSend(strCurl, strBodyFile, strURL, lngMessages, dblOwn, dblWall);
        if (i == 0)
            continue;
        objOurs.Add(dblOurs);
        objCurlOwn.Add(dblOwn);
        objCurlWall.Add(dblWall);
    }
    std::printf("gateway --mode %s:\n", szMode);
    if (strCurl.isEmpty()) {
        objOurs.Print("our whole send (curl not installed: no comparison)", 0);
        return;
    }
    PrintRatio("our whole send / curl, its own clock", objOurs, objCurlOwn, dblGoal);
    PrintRatio("our whole send / curl, with its process start", objOurs, objCurlWall, 0);
}

} // namespace

int main(int argc, char *argv[])
{
    // The gateway's address goes into settings of a home of our own.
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
    for (int i = 0; i < kRecipients; ++i) {
        QSContactPtr objContact = QSContact::Create();
        objContact->SetName(QStringLiteral("Contact & Co %1").arg(i));
        objContact->SetUserMobile(QStringLiteral("077009%1").arg(i, 5, 10, QLatin1Char('0')));
        objRecipients.Add(*objContact);
        aContacts.push_back(objContact);
    }
    QSMessage objMessage;
    QString strText;
    while (strText.size() < QSMessage::MaxLength())
        strText += QStringLiteral("Meet at 8 & bring <\u00A35>. ");
    objMessage.SetText(strText.left(QSMessage::MaxLength()));

    // The body curl posts: the one our send builds, made by the same functions.
    const QSMessageRequests aRequests = SendingSMS::BuildRequests(objRecipients, objMessage);
    const QByteArray bytBody =
        SendingSMS::FormParameters(SendingSMS::BuildRequestXml(aRequests, kReply, kUser, kPassword));
    const QString strBodyFile = objHome.filePath(QStringLiteral("body.form"));
    QFile objBody(strBodyFile);
    if (!objBody.open(QIODevice::WriteOnly) || objBody.write(bytBody) != bytBody.size() || !objBody.flush()) {
        std::fprintf(stderr, "bench_send: cannot write the body file\n");
        return 1;
    }
    objBody.close();
    std::printf("%d recipients x %lld parts = %lld messages; form body %lld bytes; %d runs after a warm-up\n",
                kRecipients, static_cast<long long>(objMessage.MessageParts().size()),
                static_cast<long long>(aRequests.size()), static_cast<long long>(bytBody.size()), kRuns);

    const QString strCurl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    int lngExit = 0;
    try {
        Measure("normal", strCurl, strBodyFile, aRequests.size(), objRecipients, objMessage, objBackend, 1.2);
        Measure("instant", strCurl, strBodyFile, aRequests.size(), objRecipients, objMessage, objBackend, 3.0);
        // Every send timed above is recorded, on the history's own thread: the
        // wait for the last of them counts against no run, but they must all be there.
        QElapsedTimer tmrFlush;
        tmrFlush.start();
        QSSendHistory::Flush();
        const double dblFlushMs = double(tmrFlush.nsecsElapsed()) / 1e6;
        const qsizetype lngRecorded = QSSendHistory::Shared().Sends(QString(), 0, 1000).size();
        std::printf("history: %lld sends recorded of %d, the last flushed %.1f ms after the last send\n",
                    static_cast<long long>(lngRecorded), 2 * (kRuns + 1), dblFlushMs);
        if (lngRecorded != 2 * (kRuns + 1))
            Fail("a send is missing from the history");
    } catch (const std::runtime_error &objError) {
        std::fprintf(stderr, "bench_send: %s\n", objError.what());
        lngExit = 1;
    }
    Toolkit::SetBackend(nullptr);
    return lngExit;
}
