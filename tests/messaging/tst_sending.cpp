// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Encodings.h"
#include "core/Settings.h"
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
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <functional>
#include <memory>

namespace {

// Both fixture files used below come from this folder: the message text and the expected form body
// of a complete send.
const FixtureFolder kFixtures(QStringLiteral("messaging"));

const QString kUser = QStringLiteral("test");
const QString kPassword = QStringLiteral("secret");

// The names cover different cases: a plain one, one with the markup characters & < >, and one that
// is itself a number in international form. The numbers are stored without a country code, and the
// results window shows them as +447700900001 and so on. Callers keep the returned holder in a
// local variable until the send has returned, because they pass only its List on.
std::unique_ptr<TestRecipients> ThreeContacts()
{
    return MakeRecipients({{QStringLiteral("Ann Smith"), QStringLiteral("7700900001")},
                           {QStringLiteral("Bob & Co <UK>"), QStringLiteral("7700900002")},
                           {QStringLiteral("+447700900003"), QStringLiteral("7700900003")}});
}

// Answers every post with one fixed text, for answers the test gateway never gives.
class CannedPoster final : public QSHttpPoster
{
public:
    explicit CannedPoster(const QString &strAnswer) : m_strAnswer(strAnswer) {}

    // All four arguments are ignored and nothing reaches the test gateway, so a test that installs
    // this poster cannot count the gateway's bodies. Completed is set so that the caller goes on
    // to read the text as an answer.
    QSHttpPostResult Post(const QString &, const QString &, const QString &, const QString &) override
    {
        QSHttpPostResult objResult;
        objResult.Completed = true;
        objResult.Response = m_strAnswer;
        return objResult;
    }

private:
    QString m_strAnswer;
};

// Each row of the send results window as "status|icon|name|first four characters".
QStringList ResultRows(QWidget *frmResults)
{
    QStringList aRows;
    auto *lvw = frmResults->findChild<QTreeWidget *>(QStringLiteral("lvwSendResults"));
    for (int i = 0; i < lvw->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *objItem = lvw->topLevelItem(i);
        aRows.append(QStringList{objItem->text(0), objItem->data(0, Qt::UserRole).toString(), objItem->text(1),
                                 objItem->text(3).left(4)}
                         .join(QLatin1Char('|')));
    }
    return aRows;
}

// The fixture holds Windows-1252 bytes, so it is decoded before it becomes the message text. It is
// long enough to go out as two parts, which is why three contacts give six rows and cost six
// credits.
QSMessage TwoPartMessage()
{
    QSMessage objMessage;
    objMessage.SetText(Encodings::FromWindows1252(kFixtures.Read(QStringLiteral("message_200.txt"))));
    return objMessage;
}

} // namespace

// Runs whole sends and balance queries through SendingSMS against a local test gateway and checks
// the return value, the remaining credit, the windows shown and what the gateway received. The
// gateway, the toolkit that records message boxes and the windows come from SendingTest. A send
// returns only when its windows are done, so a test first registers a WhenModalShows callback and
// any box answer, then sends, then checks. Callbacks copy window values into locals, since a
// failed QVERIFY inside a lambda would leave only the lambda.
class TestSending : public QObject, public SendingTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void twoPartsToThreeContactsArriveInOrder();
    void partialFailureOpensSendResults();
    void unconfirmedMessagesAreNoSuccess_data();
    void unconfirmedMessagesAreNoSuccess();
    void refusedLogonWithCodeZeroIsNoSuccess();
    void credentialsWithMarkupLogOn();
    void sendResultsSitsOverItsOwner();
    void outcomes_data();
    void outcomes();
    void cancelShowsNothing_data();
    void cancelShowsNothing();
    void closingTheWindowEndsTheExchangeSoon();
    void cancelAfterTheAnswerChangesNothing();
    void postWindowSitsOverItsOwner();
    void emptyGroupPostsNothing();
    void numberOverFifteenDigitsPostsNothing();
    void balance();
    void balanceFailures();

private:
    bool Send(qint16 &intRemaining);
};

// Qt Test calls this before each test function and again before each data row, so modes and
// failing numbers are set up per row. The unreachable row of outcomes() destroys the gateway, and
// the tests after it rely on this call to have one again.
void TestSending::init()
{
    StartSending(kUser, kPassword);
}

// Qt Test also runs this after a failed check has returned early from a test, so the tests need no
// stopping code of their own.
void TestSending::cleanup()
{
    StopSending();
}

// Sends the two-part message to the three contacts with the valid account. The recipients stay in
// a local so that the list outlives the call. Tests that need other credentials, recipients or
// addresses call SendMessage directly.
bool TestSending::Send(qint16 &intRemaining)
{
    const auto objRecipients = ThreeContacts();
    return SendingSMS::SendMessage(kUser, kPassword, QStringLiteral("me@example.org"), objRecipients->List,
                                   TwoPartMessage(), intRemaining);
}

void TestSending::twoPartsToThreeContactsArriveInOrder()
{
    QString strCaption, strDescription;
    WhenModalShows(QStringLiteral("CGIPost"), [&](QWidget *frmPost) {
        strCaption = frmPost->windowTitle();
        strDescription = frmPost->findChild<QLabel *>(QStringLiteral("lblDescription"))->text();
    });
    qint16 intRemaining = 0;
    QVERIFY(Send(intRemaining));
    // The account starts at 100 credits and each part sent to a contact costs one: 100 - 2 * 3 =
    // 94.
    QCOMPARE(intRemaining, qint16(94));
    QCOMPARE(strCaption, QStringLiteral("Sending Message..."));
    QCOMPARE(strDescription, QStringLiteral("To: Friends"));
    QVERIFY(m_objToolkit->Boxes().isEmpty());

    // All six messages travel in a single post, so one body is expected, not six.
    QCOMPARE(m_objGateway->Bodies().size(), 1);
    // The whole body is compared with the fixture, so a change in the order of contacts or parts,
    // in the escaping or in the form encoding fails here.
    QCOMPARE(m_objGateway->Bodies().first(), kFixtures.Read(QStringLiteral("send_two_parts_three_contacts.form")));
    QCOMPARE(m_objGateway->Targets().first(), QStringLiteral("/quillsend/gateway/gateway.php"));
    QVERIFY(m_objWindows->Post().Succeeded());
    QVERIFY(m_objWindows->Post().Completed());
}

// When only some messages fail, the send returns false and reports through the results window,
// with no message box. The rows keep the order of the contacts, with both parts of one contact
// together.
void TestSending::partialFailureOpensSendResults()
{
    // The gateway matches on the international form without a plus sign, while the contact itself
    // holds 7700900002.
    m_objGateway->AddFailingNumber(QStringLiteral("447700900002"));
    QStringList aRows;
    QStringList aIcons;
    // Starts as true so that the final check fails if the callback never ran.
    bool blnSelected = true;
    WhenModalShows(QStringLiteral("SendResults"), [&](QWidget *frmResults) {
        auto *lvw = frmResults->findChild<QTreeWidget *>(QStringLiteral("lvwSendResults"));
        for (int i = 0; i < lvw->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *objItem = lvw->topLevelItem(i);
            aRows.append(
                QStringList{objItem->text(0), objItem->text(1), objItem->text(2), objItem->text(3).left(4)}.join(
                    QLatin1Char('|')));
            aIcons.append(objItem->data(0, Qt::UserRole).toString());
        }
        blnSelected = !lvw->selectedItems().isEmpty();
        // The results window is modal, so Send returns only once it is closed. Everything needed
        // from the list is read before this click.
        frmResults->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
    qint16 intRemaining = 0;
    QVERIFY(!Send(intRemaining));
    // The two parts to the failing number are not charged: 100 - 4 = 96.
    QCOMPARE(intRemaining, qint16(96));
    QVERIFY(m_objToolkit->Boxes().isEmpty());
    QCOMPARE(aRows, (QStringList{QStringLiteral("Sent|Ann Smith|+447700900001|Meet"),
                                 QStringLiteral("Sent|Ann Smith|+447700900001|..ja"),
                                 QStringLiteral("Not sent|Bob & Co <UK>|+447700900002|Meet"),
                                 QStringLiteral("Not sent|Bob & Co <UK>|+447700900002|..ja"),
                                 QStringLiteral("Sent|+447700900003|+447700900003|Meet"),
                                 QStringLiteral("Sent|+447700900003|+447700900003|..ja")}));
    QCOMPARE(aIcons, (QStringList{"tick", "tick", "cross", "cross", "tick", "tick"}));
    QVERIFY(!blnSelected);
}

// Each row is a case where the logon worked but results are missing for some or all messages.
// Those messages must show as "Not confirmed", neither as sent nor as failed. The mode travels as
// an int, which Qt Test handles without registering the enum, and is cast back in the test. A
// resultLimit of -1 stands in the rows that set no limit.
void TestSending::unconfirmedMessagesAreNoSuccess_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("resultLimit");
    QTest::addColumn<QString>("canned");
    QTest::addColumn<QStringList>("statuses");
    // These are the first two fields of a ResultRows row, the status and the icon name.
    const QString strSent = QStringLiteral("Sent|tick");
    const QString strUnknown = QStringLiteral("Not confirmed|question");
    using Mode = QSTestGateway::Mode;
    // Without a length the client takes the end of the connection for the end of the answer.
    QTest::newRow("answer cut short by a close")
        << int(Mode::CutClose) << -1 << QString()
        << QStringList{strSent, strUnknown, strUnknown, strUnknown, strUnknown, strUnknown};
    QTest::newRow("answer cut short by a reset")
        << int(Mode::CutReset) << -1 << QString()
        << QStringList{strSent, strUnknown, strUnknown, strUnknown, strUnknown, strUnknown};
    // Four results cover both parts for the first two contacts, so only the two rows of the third
    // contact stay unconfirmed.
    QTest::newRow("fewer results than requests")
        << int(Mode::Normal) << 4 << QString()
        << QStringList{strSent, strSent, strSent, strSent, strUnknown, strUnknown};
    // This answer comes from CannedPoster, so the mode and limit of the gateway play no part in
    // it.
    QTest::newRow("logon alone") << int(Mode::Normal) << -1 << QStringLiteral("<LOGON>OK</LOGON>")
                                 << QStringList(6, strUnknown);
}

void TestSending::unconfirmedMessagesAreNoSuccess()
{
    QFETCH(int, mode);
    QFETCH(int, resultLimit);
    QFETCH(QString, canned);
    QFETCH(QStringList, statuses);
    m_objGateway->SetMode(QSTestGateway::Mode(mode));
    m_objGateway->SetResultLimit(resultLimit);
    CannedPoster objCanned(canned);
    // Only a row with a canned text replaces the poster; the others go through the post window to
    // the gateway.
    if (!canned.isEmpty())
        QSHttpPoster::Install(&objCanned);
    QStringList aRows;
    QString strCsv;
    WhenModalShows(QStringLiteral("SendResults"), [&](QWidget *frmResults) {
        aRows = ResultRows(frmResults);
        // The CSV is written from the live list, so this has to come before the click that closes
        // the window.
        strCsv = SendResults::WriteListViewCsv(frmResults->findChild<QTreeWidget *>(QStringLiteral("lvwSendResults")));
        frmResults->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
    qint16 intRemaining = 0;
    QVERIFY(!Send(intRemaining));
    QSHttpPoster::Install(&m_objWindows->Post());
    QVERIFY(m_objToolkit->Boxes().isEmpty());
    // Checked first so that the loop below cannot index past the end of statuses.
    QCOMPARE(aRows.size(), statuses.size());
    for (int i = 0; i < aRows.size(); ++i)
        QVERIFY2(aRows[i].startsWith(statuses[i] + QLatin1Char('|')), qPrintable(aRows[i]));
    // The last row is the second part to the third contact, which is unconfirmed in every data
    // row.
    QCOMPARE(aRows.last(), statuses.last() + QStringLiteral("|+447700900003|..ja"));
    // The saved list says the same as the window.
    const QString strLastLine = QStringLiteral("\"%1\",\"+447700900003\",\"+447700900003\",\"..ja")
                                    .arg(statuses.last().section(QLatin1Char('|'), 0, 0));
    // The leading line break makes sure that the match begins at the start of a CSV line.
    QVERIFY2(strCsv.contains(QStringLiteral("\r\n") + strLastLine), qPrintable(strCsv.right(200)));
    if (canned.isEmpty())
        QCOMPARE(m_objGateway->Bodies().size(), 1);
}

// GetBalance returns 0 for success, so a refusal that carries code 0 could be mistaken for one.
// The LOGON element has to decide, and both the send and the balance query must still pass on the
// gateway's reason.
void TestSending::refusedLogonWithCodeZeroIsNoSuccess()
{
    CannedPoster objCanned(QStringLiteral("<LOGON>FAIL</LOGON><ERR>0</ERR><REASON>Account suspended</REASON>"));
    QSHttpPoster::Install(&objCanned);
    // The box opens while Send is running, so its answer has to be set beforehand.
    m_objToolkit->Answer(Toolkit::Answer::OK);
    qint16 intRemaining = 0;
    // The result is kept in a variable so that the normal poster is back in place before a failed
    // check can return. Otherwise objCanned would be destroyed while still installed.
    const bool blnSent = Send(intRemaining);
    QSHttpPoster::Install(&m_objWindows->Post());
    QVERIFY(!blnSent);
    // -1 stands for a remaining credit that is not known.
    QCOMPARE(intRemaining, qint16(-1));
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(m_objToolkit->Boxes().first().Text,
             QStringLiteral("Your message could not be sent:\r\n\r\nAccount suspended"));

    qint16 intBalance = 0;
    QString strError;
    QSHttpPoster::Install(&objCanned);
    const qint32 lngCode = SendingSMS::GetBalance(kUser, kPassword, intBalance, strError);
    QSHttpPoster::Install(&m_objWindows->Post());
    // The refusal comes back as 5 in place of the gateway's 0, so a caller that tests only for 0
    // does not take it for success.
    QCOMPARE(lngCode, 5);
    QCOMPARE(strError, QStringLiteral("Account suspended"));
}

void TestSending::credentialsWithMarkupLogOn()
{
    // The gateway reads the document with an XML parser: unescaped, these
    // characters made it malformed and the logon impossible.
    const QString strUser = QStringLiteral("R&D <shop>");
    // Covers all five characters that XML escapes, plus a pound sign, which lies outside ASCII.
    const QString strPassword = QStringLiteral("p&ss<w>\"'\u00A3");
    m_objGateway->AddAccount(strUser, strPassword, 50);
    const auto objRecipients = ThreeContacts();
    qint16 intRemaining = 0;
    QVERIFY(SendingSMS::SendMessage(strUser, strPassword, QStringLiteral("o'neil&co@example.org"), objRecipients->List,
                                    TwoPartMessage(), intRemaining));
    // This account starts at 50, and six messages leave 44. The balance query below gives 44
    // again, so asking costs nothing.
    QCOMPARE(intRemaining, qint16(44));
    qint16 intBalance = 0;
    QString strError;
    QCOMPARE(SendingSMS::GetBalance(strUser, strPassword, intBalance, strError), 0);
    QCOMPARE(intBalance, qint16(44));
    QVERIFY(m_objToolkit->Boxes().isEmpty());
}

// The message column also selects what outcomes() expects. A text means one warning box with
// exactly that text, while an empty string means no box and a results window with six unconfirmed
// rows.
void TestSending::outcomes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("unreachable");
    QTest::addColumn<QString>("message");
    const QString strNotSent = QStringLiteral("Your message could not be sent:\r\n\r\n");
    const QString strNoConnection =
        QStringLiteral("Could not connect over the internet to Orvanto. Message was not sent.\r\n\r\n"
                       "Please check you are connected to the internet.");
    using Mode = QSTestGateway::Mode;
    QTest::newRow("refused logon") << int(Mode::Normal) << QStringLiteral("wrong") << false
                                   << strNotSent + QStringLiteral("Invalid username or password");
    QTest::newRow("empty answer") << int(Mode::Empty) << kPassword << false
                                  << strNotSent + QStringLiteral("Response is empty");
    // Nothing follows the heading here, because an unreadable answer supplies no reason to show.
    QTest::newRow("garbage") << int(Mode::Garbage) << kPassword << false << strNotSent;
    QTest::newRow("connection reset") << int(Mode::Reset) << kPassword << false
                                      << strNotSent + QStringLiteral("Response is empty");
    QTest::newRow("closed without an answer")
        << int(Mode::Close) << kPassword << false << strNotSent + QStringLiteral("Response is empty");
    // The gateway holds the body but gave no complete answer: the results
    // window says "Not confirmed", and no box says it was not sent.
    QTest::newRow("time-out") << int(Mode::NoAnswer) << kPassword << false << QString();
    QTest::newRow("oversized answer") << int(Mode::Huge) << kPassword << false << QString();
    QTest::newRow("HTTP 500") << int(Mode::Http500) << kPassword << false << QString();
    QTest::newRow("unreachable host") << int(Mode::Normal) << kPassword << true << strNoConnection;
}

void TestSending::outcomes()
{
    QFETCH(int, mode);
    QFETCH(QString, password);
    QFETCH(bool, unreachable);
    QFETCH(QString, message);
    m_objGateway->SetMode(QSTestGateway::Mode(mode));
    // Short enough that the time-out row ends after half a second.
    m_objWindows->Post().SetTimeoutMs(500);
    if (unreachable) {
        // The gateway pointer is null from here on, so the count of bodies at the end is skipped
        // for this row.
        m_objGateway.reset();
        // Listening makes the system choose a free port. The server is destroyed at the end of
        // this block, after its port has been saved in the settings, so the address then points to
        // a port where nothing listens and the connection is refused.
        QTcpServer objClosed;
        QVERIFY(objClosed.listen(QHostAddress::LocalHost));
        Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"),
                              QStringLiteral("http://127.0.0.1:%1").arg(objClosed.serverPort()));
    }
    QStringList aStatuses;
    // Registers only the window that this row expects: the results window, which must be closed
    // for the send to return, or else an answer for the warning box.
    if (message.isEmpty()) {
        WhenModalShows(QStringLiteral("SendResults"), [&aStatuses](QWidget *frmResults) {
            auto *lvwResults = frmResults->findChild<QTreeWidget *>(QStringLiteral("lvwSendResults"));
            for (int i = 0; lvwResults && i < lvwResults->topLevelItemCount(); ++i)
                aStatuses.append(lvwResults->topLevelItem(i)->text(0));
            frmResults->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
        });
    } else {
        m_objToolkit->Answer(Toolkit::Answer::OK);
    }
    const auto objRecipients = ThreeContacts();
    qint16 intRemaining = 0;
    QVERIFY(!SendingSMS::SendMessage(kUser, password, QString(), objRecipients->List, TwoPartMessage(), intRemaining));
    QCOMPARE(intRemaining, qint16(-1));
    if (message.isEmpty()) {
        QVERIFY(m_objToolkit->Boxes().isEmpty());
        QCOMPARE(aStatuses, QStringList(6, QStringLiteral("Not confirmed")));
        // The gateway did receive the message once, which is why the outcome is unknown and not a
        // failure.
        QCOMPARE(m_objGateway->Bodies().size(), 1);
        return;
    }
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    const Toolkit::MessageBox &objBox = m_objToolkit->Boxes().first();
    QCOMPARE(objBox.Text, message);
    QCOMPARE(objBox.Caption, QStringLiteral("Quillsend"));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Exclamation);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::OK);
    // However the exchange ended, the send went out once: never twice.
    if (!unreachable)
        QCOMPARE(m_objGateway->Bodies().size(), 1);
}

void TestSending::cancelShowsNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

// A cancel while the answer is still awaited makes the send return false with an unknown credit,
// but opens neither a box nor the results window, because the user already knows.
void TestSending::cancelShowsNothing()
{
    QFETCH(bool, escape);
    // Without an answer the exchange is still open when the callback cancels. The time-out of ten
    // seconds keeps it from ending on its own first.
    m_objGateway->SetMode(QSTestGateway::Mode::NoAnswer);
    m_objWindows->Post().SetTimeoutMs(10000);
    QString strStatus;
    bool blnCancelEnabled = true;
    WhenModalShows(QStringLiteral("CGIPost"), [&](QWidget *frmPost) {
        auto *cmdCancel = frmPost->findChild<QPushButton *>(QStringLiteral("cmdCancel"));
        if (escape)
            QTest::keyClick(frmPost, Qt::Key_Escape);
        else
            cmdCancel->click();
        // Read straight after the cancel, in the same callback, so this shows that the window
        // changes its label and disables the button at once.
        strStatus = frmPost->findChild<QLabel *>(QStringLiteral("lblStatus"))->text();
        blnCancelEnabled = cmdCancel->isEnabled();
    });
    qint16 intRemaining = 0;
    QVERIFY(!Send(intRemaining));
    QCOMPARE(intRemaining, qint16(-1));
    QVERIFY(m_objToolkit->Boxes().isEmpty());
    QCOMPARE(strStatus, QStringLiteral("Canceled"));
    QVERIFY(!blnCancelEnabled);
    QVERIFY(m_objWindows->Post().Canceled());
    QVERIFY(!m_objWindows->Post().Succeeded());
}

// Unlike Cancel, closing the window leads to a message box, so one answer is set before the send.
void TestSending::closingTheWindowEndsTheExchangeSoon()
{
    // A close that is not a cancel reports success with what has arrived
    // (nothing), which the protocol reports as an empty answer.
    m_objGateway->SetMode(QSTestGateway::Mode::NoAnswer);
    m_objWindows->Post().SetTimeoutMs(10000);
    bool blnStillVisible = false;
    WhenModalShows(QStringLiteral("CGIPost"), [&](QWidget *frmPost) {
        frmPost->close();
        // close() does not hide the window at once; it stays visible here and goes only when the
        // exchange has ended.
        blnStillVisible = frmPost->isVisible();
    });
    m_objToolkit->Answer(Toolkit::Answer::OK);
    qint16 intRemaining = 0;
    QVERIFY(!Send(intRemaining));
    QVERIFY(blnStillVisible);
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(m_objToolkit->Boxes().first().Text,
             QStringLiteral("Your message could not be sent:\r\n\r\nResponse is empty"));
}

void TestSending::cancelAfterTheAnswerChangesNothing()
{
    // The window stays up briefly once the answer is in; a cancel then is too
    // late. Watched from a timer, not by waiting inside the callback: the
    // window may show while its start still lets events run before posting.
    bool blnCancelEnabled = true;
    // Proves that the timer caught the window in its final state. Without it, a missed state would
    // show up only as a misleading value of blnCancelEnabled.
    bool blnSeen = false;
    WhenModalShows(QStringLiteral("CGIPost"), [&](QWidget *frmPost) {
        auto *lblStatus = frmPost->findChild<QLabel *>(QStringLiteral("lblStatus"));
        auto *cmdCancel = frmPost->findChild<QPushButton *>(QStringLiteral("cmdCancel"));
        // The window owns the timer, so the watching ends with the window at the latest.
        auto *tmrWatch = new QTimer(frmPost);
        tmrWatch->setInterval(5);
        // The pointers are captured by value because they are locals of the callback, which has
        // returned by the time the timer fires. The flags belong to the test function, which is
        // still waiting in Send, so references to them stay valid.
        connect(tmrWatch, &QTimer::timeout, frmPost, [&, frmPost, lblStatus, cmdCancel, tmrWatch] {
            if (lblStatus->text() != QStringLiteral("Result received"))
                return;
            // Stopped before the clicks so that the late cancel is tried only once.
            tmrWatch->stop();
            blnSeen = true;
            blnCancelEnabled = cmdCancel->isEnabled();
            // Both ways to cancel are tried, the button and the Escape key, and neither may change
            // the result.
            cmdCancel->click();
            QTest::keyClick(frmPost, Qt::Key_Escape);
        });
        tmrWatch->start();
    });
    qint16 intRemaining = 0;
    QVERIFY(Send(intRemaining));
    QCOMPARE(intRemaining, qint16(94));
    QVERIFY(blnSeen);
    QVERIFY(!blnCancelEnabled);
    QVERIFY(!m_objWindows->Post().Canceled());
    QVERIFY(m_objToolkit->Boxes().isEmpty());
}

void TestSending::postWindowSitsOverItsOwner()
{
    QWidget frmOwner;
    frmOwner.setGeometry(300, 200, 600, 400);
    frmOwner.show();
    frmOwner.activateWindow();
    // SendMessage is given no owner window, so the test makes frmOwner the active window and waits
    // for that before it sends.
    QVERIFY(QTest::qWaitForWindowActive(&frmOwner));
    Qt::WindowFlags enmFlags;
    QWindow *objTransientParent = nullptr;
    QPoint ptCentre;
    WhenModalShows(QStringLiteral("CGIPost"), [&](QWidget *frmPost) {
        enmFlags = frmPost->windowFlags();
        // The native window handle is there once the window shows, so the parent is read inside
        // the callback.
        objTransientParent = frmPost->windowHandle()->transientParent();
        ptCentre = frmPost->geometry().center();
    });
    qint16 intRemaining = 0;
    QVERIFY(Send(intRemaining));
    // A close box but no minimise or maximise button.
    QVERIFY(enmFlags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!enmFlags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!enmFlags.testFlag(Qt::WindowMaximizeButtonHint));
    // Tied to its owner, which keeps it out of the task bar, and centred on it.
    QCOMPARE(objTransientParent, frmOwner.windowHandle());
    // The distance is the horizontal plus the vertical offset, which leaves room for rounding and
    // window frames. The owner's centre is (599, 399), so a window centred on (609, 414) is 10 +
    // 15 = 25 away and passes.
    QVERIFY2((ptCentre - frmOwner.geometry().center()).manhattanLength() <= 40,
             qPrintable(QStringLiteral("%1,%2").arg(ptCentre.x()).arg(ptCentre.y())));
}

void TestSending::sendResultsSitsOverItsOwner()
{
    // A complete success opens no results window, so one number has to fail.
    m_objGateway->AddFailingNumber(QStringLiteral("447700900002"));
    QWidget frmOwner;
    // Off the screen's centre, so centring on the screen shows, with room on
    // both sides for the results window, which is wider than its owner.
    frmOwner.setGeometry(220, 150, 500, 400);
    frmOwner.show();
    frmOwner.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frmOwner));
    QWindow *objTransientParent = nullptr;
    QPoint ptCentre;
    WhenModalShows(QStringLiteral("SendResults"), [&](QWidget *frmResults) {
        objTransientParent = frmResults->windowHandle()->transientParent();
        ptCentre = frmResults->geometry().center();
        // The parent and the position are read first, because this click ends the modal window.
        frmResults->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
    qint16 intRemaining = 0;
    QVERIFY(!Send(intRemaining));
    // Tied to its owner, which keeps it out of the task bar, and centred on it.
    QCOMPARE(objTransientParent, frmOwner.windowHandle());
    QVERIFY2((ptCentre - frmOwner.geometry().center()).manhattanLength() <= 40,
             qPrintable(QStringLiteral("%1,%2").arg(ptCentre.x()).arg(ptCentre.y())));
}

void TestSending::numberOverFifteenDigitsPostsNothing()
{
    // A number read from a file may be longer than any real one: the send stops before the post.
    auto objRecipients = ThreeContacts();
    QSContactPtr objLong = QSContact::Create();
    objLong->SetName(QStringLiteral("Long Number"));
    // These are only 14 digits, but the country code 44 makes them 16, one more than the limit.
    // The limit therefore applies to the international form, not to the stored number.
    objLong->SetUserMobile(QStringLiteral("77009009991234"));
    objRecipients->List.Add(*objLong);
    objRecipients->Contacts.push_back(objLong);
    m_objToolkit->Answer(Toolkit::Answer::OK);
    // Starts at a value other than -1, so the check below shows that the send itself wrote -1 even
    // though it stopped early.
    qint16 intRemaining = 5;
    QVERIFY(!SendingSMS::SendMessage(kUser, kPassword, QString(), objRecipients->List, TwoPartMessage(), intRemaining));
    QCOMPARE(intRemaining, qint16(-1));
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(m_objToolkit->Boxes().first().Text,
             QStringLiteral("The mobile number of Long Number has more than 15 digits. Message was not sent."));
    // Lets events run for a moment, so that a post sent by mistake would reach the gateway before
    // the check.
    QTest::qWait(20);
    QVERIFY(m_objGateway->Bodies().isEmpty());
}

// An empty list is refused before any post, with its own text and a warning icon.
void TestSending::emptyGroupPostsNothing()
{
    m_objToolkit->Answer(Toolkit::Answer::OK);
    QSContactList objEmpty;
    objEmpty.SetName(QStringLiteral("Nobody"));
    qint16 intRemaining = 5;
    QVERIFY(!SendingSMS::SendMessage(kUser, kPassword, QString(), objEmpty, TwoPartMessage(), intRemaining));
    QCOMPARE(intRemaining, qint16(-1));
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(m_objToolkit->Boxes().first().Text,
             QStringLiteral("Group contains no contacts. Message was not sent.\r\n\r\n"
                            "Please add some contacts to this group."));
    QCOMPARE(m_objToolkit->Boxes().first().MsgIcon, Toolkit::Icon::Exclamation);
    QTest::qWait(20);
    QVERIFY(m_objGateway->Bodies().isEmpty());
}

void TestSending::balance()
{
    QString strCaption, strDescription;
    WhenModalShows(QStringLiteral("CGIPost"), [&](QWidget *frmPost) {
        strCaption = frmPost->windowTitle();
        strDescription = frmPost->findChild<QLabel *>(QStringLiteral("lblDescription"))->text();
    });
    qint16 intBalance = 0;
    QString strError;
    QCOMPARE(SendingSMS::GetBalance(kUser, kPassword, intBalance, strError), 0);
    // No message has been sent yet, so this is the full starting credit.
    QCOMPARE(intBalance, qint16(100));
    QCOMPARE(strError, QStringLiteral("No error!"));
    QCOMPARE(strCaption, QStringLiteral("Getting Balance..."));
    QCOMPARE(strDescription, QStringLiteral("Username: test"));
    QCOMPARE(m_objGateway->Documents().first(), SendingSMS::BuildBalanceXml(kUser, kPassword));

    // The same variables are used again on purpose: the balance must go from 100 to -1, so a
    // failed query leaves no old value behind.
    QCOMPARE(SendingSMS::GetBalance(kUser, QStringLiteral("wrong"), intBalance, strError), 3);
    QCOMPARE(intBalance, qint16(-1));
    QCOMPARE(strError, QStringLiteral("Invalid username or password"));
    QVERIFY(m_objToolkit->Boxes().isEmpty());
}

// GetBalance reports failures through its return code and strError and opens no box itself, unlike
// SendMessage. No box answer is set here for that reason.
void TestSending::balanceFailures()
{
    m_objGateway->SetMode(QSTestGateway::Mode::Http500);
    qint16 intBalance = 0;
    QString strError;
    QCOMPARE(SendingSMS::GetBalance(kUser, kPassword, intBalance, strError), 1);
    QCOMPARE(intBalance, qint16(-1));
    QCOMPARE(strError, QStringLiteral("HTTP error 500 Internal Server Error"));

    m_objGateway->SetMode(QSTestGateway::Mode::NoAnswer);
    WhenModalShows(QStringLiteral("CGIPost"),
                   [](QWidget *frmPost) { frmPost->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click(); });
    // A cancel returns -1, apart from 0 for success, 1 for the HTTP error above and 3 for a
    // refused logon.
    QCOMPARE(SendingSMS::GetBalance(kUser, kPassword, intBalance, strError), -1);
    QCOMPARE(intBalance, qint16(-1));
    QCOMPARE(strError, QStringLiteral("Canceled by user"));
    QVERIFY(m_objToolkit->Boxes().isEmpty());
}

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSending)
#include "tst_sending.moc"
