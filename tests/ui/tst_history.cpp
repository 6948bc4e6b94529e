// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Encodings.h"
#include "core/Settings.h"
#include "messaging/AccountSettings.h"
#include "messaging/QSSendHistory.h"
#include "messaging/QSSendOrder.h"
#include "messaging/SendingSMS.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"
#include "ui/Compose.h"
#include "ui/History.h"
#include "ui/ListColumns.h"
#include "ui/QSHistoryModel.h"

#include "QSTestGateway.h"
#include "ScriptedToolkit.h"
#include "SendFixtures.h"
#include "SendingWindows.h"
#include "TestFolders.h"
#include "WhenModalShows.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <memory>
#include <vector>

namespace {

// The numbers are written as the request body carries them, with the country code and no plus. The
// contacts leave the 44 out, and a request's InternationalMobile puts a plus in front, so a check
// on that field has to add it.
const QString kUser = QStringLiteral("test");
const QString kPassword = QStringLiteral("secret");
const QString kAnn = QStringLiteral("447700900001");
const QString kBob = QStringLiteral("447700900002");
const QString kCy = QStringLiteral("447700900003");

// Builds one stored message by hand, so a history can be filled without sending. The optional has
// three states that the windows tell apart: true reads as Sent, false as Not sent with "Barred" as
// its reason, and nullopt leaves Response unset, which reads as Not confirmed.
QSMessageRequest Request(const QString &strName, const QString &strMobile, const QString &strText,
                         std::optional<bool> blnOK)
{
    QSMessageRequest objRequest;
    objRequest.Name = strName;
    objRequest.InternationalMobile = strMobile;
    objRequest.Message = strText;
    if (blnOK)
        objRequest.Response = QSMessageResponse{1, *blnOK, *blnOK ? QString() : QStringLiteral("Barred")};
    return objRequest;
}

// The numbers have no country code, so 7700900002 must have become 447700900002 by the time it
// reaches the gateway. The returned object owns the list: keep it alive for as long as a send uses
// List.
std::unique_ptr<TestRecipients> ThreeContacts()
{
    return MakeRecipients({{QStringLiteral("Ann"), QStringLiteral("7700900001")},
                           {QStringLiteral("Bob"), QStringLiteral("7700900002")},
                           {QStringLiteral("Cy"), QStringLiteral("7700900003")}});
}

// Reads only the rows the model has loaded so far, as rowCount() does not count pages still to be
// fetched. A long history has to be fetched to its end before this gives the whole column.
QStringList Column(const QAbstractItemModel *objModel, int lngColumn)
{
    QStringList aTexts;
    for (int i = 0; i < objModel->rowCount(); ++i)
        aTexts.append(objModel->index(i, lngColumn).data().toString());
    return aTexts;
}

// Joins the four cells of each row with a bar, in the order status, name, mobile, message, so that
// one comparison checks the number of rows, their order and their contents. A sent message reads
// as "Sent|Ann|+441|First 100%".
QStringList Rows(const QTreeWidget *lvw)
{
    QStringList aRows;
    for (int i = 0; i < lvw->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *objItem = lvw->topLevelItem(i);
        aRows.append(QStringList{objItem->text(0), objItem->text(1), objItem->text(2), objItem->text(3)}.join(u'|'));
    }
    return aRows;
}

// Texts in the order shown. The tests rely on that order, because they tick an entry by its
// position.
QStringList Items(const QListWidget *lst)
{
    QStringList aItems;
    for (int i = 0; i < lst->count(); ++i)
        aItems.append(lst->item(i)->text());
    return aItems;
}

} // namespace

// Some tests fill a history file of their own through Add and hand it to the window. The others
// send through the test gateway, and then look at the shared history, where those sends are
// recorded. SendingTest supplies the folders, gateway and toolkit that both kinds use.
class TestHistory : public QObject, public SendingTest
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function, and around each row of a function
    // that has a _data partner. A row therefore starts with its own gateway counts and message
    // boxes.
    void init();
    void cleanup();
    void listsSendsNewestFirstWithTheirMessages();
    void readsALongHistoryAPageAtATime();
    void searchNarrowsTheList_data();
    void searchNarrowsTheList();
    void exportWritesTheSendResultsFormat();
    void sendAgainGoesToTheFailedOnly_data();
    void sendAgainGoesToTheFailedOnly();
    void sendResultsSendsAgainToTheFailed();
    void sendAgainAsksTheCostFirst_data();
    void sendAgainAsksTheCostFirst();
    void composeOpensTheHistory();
    void columnsShowWholeTimesCountsAndNumbers();

private:
    void AddThreeSends(QSSendHistory &objHistory);
    bool SendToThree();
};

// The balance is kept by SendingSMS itself and not by a test object, so one learned in an earlier
// test has to be dropped before this test sends.
void TestHistory::init()
{
    StartSending(kUser, kPassword);
    SendingSMS::ForgetBalance();
    UseAccount(kUser, kPassword);
}

// A check that fails leaves its test at once and may leave a watcher waiting for a window. Those
// are ended before the sending side is stopped, so that no callback runs later against a gateway
// that has gone.
void TestHistory::cleanup()
{
    EndModalWatchers();
    StopSending();
}

// Adds the oldest send first, so the window lists them as Third, Second, First. The texts are
// chosen for their awkward characters: a percent sign and an underscore for the search, quotes for
// the export and a line break for the list. Between them the four messages cover sent, not sent
// and not confirmed.
void TestHistory::AddThreeSends(QSSendHistory &objHistory)
{
    QVERIFY(objHistory.Add({Request(QStringLiteral("Ann"), QStringLiteral("+441"), QStringLiteral("First 100%"), true)},
                           QStringLiteral("To: Ann"), 0, QString(), 90) > 0);
    QVERIFY(
        objHistory.Add({Request(QStringLiteral("Bob_Jr"), QStringLiteral("+442"), QStringLiteral("Second"), false),
                        Request(QStringLiteral("Cy \"C\""), QStringLiteral("+443"), QStringLiteral("Second"), true)},
                       QStringLiteral("To: Pals"), 6, QStringLiteral("1 message failed out of 2"), 89) > 0);
    QVERIFY(objHistory.Add(
                {Request(QStringLiteral("Di"), QStringLiteral("+444"), QStringLiteral("Third\r\nline"), std::nullopt)},
                QStringLiteral("To: Di"), 6, QString(), -1) > 0);
}

// Sends one text to Ann, Bob and Cy through the gateway. The result is true only when nobody
// failed; a refused number or an answer that breaks off gives false and brings up the results
// window, so a test expecting that must set its watcher first.
bool TestHistory::SendToThree()
{
    const auto objRecipients = ThreeContacts();
    QSMessage objMessage;
    objMessage.SetText(QStringLiteral("Party at eight"));
    qint16 intRemaining = -1;
    return SendingSMS::SendMessage(kUser, kPassword, QString(), objRecipients->List, objMessage, intRemaining);
}

void TestHistory::listsSendsNewestFirstWithTheirMessages()
{
    QSSendHistory objHistory(m_objFolders->Path(QStringLiteral("list.sqlite")));
    AddThreeSends(objHistory);
    History frmHistory(objHistory);
    frmHistory.show();
    // Widgets are looked up by object name. Renaming one in the window makes findChild return null
    // here, which shows up as a crash and not as a failed comparison.
    auto *lvwSends = frmHistory.findChild<QTreeView *>(QStringLiteral("lvwSends"));
    // Checks the model's indexes, parents and signals for as long as it lives, and reports a
    // breach as a failure of this test.
    QAbstractItemModelTester objTester(lvwSends->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The list shows a message on one line, so "Third\r\nline" appears as "Third line". The lower
    // list, checked further down, keeps the line break.
    QCOMPARE(Column(lvwSends->model(), QSHistoryModel::ColMessage),
             (QStringList{"Third line", "Second", "First 100%"}));
    // The three counts below add up to this one for each send: the middle send has 2 recipients, 1
    // sent, 1 not sent and 0 not confirmed.
    QCOMPARE(Column(lvwSends->model(), QSHistoryModel::ColRecipients), (QStringList{"1", "2", "1"}));
    QCOMPARE(Column(lvwSends->model(), QSHistoryModel::ColSent), (QStringList{"0", "1", "1"}));
    QCOMPARE(Column(lvwSends->model(), QSHistoryModel::ColNotSent), (QStringList{"0", "1", "0"}));
    QCOMPARE(Column(lvwSends->model(), QSHistoryModel::ColNotConfirmed), (QStringList{"1", "0", "0"}));
    QCOMPARE(lvwSends->model()->headerData(QSHistoryModel::ColTime, Qt::Horizontal).toString(), QStringLiteral("Time"));

    // The newest is shown at once; choosing another shows its messages.
    auto *lvwMessages = frmHistory.findChild<QTreeWidget *>(QStringLiteral("lvwMessages"));
    QCOMPARE(Rows(lvwMessages), QStringList{QStringLiteral("Not confirmed|Di|+444|Third\r\nline")});
    lvwSends->setCurrentIndex(lvwSends->model()->index(1, 0));
    QCOMPARE(Rows(lvwMessages),
             (QStringList{QStringLiteral("Not sent|Bob_Jr|+442|Second"), QStringLiteral("Sent|Cy \"C\"|+443|Second")}));
    // Bob's message failed in this send, so there is somebody to send to again. In the oldest send
    // everybody got theirs, which turns the button off, while exporting stays possible.
    QVERIFY(frmHistory.findChild<QPushButton *>(QStringLiteral("cmdSendAgain"))->isEnabled());
    lvwSends->setCurrentIndex(lvwSends->model()->index(2, 0));
    QVERIFY(!frmHistory.findChild<QPushButton *>(QStringLiteral("cmdSendAgain"))->isEnabled());
    QVERIFY(frmHistory.findChild<QPushButton *>(QStringLiteral("cmdExport"))->isEnabled());
}

void TestHistory::readsALongHistoryAPageAtATime()
{
    QSSendHistory objHistory(m_objFolders->Path(QStringLiteral("long.sqlite")));
    // Two full pages and a short one, so that the reading crosses two page borders and ends on a
    // page that is not full.
    const int lngSends = QSHistoryModel::PageSize * 2 + 10;
    for (int i = 1; i <= lngSends; ++i)
        QVERIFY(objHistory.Add({Request(QStringLiteral("Ann"), QStringLiteral("+441"), QString::number(i), true)},
                               QString(), 0, QString(), 1) > 0);
    QSHistoryModel objModel(objHistory);
    // The constructor has already read the first page, with no call to fetchMore.
    QCOMPARE(objModel.rowCount(), QSHistoryModel::PageSize);
    QVERIFY(objModel.canFetchMore(QModelIndex()));
    objModel.fetchMore(QModelIndex());
    QCOMPARE(objModel.rowCount(), 2 * QSHistoryModel::PageSize);
    // The tester reads on to the end itself, checking each page as it comes.
    QAbstractItemModelTester objTester(&objModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // This must be harmless even if the tester has already reached the end: the count has to come
    // out at exactly the number of sends, with nothing added twice.
    objModel.fetchMore(QModelIndex());
    QCOMPARE(objModel.rowCount(), lngSends);
    QVERIFY(!objModel.canFetchMore(QModelIndex()));
    // Every send once, newest first, across the pages.
    const QStringList aTexts = Column(&objModel, QSHistoryModel::ColMessage);
    // The texts are the numbers 1 to lngSends in the order added, so row 0 holds lngSends and the
    // last row holds 1. A send skipped or repeated at a page border would shift the rows after it
    // and fail here.
    for (int i = 0; i < lngSends; ++i)
        QCOMPARE(aTexts[i], QString::number(lngSends - i));
}

// The percent sign and the underscore are wildcards in an SQL LIKE pattern. Taken as such they
// would match all three sends, but as plain characters each finds just one. The "name" and "text"
// rows are typed in lower case to show that case does not matter, and "number" finds a send by its
// recipient's mobile.
void TestHistory::searchNarrowsTheList_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("percent") << QStringLiteral("%") << QStringList{"First 100%"};
    QTest::newRow("underscore") << QStringLiteral("_") << QStringList{"Second"};
    QTest::newRow("name") << QStringLiteral("cy \"c") << QStringList{"Second"};
    QTest::newRow("number") << QStringLiteral("+44") << QStringList{"Third line", "Second", "First 100%"};
    QTest::newRow("text") << QStringLiteral("third") << QStringList{"Third line"};
    QTest::newRow("no match") << QStringLiteral("zzz") << QStringList{};
}

void TestHistory::searchNarrowsTheList()
{
    QFETCH(QString, search);
    QFETCH(QStringList, texts);
    QSSendHistory objHistory(m_objFolders->Path(QStringLiteral("search.sqlite")));
    AddThreeSends(objHistory);
    History frmHistory(objHistory);
    frmHistory.show();
    // The text arrives one key at a time, so the list is narrowed repeatedly on the way. The
    // comparison follows without a wait, so the last key must have taken effect by then.
    QTest::keyClicks(frmHistory.findChild<QLineEdit *>(QStringLiteral("txtSearch")), search);
    auto *lvwSends = frmHistory.findChild<QTreeView *>(QStringLiteral("lvwSends"));
    QCOMPARE(Column(lvwSends->model(), QSHistoryModel::ColMessage), texts);
    // The list of messages follows: the first found, or nothing.
    auto *lvwMessages = frmHistory.findChild<QTreeWidget *>(QStringLiteral("lvwMessages"));
    QCOMPARE(lvwMessages->topLevelItemCount() > 0, !texts.isEmpty());
    QCOMPARE(frmHistory.findChild<QPushButton *>(QStringLiteral("cmdExport"))->isEnabled(), !texts.isEmpty());
}

void TestHistory::exportWritesTheSendResultsFormat()
{
    QSSendHistory objHistory(m_objFolders->Path(QStringLiteral("export.sqlite")));
    AddThreeSends(objHistory);
    History frmHistory(objHistory);
    frmHistory.show();
    auto *lvwSends = frmHistory.findChild<QTreeView *>(QStringLiteral("lvwSends"));
    // Row 1 is the send with one failure and a quoted name, which exercises both status words and
    // the escaping in the file.
    lvwSends->setCurrentIndex(lvwSends->model()->index(1, 0));
    const QString strFile = m_objFolders->Path(QStringLiteral("second.csv"));
    // The file has to be chosen before the click, because the save dialog is asked for and
    // answered inside it.
    m_objToolkit->ChooseFile(strFile);
    frmHistory.findChild<QPushButton *>(QStringLiteral("cmdExport"))->click();
    QCOMPARE(m_objToolkit->Dialogs().size(), 1);
    QCOMPARE(m_objToolkit->Dialogs().first().Title, QStringLiteral("Save Results As"));
    QFile objFile(strFile);
    QVERIFY(objFile.open(QIODevice::ReadOnly));
    // The file is opened without the Text flag, so the \r\n line ends are compared as they were
    // written. Each field is quoted and a quote inside one is doubled: Cy "C" becomes "Cy ""C""".
    QCOMPARE(objFile.readAll(), QByteArray("\"Status\",\"Name\",\"Mobile\",\"Message\"\r\n"
                                           "\"Not sent\",\"Bob_Jr\",\"+442\",\"Second\"\r\n"
                                           "\"Sent\",\"Cy \"\"C\"\"\",\"+443\",\"Second\"\r\n"));
    QVERIFY(m_objToolkit->Boxes().isEmpty());
}

// The tick column is a position in the not confirmed list, and -1 ticks nothing. In the second row
// position 1 is Cy, so Bob, at position 0, must be left out of the second send.
void TestHistory::sendAgainGoesToTheFailedOnly_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("notSent");
    QTest::addColumn<QStringList>("notConfirmed");
    QTest::addColumn<int>("tick");
    QTest::addColumn<QStringList>("sentAgain");
    using Mode = QSTestGateway::Mode;
    // Bob's number is refused; the others went out.
    QTest::newRow("refused only") << int(Mode::Normal) << QStringList{"Bob (+447700900002)"} << QStringList{} << -1
                                  << QStringList{kBob};
    // The answer broke off after Ann's: Bob and Cy may have theirs, and only the ticked one gets it again.
    QTest::newRow("not confirmed, one ticked")
        << int(Mode::CutClose) << QStringList{} << QStringList{"Bob (+447700900002)", "Cy (+447700900003)"} << 1
        << QStringList{kCy};
}

void TestHistory::sendAgainGoesToTheFailedOnly()
{
    QFETCH(int, mode);
    QFETCH(QStringList, notSent);
    QFETCH(QStringList, notConfirmed);
    QFETCH(int, tick);
    QFETCH(QStringList, sentAgain);
    // The mode travels through the data table as an int and is turned back into the enum here.
    m_objGateway->SetMode(QSTestGateway::Mode(mode));
    if (mode == int(QSTestGateway::Mode::Normal))
        m_objGateway->AddFailingNumber(kBob);
    else
        m_objGateway->SetResultLimit(1);
    // Set before the send, because the window is modal and SendToThree does not return until it
    // has been dealt with.
    WhenModalShows(QStringLiteral("SendResults"), [](QWidget *frmResults) {
        frmResults->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
    QVERIFY(!SendToThree());
    // Lets events run until the results window has really gone, so that it cannot be taken for a
    // window opened later.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The second answer has to arrive whole. Bob's number stays on the failing list, though, so in
    // the first data row he is refused again.
    m_objGateway->SetMode(QSTestGateway::Mode::Normal);
    m_objGateway->SetResultLimit(-1);

    // Without an argument the window reads the shared history, which is where SendToThree's send
    // was recorded.
    History frmHistory;
    frmHistory.show();
    QStringList aNotSent, aNotConfirmed;
    bool blnSendEnabledUnticked = false;
    QList<bool> aTicked;
    // The callback runs inside the click further down, while these locals are still alive. It only
    // collects what it sees, since a failed QCOMPARE in here would leave the lambda and not the
    // test.
    WhenModalShows(QStringLiteral("SendAgain"), [&](QWidget *dlgSendAgain) {
        auto *lstNotSent = dlgSendAgain->findChild<QListWidget *>(QStringLiteral("lstNotSent"));
        auto *lstNotConfirmed = dlgSendAgain->findChild<QListWidget *>(QStringLiteral("lstNotConfirmed"));
        aNotSent = Items(lstNotSent);
        aNotConfirmed = Items(lstNotConfirmed);
        for (int i = 0; i < lstNotConfirmed->count(); ++i)
            aTicked.append(lstNotConfirmed->item(i)->checkState() == Qt::Checked);
        auto *cmdSend = dlgSendAgain->findChild<QPushButton *>(QStringLiteral("cmdSend"));
        // Read before anything is ticked. Refused numbers alone make Send available, but with only
        // unconfirmed ones it must wait for a tick.
        blnSendEnabledUnticked = cmdSend->isEnabled();
        if (tick >= 0)
            lstNotConfirmed->item(tick)->setCheckState(Qt::Checked);
        cmdSend->click();
    });
    auto *cmdSendAgain = frmHistory.findChild<QPushButton *>(QStringLiteral("cmdSendAgain"));
    QVERIFY(cmdSendAgain->isEnabled());
    // Needed when Bob is refused a second time. Cy's send succeeds, so there the watcher may stay
    // unused until cleanup ends it.
    WhenModalShows(QStringLiteral("SendResults"), [](QWidget *frmResults) {
        frmResults->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
    cmdSendAgain->click();
    QCOMPARE(aNotSent, notSent);
    QCOMPARE(aNotConfirmed, notConfirmed);
    // Unconfirmed recipients may already have the message, so each of them must start unticked.
    QCOMPARE(aTicked, QList<bool>(notConfirmed.size(), false));
    QCOMPARE(blnSendEnabledUnticked, !notSent.isEmpty());

    // One body for the send to three and one for the send again.
    QCOMPARE(m_objGateway->Bodies().size(), 2);
    const QByteArray bytAgain = m_objGateway->Bodies().last();
    // Checks both directions: the chosen number must be in the second body, and the other two must
    // not be.
    for (const QString &strNumber : {kAnn, kBob, kCy})
        QCOMPARE(bytAgain.contains(strNumber.toLatin1()), sentAgain.contains(strNumber));
    QVERIFY(bytAgain.contains("Party%20at%20eight"));

    // The second send is recorded too, and comes first in the window.
    auto *lvwSends = frmHistory.findChild<QTreeView *>(QStringLiteral("lvwSends"));
    QCOMPARE(lvwSends->model()->rowCount(), 2);
    QCOMPARE(Column(lvwSends->model(), QSHistoryModel::ColRecipients).first(), QStringLiteral("1"));
    // Asks the store itself for its newest record, so the result does not depend on the window
    // having been refreshed.
    QCOMPARE(QSSendHistory::Shared().Sends(QString(), 0, 1).first().Description,
             QStringLiteral("To: ") + (sentAgain.first() == kBob ? QStringLiteral("Bob") : QStringLiteral("Cy")));
    QVERIFY(m_objToolkit->Boxes().isEmpty());
}

void TestHistory::sendResultsSendsAgainToTheFailed()
{
    m_objGateway->AddFailingNumber(kBob);
    // Guarded: if the window is not shown again, the watcher outlives this test.
    QPointer<QSTestGateway> objGateway = m_objGateway.get();
    int lngResultsShown = 0;
    // The watchers are nested because the same window name comes up twice. Each is set from within
    // the step before it, in the order results, send again, results.
    WhenModalShows(QStringLiteral("SendResults"), [&lngResultsShown, objGateway](QWidget *frmResults) {
        ++lngResultsShown;
        WhenModalShows(QStringLiteral("SendAgain"), [&lngResultsShown, objGateway](QWidget *dlgSendAgain) {
            // The second send's results window (Bob is still refused), not the
            // first one, which is shown until the dialog has closed.
            WhenModalShows(
                QStringLiteral("SendResults"),
                [&lngResultsShown, objGateway](QWidget *frmAgain) {
                    ++lngResultsShown;
                    // The first send has returned: its window is closed, not under this one.
                    QCOMPARE(objGateway->Bodies().size(), 2);
                    frmAgain->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
                },
                [objGateway] { return objGateway && objGateway->Bodies().size() == 2; });
            dlgSendAgain->findChild<QPushButton *>(QStringLiteral("cmdSend"))->click();
        });
        frmResults->findChild<QPushButton *>(QStringLiteral("cmdSendAgain"))->click();
    });
    const auto objRecipients = ThreeContacts();
    QSMessage objMessage;
    objMessage.SetText(QStringLiteral("Party at eight"));
    // Sends, shows the results and goes round again for whatever is chosen there, so this one call
    // covers both sends and returns when the last window is closed.
    const QSSendOutcome objOutcome = QSSendOrder({kUser, kPassword, QString()}, objRecipients->List, objMessage)
                                         .SendWithRetries(&QSSendOrder::AskInBox);
    // Checked first, and with the box described, because an unexpected message box explains the
    // failures that would follow.
    QVERIFY2(m_objToolkit->Boxes().isEmpty(), qPrintable(Describe(m_objToolkit->Boxes().value(0))));
    QCOMPARE(lngResultsShown, 2);
    QCOMPARE(m_objGateway->Bodies().size(), 2);
    // The outcome is the send again's: Bob alone, refused again, nothing more chosen.
    QCOMPARE(objOutcome.Code, SendingSMS::CodeSomeFailed);
    QCOMPARE(objOutcome.Requests.size(), 1);
    // The request holds the number with its plus, which kBob lacks.
    QCOMPARE(objOutcome.Requests.first().InternationalMobile, u'+' + kBob);
    QVERIFY(objOutcome.Again.IsEmpty());
    QVERIFY(!QApplication::activeModalWidget());
    const QByteArray bytAgain = m_objGateway->Bodies().last();
    QVERIFY(bytAgain.contains(kBob.toLatin1()));
    QVERIFY(!bytAgain.contains(kAnn.toLatin1()));
    QVERIFY(!bytAgain.contains(kCy.toLatin1()));
    QCOMPARE(QSSendHistory::Shared().Sends(QString(), 0, 10).size(), 2);
}

void TestHistory::sendAgainAsksTheCostFirst_data()
{
    QTest::addColumn<bool>("send");
    QTest::newRow("Send") << true;
    QTest::newRow("Cancel") << false;
}

void TestHistory::sendAgainAsksTheCostFirst()
{
    QFETCH(bool, send);
    // Every send is asked about, so the send again's own question shows.
    AccountSettings::SetAskAboveMessages(0);
    m_objGateway->AddFailingNumber(kBob);
    const auto objRecipients = ThreeContacts();
    QSMessage objMessage;
    // A plain text of more than 160 characters is split into parts of up to 153, so 200 characters
    // take 2 parts.
    objMessage.SetText(QString(200, u'x'));
    qint16 intRemaining = -1;
    WhenModalShows(QStringLiteral("SendResults"), [](QWidget *frmResults) {
        frmResults->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
    QVERIFY(!SendingSMS::SendMessage(kUser, kPassword, QString(), objRecipients->List, objMessage, intRemaining));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The balance left by the first send must be the one quoted in the question below.
    QCOMPARE(intRemaining, qint16(96));

    History frmHistory;
    frmHistory.show();
    WhenModalShows(QStringLiteral("SendAgain"), [](QWidget *dlgSendAgain) {
        dlgSendAgain->findChild<QPushButton *>(QStringLiteral("cmdSend"))->click();
    });
    // A cancelled send brings up no results, so the watcher is set only for the row that goes
    // ahead. Bob is still refused there, which makes the window appear.
    if (send) {
        WhenModalShows(QStringLiteral("SendResults"), [](QWidget *frmResults) {
            frmResults->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
        });
    }
    // Queued before the click, since the question is asked and answered while the click is being
    // handled.
    m_objToolkit->Answer(send ? Toolkit::Answer::Yes : Toolkit::Answer::No);
    frmHistory.findChild<QPushButton *>(QStringLiteral("cmdSendAgain"))->click();
    // Just one box: the first send went straight through SendMessage and did not ask.
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    const Toolkit::MessageBox objBox = m_objToolkit->Boxes().first();
    // Only Bob is left, so the sum is 1 recipient times 2 parts, or 2 messages.
    QCOMPARE(objBox.Text,
             QStringLiteral("This will send 2 messages (1 recipient \u00D7 2 parts); your balance is 96."));
    QCOMPARE(objBox.YesText, QStringLiteral("Send"));
    QCOMPARE(objBox.NoText, QStringLiteral("Cancel"));
    // Cancel leaves one body and one record, both from the first send: a send that was called off
    // is neither posted nor recorded.
    QCOMPARE(m_objGateway->Bodies().size(), send ? 2 : 1);
    QCOMPARE(QSSendHistory::Shared().Sends(QString(), 0, 10).size(), send ? 2 : 1);
}

void TestHistory::composeOpensTheHistory()
{
    // Nobody fails here, so no results window appears and no watcher is needed for one.
    QVERIFY(SendToThree());
    bool blnShown = false;
    // Starts at -1 so that an empty list, which would give 0, can be told from one that was never
    // read.
    int lngRows = -1;
    WhenModalShows(QStringLiteral("History"), [&](QWidget *frmHistory) {
        blnShown = true;
        lngRows = frmHistory->findChild<QTreeView *>(QStringLiteral("lvwSends"))->model()->rowCount();
        frmHistory->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
    Compose frmCompose;
    QAction *mnuHistory = frmCompose.findChild<QAction *>(QStringLiteral("mnuHistory"));
    QVERIFY(mnuHistory);
    QCOMPARE(mnuHistory->text(), QStringLiteral("&History..."));
    // Does not return until the History window is closed, so both values are set by the next line.
    mnuHistory->trigger();
    QVERIFY(blnShown);
    QCOMPARE(lngRows, 1);
}

void TestHistory::columnsShowWholeTimesCountsAndNumbers()
{
    QSSendHistory objHistory(m_objFolders->Path(QStringLiteral("columns.sqlite")));
    // Too long for its column on purpose: the tests below need a name that is cut.
    const QString strLongName = QStringLiteral("Maximilian Alexander Fitzgerald-Worthington Junior");
    const QString strText = QStringLiteral("Team meeting moves to Thursday at nine in the big room upstairs, "
                                           "bring the new timetable");
    QVERIFY(objHistory.Add({Request(QStringLiteral("Ann"), QStringLiteral("+447700900123"), strText, true),
                            Request(strLongName, QStringLiteral("+491512345678901"), strText, false)},
                           QStringLiteral("To: Team"), 6, QString(), 90) > 0);
    QVERIFY(
        objHistory.Add({Request(QStringLiteral("Bo"), QStringLiteral("+1784430555123"), QStringLiteral("Hi"), true)},
                       QStringLiteral("To: Bo"), 0, QString(), 89) > 0);
    History frmHistory(objHistory);
    frmHistory.show();
    // The column widths mean something only once the window has been laid out on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&frmHistory));
    auto *lvwSends = frmHistory.findChild<QTreeView *>(QStringLiteral("lvwSends"));
    auto *lvwMessages = frmHistory.findChild<QTreeWidget *>(QStringLiteral("lvwMessages"));
    // A cell is whole when its rectangle is at least as wide as CellWidth says its content needs.
    const auto Whole = [](const QTreeView *lvw, int lngRow, int lngColumn) {
        const QModelIndex objIndex = lvw->model()->index(lngRow, lngColumn);
        return lvw->visualRect(objIndex).width() >= ListColumns::CellWidth(lvw, objIndex);
    };

    // The sends: whole times, counts as wide as their headers, the text the rest.
    QVERIFY(Whole(lvwSends, 0, QSHistoryModel::ColTime));
    for (int lngColumn : {QSHistoryModel::ColRecipients, QSHistoryModel::ColSent, QSHistoryModel::ColNotSent,
                          QSHistoryModel::ColNotConfirmed})
        QCOMPARE(lvwSends->columnWidth(lngColumn), lvwSends->header()->sectionSizeHint(lngColumn));
    const int lngUsed = lvwSends->header()->length();
    // The columns fill the view exactly, leaving neither a gap nor a need to scroll sideways.
    QCOMPARE(lngUsed, lvwSends->viewport()->width());
    QVERIFY(lvwSends->columnWidth(QSHistoryModel::ColMessage) > lvwSends->columnWidth(QSHistoryModel::ColTime));
    // Row 1 is the older send, the one with the long text. A cut cell offers its full text as a
    // tooltip.
    QCOMPARE(ListColumns::CutCellToolTip(lvwSends, lvwSends->model()->index(1, QSHistoryModel::ColMessage)), strText);

    // The messages: every number whole, also after another send is chosen.
    lvwSends->setCurrentIndex(lvwSends->model()->index(1, 0));
    QCOMPARE(lvwMessages->topLevelItemCount(), 2);
    QVERIFY(Whole(lvwMessages, 0, 2));
    QVERIFY(Whole(lvwMessages, 1, 2));
    // The name gives way so that the number beside it stays whole, and the tooltip makes up for
    // it.
    QVERIFY(!Whole(lvwMessages, 1, 1));
    QCOMPARE(ListColumns::CutCellToolTip(lvwMessages, lvwMessages->model()->index(1, 1)), strLongName);
    // A column the user sized keeps its width from one send to the next.
    lvwMessages->setColumnWidth(1, 300);
    lvwSends->setCurrentIndex(lvwSends->model()->index(0, 0));
    QCOMPARE(lvwMessages->columnWidth(1), 300);
    QVERIFY(Whole(lvwMessages, 0, 2));
    QVERIFY(Whole(lvwMessages, 0, 0));
}

// Starts a QApplication, which the windows need, and runs the test functions in the order they are
// declared.
QTEST_MAIN(TestHistory)
#include "tst_history.moc"
