// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Encodings.h"
#include "core/Settings.h"
#include "messaging/QSHttpClient.h"
#include "messaging/SendingSMS.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"
#include "ui/CGIPost.h"
#include "ui/SendResults.h"

#include "QSTestGateway.h"
#include "ScriptedToolkit.h"
#include "SendFixtures.h"
#include "SendingWindows.h"
#include "TestFiles.h"
#include "TestFolders.h"
#include "WhenModalShows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QTreeWidget>
#include <memory>

// A gateway that misbehaves, met through the send the program makes: the post
// window, the protocol and the send results window, as the Compose window
// uses them.
namespace {

const FixtureFolder kFixtures(QStringLiteral("messaging"));

const QString kUser = QStringLiteral("test");
const QString kPassword = QStringLiteral("secret");
// The silence allowed here instead of 20 s; the other limits are the program's own.
constexpr int kSilenceMs = 3000;
// Enough for a slow machine and a sanitizer build to finish what ends at once.
constexpr qint64 kSlackMs = 1500;
// How much the process may grow while a 100 MB or endless answer comes in.
constexpr qint64 kMemorySlackKiB = 48 * 1024;

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when absent.
qint64 StatusKiB(const QByteArray &bytName)
{
    QFile objFile(QStringLiteral("/proc/self/status"));
    if (!objFile.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> aLines = objFile.readAll().split('\n');
    for (const QByteArray &bytLine : aLines) {
        if (bytLine.startsWith(bytName + ':'))
            return bytLine.mid(bytName.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the peak anew, so VmHWM tells the peak of what follows.
bool ResetPeakMemory()
{
    QFile objFile(QStringLiteral("/proc/self/clear_refs"));
    return objFile.open(QIODevice::WriteOnly) && objFile.write("5") == 1;
}

// "status|icon" of each row of the send results window.
QStringList ResultStatuses(QWidget *frmResults)
{
    QStringList aRows;
    auto *lvw = frmResults->findChild<QTreeWidget *>(QStringLiteral("lvwSendResults"));
    for (int i = 0; i < lvw->topLevelItemCount(); ++i)
        aRows.append(lvw->topLevelItem(i)->text(0) + QLatin1Char('|') +
                     lvw->topLevelItem(i)->data(0, Qt::UserRole).toString());
    return aRows;
}

} // namespace

class TestGatewayFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void misbehavingGatewayEndsInTime_data();
    void misbehavingGatewayEndsInTime();

private:
    std::unique_ptr<TestFolders> m_objFolders;
    std::unique_ptr<ScriptedToolkit> m_objToolkit;
    std::unique_ptr<SendingWindows> m_objWindows;
};

void TestGatewayFaults::init()
{
    // The network layer's warnings ("Internal problem, this method must only be called once") fail it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support propagateSizeHints)")));
    m_objFolders = std::make_unique<TestFolders>();
    m_objToolkit = std::make_unique<ScriptedToolkit>();
    m_objWindows = std::make_unique<SendingWindows>(kSilenceMs);
}

void TestGatewayFaults::cleanup()
{
    m_objWindows.reset();
    if (m_objToolkit)
        m_objToolkit->VerifyAllUsed();
    m_objToolkit.reset();
    m_objFolders.reset();
}

void TestGatewayFaults::misbehavingGatewayEndsInTime_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qint64>("slowRead");  // bytes a read, 0 for at once
    QTest::addColumn<qint64>("maxAnswer"); // the answer's cap, 0 for the program's 1 MiB
    QTest::addColumn<QString>("password"); // a wrong one makes the gateway refuse the logon
    QTest::addColumn<QString>("message");  // the one box shown, "" for none
    QTest::addColumn<QStringList>("rows"); // the send results window's statuses, empty when it stays shut
    QTest::addColumn<bool>("quick");       // ends well before the silence allowed
    QTest::addColumn<bool>("memory");      // the process stays small meanwhile

    using Mode = QSTestGateway::Mode;
    const QString strNotSent = QStringLiteral("Your message could not be sent:\r\n\r\n");
    const QString strRefused = strNotSent + QStringLiteral("Invalid username or password");
    const QString strEmpty = strNotSent + QStringLiteral("Response is empty");
    const QString strWrong = QStringLiteral("wrong");
    const QString strSent = QStringLiteral("Sent|tick");
    const QString strNot = QStringLiteral("Not sent|cross");
    const QString strUnknown = QStringLiteral("Not confirmed|question");
    // The second contact's number is refused, so the results show every tag was read.
    const QStringList aOneRefused{strSent, strSent, strNot, strNot, strSent, strSent};
    const QStringList aCutShort{strSent, strUnknown, strUnknown, strUnknown, strUnknown, strUnknown};
    const QStringList aNone;
    // The gateway holds the body but no complete answer came back.
    const QStringList aUnconfirmed(6, strUnknown);

    QTest::newRow("never answers") << int(Mode::NoAnswer) << qint64(0) << qint64(0) << kPassword << QString()
                                   << aUnconfirmed << false << false;
    // One byte every 50 ms never leaves the line silent: the overall limit ends it.
    QTest::newRow("one byte at a time") << int(Mode::Drip) << qint64(0) << qint64(16 * 1024) << kPassword << QString()
                                        << aUnconfirmed << false << false;
    QTest::newRow("reads the request slowly")
        << int(Mode::Normal) << qint64(256) << qint64(0) << kPassword << QString() << aOneRefused << false << false;
    QTest::newRow("reads slowly, never answers")
        << int(Mode::NoAnswer) << qint64(256) << qint64(0) << kPassword << QString() << aUnconfirmed << false << false;
    QTest::newRow("reset before the answer")
        << int(Mode::Reset) << qint64(0) << qint64(0) << kPassword << strEmpty << aNone << true << false;
    QTest::newRow("reset while the request comes in")
        << int(Mode::ResetEarly) << qint64(0) << qint64(0) << kPassword << strEmpty << aNone << true << false;
    QTest::newRow("reset during the answer")
        << int(Mode::CutReset) << qint64(0) << qint64(0) << kPassword << QString() << aCutShort << true << false;
    QTest::newRow("closed mid-answer without a length")
        << int(Mode::CutClose) << qint64(0) << qint64(0) << kPassword << QString() << aCutShort << true << false;
    QTest::newRow("100 MB with a length")
        << int(Mode::Flood) << qint64(0) << qint64(0) << kPassword << QString() << aUnconfirmed << true << true;
    QTest::newRow("endless chunks") << int(Mode::Chunked) << qint64(0) << qint64(0) << kPassword << QString()
                                    << aUnconfirmed << true << true;
    QTest::newRow("NUL bytes between the tags")
        << int(Mode::Nul) << qint64(0) << qint64(0) << kPassword << QString() << aOneRefused << true << false;
    QTest::newRow("NUL bytes in a refusal")
        << int(Mode::Nul) << qint64(0) << qint64(0) << strWrong << strRefused << aNone << true << false;
    QTest::newRow("invalid UTF-8 between the tags")
        << int(Mode::BadUtf8) << qint64(0) << qint64(0) << kPassword << QString() << aOneRefused << true << false;
    QTest::newRow("invalid UTF-8 in a refusal")
        << int(Mode::BadUtf8) << qint64(0) << qint64(0) << strWrong << strRefused << aNone << true << false;
    QTest::newRow("a million bytes of stray tags")
        << int(Mode::Tags) << qint64(0) << qint64(0) << kPassword << QString() << aOneRefused << true << true;
    QTest::newRow("redirect to another host")
        << int(Mode::Redirect) << qint64(0) << qint64(0) << kPassword << QString() << aUnconfirmed << true << false;
}

void TestGatewayFaults::misbehavingGatewayEndsInTime()
{
    QFETCH(int, mode);
    QFETCH(qint64, slowRead);
    QFETCH(qint64, maxAnswer);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QStringList, rows);
    QFETCH(bool, quick);
    QFETCH(bool, memory);

    // Another host, as far as the client can tell: the redirect points here,
    // and nothing may ever arrive.
    QTcpServer objOther;
    QVERIFY(objOther.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    int lngOtherConnections = 0;
    connect(&objOther, &QTcpServer::newConnection, this, [&lngOtherConnections] { ++lngOtherConnections; });

    QSTestGateway objGateway;
    objGateway.AddAccount(kUser, kPassword, 100);
    objGateway.AddFailingNumber(QStringLiteral("447700900002"));
    objGateway.SetMode(QSTestGateway::Mode(mode));
    objGateway.SetTrickleDelayMs(50);
    objGateway.SetRedirectTarget(
        QStringLiteral("http://127.0.0.2:%1/quillsend/gateway/gateway.php").arg(objOther.serverPort()));
    objGateway.SetSlowRead(slowRead, 100);
    QVERIFY(objGateway.Listen());
    UseGateway(objGateway);
    const qint64 lngMaxAnswer = maxAnswer > 0 ? maxAnswer : QSHttpClient::DefaultMaxResponseBytes;
    m_objWindows->Post().SetMaxResponseBytes(lngMaxAnswer);

    QStringList aRows;
    if (!rows.isEmpty()) {
        WhenModalShows(QStringLiteral("SendResults"), [&aRows](QWidget *frmResults) {
            aRows = ResultStatuses(frmResults);
            frmResults->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
        });
    }
    if (!message.isEmpty())
        m_objToolkit->Answer(Toolkit::Answer::OK);

    std::vector<QSContactPtr> aContacts;
    QSContactList objRecipients;
    objRecipients.SetName(QStringLiteral("Friends"));
    for (const char *szNumber : {"7700900001", "7700900002", "7700900003"}) {
        QSContactPtr objContact = QSContact::Create();
        objContact->SetName(QStringLiteral("Contact %1").arg(aContacts.size() + 1));
        objContact->SetUserMobile(QString::fromLatin1(szNumber));
        objRecipients.Add(*objContact);
        aContacts.push_back(objContact);
    }
    QSMessage objMessage;
    objMessage.SetText(Encodings::FromWindows1252(kFixtures.Read(QStringLiteral("message_200.txt"))));
    const qint64 lngBody =
        SendingSMS::BuildRequestForm(SendingSMS::BuildRequests(objRecipients, objMessage), QString(), kUser, password)
            .size();

    const qint64 lngBeforeKiB = StatusKiB("VmRSS");
    const bool blnPeakReset = memory && ResetPeakMemory();
    QElapsedTimer tmrElapsed;
    tmrElapsed.start();
    qint16 intRemaining = 0;
    const bool blnSent = SendingSMS::SendMessage(kUser, password, QString(), objRecipients, objMessage, intRemaining);
    const qint64 lngElapsedMs = tmrElapsed.elapsed();
    const qint64 lngPeakKiB = StatusKiB("VmHWM");

    // The message the failure calls for, and never a send that seems to have gone.
    QVERIFY(!blnSent);
    QCOMPARE(m_objToolkit->Boxes().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(m_objToolkit->Boxes().first().Text, message);
    QCOMPARE(aRows, rows);

    // Within the program's limits: the silence allowed, or the overall limit
    // for this body and the largest answer accepted, plus the closing delay.
    const qint64 lngLimitMs =
        quick ? kSilenceMs - 500
              : QSHttpClient::ExchangeLimitMs(lngBody + qMax(lngMaxAnswer, lngBody), kSilenceMs) + 100 + kSlackMs;
    QVERIFY2(lngElapsedMs <= lngLimitMs,
             qPrintable(QStringLiteral("%1 ms, limit %2 ms").arg(lngElapsedMs).arg(lngLimitMs)));

    // Exactly one request, whatever happened to the connection.
    QTest::qWait(200);
    QCOMPARE(objGateway.RequestCount(), 1);
    QCOMPARE(lngOtherConnections, 0);
    QVERIFY(!objOther.hasPendingConnections());

    if (memory) {
        QVERIFY(blnPeakReset);
        QVERIFY2(lngPeakKiB - lngBeforeKiB <= kMemorySlackKiB,
                 qPrintable(QStringLiteral("grew from %1 KiB to a peak of %2 KiB, %3 bytes answered")
                                .arg(lngBeforeKiB)
                                .arg(lngPeakKiB)
                                .arg(objGateway.BytesAnswered())));
        // The gateway did stream: the client stopped it long before the end.
        if (mode == int(QSTestGateway::Mode::Flood) || mode == int(QSTestGateway::Mode::Chunked))
            QVERIFY2(objGateway.BytesAnswered() < 64 * 1024 * 1024,
                     qPrintable(QString::number(objGateway.BytesAnswered())));
    }
    qInfo("%s: %lld ms", QTest::currentDataTag(), static_cast<long long>(lngElapsedMs));
}

QTEST_MAIN(TestGatewayFaults)
#include "tst_gatewayfaults.moc"
