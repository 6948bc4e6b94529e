// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/QSError.h"
#include "messaging/ProxySettings.h"
#include "messaging/QSHttpPost.h"
#include "messaging/QSQuietHttpPoster.h"
#include "messaging/SendingSMS.h"

#include "QSTestGateway.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <array>
#include <limits>

namespace {

// Sets or clears environment variables for one test, restoring them after.
class ScopedEnvironment
{
public:
    ScopedEnvironment()
    {
        for (const char *szName : kNames) {
            m_saved.append(qgetenv(szName));
            m_set.append(qEnvironmentVariableIsSet(szName));
            qunsetenv(szName);
        }
    }
    ~ScopedEnvironment()
    {
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            if (m_set[qsizetype(i)])
                qputenv(kNames[i], m_saved[qsizetype(i)]);
            else
                qunsetenv(kNames[i]);
        }
    }
    void Set(const char *szName, const QString &strValue) { qputenv(szName, strValue.toUtf8()); }

private:
    static constexpr std::array<const char *, 6> kNames = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                                           "HTTPS_PROXY", "no_proxy",   "NO_PROXY"};
    QList<QByteArray> m_saved;
    QList<bool> m_set;
};

QString GatewayURL(const QSTestGateway &objGateway)
{
    return objGateway.BaseURL() + QStringLiteral("/quillsend/gateway/gateway.php");
}

// A loopback port with nothing listening on it.
quint16 ClosedPort()
{
    QTcpServer objServer;
    objServer.listen(QHostAddress::LocalHost, 0);
    return objServer.serverPort();
}

QSHttpPostResult PostTo(const QString &strURL, const QString &strBody, int lngTimeoutMs = 5000,
                        qint64 lngMax = QSHttpClient::DefaultMaxResponseBytes,
                        qint64 lngBytesPerSecond = QSHttpClient::DefaultBytesPerSecond)
{
    QSQuietHttpPoster objPoster;
    objPoster.SetTimeoutMs(lngTimeoutMs);
    objPoster.SetMaxResponseBytes(lngMax);
    objPoster.SetBytesPerSecond(lngBytesPerSecond);
    return objPoster.Post(strURL, strBody, QStringLiteral("Title"), QStringLiteral("Description"));
}

// A form body whose document logs on as u/p, padded to about lngBytes.
QString PaddedLogon(qint64 lngBytes)
{
    const QString strBody =
        QStringLiteral("XML=%3CSESSION%3E%3CCLIENT%3Eu%3C%2FCLIENT%3E%3CPW%3Ep%3C%2FPW%3E%3C%2FSESSION%3E");
    if (lngBytes <= strBody.size())
        return strBody;
    return strBody + QStringLiteral("&PAD=") + QString(lngBytes - strBody.size(), QLatin1Char('x'));
}

// A send's form body as the program builds it: lngCount messages to numbers
// 447700900000 on, with names outside Windows-1252 and markup in the text.
QByteArray SendBody(int lngCount, const QString &strUser = QStringLiteral("u"),
                    const QString &strPassword = QStringLiteral("p"))
{
    QSMessageRequests aRequests;
    for (int i = 0; i < lngCount; ++i)
        aRequests.append(QSMessageRequest{
            QStringLiteral("+4477009%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("\u0141ukasz & Co %1").arg(i),
            QStringLiteral("Meet at 8 & bring <\u00A35>, \u00E9t\u00E9 ").repeated(4), std::nullopt});
    return SendingSMS::FormParameters(
        SendingSMS::BuildRequestXml(aRequests, QStringLiteral("me@example.org"), strUser, strPassword));
}

// The peak resident memory of this process since the last ResetPeakMemory, in bytes.
qint64 PeakMemory()
{
    QFile objStatus(QStringLiteral("/proc/self/status"));
    if (!objStatus.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &bytLine : objStatus.readAll().split('\n'))
        if (bytLine.startsWith("VmHWM:"))
            return bytLine.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

bool ResetPeakMemory()
{
    QFile objClear(QStringLiteral("/proc/self/clear_refs"));
    return objClear.open(QIODevice::WriteOnly) && objClear.write("5") == 1;
}

// A gateway on a thread of its own, so it keeps serving while the test's thread is busy.
class GatewayThread
{
public:
    explicit GatewayThread(QSTestGateway::Mode enmMode)
    {
        m_objThread.start();
        m_objContext.moveToThread(&m_objThread);
        QMetaObject::invokeMethod(
            &m_objContext,
            [this, enmMode] {
                m_objGateway = new QSTestGateway;
                m_objGateway->SetMode(enmMode);
                m_blnListening = m_objGateway->Listen();
                m_strURL = GatewayURL(*m_objGateway);
            },
            Qt::BlockingQueuedConnection);
    }
    ~GatewayThread()
    {
        QMetaObject::invokeMethod(
            &m_objContext, [this] { delete m_objGateway; }, Qt::BlockingQueuedConnection);
        m_objThread.quit();
        m_objThread.wait();
    }
    bool Listening() const { return m_blnListening; }
    const QString &URL() const { return m_strURL; }

private:
    QThread m_objThread;
    QObject m_objContext;
    QSTestGateway *m_objGateway = nullptr;
    bool m_blnListening = false;
    QString m_strURL;
};

// A server that answers every connection with the given bytes, then closes
// (or resets) it; what it read of the request is kept.
class CannedServer : public QObject
{
public:
    CannedServer(QByteArray bytAnswer, bool blnBeforeBody = false)
        : m_bytAnswer(std::move(bytAnswer)), m_blnBeforeBody(blnBeforeBody)
    {
        connect(&m_objServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *objSocket = m_objServer.nextPendingConnection()) {
                if (m_blnBeforeBody) {
                    Answer(objSocket);
                    continue;
                }
                connect(objSocket, &QTcpSocket::readyRead, this, [this, objSocket] {
                    m_bytRequest += objSocket->readAll();
                    if (m_bytRequest.contains("\r\n\r\n") && !m_blnAnswered)
                        Answer(objSocket);
                });
            }
        });
        m_objServer.listen(QHostAddress::LocalHost);
    }
    QString URL() const { return QStringLiteral("http://127.0.0.1:%1/x").arg(m_objServer.serverPort()); }

private:
    void Answer(QTcpSocket *objSocket)
    {
        m_blnAnswered = true;
        objSocket->write(m_bytAnswer);
        objSocket->flush();
        objSocket->disconnectFromHost();
    }
    QTcpServer m_objServer;
    QByteArray m_bytAnswer;
    bool m_blnBeforeBody;
    bool m_blnAnswered = false;
    QByteArray m_bytRequest;
};

// The shortened silence time-out of the paced exchanges below.
constexpr int kSilenceMs = 400;

} // namespace

class TestHttpPost : public QObject
{
    Q_OBJECT

private slots:
    // Any warning fails the test: the network layer's ("Internal problem, this method must only be called
    // once") came with an HTTP 500 answer.
    void init()
    {
        QTest::failOnWarning(
            QRegularExpression(QStringLiteral("^(?!This plugin does not support propagateSizeHints)")));
    }
    void parseURL_data();
    void parseURL();
    void invalidURLRaises();
    void parseProxyServer_data();
    void parseProxyServer();
    void noProxy_data();
    void noProxy();
    void proxyFromEnvironment();
    void postReceivesTheAnswer();
    void largeBodyArrivesWhole_data();
    void largeBodyArrivesWhole();
    void instantGatewayAnswersAsTheNormalOne_data();
    void instantGatewayAnswersAsTheNormalOne();
    void statusTextsFollowTheExchange();
    void trickledAnswerIsJoinedInOrder();
    void failures_data();
    void failures();
    void unreachableHost_data();
    void unreachableHost();
    void answerOverTheCapFails();
    void exchangeLimitGrowsWithTheBody_data();
    void exchangeLimitGrowsWithTheBody();
    void slowButNeverSilentExchangesSucceed_data();
    void slowButNeverSilentExchangesSucceed();
    void silenceOrTheOverallLimitTimesOut_data();
    void silenceOrTheOverallLimitTimesOut();
    void endlessChunkedAnswerStaysSmallWhileThisThreadIsBusy();
    void answerFramings_data();
    void answerFramings();
    void tellsWhetherTheBodyWasDelivered_data();
    void tellsWhetherTheBodyWasDelivered();
    void cancelEndsWithoutSuccess();
    void cancelWhileConnectingPostsNothing();
    void requestGoesThroughTheProxy();
    void httpsVerifiesTheCertificate();
};

void TestHttpPost::parseURL_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::newRow("full") << QStringLiteral("http://www.orvanto.example/quillsend/gateway/gateway.php") << true
                          << "http"
                          << "www.orvanto.example" << 80 << "/quillsend/gateway/gateway.php";
    QTest::newRow("scheme in capitals") << QStringLiteral("HTTP://host/a") << true << "http"
                                        << "host" << 80 << "/a";
    QTest::newRow("port and file") << QStringLiteral("host:8080/file.php") << true << "http"
                                   << "host" << 8080 << "/file.php";
    QTest::newRow("bare host") << QStringLiteral("  host  ") << true << "http"
                               << "host" << 80 << "/";
    QTest::newRow("query stays in the path") << QStringLiteral("http://h/p?a=1&b=2") << true << "http"
                                             << "h" << 80 << "/p?a=1&b=2";
    QTest::newRow("port with trailing letters") << QStringLiteral("h:81x/") << true << "http"
                                                << "h" << 81 << "/";
    QTest::newRow("https defaults to 443") << QStringLiteral("https://h/p") << true << "https"
                                           << "h" << 443 << "/p";
    QTest::newRow("https with port") << QStringLiteral("HTTPS://h:8443") << true << "https"
                                     << "h" << 8443 << "/";
    QTest::newRow("port in letters") << QStringLiteral("host:abc/") << false << ""
                                     << "" << 0 << "";
    QTest::newRow("port 0") << QStringLiteral("host:0") << false << ""
                            << "" << 0 << "";
    QTest::newRow("port too large") << QStringLiteral("host:65536") << false << ""
                                    << "" << 0 << "";
    QTest::newRow("ftp") << QStringLiteral("ftp://host/") << false << ""
                         << "" << 0 << "";
    QTest::newRow("empty host") << QStringLiteral("http:///path") << false << ""
                                << "" << 0 << "";
    QTest::newRow("empty") << QString() << false << ""
                           << "" << 0 << "";
    // A server address with credentials before its host: nothing may go out to it.
    QTest::newRow("user and password before the host") << QStringLiteral("http://user:pw@h:81/") << false << ""
                                                       << "" << 0 << "";
    QTest::newRow("user info without a colon") << QStringLiteral("http://secret@h:81/") << false << ""
                                               << "" << 0 << "";
    QTest::newRow("password of digits") << QStringLiteral("http://user:8080@h/") << false << ""
                                        << "" << 0 << "";
    QTest::newRow("@ in the path") << QStringLiteral("http://h/p@x") << true << "http"
                                   << "h" << 80 << "/p@x";
}

void TestHttpPost::parseURL()
{
    QFETCH(QString, url);
    QFETCH(bool, valid);
    QString strScheme, strHost, strPath;
    qint32 lngPort = 0;
    QCOMPARE(QSHttpPost::ParseURL(url, strScheme, strHost, lngPort, strPath), valid);
    if (!valid)
        return;
    QTEST(strScheme, "scheme");
    QTEST(strHost, "host");
    QTEST(int(lngPort), "port");
    QTEST(strPath, "path");
}

void TestHttpPost::invalidURLRaises()
{
    QSHttpPost objPost;
    try {
        objPost.SetURL(QStringLiteral("host:abc"));
        QFAIL("no error raised");
    } catch (const QSError &objError) {
        QCOMPARE(objError.Number(), 5);
        QCOMPARE(objError.Source(), QStringLiteral("Orvanto.CGIPost"));
        QCOMPARE(objError.Description(), QStringLiteral("Invalid URL: host:abc"));
    }
}

void TestHttpPost::parseProxyServer_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("http entry then ftp") << QStringLiteral("http=proxy.lan:3128;ftp=other:21") << true << "proxy.lan"
                                         << 3128;
    QTest::newRow("one proxy for all") << QStringLiteral("proxy.lan:8000") << true << "proxy.lan" << 8000;
    QTest::newRow("only ftp") << QStringLiteral("ftp=other:21") << false << "" << 0;
    QTest::newRow("no port") << QStringLiteral("HTTP=proxy.lan") << true << "proxy.lan" << 80;
    QTest::newRow("protocol name ignores case") << QStringLiteral("Http=p:1") << true << "p" << 1;
    QTest::newRow("empty server is skipped") << QStringLiteral("http=;https=x:2;p2:3") << true << "p2" << 3;
    QTest::newRow("two colons give port 80") << QStringLiteral("a:b:c") << true << "a" << 80;
    QTest::newRow("empty list") << QString() << false << "" << 0;
}

void TestHttpPost::parseProxyServer()
{
    QFETCH(QString, list);
    QFETCH(bool, found);
    QString strHost;
    qint32 lngPort = 0;
    QCOMPARE(ProxySettings::ParseProxyServer(list, QStringLiteral("HTTP"), strHost, lngPort), found);
    if (found) {
        QTEST(strHost, "host");
        QTEST(int(lngPort), "port");
    }
}

void TestHttpPost::noProxy_data()
{
    QTest::addColumn<QString>("noProxy");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("direct");
    QTest::newRow("empty") << QString() << "gw.example" << false;
    QTest::newRow("star") << "*"
                          << "gw.example" << true;
    QTest::newRow("exact host") << "localhost,gw.example"
                                << "gw.example" << true;
    QTest::newRow("domain with dot") << ".example"
                                     << "gw.example" << true;
    QTest::newRow("domain without dot") << "example"
                                        << "gw.example" << true;
    QTest::newRow("not a suffix of a label") << "ample"
                                             << "gw.example" << false;
    QTest::newRow("case and spaces") << " GW.Example:8080 "
                                     << "gw.example" << true;
    QTest::newRow("address") << "127.0.0.1"
                             << "127.0.0.1" << true;
    QTest::newRow("other host") << "other.example"
                                << "gw.example" << false;
}

void TestHttpPost::noProxy()
{
    QFETCH(QString, noProxy);
    QFETCH(QString, host);
    QFETCH(bool, direct);
    QCOMPARE(ProxySettings::NoProxyMatches(noProxy, host), direct);
}

void TestHttpPost::proxyFromEnvironment()
{
    ScopedEnvironment objEnv;
    QVERIFY(!ProxySettings::ReadProxySettings(QStringLiteral("http"), QStringLiteral("gw")).Found);

    objEnv.Set("HTTP_PROXY", QStringLiteral("http://user:secret@proxy.lan:3128/"));
    ProxySettings::Proxy objProxy = ProxySettings::ReadProxySettings(QStringLiteral("http"), QStringLiteral("gw"));
    QVERIFY(objProxy.Found);
    QCOMPARE(objProxy.HostName, QStringLiteral("proxy.lan"));
    QCOMPARE(objProxy.Port, 3128);

    objEnv.Set("http_proxy", QStringLiteral("lower.lan:8080"));
    objProxy = ProxySettings::ReadProxySettings(QStringLiteral("http"), QStringLiteral("gw"));
    QCOMPARE(objProxy.HostName, QStringLiteral("lower.lan"));
    QVERIFY(!ProxySettings::ReadProxySettings(QStringLiteral("https"), QStringLiteral("gw")).Found);

    objEnv.Set("NO_PROXY", QStringLiteral("gw"));
    QVERIFY(!ProxySettings::ReadProxySettings(QStringLiteral("http"), QStringLiteral("gw")).Found);
    QVERIFY(ProxySettings::ReadProxySettings(QStringLiteral("http"), QStringLiteral("gw2")).Found);

    objEnv.Set("http_proxy", QStringLiteral("http://:3128"));
    objProxy = ProxySettings::ReadProxySettings(QStringLiteral("http"), QStringLiteral("gw2"));
    QVERIFY(objProxy.Enabled);
    QVERIFY(!objProxy.Found);
}

void TestHttpPost::postReceivesTheAnswer()
{
    ScopedEnvironment objEnv;
    QTemporaryDir objDir;
    QSTestGateway objGateway;
    objGateway.AddAccount(QStringLiteral("u"), QStringLiteral("p"), 7);
    objGateway.SetLogFile(objDir.filePath(QStringLiteral("gateway.log")));
    QVERIFY(objGateway.Listen());
    const QSHttpPostResult objResult = PostTo(
        GatewayURL(objGateway), QStringLiteral("XML=%3CSESSION%3E%3CCLIENT%3Eu%3C%2FCLIENT%3E%3CPW%3Ep%3C%2FPW%3E"
                                               "%3C%2FSESSION%3E"));
    QVERIFY2(objResult.Succeeded(), qPrintable(objResult.WhyFailed));
    QVERIFY(objResult.Completed);
    QCOMPARE(objResult.Response, QStringLiteral("<LOGON>OK</LOGON><BAL>7</BAL>"));
    QCOMPARE(objGateway.Targets(), QStringList{QStringLiteral("/quillsend/gateway/gateway.php")});
    QFile objLog(objDir.filePath(QStringLiteral("gateway.log")));
    QVERIFY(objLog.open(QIODevice::ReadOnly));
    QCOMPARE(objLog.readAll(), QByteArray("<SESSION><CLIENT>u</CLIENT><PW>p</PW></SESSION>\r\n"));
    // It holds passwords: nobody but its owner may read it.
    QCOMPARE(objLog.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

void TestHttpPost::largeBodyArrivesWhole_data()
{
    QTest::addColumn<bool>("asText");
    QTest::newRow("posted as bytes") << false;
    QTest::newRow("posted as text") << true;
}

void TestHttpPost::largeBodyArrivesWhole()
{
    // Megabytes go out in many pieces: the gateway must get each byte once, in order.
    QFETCH(bool, asText);
    ScopedEnvironment objEnv;
    QSTestGateway objGateway;
    objGateway.AddAccount(QStringLiteral("u"), QStringLiteral("p"), 5000);
    objGateway.SetMode(QSTestGateway::Mode::Instant);
    QVERIFY(objGateway.Listen());
    const int lngCount = 3000;
    const QByteArray bytBody = SendBody(lngCount);
    QVERIFY(bytBody.size() > 2 * 1000 * 1000);
    QSQuietHttpPoster objPoster;
    const QSHttpPostResult objResult =
        asText ? objPoster.Post(GatewayURL(objGateway), QString::fromLatin1(bytBody), QString(), QString())
               : objPoster.PostBody(GatewayURL(objGateway), bytBody, QString(), QString());
    QVERIFY2(objResult.Succeeded(), qPrintable(objResult.WhyFailed));
    QCOMPARE(objGateway.Bodies().size(), 1);
    QVERIFY(objGateway.Bodies().first() == bytBody);
    QCOMPARE(objResult.Response.count(QStringLiteral("<STATUS>OK</STATUS>")), lngCount);
    QVERIFY(objResult.Response.endsWith(QStringLiteral("<BAL>2000</BAL>")));
}

void TestHttpPost::instantGatewayAnswersAsTheNormalOne_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("balance");
    QTest::addColumn<int>("resultLimit");
    QTest::addColumn<QString>("failing");
    const QString strNone;
    QTest::newRow("all accepted") << SendBody(5) << 100 << -1 << strNone;
    QTest::newRow("a refused number") << SendBody(5) << 100 << -1 << QStringLiteral("447700900003");
    QTest::newRow("balance runs out") << SendBody(5) << 3 << -1 << strNone;
    QTest::newRow("fewer results than messages") << SendBody(5) << 100 << 2 << strNone;
    QTest::newRow("wrong password") << SendBody(5, QStringLiteral("u"), QStringLiteral("x")) << 100 << -1 << strNone;
    QTest::newRow("unknown user") << SendBody(5, QStringLiteral("nobody")) << 100 << -1 << strNone;
    QTest::newRow("credentials with markup")
        << SendBody(2, QStringLiteral("R&D <1>"), QStringLiteral("p&\"'\u0141")) << 100 << -1 << strNone;
    QTest::newRow("balance request") << SendingSMS::FormParameters(
                                            SendingSMS::BuildBalanceXml(QStringLiteral("u"), QStringLiteral("p")))
                                     << 100 << -1 << strNone;
    QTest::newRow("no messages") << SendBody(0) << 100 << -1 << strNone;
    QTest::newRow("malformed") << QByteArray("XML=%3CSESSION%3E%3CCLIENT%3Eu%3C%2FPW%3E") << 100 << -1 << strNone;
}

void TestHttpPost::instantGatewayAnswersAsTheNormalOne()
{
    // The instant mode skips the parse, not the checks: same answer, same balance.
    QFETCH(QByteArray, body);
    QFETCH(int, balance);
    QFETCH(int, resultLimit);
    QFETCH(QString, failing);
    QSTestGateway objNormal, objInstant;
    for (QSTestGateway *objGateway : {&objNormal, &objInstant}) {
        objGateway->AddAccount(QStringLiteral("u"), QStringLiteral("p"), balance);
        objGateway->AddAccount(QStringLiteral("R&D <1>"), QStringLiteral("p&\"'\u0141"), balance);
        objGateway->SetResultLimit(resultLimit);
        if (!failing.isEmpty())
            objGateway->AddFailingNumber(failing);
    }
    const QString strNormal = objNormal.Answer(QSTestGateway::DecodeForm(body));
    QCOMPARE(QString::fromUtf8(objInstant.InstantAnswer(body)), strNormal);
    QCOMPARE(objInstant.Balance(QStringLiteral("u")), objNormal.Balance(QStringLiteral("u")));
}

void TestHttpPost::statusTextsFollowTheExchange()
{
    ScopedEnvironment objEnv;
    QSTestGateway objGateway;
    QVERIFY(objGateway.Listen());
    QSHttpPost objPost;
    QSignalSpy spyStatus(&objPost, &QSHttpPost::statusChanged);
    QSignalSpy spyEnded(&objPost, &QSHttpPost::ended);
    objPost.SetURL(GatewayURL(objGateway));
    objPost.SetParameters(QStringLiteral("XML="));
    objPost.Start();
    QVERIFY(spyEnded.wait(5000));
    QStringList aTexts;
    for (const QList<QVariant> &aArgs : spyStatus)
        aTexts.append(aArgs.at(0).toString());
    aTexts.removeDuplicates();
    QCOMPARE(aTexts,
             (QStringList{QStringLiteral("Connecting to 127.0.0.1..."),
                          QStringLiteral("Making request to 127.0.0.1..."), QStringLiteral("Receiving result..."),
                          QStringLiteral("Disconnected"), QStringLiteral("Result received")}));
    QVERIFY(objPost.Completed());
    QVERIFY(objPost.Succeeded());
    QVERIFY(!objPost.IsConnected());
}

void TestHttpPost::trickledAnswerIsJoinedInOrder()
{
    ScopedEnvironment objEnv;
    QSTestGateway objGateway;
    objGateway.AddAccount(QStringLiteral("u"), QStringLiteral("p"), 1234);
    objGateway.SetMode(QSTestGateway::Mode::Trickle);
    objGateway.SetTrickleDelayMs(5);
    QVERIFY(objGateway.Listen());
    const QString strBody =
        QStringLiteral("XML=%3CSESSION%3E%3CCLIENT%3Eu%3C%2FCLIENT%3E%3CPW%3Ep%3C%2FPW%3E%3C%2FSESSION%3E");
    const QSHttpPostResult objResult = PostTo(GatewayURL(objGateway), strBody);
    QVERIFY2(objResult.Succeeded(), qPrintable(objResult.WhyFailed));
    QCOMPARE(objResult.Response, QStringLiteral("<LOGON>OK</LOGON><BAL>1234</BAL>"));
}

void TestHttpPost::failures_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("response");
    QTest::newRow("empty answer completes empty") << int(QSTestGateway::Mode::Empty) << false << QString() << QString();
    QTest::newRow("HTTP 500 fails with its reason")
        << int(QSTestGateway::Mode::Http500) << true << QStringLiteral("HTTP error 500 Internal Server Error")
        << QString();
    QTest::newRow("no answer times out") << int(QSTestGateway::Mode::NoAnswer) << true
                                         << QStringLiteral("Connection timed out") << QString();
    QTest::newRow("closed without an answer completes empty")
        << int(QSTestGateway::Mode::Close) << false << QString() << QString();
    QTest::newRow("reset without an answer completes empty")
        << int(QSTestGateway::Mode::Reset) << false << QString() << QString();
    QTest::newRow("garbage is passed on") << int(QSTestGateway::Mode::Garbage) << false << QString()
                                          << QStringLiteral("\x01\x02 <<<not a gateway answer>>> #%&");
}

void TestHttpPost::failures()
{
    QFETCH(int, mode);
    QFETCH(bool, failed);
    QFETCH(QString, reason);
    QFETCH(QString, response);
    ScopedEnvironment objEnv;
    QSTestGateway objGateway;
    objGateway.SetMode(QSTestGateway::Mode(mode));
    QVERIFY(objGateway.Listen());
    QElapsedTimer tmrElapsed;
    tmrElapsed.start();
    const QSHttpPostResult objResult = PostTo(GatewayURL(objGateway), QStringLiteral("XML="), 300);
    QCOMPARE(objResult.Failed, failed);
    QCOMPARE(objResult.Succeeded(), !failed);
    QCOMPARE(objResult.WhyFailed, reason);
    if (!failed)
        QCOMPARE(objResult.Response, response);
    QCOMPARE(objGateway.Bodies().size(), 1);
}

void TestHttpPost::unreachableHost_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("closed loopback port") << QStringLiteral("http://127.0.0.1:%1/x").arg(ClosedPort());
    QTest::newRow("unresolvable name") << QStringLiteral("http://gateway.invalid/x");
}

void TestHttpPost::unreachableHost()
{
    QFETCH(QString, url);
    ScopedEnvironment objEnv;
    const QSHttpPostResult objResult = PostTo(url, QStringLiteral("XML="), 10000);
    QVERIFY(objResult.Failed);
    QVERIFY(!objResult.Succeeded());
    QVERIFY(!objResult.WhyFailed.isEmpty());
    QVERIFY(objResult.WhyFailed != QStringLiteral("Connection timed out"));
}

void TestHttpPost::answerOverTheCapFails()
{
    ScopedEnvironment objEnv;
    QSTestGateway objGateway;
    objGateway.SetMode(QSTestGateway::Mode::Huge);
    objGateway.SetHugeBytes(300 * 1024);
    QVERIFY(objGateway.Listen());
    // Sent without a length, so the cap must stop the stream itself.
    QSHttpPostResult objResult = PostTo(GatewayURL(objGateway), QStringLiteral("XML="), 5000, 100 * 1024);
    QVERIFY(objResult.Failed);
    QCOMPARE(objResult.WhyFailed, QStringLiteral("The answer is larger than 102400 bytes"));
    QVERIFY(objResult.Response.isEmpty() || objResult.Response.size() <= 100 * 1024);

    objResult = PostTo(GatewayURL(objGateway), QStringLiteral("XML="), 5000, 400 * 1024);
    QVERIFY2(objResult.Succeeded(), qPrintable(objResult.WhyFailed));
    QCOMPARE(objResult.Response.size(), 300 * 1024);

    // A send large enough to have a long answer may have it: the cap grows to
    // the request's own size.
    objResult = PostTo(GatewayURL(objGateway), QStringLiteral("XML=") + QString(350 * 1024, QLatin1Char('x')), 5000,
                       100 * 1024);
    QVERIFY2(objResult.Succeeded(), qPrintable(objResult.WhyFailed));
    QCOMPARE(objResult.Response.size(), 300 * 1024);
}

void TestHttpPost::exchangeLimitGrowsWithTheBody_data()
{
    // A time-out of -1 stands for the values the program uses.
    QTest::addColumn<qint64>("body");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<qint64>("pace");
    QTest::addColumn<qint64>("limit");
    QTest::newRow("empty body: the silence time-out") << qint64(0) << -1 << qint64(0) << qint64(20000);
    QTest::newRow("16 KiB add a second") << qint64(16384) << -1 << qint64(0) << qint64(21000);
    QTest::newRow("part of a second rounds down") << qint64(1000) << -1 << qint64(0) << qint64(20061);
    QTest::newRow("1 MiB adds 64 seconds") << qint64(1024 * 1024) << -1 << qint64(0) << qint64(84000);
    QTest::newRow("a second under 30 minutes") << qint64(29163520 - 16384) << -1 << qint64(0) << qint64(1799000);
    QTest::newRow("exactly 30 minutes") << qint64(29163520) << -1 << qint64(0) << qint64(1800000);
    QTest::newRow("at most 30 minutes") << qint64(100) * 1024 * 1024 << -1 << qint64(0) << qint64(1800000);
    QTest::newRow("no overflow") << std::numeric_limits<qint64>::max() << -1 << qint64(0) << qint64(1800000);
    QTest::newRow("shortened for a test") << qint64(3000) << 400 << qint64(1000) << qint64(3400);
}

void TestHttpPost::exchangeLimitGrowsWithTheBody()
{
    QFETCH(qint64, body);
    QFETCH(int, timeout);
    QFETCH(qint64, pace);
    QFETCH(qint64, limit);
    if (timeout < 0)
        QCOMPARE(QSHttpClient::ExchangeLimitMs(body), limit);
    else
        QCOMPARE(QSHttpClient::ExchangeLimitMs(body, timeout, pace), limit);
}

void TestHttpPost::slowButNeverSilentExchangesSucceed_data()
{
    // Shortened stand-ins for a 25-second upload and an answer still arriving
    // after 20 seconds: each lasts well past the silence time-out, with bytes
    // moving more often than it.
    QTest::addColumn<qint64>("body");
    QTest::addColumn<qint64>("readPiece");
    QTest::addColumn<int>("readMs");
    QTest::addColumn<int>("trickleMs");
    QTest::addColumn<qint64>("pace");
    QTest::newRow("large body read slowly")
        << qint64(1536 * 1024) << qint64(64 * 1024) << 50 << 0 << qint64(512 * 1024);
    QTest::newRow("answer trickles in") << qint64(0) << qint64(0) << 0 << 150 << qint64(30);
    // A small request leaves the answer the time the largest accepted answer
    // takes at the program's own pace.
    QTest::newRow("answer to a small request trickles in")
        << qint64(0) << qint64(0) << 0 << 150 << QSHttpClient::DefaultBytesPerSecond;
}

void TestHttpPost::slowButNeverSilentExchangesSucceed()
{
    QFETCH(qint64, body);
    QFETCH(qint64, readPiece);
    QFETCH(int, readMs);
    QFETCH(int, trickleMs);
    QFETCH(qint64, pace);
    ScopedEnvironment objEnv;
    QSTestGateway objGateway;
    objGateway.AddAccount(QStringLiteral("u"), QStringLiteral("p"), 7);
    objGateway.SetSlowRead(readPiece, readMs);
    if (trickleMs > 0) {
        objGateway.SetMode(QSTestGateway::Mode::Trickle);
        objGateway.SetTrickleDelayMs(trickleMs);
    }
    QVERIFY(objGateway.Listen());
    const QString strBody = PaddedLogon(body);
    QElapsedTimer tmrElapsed;
    tmrElapsed.start();
    const QSHttpPostResult objResult =
        PostTo(GatewayURL(objGateway), strBody, kSilenceMs, QSHttpClient::DefaultMaxResponseBytes, pace);
    const qint64 lngElapsed = tmrElapsed.elapsed();
    QVERIFY2(objResult.Succeeded(), qPrintable(objResult.WhyFailed));
    QCOMPARE(objResult.Response, QStringLiteral("<LOGON>OK</LOGON><BAL>7</BAL>"));
    QCOMPARE(objGateway.Bodies(), QList<QByteArray>{strBody.toUtf8()});
    // A time-out over the whole exchange would have ended it.
    QVERIFY2(lngElapsed > 2 * kSilenceMs, qPrintable(QString::number(lngElapsed)));
}

void TestHttpPost::silenceOrTheOverallLimitTimesOut_data()
{
    QTest::addColumn<bool>("handshake");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("trickleMs");
    QTest::addColumn<qint64>("body");
    QTest::addColumn<qint64>("pace");
    QTest::addColumn<int>("minElapsed");
    QTest::addColumn<int>("maxElapsed");
    const int lngNoAnswer = int(QSTestGateway::Mode::NoAnswer);
    const int lngTrickle = int(QSTestGateway::Mode::Trickle);
    // A pace of 1 byte a second gives an overall limit of minutes: only the
    // silence can end these.
    QTest::newRow("silent while connecting") << true << 0 << 0 << qint64(0) << qint64(1) << kSilenceMs << 2000;
    // The head begins the answer; the first piece of the body comes 1.5 s later.
    QTest::newRow("silent once the answer has begun")
        << false << lngTrickle << 1500 << qint64(0) << qint64(1) << kSilenceMs << 1400;
    // Before the answer, the silence allowed grows with the bytes handed over.
    QTest::newRow("silent after the request")
        << false << lngNoAnswer << 0 << qint64(0) << QSHttpClient::DefaultBytesPerSecond << kSilenceMs << 2000;
    QTest::newRow("silent after a large request")
        << false << lngNoAnswer << 0 << qint64(64 * 1024) << qint64(64 * 1024) << 1000 + kSilenceMs << 3000;
    // Never silent, but an answer that would outlast the overall limit.
    QTest::newRow("past the overall limit")
        << false << lngTrickle << 100 << qint64(0) << qint64(1000000000) << kSilenceMs << 750;
}

void TestHttpPost::silenceOrTheOverallLimitTimesOut()
{
    QFETCH(bool, handshake);
    QFETCH(int, mode);
    QFETCH(int, trickleMs);
    QFETCH(qint64, body);
    QFETCH(qint64, pace);
    QFETCH(int, minElapsed);
    QFETCH(int, maxElapsed);
    if (handshake && !QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    ScopedEnvironment objEnv;
    QSTestGateway objGateway;
    objGateway.AddAccount(QStringLiteral("u"), QStringLiteral("p"), 7);
    objGateway.SetMode(QSTestGateway::Mode(mode));
    objGateway.SetTrickleDelayMs(qMax(1, trickleMs));
    QVERIFY(objGateway.Listen());
    // Takes connections and never says a word: a TLS handshake with it goes nowhere.
    QTcpServer objMute;
    QVERIFY(objMute.listen(QHostAddress::LocalHost));
    const QString strURL =
        handshake ? QStringLiteral("https://127.0.0.1:%1/x").arg(objMute.serverPort()) : GatewayURL(objGateway);
    QElapsedTimer tmrElapsed;
    tmrElapsed.start();
    const QSHttpPostResult objResult =
        PostTo(strURL, PaddedLogon(body), kSilenceMs, QSHttpClient::DefaultMaxResponseBytes, pace);
    const qint64 lngElapsed = tmrElapsed.elapsed();
    QVERIFY(objResult.Failed);
    QCOMPARE(objResult.WhyFailed, QStringLiteral("Connection timed out"));
    // Coarse timers may fire up to 5% early, and elapsed() drops the part of
    // a millisecond, so 379.6 ms of a 380 ms bound reads as 379.
    QVERIFY2(lngElapsed + 1 >= minElapsed * 95 / 100, qPrintable(QString::number(lngElapsed)));
    QVERIFY2(lngElapsed < maxElapsed, qPrintable(QString::number(lngElapsed)));
    QCOMPARE(objGateway.Bodies().size(), handshake ? 0 : 1);
}

void TestHttpPost::endlessChunkedAnswerStaysSmallWhileThisThreadIsBusy()
{
    ScopedEnvironment objEnv;
    GatewayThread objGateway(QSTestGateway::Mode::Chunked);
    QVERIFY(objGateway.Listening());
    if (!ResetPeakMemory())
        QSKIP("the peak memory of a process cannot be reset here");
    const qint64 lngBefore = PeakMemory();
    QSHttpPost objPost;
    QSignalSpy spyEnded(&objPost, &QSHttpPost::ended);
    bool blnBlocked = false;
    // A loaded machine: this thread gets no time for a while once the answer
    // has begun, and the gateway streams at the speed of the loopback.
    connect(&objPost, &QSHttpPost::statusChanged, &objPost, [&blnBlocked](const QString &strStatus) {
        if (!blnBlocked && strStatus == QLatin1String("Receiving result...")) {
            blnBlocked = true;
            QThread::msleep(1500);
        }
    });
    objPost.SetURL(objGateway.URL());
    objPost.SetParameters(QStringLiteral("XML="));
    objPost.Start();
    QVERIFY(spyEnded.wait(10000));
    QVERIFY(blnBlocked);
    QVERIFY(objPost.Failed());
    QCOMPARE(objPost.WhyFailed(), QStringLiteral("The answer is larger than 1048576 bytes"));
    const qint64 lngGrowth = PeakMemory() - lngBefore;
    // The cap, the socket's buffer and room for the allocator.
    QVERIFY2(lngGrowth < 24 * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes").arg(lngGrowth)));
}

void TestHttpPost::answerFramings_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("result"); // the answer, or why it failed
    const QByteArray bytHead = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    QTest::newRow("length") << bytHead + "Content-Length: 5\r\n\r\nHelloIGNORED" << false << QStringLiteral("Hello");
    QTest::newRow("length 0") << bytHead + "Content-Length: 0\r\n\r\n" << false << QString();
    QTest::newRow("until close") << bytHead + "\r\nHello there" << false << QStringLiteral("Hello there");
    QTest::newRow("chunked, extensions and trailer")
        << bytHead + "Transfer-Encoding: chunked\r\n\r\n5;x=y\r\nHello\r\nB\r\n, big world\r\n0\r\nX-T: 1\r\n\r\n"
        << false << QStringLiteral("Hello, big world");
    QTest::newRow("chunked wins over a length")
        << bytHead + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"
        << false << QStringLiteral("abc");
    QTest::newRow("interim answer first")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\n") + bytHead + "Content-Length: 2\r\n\r\nok" << false
        << QStringLiteral("ok");
    QTest::newRow("bare LF line ends") << QByteArray("HTTP/1.0 200 OK\nContent-Length: 2\n\nok") << false
                                       << QStringLiteral("ok");
    QTest::newRow("length cut short") << bytHead + "Content-Length: 50\r\n\r\nHello" << true
                                      << QStringLiteral("The answer was cut short");
    QTest::newRow("chunks cut short") << bytHead + "Transfer-Encoding: chunked\r\n\r\n50\r\nHello" << true
                                      << QStringLiteral("The answer was cut short");
    QTest::newRow("head cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Le") << true
                                    << QStringLiteral("The answer was cut short");
    QTest::newRow("bad chunk size") << bytHead + "Transfer-Encoding: chunked\r\n\r\nzz\r\nHello\r\n0\r\n\r\n"
                                    << true << QStringLiteral("The answer is not valid chunked data");
    QTest::newRow("chunk over the cap") << bytHead + "Transfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\n"
                                        << true << QStringLiteral("The answer is larger than 1048576 bytes");
    QTest::newRow("length over the cap") << bytHead + "Content-Length: 99999999999999999\r\n\r\n"
                                         << true << QStringLiteral("The answer is larger than 1048576 bytes");
    QTest::newRow("two lengths") << bytHead + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nabc" << true
                                 << QStringLiteral("The answer's length is not valid");
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << true
                              << QStringLiteral("The answer is not HTTP");
    QTest::newRow("endless head") << QByteArray("HTTP/1.1 200 OK\r\nX: ") + QByteArray(70 * 1024, 'a') << true
                                  << QStringLiteral("The answer's head is longer than 65536 bytes");
    QTest::newRow("error status") << QByteArray("HTTP/1.1 503 Busy Now\r\nContent-Length: 0\r\n\r\n") << true
                                  << QStringLiteral("HTTP error 503 Busy Now");
}

void TestHttpPost::answerFramings()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, failed);
    QFETCH(QString, result);
    ScopedEnvironment objEnv;
    CannedServer objServer(answer);
    const QSHttpPostResult objResult = PostTo(objServer.URL(), QStringLiteral("XML=abc"), 3000);
    QCOMPARE(objResult.Failed, failed);
    QCOMPARE(failed ? objResult.WhyFailed : objResult.Response, result);
    QVERIFY(objResult.BodyDelivered);
}

void TestHttpPost::tellsWhetherTheBodyWasDelivered_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("delivered");
    const int lngNone = -1;
    QTest::newRow("answered") << QString() << int(QSTestGateway::Mode::Normal) << false << true;
    QTest::newRow("no answer") << QString() << int(QSTestGateway::Mode::NoAnswer) << true << true;
    QTest::newRow("cut short after the body") << QString() << int(QSTestGateway::Mode::Close) << false << true;
    QTest::newRow("HTTP 500") << QString() << int(QSTestGateway::Mode::Http500) << true << true;
    QTest::newRow("refused connection") << QStringLiteral("closed") << lngNone << true << false;
    QTest::newRow("unresolvable name") << QStringLiteral("http://gateway.invalid/x") << lngNone << true << false;
}

void TestHttpPost::tellsWhetherTheBodyWasDelivered()
{
    QFETCH(QString, target);
    QFETCH(int, mode);
    QFETCH(bool, failed);
    QFETCH(bool, delivered);
    ScopedEnvironment objEnv;
    QSTestGateway objGateway;
    objGateway.AddAccount(QStringLiteral("u"), QStringLiteral("p"), 3);
    if (mode >= 0)
        objGateway.SetMode(QSTestGateway::Mode(mode));
    QVERIFY(objGateway.Listen());
    QString strURL = GatewayURL(objGateway);
    if (target == QLatin1String("closed"))
        strURL = QStringLiteral("http://127.0.0.1:%1/x").arg(ClosedPort());
    else if (!target.isEmpty())
        strURL = target;
    const QSHttpPostResult objResult = PostTo(strURL, PaddedLogon(0), kSilenceMs);
    QCOMPARE(objResult.Failed, failed);
    QCOMPARE(objResult.BodyDelivered, delivered);
}

void TestHttpPost::cancelEndsWithoutSuccess()
{
    ScopedEnvironment objEnv;
    QSTestGateway objGateway;
    objGateway.SetMode(QSTestGateway::Mode::NoAnswer);
    QVERIFY(objGateway.Listen());
    QSHttpPost objPost;
    QSignalSpy spyEnded(&objPost, &QSHttpPost::ended);
    objPost.SetURL(GatewayURL(objGateway));
    objPost.Start();
    QTRY_COMPARE_WITH_TIMEOUT(objGateway.Bodies().size(), 1, 5000);
    objPost.Cancel();
    QCOMPARE(spyEnded.size(), 1);
    QCOMPARE(objPost.Status(), QStringLiteral("Canceled"));
    QVERIFY(objPost.Canceled());
    QVERIFY(!objPost.Succeeded());
    QVERIFY(!objPost.IsConnected());
    // Nothing more arrives once cancelled.
    QTest::qWait(50);
    QCOMPARE(spyEnded.size(), 1);
}

void TestHttpPost::cancelWhileConnectingPostsNothing()
{
    // The window repaints before it connects; a Cancel pressed then must stop the post.
    ScopedEnvironment objEnv;
    QSTestGateway objGateway;
    QVERIFY(objGateway.Listen());
    QSHttpPost objPost;
    QSignalSpy spyEnded(&objPost, &QSHttpPost::ended);
    connect(&objPost, &QSHttpPost::statusChanged, &objPost, [&objPost](const QString &strStatus) {
        if (strStatus.startsWith(QStringLiteral("Connecting to ")))
            QMetaObject::invokeMethod(&objPost, &QSHttpPost::Cancel, Qt::QueuedConnection);
    });
    objPost.SetURL(GatewayURL(objGateway));
    objPost.SetParameters(QStringLiteral("XML="));
    objPost.Start();
    QVERIFY(objPost.Canceled());
    QVERIFY(!objPost.IsConnected());
    QTest::qWait(100);
    QCOMPARE(spyEnded.size(), 1);
    QVERIFY(objGateway.Bodies().isEmpty());
}

void TestHttpPost::requestGoesThroughTheProxy()
{
    ScopedEnvironment objEnv;
    QSTestGateway objProxy;
    objProxy.AddAccount(QStringLiteral("u"), QStringLiteral("p"), 3);
    QVERIFY(objProxy.Listen());
    objEnv.Set("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(objProxy.Port()));
    objEnv.Set("no_proxy", QStringLiteral("localhost,.internal"));

    // The target's name cannot resolve: only the proxy can have answered.
    QSHttpPost objPost;
    QSignalSpy spyEnded(&objPost, &QSHttpPost::ended);
    objPost.SetURL(QStringLiteral("http://gateway.invalid/quillsend/gateway/gateway.php"));
    objPost.SetParameters(
        QStringLiteral("XML=%3CSESSION%3E%3CCLIENT%3Eu%3C%2FCLIENT%3E%3CPW%3Ep%3C%2FPW%3E%3C%2FSESSION%3E"));
    objPost.Start();
    QVERIFY(objPost.ProxyUsed());
    QCOMPARE(objPost.Status(), QStringLiteral("Connecting to gateway.invalid via proxy..."));
    QVERIFY(spyEnded.wait(5000));
    QVERIFY2(objPost.Succeeded(), qPrintable(objPost.WhyFailed()));
    QCOMPARE(objPost.Response(), QStringLiteral("<LOGON>OK</LOGON><BAL>3</BAL>"));
    QCOMPARE(objProxy.Targets(), QStringList{QStringLiteral("http://gateway.invalid/quillsend/gateway/gateway.php")});
}

void TestHttpPost::httpsVerifiesTheCertificate()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    ScopedEnvironment objEnv;
    QFile objCertFile(QStringLiteral(QS_TEST_DATA_DIR "/messaging/loopback-cert.pem"));
    QFile objKeyFile(QStringLiteral(QS_TEST_DATA_DIR "/messaging/loopback-key.pem"));
    QVERIFY(objCertFile.open(QIODevice::ReadOnly) && objKeyFile.open(QIODevice::ReadOnly));
    const QSslCertificate objCert(&objCertFile);
    QSTestGateway objGateway;
    objGateway.AddAccount(QStringLiteral("u"), QStringLiteral("p"), 8);
    objGateway.SetTls(objCert, QSslKey(&objKeyFile, QSsl::Rsa));
    QVERIFY(objGateway.Listen());
    const QString strURL = GatewayURL(objGateway);
    QVERIFY(strURL.startsWith(QStringLiteral("https://")));
    const QString strBody =
        QStringLiteral("XML=%3CSESSION%3E%3CCLIENT%3Eu%3C%2FCLIENT%3E%3CPW%3Ep%3C%2FPW%3E%3C%2FSESSION%3E");

    // A certificate nobody vouches for stops the exchange before the password goes out.
    QSHttpPostResult objResult = PostTo(strURL, strBody);
    QVERIFY(objResult.Failed);
    QVERIFY(!objResult.WhyFailed.isEmpty());
    QVERIFY(objGateway.Bodies().isEmpty());

    const QSslConfiguration objSaved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration objTrusting = objSaved;
    objTrusting.addCaCertificate(objCert);
    QSslConfiguration::setDefaultConfiguration(objTrusting);
    objResult = PostTo(strURL, strBody);
    QSslConfiguration::setDefaultConfiguration(objSaved);
    QVERIFY2(objResult.Succeeded(), qPrintable(objResult.WhyFailed));
    QCOMPARE(objResult.Response, QStringLiteral("<LOGON>OK</LOGON><BAL>8</BAL>"));
}

QTEST_GUILESS_MAIN(TestHttpPost)
#include "tst_httppost.moc"
