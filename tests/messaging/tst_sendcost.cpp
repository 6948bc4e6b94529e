// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSSendCost.h"

#include <QTest>

// Checks the arithmetic behind the question put before a send. The number of messages is
// recipients times parts; it is weighed against the "ask above" setting and the balance, and
// worded for the user. Each test is driven by the rows of its _data function, which Qt Test runs
// first, and the rows are plain values, so no gateway, window or settings are involved.
class TestSendCost : public QObject
{
    Q_OBJECT

private slots:
    void asksAboveTheSettingOrTheBalance_data();
    void asksAboveTheSettingOrTheBalance();
    void questionCountsInTheSingularForOne_data();
    void questionCountsInTheSingularForOne();
};

void TestSendCost::asksAboveTheSettingOrTheBalance_data()
{
    QTest::addColumn<qint64>("recipients");
    QTest::addColumn<qint64>("parts");
    QTest::addColumn<qint32>("balance"); // -1: unknown
    QTest::addColumn<qint32>("askAbove");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("balanceDecides");
    // The default is read from the class, yet the rows pin it: 5 × 2 = 10 messages pass without a
    // question and 11 do not.
    const qint32 lngDefault = QSSendCost::DefaultAskAbove;
    // The -1 must be treated as unknown and not as a number, or 2 messages would count as more
    // than the balance and be asked about.
    QTest::newRow("two parts to one, balance unknown") << qint64(1) << qint64(2) << -1 << lngDefault << false << true;
    QTest::newRow("ten messages, the default") << qint64(5) << qint64(2) << 100 << lngDefault << false << true;
    QTest::newRow("eleven messages, the default") << qint64(11) << qint64(1) << 100 << lngDefault << true << false;
    QTest::newRow("at the balance") << qint64(2) << qint64(3) << 6 << lngDefault << false << true;
    // 7 messages are within the default but over a balance of 6, so here the balance alone brings
    // up the question. BalanceDecides() is true when the setting by itself would not ask.
    QTest::newRow("one over the balance") << qint64(7) << qint64(1) << 6 << lngDefault << true << true;
    QTest::newRow("one message, balance 0") << qint64(1) << qint64(1) << 0 << lngDefault << true << true;
    QTest::newRow("0 always asks") << qint64(1) << qint64(1) << 100 << 0 << true << false;
    // An empty send is a case of its own: 0 messages never ask, and the balance does not decide
    // either, although 0 is not above 0.
    QTest::newRow("no recipients") << qint64(0) << qint64(3) << 0 << 0 << false << false;
}

void TestSendCost::asksAboveTheSettingOrTheBalance()
{
    QFETCH(qint64, recipients);
    QFETCH(qint64, parts);
    QFETCH(qint32, balance);
    QFETCH(qint32, askAbove);
    QFETCH(bool, asked);
    QFETCH(bool, balanceDecides);
    const QSSendCost objCost = QSSendCost::Of(recipients, parts);
    QCOMPARE(objCost.NeedsQuestion(balance, askAbove), asked);
    QCOMPARE(objCost.BalanceDecides(askAbove), balanceDecides);
}

void TestSendCost::questionCountsInTheSingularForOne_data()
{
    QTest::addColumn<qint64>("recipients");
    QTest::addColumn<qint64>("parts");
    QTest::addColumn<qint32>("balance");
    QTest::addColumn<QString>("question");
    QTest::newRow("one of each") << qint64(1) << qint64(1) << -1
                                 << "This will send 1 message (1 recipient \u00D7 1 part); your balance is unknown.";
    QTest::newRow("one recipient") << qint64(1) << qint64(3) << 0
                                   << "This will send 3 messages (1 recipient \u00D7 3 parts); your balance is 0.";
    QTest::newRow("one part") << qint64(12) << qint64(1) << 5
                              << "This will send 12 messages (12 recipients \u00D7 1 part); your balance is 5.";
}

void TestSendCost::questionCountsInTheSingularForOne()
{
    QFETCH(qint64, recipients);
    QFETCH(qint64, parts);
    QFETCH(qint32, balance);
    QFETCH(QString, question);
    QCOMPARE(QSSendCost::Of(recipients, parts).Question(balance), question);
}

QTEST_APPLESS_MAIN(TestSendCost)
#include "tst_sendcost.moc"
