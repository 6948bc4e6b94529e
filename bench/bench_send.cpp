// Builds and encodes the request for 1,000 recipients of a three-part message,
// then posts it to the local test gateway, side by side with curl posting the
// same body to the same server. Run by hand in a Release build.
#include "messaging/QSMessage.h"
#include "messaging/QSQuietHttpPoster.h"
#include "messaging/SendingSMS.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRecipients = 1000;
constexpr int kRounds = 15;

double Median(std::vector<double> aValues)
{
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    std::vector<QSContactPtr> aContacts;
    QSContactList objRecipients;
    objRecipients.SetName(QStringLiteral("Everyone"));
    for (int i = 0; i < kRecipients; ++i) {
        QSContactPtr objContact = QSContact::Create();
        objContact->SetName(QStringLiteral("Contact & Co %1").arg(i));
        objContact->SetUserMobile(QStringLiteral("77009%1").arg(i, 5, 10, QLatin1Char('0')));
        objRecipients.Add(*objContact);
        aContacts.push_back(objContact);
    }
    QSMessage objMessage;
    QString strText;
    while (strText.size() < QSMessage::MaxLength())
        strText += QStringLiteral("Meet at 8 & bring <£5>. ");
    objMessage.SetText(strText.left(QSMessage::MaxLength()));

    QString strParameters;
    std::vector<double> aBuild;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer tmrBuild;
        tmrBuild.start();
        const QSMessageRequests aRequests = SendingSMS::BuildRequests(objRecipients, objMessage);
        strParameters = SendingSMS::FormParameters(SendingSMS::BuildRequestXml(
            aRequests, QStringLiteral("me@example.org"), QStringLiteral("bench"), QStringLiteral("pw")));
        aBuild.push_back(tmrBuild.nsecsElapsed() / 1e6);
    }
    std::printf("requests: %d recipients x %lld parts; form body %lld bytes\n", kRecipients,
                static_cast<long long>(objMessage.MessageParts().size()), static_cast<long long>(strParameters.size()));
    std::printf("build + encode: median %.2f ms over %d rounds\n", Median(aBuild), kRounds);

    // The gateway as its own process, as a real server would be.
    QProcess prcGateway;
    prcGateway.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quillsend-test-gateway"),
                     {QStringLiteral("--account"), QStringLiteral("bench:pw:1000000000")});
    if (!prcGateway.waitForStarted(5000) || !prcGateway.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the test gateway did not start\n");
        return 1;
    }
    const QString strGreeting = QString::fromLatin1(prcGateway.readLine());
    const QRegularExpressionMatch objPort = QRegularExpression(QStringLiteral("port (\\d+)")).match(strGreeting);
    if (!objPort.hasMatch()) {
        std::fprintf(stderr, "unexpected gateway output: %s\n", qPrintable(strGreeting));
        return 1;
    }
    const QString strURL = QStringLiteral("http://127.0.0.1:%1/quillsend/gateway/gateway.php").arg(objPort.captured(1));

    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    const QString strCurl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    QTemporaryFile objBody;
    if (!objBody.open() || objBody.write(strParameters.toLatin1()) != strParameters.size() || !objBody.flush()) {
        std::fprintf(stderr, "cannot write the body file\n");
        return 1;
    }

    // Rounds alternate between the two clients, after one warm-up each, so
    // both see the same state of the machine and of the gateway.
    QSQuietHttpPoster objPoster;
    std::vector<double> aOurs;
    std::vector<double> aCurlOwn;
    std::vector<double> aCurlWall;
    qsizetype lngAnswer = 0;
    for (int i = 0; i <= kRounds; ++i) {
        QElapsedTimer tmrSend;
        tmrSend.start();
        const QSHttpPostResult objResult =
            objPoster.Post(strURL, strParameters, QStringLiteral("Sending Message"), QString());
        const double dblOurs = tmrSend.nsecsElapsed() / 1e6;
        if (!objResult.Succeeded()) {
            std::fprintf(stderr, "send failed: %s\n", qPrintable(objResult.WhyFailed));
            return 1;
        }
        lngAnswer = objResult.Response.size();
        if (i > 0)
            aOurs.push_back(dblOurs);
        if (strCurl.isEmpty())
            continue;
        QProcess prcCurl;
        QElapsedTimer tmrCurl;
        tmrCurl.start();
        prcCurl.start(strCurl,
                      {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                       QStringLiteral("%{time_total}"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                       QStringLiteral("-H"), QStringLiteral("Content-Type: application/x-www-form-urlencoded"),
                       QStringLiteral("--data-binary"), QLatin1Char('@') + objBody.fileName(), strURL});
        prcCurl.waitForFinished(30000);
        if (i > 0) {
            aCurlWall.push_back(tmrCurl.nsecsElapsed() / 1e6);
            aCurlOwn.push_back(QString::fromLatin1(prcCurl.readAllStandardOutput()).toDouble() * 1000.0);
        }
    }
    std::printf("our send: median %.2f ms over %d rounds, answer %lld characters\n", Median(aOurs), kRounds,
                static_cast<long long>(lngAnswer));
    if (strCurl.isEmpty()) {
        std::printf("curl: not installed, no comparison\n");
    } else {
        std::printf("curl: median %.2f ms by its own clock (%.2f ms with process start)\n", Median(aCurlOwn),
                    Median(aCurlWall));
        std::printf("ratio ours / curl: %.2f by curl's clock, %.2f with its start (goal: at most 1.20)\n",
                    Median(aOurs) / Median(aCurlOwn), Median(aOurs) / Median(aCurlWall));
    }

    prcGateway.kill();
    prcGateway.waitForFinished(5000);
    return 0;
}
