// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "messaging/AccountSettings.h"
#include "messaging/QSClock.h"
#include "messaging/QSDoNotText.h"
#include "messaging/QSResultsPresenter.h"
#include "messaging/QSSavedTexts.h"
#include "messaging/QSScheduledSends.h"
#include "messaging/ScheduledSending.h"
#include "messaging/SendingSMS.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"
#include "ui/AccountDetails.h"
#include "ui/CGIPost.h"
#include "ui/Compose.h"
#include "ui/PhoneBook.h"
#include "ui/QSAfterFirstFrame.h"
#include "ui/QSRecipientsModel.h"
#include "ui/SendResults.h"

#include "QSTestGateway.h"
#include "ScriptedToolkit.h"
#include "SendFixtures.h"
#include "TestFiles.h"
#include "TestFolders.h"
#include "WhenModalShows.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDynamicPropertyChangeEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString kUser = QStringLiteral("test");
const QString kPassword = QStringLiteral("secret");
const QString kFailed = QStringLiteral("Message failed");
const QString kCancelled = QStringLiteral("Sending cancelled!");

QString Repeat(const QString &strText, int lngTimes)
{
    return strText.repeated(lngTimes);
}

} // namespace

class TestCompose : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recipientListIsSortedAndMarksGroups();
    void recipientOrderReadsWholeNames();
    void largeRecipientListIsOrderedAsASmallOne();
    void completesTheTypedBeginning();
    void backspaceAndDeleteDoNotComplete();
    void completesKeysTypedAtTheBox();
    void recipientListFollowsThePhoneBook();
    void inputBeforeTheFirstFrameFindsTheListFull();
    void firstFrameIsOutBeforeTheListIsFilled();
    void recipientListIsRebuiltOnlyAfterAChange();
    void resolvesRecipients_data();
    void resolvesRecipients();
    void unknownRecipientOpensTheContactDialog_data();
    void unknownRecipientOpensTheContactDialog();
    void newContactIsSentTo();
    void numberOverFifteenDigitsIsRefused_data();
    void numberOverFifteenDigitsIsRefused();
    void emptyGroupIsNotSent();
    void noAccountNeverReachesTheGateway_data();
    void noAccountNeverReachesTheGateway();
    void accountEnteredAfterTheQuestionSends();
    void cancelDuringSendFails();
    void costIsAskedBeforeSending_data();
    void costIsAskedBeforeSending();
    void sendWithinTheBalanceAndTheSettingIsNotAsked_data();
    void sendWithinTheBalanceAndTheSettingIsNotAsked();
    void balanceIsKnownOnceTheAccountIsEntered();
    void balanceOfTheLastSendIsTheOneAskedAgainst();
    void statusReportsTheSendAgainAfterTheFirst();
    void emptyMessageIsRefused();
    void characterCounts_data();
    void characterCounts();
    void messageNeverExceedsTheLimit_data();
    void messageNeverExceedsTheLimit();
    void rejectedCharactersAreNamed_data();
    void rejectedCharactersAreNamed();
    void invalidServerAddressHidesItsCredentials();
    void balanceShowsAtFirstShow();
    void failedBalanceLeavesTheCount();
    void fileMenuSendFollowsTheButton();
    void sendLaterAsksTheCostThenTheTime_data();
    void sendLaterAsksTheCostThenTheTime();
    void layoutFollowsTheWindow_data();
    void layoutFollowsTheWindow();
    void closingKeepsTheTextAndClosesThePhoneBook();
    void defaultSizeShowsTheWholeStatus_data();
    void defaultSizeShowsTheWholeStatus();
    void fieldsGiveEachRecipientTheirOwnText();
    void textTooLongForSomeRecipientIsRefusedNamingThem();
    void templatesAreSavedRenamedInsertedAndDeleted();
    void doNotTextNumbersAreLeftOutAndAskedAbout();
    void countsAndPreviewLeaveListedNumbersOut();
    void aSendIsRefusedWhileTheListCannotBeRead();

private:
    void UseAccount(int lngBalance = 100);
    void Open();
    void Type(const QString &strText);
    void TypeRecipient(const QString &strText);
    QString Status() const;
    QComboBox *To() const { return m_frm->findChild<QComboBox *>(QStringLiteral("cboTo")); }
    QPlainTextEdit *Text() const { return m_frm->findChild<QPlainTextEdit *>(QStringLiteral("txtTextMessage")); }
    QPushButton *Send() const { return m_frm->findChild<QPushButton *>(QStringLiteral("cmdSend")); }
    QSPhoneBook &Book() const { return PhoneBook::Instance().ReadOnlyPhoneBook(); }

    std::unique_ptr<TestFolders> m_objFolders;
    std::unique_ptr<ScriptedToolkit> m_objToolkit;
    std::unique_ptr<QSTestGateway> m_objGateway;
    std::unique_ptr<CGIPost> m_frmPost;
    std::unique_ptr<SendResults> m_frmResults;
    QPointer<Compose> m_frm;
    QSHttpPoster *m_objPreviousPoster = nullptr;
    QSResultsPresenter *m_objPreviousPresenter = nullptr;
};

void TestCompose::init()
{
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    m_objFolders = std::make_unique<TestFolders>();
    m_objToolkit = std::make_unique<ScriptedToolkit>();
    // A balance one test was told is no other's.
    SendingSMS::ForgetBalance();
    gCountries.Clear();
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);
    gCountries.Add(QStringLiteral("France"), 33, false);
    const QString strFile = QSPhoneBook::DefaultFileName();
    QVERIFY(QDir().mkpath(QFileInfo(strFile).absolutePath()));
    QVERIFY(QFile::copy(FixtureFolder(QStringLiteral("ui")).Path(QStringLiteral("compose.qpb")), strFile));
    QFile::setPermissions(strFile, QFile::ReadOwner | QFile::WriteOwner);
    PhoneBook::Instance().LoadData();
    Book().Groups().CreateGroup(QStringLiteral("Nobody"));

    m_objGateway = std::make_unique<QSTestGateway>();
    QVERIFY(m_objGateway->Listen());
    UseGateway(*m_objGateway);
    m_frmPost = std::make_unique<CGIPost>();
    m_frmPost->SetTimeoutMs(2000);
    m_frmResults = std::make_unique<SendResults>();
    m_objPreviousPoster = QSHttpPoster::Install(m_frmPost.get());
    m_objPreviousPresenter = QSResultsPresenter::Install(m_frmResults.get());
}

void TestCompose::cleanup()
{
    delete m_frm;
    QSHttpPoster::Install(m_objPreviousPoster);
    QSResultsPresenter::Install(m_objPreviousPresenter);
    m_frmResults.reset();
    m_frmPost.reset();
    m_objGateway.reset();
    PhoneBook::DestroyInstance();
    if (m_objToolkit)
        m_objToolkit->VerifyAllUsed();
    m_objToolkit.reset();
    m_objFolders.reset();
    gCountries.Clear();
}

void TestCompose::UseAccount(int lngBalance)
{
    m_objGateway->AddAccount(kUser, kPassword, lngBalance);
    ::UseAccount(kUser, kPassword);
}

void TestCompose::Open()
{
    m_frm = new Compose;
    m_frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frm));
    // The first resize's balance request runs once the show is over.
    QCoreApplication::processEvents();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The test platform gives the activation back to no one when the post window closes.
    m_frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frm));
}

void TestCompose::Type(const QString &strText)
{
    Text()->setFocus();
    QTest::keyClicks(Text(), strText);
}

void TestCompose::TypeRecipient(const QString &strText)
{
    To()->setFocus();
    QTest::keyClicks(To()->lineEdit(), strText);
}

QString TestCompose::Status() const
{
    return m_frm->findChild<QLabel *>(QStringLiteral("StatusBar"))->text();
}

void TestCompose::recipientListIsSortedAndMarksGroups()
{
    Open();
    QAbstractItemModel *objModel = To()->model();
    QAbstractItemModelTester objTester(objModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList aTexts;
    QList<bool> aGroups;
    for (int lngRow = 0; lngRow < objModel->rowCount(); ++lngRow) {
        aTexts << objModel->index(lngRow, 0).data().toString();
        aGroups << (objModel->index(lngRow, 0).data(Qt::UserRole).toInt() < 0);
    }
    // Case is ignored in the order; "Everyone" is not a recipient.
    QCOMPARE(aTexts, (QStringList{"Ann Archer", "bob Baker", "Dee Dunn", "Friends", "John Smith", "Nobody", "Work"}));
    QCOMPARE(aGroups, (QList<bool>{false, false, false, true, false, true, true}));
    const int lngJohn = 4;
    const QSContactPtr objJohn =
        PhoneBook::Instance().GetContact(objModel->index(lngJohn, 0).data(Qt::UserRole).toInt());
    QCOMPARE(objJohn->Name(), QStringLiteral("John Smith"));
    QCOMPARE(To()->currentText(), QString());
}

void TestCompose::recipientOrderReadsWholeNames()
{
    // Long names that share their first twelve characters, one name twice in
    // other cases, and a group named like a contact.
    QSPhoneBook objBook;
    const QStringList colNames = {
        "Alexander Smithson",   "ALEXANDER SMITH", "alexander smitha", "Alexander Smith", "Zoë", "zoe",
        "Alexander Smithson Jr"};
    for (const QString &strName : colNames) {
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(strName);
        objContact->SetUserMobile(QStringLiteral("07700900001"));
        objBook.AllContacts().Add(*objContact);
    }
    objBook.Groups().CreateGroup(QStringLiteral("alexander smith"));
    QSRecipientsModel objModel;
    QAbstractItemModelTester objTester(&objModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    objModel.Rebuild(objBook);
    QStringList colRows;
    for (int lngRow = 0; lngRow < objModel.rowCount(); ++lngRow)
        colRows << objModel.Text(lngRow) + (objModel.Number(lngRow) < 0 ? QStringLiteral(" (group)") : QString());
    QCOMPARE(colRows, (QStringList{"ALEXANDER SMITH", "Alexander Smith", "alexander smith (group)", "alexander smitha",
                                   "Alexander Smithson", "Alexander Smithson Jr", "zoe", "Zoë"}));
    QCOMPARE(objModel.FindPrefix(QStringLiteral("alexander smithS")), 4);
    QCOMPARE(objModel.FindPrefix(QStringLiteral("ALEXANDER SMITH")), 0);
    QCOMPARE(objModel.FindPrefix(QStringLiteral("ZOË")), 7);
    QCOMPARE(objModel.FindPrefix(QStringLiteral("Alexandra")), -1);
    QCOMPARE(objModel.FindPrefix(QStringLiteral("zz")), -1);
}

void TestCompose::largeRecipientListIsOrderedAsASmallOne()
{
    // Enough items that the list is built in several parts at once. Few
    // distinct names, many longer than the twelve characters compared first,
    // each in several cases and spread over the whole phone book, so equal
    // keys meet from different parts and must keep the phone book's order.
    static const char *const arrNames[] = {
        "Alexander Smithson",         "alexander smith",      "Zoé Martin", "zoe martin", "Bob",
        "Christopher Robinson-Wells", "Christopher Robinson", "ÉMILE ZOLA", "émile zola", "Al"};
    constexpr int lngContacts = 80000;
    QSPhoneBook objBook;
    for (int i = 0; i < lngContacts; ++i) {
        QString strName = QString::fromUtf8(arrNames[(i * 7) % 10]);
        if (i % 3 == 0)
            strName = strName.toUpper();
        if (i % 11 == 0)
            strName += QString::number(i % 97);
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(strName);
        objContact->SetUserMobile(QStringLiteral("07700900001"));
        objBook.AllContacts().Add(*objContact);
    }
    objBook.Groups().CreateGroup(QStringLiteral("alexander smith"));
    objBook.Groups().CreateGroup(QStringLiteral("Bob"));

    // The order the list promises: by the case-folded text, equal texts in
    // the phone book's order, contacts before groups.
    QList<QPair<QString, qint32>> colExpected;
    for (const QSContactPtr &objContact : objBook.AllContacts())
        colExpected.append({objContact->Name(), objContact->ContactID()});
    for (const QSGroup *objGroup : objBook.Groups()) {
        if (objGroup != &objBook.AllContacts())
            colExpected.append({objGroup->Name(), -objGroup->GroupID()});
    }
    std::stable_sort(colExpected.begin(), colExpected.end(), [](const auto &objA, const auto &objB) {
        return objA.first.toCaseFolded() < objB.first.toCaseFolded();
    });

    QSRecipientsModel objModel;
    objModel.Rebuild(objBook);
    QCOMPARE(objModel.rowCount(), colExpected.size());
    for (int lngRow = 0; lngRow < objModel.rowCount(); ++lngRow) {
        if (objModel.Text(lngRow) != colExpected[lngRow].first || objModel.Number(lngRow) != colExpected[lngRow].second)
            QFAIL(qPrintable(QStringLiteral("row %1 is %2 (%3), expected %4 (%5)")
                                 .arg(lngRow)
                                 .arg(objModel.Text(lngRow))
                                 .arg(objModel.Number(lngRow))
                                 .arg(colExpected[lngRow].first)
                                 .arg(colExpected[lngRow].second)));
    }
    QCOMPARE(objModel.FindPrefix(QStringLiteral("CHRISTOPHER ROBINSON-")),
             int(std::find_if(colExpected.cbegin(), colExpected.cend(),
                              [](const auto &objItem) {
                                  return objItem.first.startsWith(QStringLiteral("Christopher Robinson-"),
                                                                  Qt::CaseInsensitive);
                              }) -
                 colExpected.cbegin()));
}

void TestCompose::completesTheTypedBeginning()
{
    Open();
    TypeRecipient(QStringLiteral("jO"));
    QLineEdit *txtTo = To()->lineEdit();
    QCOMPARE(txtTo->text(), QStringLiteral("jOhn Smith"));
    QCOMPARE(txtTo->selectedText(), QStringLiteral("hn Smith"));
    QCOMPARE(txtTo->cursorPosition(), 10);
    // Typing on replaces the completed part and completes again.
    QTest::keyClicks(txtTo, QStringLiteral("hN s"));
    QCOMPARE(txtTo->text(), QStringLiteral("jOhN smith"));
    QCOMPARE(txtTo->selectedText(), QStringLiteral("mith"));
    // Nothing begins like this: the text stays as typed.
    txtTo->end(false);
    QTest::keyClicks(txtTo, QStringLiteral("x"));
    QCOMPARE(txtTo->text(), QStringLiteral("jOhN smithx"));
    QVERIFY(!txtTo->hasSelectedText());
    // Typing in the middle completes nothing.
    txtTo->clear();
    QTest::keyClicks(txtTo, QStringLiteral("Zo"));
    txtTo->setCursorPosition(1);
    QTest::keyClicks(txtTo, QStringLiteral("F"));
    QCOMPARE(txtTo->text(), QStringLiteral("ZFo"));
    // A group completes like a contact.
    txtTo->clear();
    QTest::keyClicks(txtTo, QStringLiteral("fr"));
    QCOMPARE(txtTo->text(), QStringLiteral("friends"));
}

void TestCompose::backspaceAndDeleteDoNotComplete()
{
    Open();
    TypeRecipient(QStringLiteral("Jo"));
    QLineEdit *txtTo = To()->lineEdit();
    QTest::keyClick(txtTo, Qt::Key_Backspace);
    QCOMPARE(txtTo->text(), QStringLiteral("Jo"));
    QVERIFY(!txtTo->hasSelectedText());
    QTest::keyClick(txtTo, Qt::Key_Backspace);
    QCOMPARE(txtTo->text(), QStringLiteral("J"));
    QTest::keyClicks(txtTo, QStringLiteral("o"));
    QCOMPARE(txtTo->text(), QStringLiteral("John Smith"));
    QCOMPARE(txtTo->selectedText(), QStringLiteral("hn Smith"));
    QTest::keyClick(txtTo, Qt::Key_Delete);
    QCOMPARE(txtTo->text(), QStringLiteral("Jo"));
}

// The window system gives keys to the box, which hands them to its line edit
// without passing them through that edit's event filters.
void TestCompose::completesKeysTypedAtTheBox()
{
    Open();
    QComboBox *cboTo = To();
    QTest::keyClicks(cboTo, QStringLiteral("jO"));
    QCOMPARE(cboTo->lineEdit()->text(), QStringLiteral("jOhn Smith"));
    QCOMPARE(cboTo->lineEdit()->selectedText(), QStringLiteral("hn Smith"));
    QTest::keyClick(cboTo, Qt::Key_Backspace);
    QCOMPARE(cboTo->lineEdit()->text(), QStringLiteral("jO"));
    QVERIFY(!cboTo->lineEdit()->hasSelectedText());
}

void TestCompose::recipientListFollowsThePhoneBook()
{
    Open();
    TypeRecipient(QStringLiteral("Zed"));
    const QSContactPtr objContact = QSContact::Create();
    objContact->SetName(QStringLiteral("Zed Zulu"));
    objContact->SetUserMobile(QStringLiteral("07700900777"));
    Book().AllContacts().Add(*objContact);
    QVERIFY(To()->findText(QStringLiteral("Zed Zulu")) < 0);
    // Coming back to the window rebuilds the list and keeps the typed text.
    PhoneBook::Instance().show();
    PhoneBook::Instance().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&PhoneBook::Instance()));
    m_frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frm));
    QVERIFY(To()->findText(QStringLiteral("Zed Zulu")) >= 0);
    QCOMPARE(To()->currentText(), QStringLiteral("Zed"));
    QCOMPARE(To()->currentIndex(), -1);
}

// A compositor may show a new window without activating it: what is typed
// there still completes from the phone book, and the list is full at once.
void TestCompose::inputBeforeTheFirstFrameFindsTheListFull()
{
    m_frm = new Compose;
    m_frm->setAttribute(Qt::WA_ShowWithoutActivating);
    // The test platform activates every shown window, but only once the
    // events after the show are handled: until then it is as unactivated,
    // and not painted either.
    m_frm->show();
    QVERIFY(!m_frm->isActiveWindow());
    QVERIFY(!m_frm->property(QSAfterFirstFrame::kFirstFrameProperty).toBool());
    QTest::keyClicks(To()->lineEdit(), QStringLiteral("jO"));
    QCOMPARE(To()->lineEdit()->text(), QStringLiteral("jOhn Smith"));
    QCOMPARE(To()->lineEdit()->selectedText(), QStringLiteral("hn Smith"));
    QVERIFY(To()->findText(QStringLiteral("Friends")) >= 0);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// Records the recipient list's length when the window's start-up properties change.
class StartWatcher : public QObject
{
public:
    StartWatcher(QWidget *frm, QComboBox *cbo) : m_cbo(cbo) { frm->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *objEvent) override
    {
        if (objEvent->type() == QEvent::DynamicPropertyChange)
            colSeen.append({static_cast<QDynamicPropertyChangeEvent *>(objEvent)->propertyName(), m_cbo->count()});
        return false;
    }
    QList<QPair<QByteArray, int>> colSeen;

private:
    QComboBox *m_cbo;
};

void TestCompose::firstFrameIsOutBeforeTheListIsFilled()
{
    m_frm = new Compose;
    m_frm->setAttribute(Qt::WA_ShowWithoutActivating);
    StartWatcher objWatcher(m_frm, To());
    m_frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frm));
    // No input was given: the list is filled after the first frame all the same.
    QTRY_VERIFY(m_frm->property(QSAfterFirstFrame::kReadyProperty).toBool());
    QVERIFY(To()->findText(QStringLiteral("John Smith")) >= 0);
    const int lngFull = To()->count();
    const QList<QPair<QByteArray, int>> colExpected{{QSAfterFirstFrame::kFirstFrameProperty, 0},
                                                    {QSAfterFirstFrame::kReadyProperty, lngFull}};
    QCOMPARE(objWatcher.colSeen, colExpected);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TestCompose::recipientListIsRebuiltOnlyAfterAChange()
{
    Open();
    QSignalSpy objRebuilt(To()->model(), &QAbstractItemModel::modelReset);
    const auto fnComeBack = [this] {
        PhoneBook::Instance().show();
        PhoneBook::Instance().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&PhoneBook::Instance()));
        m_frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frm));
    };
    fnComeBack();
    QCOMPARE(objRebuilt.count(), 0);
    // A renamed group shows under its new name at the next activation.
    Book().Groups().Lookup(QStringLiteral("Work"))->SetName(QStringLiteral("Office"));
    fnComeBack();
    QCOMPARE(objRebuilt.count(), 1);
    QVERIFY(To()->findText(QStringLiteral("Office")) >= 0);
    QVERIFY(To()->findText(QStringLiteral("Work")) < 0);
    // So does a contact renamed.
    Book().AllContacts().Contacts().front()->SetName(QStringLiteral("Johnny Smith"));
    fnComeBack();
    QCOMPARE(objRebuilt.count(), 2);
    QVERIFY(To()->findText(QStringLiteral("Johnny Smith")) >= 0);
}

void TestCompose::resolvesRecipients_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("description");
    QTest::newRow("contact") << "John Smith" << QStringList{"447700900001"} << "To: John Smith";
    QTest::newRow("other case") << "JOHN SMITH" << QStringList{"447700900001"} << "To: John Smith";
    QTest::newRow("group") << "Friends" << QStringList{"447700900001", "447700900002"} << "To: Friends";
    QTest::newRow("group other case") << "fRIENDS" << QStringList{"447700900001", "447700900002"} << "To: Friends";
}

void TestCompose::resolvesRecipients()
{
    QFETCH(QString, recipient);
    QFETCH(QStringList, numbers);
    QFETCH(QString, description);
    UseAccount(95 + int(numbers.size()));
    Open();
    m_objToolkit->Clear();
    TypeRecipient(recipient);
    Type(QStringLiteral("Hello"));
    QString strDescription;
    WhenModalShows(QStringLiteral("CGIPost"), [&](QWidget *frmPost) {
        strDescription = frmPost->findChild<QLabel *>(QStringLiteral("lblDescription"))->text();
    });
    Send()->click();
    QVERIFY2(m_objToolkit->Boxes().isEmpty(), qPrintable(Describe(m_objToolkit->Boxes().value(0))));
    QCOMPARE(Status(), QStringLiteral("Message sent. 95 messages remaining"));
    QCOMPARE(m_frm->findChild<QLabel *>(QStringLiteral("StatusBar"))->toolTip(), Status());
    QCOMPARE(strDescription, description);
    // The balance request of the first show, then the send.
    QCOMPARE(m_objGateway->Documents().size(), 2);
    const QString strDocument = m_objGateway->Documents().last();
    QCOMPARE(strDocument.count(QStringLiteral("<RCV>")), numbers.size());
    for (const QString &strNumber : numbers)
        QVERIFY2(strDocument.contains(QStringLiteral("<RCV>") + strNumber + QStringLiteral("</RCV>")),
                 qPrintable(strDocument));
    // Ready for the next send, and the focus back on the recipient.
    QCOMPARE(To()->currentText(), recipient);
    QCOMPARE(Text()->toPlainText(), QStringLiteral("Hello"));
    QCOMPARE(m_frm->focusWidget(), To());
}

void TestCompose::unknownRecipientOpensTheContactDialog_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mobile");
    // The dialog splits an international number into country and local number.
    QTest::newRow("number") << "+447700900999"
                            << "+447700900999"
                            << "7700900999";
    // Cleaned as a typed number is, so the dialog gets it.
    QTest::newRow("number with spaces") << "+44 7700 900999"
                                        << "+44 7700 900999"
                                        << "7700900999";
    QTest::newRow("four digits") << "1234"
                                 << "1234"
                                 << "1234";
    QTest::newRow("three digits") << "123"
                                  << "123"
                                  << "";
    QTest::newRow("name") << "Zed Zulu"
                          << "Zed Zulu"
                          << "";
}

void TestCompose::unknownRecipientOpensTheContactDialog()
{
    QFETCH(QString, recipient);
    QFETCH(QString, name);
    QFETCH(QString, mobile);
    UseAccount();
    Open();
    To()->setEditText(recipient);
    Type(QStringLiteral("Hello"));
    const qsizetype lngRequests = m_objGateway->Documents().size();
    QString strName, strMobile;
    bool blnShown = false;
    WhenModalShows(QStringLiteral("ContactProperties"), [&](QWidget *dlgContact) {
        blnShown = true;
        strName = dlgContact->findChild<QLineEdit *>(QStringLiteral("txtName"))->text();
        strMobile = dlgContact->findChild<QLineEdit *>(QStringLiteral("txtMobile"))->text();
        dlgContact->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    Send()->click();
    QVERIFY(blnShown);
    QCOMPARE(strName, name);
    QCOMPARE(strMobile, mobile);
    QCOMPARE(Status(), kCancelled);
    QCOMPARE(m_objGateway->Documents().size(), lngRequests);
    QCOMPARE(Book().AllContacts().Count(), 4);
}

void TestCompose::numberOverFifteenDigitsIsRefused_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("text");
    QTest::newRow("16 digits") << "+4477009009991234"
                               << "\"+4477009009991234\" is not a mobile number: it has more than 15 digits.";
    QTest::newRow("16 with spaces") << "+44 7700 9009 9912 34"
                                    << "\"+44 7700 9009 9912 34\" is not a mobile number: it has more than 15 digits.";
    QTest::newRow("120,000 digits") << QString(120000, u'7')
                                    << "\"" + QString(40, u'7') +
                                           "...\" is not a mobile number: it has more than 15 digits.";
}

void TestCompose::numberOverFifteenDigitsIsRefused()
{
    QFETCH(QString, recipient);
    QFETCH(QString, text);
    UseAccount();
    Open();
    To()->setEditText(recipient);
    Type(QStringLiteral("Hello"));
    const qsizetype lngRequests = m_objGateway->Documents().size();
    m_objToolkit->Clear();
    m_objToolkit->Answer(Toolkit::Answer::OK);
    // No contact dialog: the number is refused where it was typed.
    Send()->click();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(m_objToolkit->Boxes().first().Text, text);
    QCOMPARE(m_objToolkit->Boxes().first().MsgIcon, Toolkit::Icon::Exclamation);
    QCOMPARE(Status(), kCancelled);
    QCOMPARE(m_objGateway->Documents().size(), lngRequests);
    QCOMPARE(Book().AllContacts().Count(), 4);
}

void TestCompose::newContactIsSentTo()
{
    UseAccount();
    Open();
    To()->setEditText(QStringLiteral("07700900999"));
    Type(QStringLiteral("Hello"));
    WhenModalShows(QStringLiteral("ContactProperties"), [&](QWidget *dlgContact) {
        dlgContact->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("Zed Zulu"));
        dlgContact->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    Send()->click();
    QVERIFY2(m_objToolkit->Boxes().isEmpty(), qPrintable(Describe(m_objToolkit->Boxes().value(0))));
    QCOMPARE(Status(), QStringLiteral("Message sent. 99 messages remaining"));
    QVERIFY(m_objGateway->Documents().last().contains(QStringLiteral("<RCV>447700900999</RCV>")));
    QVERIFY(m_objGateway->Documents().last().contains(QStringLiteral("<NAME>Zed Zulu</NAME>")));
    // In the phone book and in the list now; the box keeps what was typed.
    QCOMPARE(Book().AllContacts().Count(), 5);
    QVERIFY(To()->findText(QStringLiteral("Zed Zulu")) >= 0);
    QCOMPARE(To()->currentText(), QStringLiteral("07700900999"));
}

void TestCompose::emptyGroupIsNotSent()
{
    UseAccount();
    Open();
    To()->setEditText(QStringLiteral("Nobody"));
    Type(QStringLiteral("Hello"));
    const qsizetype lngRequests = m_objGateway->Documents().size();
    m_objToolkit->Clear();
    m_objToolkit->Answer(Toolkit::Answer::OK);
    Send()->click();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(m_objToolkit->Boxes().first().Text,
             QStringLiteral("Group contains no contacts. Message was not sent.\r\n\r\nPlease add some contacts to "
                            "this group."));
    QCOMPARE(Status(), kFailed);
    QCOMPARE(m_objGateway->Documents().size(), lngRequests);
}

void TestCompose::noAccountNeverReachesTheGateway_data()
{
    QTest::addColumn<bool>("buy");
    QTest::addColumn<QString>("recipient");
    QTest::newRow("no") << false << "John Smith";
    QTest::newRow("yes") << true << "Friends";
}

void TestCompose::noAccountNeverReachesTheGateway()
{
    QFETCH(bool, buy);
    QFETCH(QString, recipient);
    Open();
    To()->setEditText(recipient);
    Type(QStringLiteral("Hello"));
    m_objToolkit->Answer(buy ? Toolkit::Answer::Yes : Toolkit::Answer::No);
    // Either answer leads on to the account dialog; the user leaves it without an account.
    bool blnAccountShown = false;
    WhenModalShows(QStringLiteral("AccountDetails"), [&](QWidget *dlgAccount) {
        blnAccountShown = true;
        dlgAccount->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    QTest::keyClick(m_frm, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(blnAccountShown);
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    const Toolkit::MessageBox objBox = m_objToolkit->Boxes().first();
    QCOMPARE(objBox.Text,
             QStringLiteral("Please buy some messages to continue.\r\n\r\nIf you have already bought messages then "
                            "please enter your account details sent to you by email, subject \"Quillsend "
                            "Account\".\r\n\r\nDo you want to buy messages online now?"));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Information);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::YesNo);
    QCOMPARE(objBox.Caption, QStringLiteral("Quillsend"));
    QCOMPARE(Status(), kCancelled);
    QVERIFY(m_objGateway->Documents().isEmpty());
    QCOMPARE(m_objToolkit->OpenedDocuments(),
             buy ? QStringList{m_objGateway->BaseURL() + QStringLiteral("/quillsend/order.html")} : QStringList());
}

void TestCompose::accountEnteredAfterTheQuestionSends()
{
    m_objGateway->AddAccount(kUser, kPassword, 100);
    Open();
    QCOMPARE(Status(), QStringLiteral("No account: Tools \u25B8 Account Details"));
    To()->setEditText(QStringLiteral("John Smith"));
    Type(QStringLiteral("Hello"));
    m_objToolkit->Answer(Toolkit::Answer::No);
    WhenModalShows(QStringLiteral("AccountDetails"), [](QWidget *dlgAccount) {
        dlgAccount->findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(kUser);
        dlgAccount->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(kPassword);
        dlgAccount->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    Send()->click();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(Status(), QStringLiteral("Message sent. 99 messages remaining"));
    // The balance as the account was entered, then the send.
    QCOMPARE(m_objGateway->Documents().size(), 2);
    QVERIFY(m_objGateway->Documents().last().contains(QStringLiteral("<RCV>447700900001</RCV>")));
}

void TestCompose::cancelDuringSendFails()
{
    UseAccount();
    Open();
    m_objGateway->SetMode(QSTestGateway::Mode::NoAnswer);
    m_frmPost->SetTimeoutMs(10000);
    To()->setEditText(QStringLiteral("John Smith"));
    Type(QStringLiteral("Hello"));
    m_objToolkit->Clear();
    WhenModalShows(QStringLiteral("CGIPost"), [](QWidget *frmPost) {
        QTimer::singleShot(50, frmPost,
                           [frmPost] { frmPost->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click(); });
    });
    Send()->click();
    QCOMPARE(Status(), kFailed);
    QVERIFY(m_objToolkit->Boxes().isEmpty());
}

void TestCompose::costIsAskedBeforeSending_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("askAbove"); // -1: as a fresh profile has it
    QTest::addColumn<bool>("send");
    QTest::addColumn<QString>("question");
    const QString strOverSetting =
        QStringLiteral("This will send 6 messages (2 recipients \u00D7 3 parts); your balance is 100.");
    const QString strOverBalance =
        QStringLiteral("This will send 2 messages (2 recipients \u00D7 1 part); your balance is 1.");
    QTest::newRow("more than the setting, Send") << "Friends" << 320 << kPassword << 5 << true << strOverSetting;
    QTest::newRow("more than the setting, Cancel") << "Friends" << 320 << kPassword << 5 << false << strOverSetting;
    QTest::newRow("over the balance, Send") << "Friends" << 5 << kPassword << -1 << true << strOverBalance;
    QTest::newRow("over the balance, Cancel") << "Friends" << 5 << kPassword << -1 << false << strOverBalance;
    QTest::newRow("one message, nothing left")
        << "John Smith" << 5 << kPassword << -1 << false
        << QStringLiteral("This will send 1 message (1 recipient \u00D7 1 part); your balance is 0.");
    QTest::newRow("always ask") << "John Smith" << 200 << kPassword << 0 << true
                                << QStringLiteral(
                                       "This will send 2 messages (1 recipient \u00D7 2 parts); your balance is 100.");
    // The balance request at the first show is refused, so none is known.
    QTest::newRow("balance unknown")
        << "Friends" << 320 << "wrong" << 5 << false
        << QStringLiteral("This will send 6 messages (2 recipients \u00D7 3 parts); your balance is unknown.");
}

void TestCompose::costIsAskedBeforeSending()
{
    QFETCH(QString, recipient);
    QFETCH(int, length);
    QFETCH(QString, password);
    QFETCH(int, askAbove);
    QFETCH(bool, send);
    QFETCH(QString, question);
    if (askAbove >= 0)
        AccountSettings::SetAskAboveMessages(askAbove);
    const bool blnOverBalance = question.endsWith(QStringLiteral("balance is 1."));
    UseAccount(blnOverBalance ? 1 : question.endsWith(QStringLiteral("balance is 0.")) ? 0 : 100);
    AccountDetails().SetPassword(password);
    Open();
    // The gateway would take them all; the window still knows only the balance it was told.
    m_objGateway->AddAccount(kUser, kPassword, 100);
    To()->setEditText(recipient);
    const QString strText = Repeat(QStringLiteral("a"), length);
    Text()->setPlainText(strText);
    const qsizetype lngRequests = m_objGateway->Documents().size();
    m_objToolkit->Clear();
    m_objToolkit->Answer(send ? Toolkit::Answer::Yes : Toolkit::Answer::No);
    Send()->click();

    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    const Toolkit::MessageBox objBox = m_objToolkit->Boxes().first();
    QCOMPARE(objBox.Text, question);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::YesNo);
    QCOMPARE(objBox.YesText, QStringLiteral("Send"));
    QCOMPARE(objBox.NoText, QStringLiteral("Cancel"));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Question);
    QCOMPARE(objBox.Caption, QStringLiteral("Quillsend"));
    if (send) {
        QCOMPARE(m_objGateway->Documents().size(), lngRequests + 1);
        QVERIFY(Status().startsWith(QStringLiteral("Message sent. ")));
    } else {
        QCOMPARE(m_objGateway->Documents().size(), lngRequests);
        QCOMPARE(m_objGateway->RequestCount(), int(lngRequests));
        QCOMPARE(Status(), kCancelled);
    }
    QCOMPARE(To()->currentText(), recipient);
    QCOMPARE(Text()->toPlainText(), strText);
}

void TestCompose::sendWithinTheBalanceAndTheSettingIsNotAsked_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("balance");
    QTest::addColumn<QString>("status");
    QTest::newRow("one message") << "John Smith" << 5 << 1 << "Message sent. 0 messages remaining";
    // Two parts to one person, as often: the status already says how many messages it makes.
    QTest::newRow("two parts") << "John Smith" << 200 << 100 << "Message sent. 98 messages remaining";
    QTest::newRow("six messages, balance ten") << "Friends" << 320 << 10 << "Message sent. 4 messages remaining";
}

void TestCompose::sendWithinTheBalanceAndTheSettingIsNotAsked()
{
    QFETCH(QString, recipient);
    QFETCH(int, length);
    QFETCH(int, balance);
    QFETCH(QString, status);
    UseAccount(balance);
    Open();
    To()->setEditText(recipient);
    Text()->setPlainText(Repeat(QStringLiteral("a"), length));
    m_objToolkit->Clear();
    Send()->click();
    QVERIFY2(m_objToolkit->Boxes().isEmpty(), qPrintable(Describe(m_objToolkit->Boxes().value(0))));
    QCOMPARE(Status(), status);
    QCOMPARE(m_objGateway->Documents().size(), 2);
}

void TestCompose::balanceIsKnownOnceTheAccountIsEntered()
{
    // A first start: no account, so no balance is asked for.
    m_objGateway->AddAccount(kUser, kPassword, 100);
    AccountSettings::SetAskAboveMessages(0);
    Open();
    QCOMPARE(m_objGateway->RequestCount(), 0);
    WhenModalShows(QStringLiteral("AccountDetails"), [](QWidget *dlgAccount) {
        dlgAccount->findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(kUser);
        dlgAccount->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(kPassword);
        dlgAccount->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    m_frm->findChild<QAction *>(QStringLiteral("mnuAccount"))->trigger();
    QCOMPARE(Status(), QStringLiteral("100 Messages Remaining"));
    To()->setEditText(QStringLiteral("John Smith"));
    Type(QStringLiteral("Hello"));
    m_objToolkit->Clear();
    m_objToolkit->Answer(Toolkit::Answer::No);
    Send()->click();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(m_objToolkit->Boxes().first().Text,
             QStringLiteral("This will send 1 message (1 recipient \u00D7 1 part); your balance is 100."));
}

void TestCompose::statusReportsTheSendAgainAfterTheFirst()
{
    UseAccount(100);
    Open();
    m_objGateway->AddFailingNumber(QStringLiteral("447700900002"));
    QPointer<QSTestGateway> objGateway = m_objGateway.get();
    WhenModalShows(QStringLiteral("SendResults"), [objGateway](QWidget *frmResults) {
        WhenModalShows(QStringLiteral("SendAgain"), [objGateway](QWidget *dlgSendAgain) {
            // Ann's number is taken the second time.
            objGateway->RemoveFailingNumber(QStringLiteral("447700900002"));
            dlgSendAgain->findChild<QPushButton *>(QStringLiteral("cmdSend"))->click();
        });
        frmResults->findChild<QPushButton *>(QStringLiteral("cmdSendAgain"))->click();
    });
    To()->setEditText(QStringLiteral("Friends"));
    Type(QStringLiteral("Hello"));
    m_objToolkit->Clear();
    Send()->click();
    QVERIFY2(m_objToolkit->Boxes().isEmpty(), qPrintable(Describe(m_objToolkit->Boxes().value(0))));
    QCOMPARE(m_objGateway->Documents().size(), 3);
    QVERIFY(m_objGateway->Documents().last().contains(QStringLiteral("447700900002")));
    QVERIFY(!m_objGateway->Documents().last().contains(QStringLiteral("447700900001")));
    // The send again's result, not the first send's "Message failed. 99 messages remaining".
    QCOMPARE(Status(), QStringLiteral("Message sent. 98 messages remaining"));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestCompose::balanceOfTheLastSendIsTheOneAskedAgainst()
{
    UseAccount(3);
    Open();
    To()->setEditText(QStringLiteral("John Smith"));
    Type(QStringLiteral("Hello"));
    Send()->click();
    QCOMPARE(Status(), QStringLiteral("Message sent. 2 messages remaining"));
    // Two messages would have fitted the balance shown at the start, not the one reported since.
    m_objGateway->AddAccount(kUser, kPassword, 1);
    Send()->click();
    QCOMPARE(Status(), QStringLiteral("Message sent. 0 messages remaining"));
    m_objGateway->AddAccount(kUser, kPassword, 100);
    To()->setEditText(QStringLiteral("Friends"));
    m_objToolkit->Clear();
    m_objToolkit->Answer(Toolkit::Answer::No);
    Send()->click();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(m_objToolkit->Boxes().first().Text,
             QStringLiteral("This will send 2 messages (2 recipients \u00D7 1 part); your balance is 0."));
    QCOMPARE(m_objGateway->Documents().size(), 3);
}

void TestCompose::emptyMessageIsRefused()
{
    UseAccount();
    Open();
    To()->setEditText(QStringLiteral("John Smith"));
    QVERIFY(!Send()->isEnabled());
    m_objToolkit->Clear();
    m_objToolkit->Answer(Toolkit::Answer::OK);
    To()->setFocus();
    QTest::keyClick(m_frm, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(m_objToolkit->Boxes().first().Text, QStringLiteral("Please enter a text message."));
    QCOMPARE(m_objToolkit->Boxes().first().MsgIcon, Toolkit::Icon::Exclamation);
    QCOMPARE(QApplication::focusWidget(), Text());
    QCOMPARE(m_objGateway->Documents().size(), 1);
}

void TestCompose::characterCounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("sendable");
    QTest::newRow("empty") << ""
                           << "Please enter a text message to send" << false;
    QTest::newRow("one") << "a"
                         << "1 characters in 1 text message" << true;
    QTest::newRow("160") << Repeat("a", 160) << "160 characters in 1 text message" << true;
    QTest::newRow("161") << Repeat("a", 161) << "161 characters in 2 text messages" << true;
    QTest::newRow("200") << Repeat("a", 200) << "200 characters in 2 text messages" << true;
    // A line break is two characters.
    QTest::newRow("line break") << "a\nb"
                                << "4 characters in 1 text message" << true;
    QTest::newRow("159 with a break") << Repeat("a", 158) + "\n"
                                      << "160 characters in 1 text message" << true;
}

void TestCompose::characterCounts()
{
    QFETCH(QString, text);
    QFETCH(QString, status);
    QFETCH(bool, sendable);
    Open();
    Text()->setPlainText(text);
    QCOMPARE(Status(), status);
    QCOMPARE(Send()->isEnabled(), sendable);
}

void TestCompose::messageNeverExceedsTheLimit_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    const QString str470 = Repeat("a", 470);
    QTest::newRow("pasted past the end") << "" << Repeat("b", 500) << Repeat("b", 472);
    QTest::newRow("pasted into text") << Repeat("a", 400) << Repeat("b", 100) << Repeat("a", 400) + Repeat("b", 72);
    QTest::newRow("typed at the limit") << Repeat("a", 472) << "b" << Repeat("a", 472);
    QTest::newRow("break needs two") << Repeat("a", 471) << "\n" << Repeat("a", 471);
    QTest::newRow("break fits") << str470 << "\nb" << str470 + "\r\n";
    QTest::newRow("stored too long") << Repeat("c", 480) << "" << Repeat("c", 472);
}

void TestCompose::messageNeverExceedsTheLimit()
{
    QFETCH(QString, stored);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    Settings::SaveSetting(QStringLiteral("Compose"), QStringLiteral("Text"), stored);
    Open();
    if (!pasted.isEmpty()) {
        Text()->moveCursor(QTextCursor::End);
        Text()->insertPlainText(pasted);
    }
    QString strBox = Text()->toPlainText();
    strBox.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QCOMPARE(strBox, expected);
    QVERIFY(Status().startsWith(QString::number(expected.size()) + QStringLiteral(" characters in ")));
    // Typing on at the limit adds nothing.
    QTest::keyClicks(Text(), Repeat("z", 480 - int(expected.size())));
    QVERIFY(Text()->toPlainText().size() <= 472);
}

void TestCompose::rejectedCharactersAreNamed_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("rejected");
    QTest::newRow("tab and underscore") << "Hi\tthere_you\t_"
                                        << "Hithereyou"
                                        << "\t_";
    QTest::newRow("euro and braces") << "5 \u20AC {ok}"
                                     << "5  ok"
                                     << "\u20AC{}";
    QTest::newRow("no-break space") << "a\u00A0b"
                                    << "ab"
                                    << "\u00A0";
}

void TestCompose::rejectedCharactersAreNamed()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QFETCH(QString, rejected);
    Open();
    Text()->insertPlainText(pasted);
    QCOMPARE(Text()->toPlainText(), kept);
    QCOMPARE(Status(), QStringLiteral("Character ") + rejected + QStringLiteral(" not allowed in text messages!"));
    QCOMPARE(Text()->textCursor().position(), int(kept.size()));
    // The next change shows the count again.
    QTest::keyClicks(Text(), QStringLiteral("x"));
    QCOMPARE(Status(), QString::number(kept.size() + 1) + QStringLiteral(" characters in 1 text message"));
}

void TestCompose::invalidServerAddressHidesItsCredentials()
{
    UseAccount();
    // Also the balance request of the first show meets this address.
    const QString strBase = QStringLiteral("http://someone:s3cr%t@127.0.0.1:%1").arg(m_objGateway->Port());
    Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"), strBase);
    Open();
    QVERIFY(m_objToolkit->Boxes().isEmpty());
    To()->setEditText(QStringLiteral("John Smith"));
    Type(QStringLiteral("Hello"));
    m_objToolkit->Answer(Toolkit::Answer::OK);
    Send()->click();
    QCOMPARE(Status(), kFailed);
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    const QString strText = m_objToolkit->Boxes().first().Text;
    QCOMPARE(strText, QStringLiteral("Your message could not be sent:\r\n\r\nInvalid URL: http://127.0.0.1:%1"
                                     "/quillsend/gateway/gateway.php")
                          .arg(m_objGateway->Port()));
    QVERIFY(!strText.contains(QStringLiteral("s3cr")));
    QVERIFY(m_objGateway->Documents().isEmpty());
}

void TestCompose::balanceShowsAtFirstShow()
{
    UseAccount(96);
    QString strCaption;
    WhenModalShows(QStringLiteral("CGIPost"), [&](QWidget *frmPost) { strCaption = frmPost->windowTitle(); });
    Open();
    QTRY_COMPARE(Status(), QStringLiteral("96 Messages Remaining"));
    QCOMPARE(strCaption, QStringLiteral("Getting Balance..."));
    QCOMPARE(m_objGateway->Documents().size(), 1);
    QVERIFY(!m_objGateway->Documents().first().contains(QStringLiteral("<MSGLST>")));
    // Later activations do not ask again.
    PhoneBook::Instance().show();
    PhoneBook::Instance().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&PhoneBook::Instance()));
    m_frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frm));
    QCOMPARE(m_objGateway->Documents().size(), 1);
}

void TestCompose::failedBalanceLeavesTheCount()
{
    UseAccount();
    AccountDetails().SetPassword(QStringLiteral("wrong"));
    Settings::SaveSetting(QStringLiteral("Compose"), QStringLiteral("Text"), QStringLiteral("Hi"));
    Open();
    QCOMPARE(m_objGateway->Documents().size(), 1);
    QCOMPARE(Status(), QStringLiteral("2 characters in 1 text message"));
    QVERIFY(m_objToolkit->Boxes().isEmpty());
}

void TestCompose::fileMenuSendFollowsTheButton()
{
    Open();
    auto *mnuFile = m_frm->findChild<QMenu *>(QStringLiteral("mnuFile"));
    auto *mnuSend = m_frm->findChild<QAction *>(QStringLiteral("mnuSend"));
    QCOMPARE(mnuSend->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    emit mnuFile->aboutToShow();
    QVERIFY(!mnuSend->isEnabled());
    Type(QStringLiteral("Hi"));
    emit mnuFile->aboutToShow();
    QVERIFY(mnuSend->isEnabled());
}

void TestCompose::sendLaterAsksTheCostThenTheTime_data()
{
    QTest::addColumn<bool>("sendAtCost");
    QTest::addColumn<bool>("chooseTime");
    QTest::newRow("scheduled") << true << true;
    QTest::newRow("cost declined") << false << false;
    QTest::newRow("time not chosen") << true << false;
}

void TestCompose::sendLaterAsksTheCostThenTheTime()
{
    QFETCH(bool, sendAtCost);
    QFETCH(bool, chooseTime);
    const QDateTime objNow(QDate(2026, 6, 1), QTime(9, 20), Qt::UTC);
    const QSClock::Source fnPrevious = QSClock::SetSource([objNow] { return objNow; });
    AccountSettings::SetAskAboveMessages(5);
    UseAccount();
    Open();
    auto *mnuSendLater = m_frm->findChild<QAction *>(QStringLiteral("mnuSendLater"));
    QVERIFY(mnuSendLater);
    QVERIFY(mnuSendLater->shortcut() != QKeySequence(Qt::CTRL | Qt::Key_S));
    To()->setEditText(QStringLiteral("Friends"));
    Text()->setPlainText(Repeat(QStringLiteral("a"), 320));
    const qsizetype lngDocuments = m_objGateway->Documents().size();
    m_objToolkit->Clear();
    m_objToolkit->Answer(sendAtCost ? Toolkit::Answer::Yes : Toolkit::Answer::No);
    const QTimeZone objZone = QTimeZone::systemTimeZone();
    const QDateTime objChosen = objNow.addDays(1).toTimeZone(objZone);
    QDateTime objOffered;
    bool blnRefusedPast = false;
    if (sendAtCost) {
        if (chooseTime)
            m_objToolkit->Answer(Toolkit::Answer::OK);
        WhenModalShows(QStringLiteral("ScheduleSend"), [&](QWidget *dlgSchedule) {
            auto *dtpWhen = dlgSchedule->findChild<QDateTimeEdit *>(QStringLiteral("dtpWhen"));
            objOffered = dtpWhen->dateTime();
            if (!chooseTime) {
                dlgSchedule->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
                return;
            }
            // A time gone by is refused and the dialog stays.
            const QDateTime objPast = objNow.addSecs(-3600).toTimeZone(objZone);
            dtpWhen->setDateTime(QDateTime(objPast.date(), objPast.time()));
            dlgSchedule->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
            blnRefusedPast = dlgSchedule->isVisible();
            dtpWhen->setDateTime(QDateTime(objChosen.date(), objChosen.time()));
            dlgSchedule->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
    }
    mnuSendLater->trigger();
    EndModalWatchers();
    QSClock::SetSource(fnPrevious);

    QCOMPARE(m_objToolkit->Boxes().first().Text,
             QStringLiteral("This will send 6 messages (2 recipients \u00D7 3 parts); your balance is 100."));
    // Nothing is posted now, whatever the answers.
    QCOMPARE(m_objGateway->Documents().size(), lngDocuments);
    const QList<QSScheduledSend> aStored = QSScheduledSends(QSScheduledSends::DefaultFileName()).Waiting();
    if (!sendAtCost || !chooseTime) {
        QCOMPARE(m_objToolkit->Boxes().size(), 1);
        QCOMPARE(aStored.size(), 0);
        QCOMPARE(Status(), kCancelled);
        if (sendAtCost)
            QCOMPARE(objOffered, QDateTime(ScheduledSending::NextFullHour(objNow, objZone).date(),
                                           ScheduledSending::NextFullHour(objNow, objZone).time()));
        return;
    }
    QVERIFY(blnRefusedPast);
    QCOMPARE(m_objToolkit->Boxes().size(), 2);
    QCOMPARE(m_objToolkit->Boxes().last().Text, QStringLiteral("Please choose a time in the future."));
    QCOMPARE(aStored.size(), 1);
    QCOMPARE(aStored.first().DueAt, objNow.addDays(1));
    QCOMPARE(aStored.first().Zone, QString::fromUtf8(objZone.id()));
    QCOMPARE(aStored.first().CreatedAt, objNow);
    QCOMPARE(aStored.first().Recipients.size(), 2);
    QCOMPARE(aStored.first().Messages.size(), 6);
    QCOMPARE(aStored.first().Description, QStringLiteral("To: Friends"));
    QCOMPARE(Status(), ScheduledSending::ScheduledText(objNow.addDays(1)));
    QVERIFY(Status().startsWith(QStringLiteral("Scheduled for ")));
}

void TestCompose::layoutFollowsTheWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("larger") << QSize(600, 500);
    QTest::newRow("tiny") << QSize(60, 60);
}

void TestCompose::layoutFollowsTheWindow()
{
    QFETCH(QSize, size);
    Open();
    m_frm->resize(size);
    QCoreApplication::processEvents();
    QWidget *picClient = m_frm->centralWidget();
    const int lngWidth = picClient->width();
    const int lngHeight = picClient->height();
    const int lngGap = Toolkit::TwipsToPixels(120);
    auto *StatusBar = m_frm->findChild<QLabel *>(QStringLiteral("StatusBar"));
    auto *cmdPhoneBook = m_frm->findChild<QPushButton *>(QStringLiteral("cmdPhoneBook"));
    const QRect rctText = Text()->geometry();
    QCOMPARE(rctText.top(), To()->geometry().bottom() + 1 + lngGap);
    QCOMPARE(rctText.width(), std::max(lngWidth - 2 * rctText.left(), lngGap));
    QCOMPARE(rctText.height(), std::max(lngHeight - rctText.top() - 2 * lngGap - StatusBar->height(), lngGap));
    QCOMPARE(StatusBar->y(), rctText.bottom() + 1 + lngGap);
    QCOMPARE(StatusBar->width(), std::max(lngWidth - StatusBar->x() - Send()->width() - 2 * lngGap, lngGap));
    QCOMPARE(Send()->pos(), QPoint(StatusBar->geometry().right() + 1 + lngGap, StatusBar->y()));
    QCOMPARE(To()->width(), std::max(lngWidth - To()->x() - cmdPhoneBook->width() - 2 * lngGap, lngGap));
    QCOMPARE(cmdPhoneBook->x(), To()->geometry().right() + 1 + lngGap);
}

void TestCompose::closingKeepsTheTextAndClosesThePhoneBook()
{
    Open();
    Type(QStringLiteral("See you"));
    QTest::keyClick(Text(), Qt::Key_Return);
    QTest::keyClicks(Text(), QStringLiteral("at 8"));
    PhoneBook::Instance().show();
    QVERIFY(QTest::qWaitForWindowExposed(&PhoneBook::Instance()));
    QVERIFY(m_frm->close());
    QVERIFY(!PhoneBook::Instance().isVisible());
    QCOMPARE(Settings::GetSetting(QStringLiteral("Compose"), QStringLiteral("Text")),
             QStringLiteral("See you\r\nat 8"));
    QVERIFY(!Settings::GetSetting(QStringLiteral("Compose"), QStringLiteral("Width")).isEmpty());
    // The next start gets it back; the recipient does not survive.
    delete m_frm;
    Open();
    QCOMPARE(Text()->toPlainText(), QStringLiteral("See you\nat 8"));
    QCOMPARE(To()->currentText(), QString());
}

void TestCompose::defaultSizeShowsTheWholeStatus_data()
{
    QTest::addColumn<QString>("strTyped");
    QTest::addColumn<bool>("blnClear");
    QTest::addColumn<bool>("blnSend");
    QTest::addColumn<QString>("strStatus");
    QTest::newRow("balance at the start") << QString() << false << false << "32767 Messages Remaining";
    QTest::newRow("first start, no account")
        << QString() << false << false << "No account: Tools \u25B8 Account Details";
    QTest::newRow("text removed") << "Hello" << true << false << "Please enter a text message to send";
    QTest::newRow("sent, five-digit balance") << "Hello" << false << true << "Message sent. 32766 messages remaining";
    QTest::newRow("rejected character") << "{" << false << false << "Character { not allowed in text messages!";
}

void TestCompose::defaultSizeShowsTheWholeStatus()
{
    QFETCH(QString, strTyped);
    QFETCH(bool, blnClear);
    QFETCH(bool, blnSend);
    QFETCH(QString, strStatus);
    // The font of a Debian desktop, wider than those the design was made for.
    const QFont objFont = QApplication::font();
    const auto objRestore = qScopeGuard([objFont] { QApplication::setFont(objFont); });
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    if (!strStatus.startsWith(QLatin1String("No account")))
        UseAccount(32767);
    Open();
    To()->setEditText(QStringLiteral("John Smith"));
    if (!strTyped.isEmpty())
        Type(strTyped);
    if (blnClear)
        Text()->clear();
    if (blnSend)
        Send()->click();
    QCOMPARE(Status(), strStatus);
    auto *StatusBar = m_frm->findChild<QLabel *>(QStringLiteral("StatusBar"));
    QVERIFY2(StatusBar->width() >= StatusBar->sizeHint().width(),
             qPrintable(QStringLiteral("%1 < %2").arg(StatusBar->width()).arg(StatusBar->sizeHint().width())));
}

void TestCompose::countsAndPreviewLeaveListedNumbersOut()
{
    UseAccount();
    QVERIFY(QSDoNotText(QSDoNotText::DefaultFileName()).Add(QStringLiteral("+447700900001")));
    Open();
    const auto Preview = [this] {
        m_objToolkit->Clear();
        m_objToolkit->Answer(Toolkit::Answer::OK);
        m_frm->findChild<QAction *>(QStringLiteral("mnuPreview"))->trigger();
        return m_objToolkit->Boxes().size() == 1 ? m_objToolkit->Boxes().first().Text : QString();
    };
    Text()->setPlainText(QStringLiteral("Hi <first name>"));
    // "Hi John" is left out of the range, as it is of the send.
    To()->setEditText(QStringLiteral("Friends"));
    QCOMPARE(Status(), QStringLiteral("6 characters in 1 text message"));
    QCOMPARE(Preview(), QStringLiteral("To Ann Archer (+447700900002):\r\nHi Ann\r\n\r\n"
                                       "1 recipient asked not to be texted and is left out."));
    To()->setEditText(QStringLiteral("John Smith"));
    QCOMPARE(Status(), QStringLiteral("All asked not to be texted"));
    QCOMPARE(Preview(), QStringLiteral("1 recipient asked not to be texted and is left out."));

    // Listed from elsewhere while Compose is open: the next count follows.
    QVERIFY(QSDoNotText(QSDoNotText::DefaultFileName()).Add(QStringLiteral("+447700900002")));
    To()->setEditText(QStringLiteral("Friends"));
    QCOMPARE(Status(), QStringLiteral("All asked not to be texted"));
    QVERIFY(QSDoNotText(QSDoNotText::DefaultFileName()).Remove(QStringLiteral("+447700900001")));
    Text()->setPlainText(QStringLiteral("Hi <first name>!"));
    QCOMPARE(Status(), QStringLiteral("8 characters in 1 text message"));
}

void TestCompose::aSendIsRefusedWhileTheListCannotBeRead()
{
    UseAccount();
    const QString strHistory = QSDoNotText::DefaultFileName();
    const QByteArray bytDamaged =
        FixtureFolder(QStringLiteral("messaging")).Read(QStringLiteral("history_garbage.sqlite"));
    QVERIFY(QDir().mkpath(QFileInfo(strHistory).path()));
    QVERIFY(WriteFile(strHistory, bytDamaged));
    Open();
    To()->setEditText(QStringLiteral("John Smith"));
    Type(QStringLiteral("Hello"));
    const qsizetype lngDocuments = m_objGateway->Documents().size();
    m_objToolkit->Clear();
    m_objToolkit->Answer(Toolkit::Answer::OK);
    Send()->click();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QVERIFY2(m_objToolkit->Boxes().first().Text.startsWith(QStringLiteral("The do-not-text list cannot be read from ") +
                                                           QDir::toNativeSeparators(strHistory) +
                                                           QStringLiteral(":\r\n\r\nIt is damaged")),
             qPrintable(m_objToolkit->Boxes().first().Text));
    QCOMPARE(m_objGateway->Documents().size(), lngDocuments);
    QCOMPARE(ReadFile(strHistory), bytDamaged);

    m_objToolkit->Clear();
    m_objToolkit->Answer(Toolkit::Answer::OK);
    m_frm->findChild<QAction *>(QStringLiteral("mnuPreview"))->trigger();
    QVERIFY2(m_objToolkit->Boxes().first().Text.endsWith(
                 QStringLiteral("\r\n\r\nThe do-not-text list cannot be read: the send will be refused.")),
             qPrintable(m_objToolkit->Boxes().first().Text));
}

QTEST_MAIN(TestCompose)

void TestCompose::fieldsGiveEachRecipientTheirOwnText()
{
    UseAccount();
    Open();
    Type(QStringLiteral("Hi "));
    m_frm->findChild<QAction *>(QStringLiteral("mnuFieldFirstName"))->trigger();
    Type(QStringLiteral(", see you"));
    QCOMPARE(Text()->toPlainText(), QStringLiteral("Hi <first name>, see you"));
    // No one named yet: the text as it reads without a name.
    QCOMPARE(Status(), QStringLiteral("11 characters in 1 text message"));
    To()->setEditText(QStringLiteral("Friends"));
    QCOMPARE(Status(), QStringLiteral("15\u201316 characters in 1 text message"));

    m_objToolkit->Clear();
    m_objToolkit->Answer(Toolkit::Answer::OK);
    m_frm->findChild<QAction *>(QStringLiteral("mnuPreview"))->trigger();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(m_objToolkit->Boxes().first().Text, QStringLiteral("To John Smith (+447700900001):\r\nHi John, see you"
                                                                "\r\n\r\n"
                                                                "To Ann Archer (+447700900002):\r\nHi Ann, see you"));

    m_objToolkit->Clear();
    Send()->click();
    QTRY_VERIFY(Status().startsWith(QStringLiteral("Message sent")));
    const QString strSend = m_objGateway->Documents().last();
    QVERIFY2(strSend.contains(QStringLiteral("<TEXT>Hi John, see you</TEXT>\r\n           <RCV>447700900001</RCV>")),
             qPrintable(strSend));
    QVERIFY2(strSend.contains(QStringLiteral("<TEXT>Hi Ann, see you</TEXT>\r\n           <RCV>447700900002</RCV>")),
             qPrintable(strSend));
    QCOMPARE(strSend.count(QStringLiteral("<RCV>")), 2);
}

void TestCompose::textTooLongForSomeRecipientIsRefusedNamingThem()
{
    UseAccount();
    Open();
    To()->setEditText(QStringLiteral("Friends"));
    // 476 characters for John Smith, 472 for a name of six letters: here both are over.
    Text()->setPlainText(Repeat(QStringLiteral("a"), 466) + QStringLiteral("<name>"));
    QCOMPARE(Status(), QStringLiteral("too long for John Smith (+447700900001) and 1 more"));
    const qsizetype lngDocuments = m_objGateway->Documents().size();
    m_objToolkit->Clear();
    m_objToolkit->Answer(Toolkit::Answer::OK);
    Send()->click();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    const QString strBox = m_objToolkit->Boxes().first().Text;
    QVERIFY2(strBox.contains(QStringLiteral("John Smith (+447700900001)\r\nAnn Archer (+447700900002)")),
             qPrintable(strBox));
    QVERIFY(strBox.contains(QStringLiteral("Message was not sent.")));
    QCOMPARE(m_objGateway->Documents().size(), lngDocuments);
}

namespace {

// Runs fnSteps on the Templates dialog opened from the window's Tools menu;
// the dialog is closed after unless a step closed it.
void InTemplates(Compose *frm, const std::function<void(QWidget *)> &fnSteps)
{
    bool blnRan = false;
    WhenModalShows(QStringLiteral("Templates"), [&](QWidget *dlg) {
        fnSteps(dlg);
        blnRan = true;
        if (dlg->isVisible())
            dlg->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
    frm->findChild<QAction *>(QStringLiteral("mnuTemplates"))->trigger();
    QVERIFY(blnRan);
}

QStringList Listed(QWidget *dlg)
{
    QStringList aNames;
    const auto *lst = dlg->findChild<QListWidget *>(QStringLiteral("lstTexts"));
    for (int i = 0; i < lst->count(); ++i)
        aNames << lst->item(i)->text();
    return aNames;
}

void Click(QWidget *dlg, const char *strButton)
{
    dlg->findChild<QPushButton *>(QString::fromLatin1(strButton))->click();
}

void Name(QWidget *dlg, const QString &strName)
{
    dlg->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(strName);
}

void Select(QWidget *dlg, int lngRow)
{
    dlg->findChild<QListWidget *>(QStringLiteral("lstTexts"))->setCurrentRow(lngRow);
}

} // namespace

void TestCompose::templatesAreSavedRenamedInsertedAndDeleted()
{
    UseAccount();
    Open();
    Type(QStringLiteral("Dear <name>,"));
    QTest::keyClick(Text(), Qt::Key_Return);
    Type(QStringLiteral("your table is ready"));
    InTemplates(m_frm, [&](QWidget *dlg) {
        QCOMPARE(Listed(dlg), QStringList());
        Name(dlg, QStringLiteral("  Table  "));
        Click(dlg, "cmdSave");
        QCOMPARE(Listed(dlg), QStringList{QStringLiteral("Table")});
        QCOMPARE(dlg->findChild<QPlainTextEdit *>(QStringLiteral("txtPreview"))->toPlainText(),
                 QStringLiteral("Dear <name>,\nyour table is ready"));
    });
    QCOMPARE(m_objToolkit->Boxes().size(), 0);

    // A restart: the window and the dialog read the store anew.
    delete m_frm;
    Open();
    Text()->setPlainText(QStringLiteral("Closed today"));
    m_objToolkit->Clear();
    m_objToolkit->Answer(Toolkit::Answer::No).Answer(Toolkit::Answer::OK);
    InTemplates(m_frm, [&](QWidget *dlg) {
        QCOMPARE(Listed(dlg), QStringList{QStringLiteral("Table")});
        // Saving under a name in use asks; keeping the old text changes nothing.
        Name(dlg, QStringLiteral("table"));
        Click(dlg, "cmdSave");
        QCOMPARE(Listed(dlg), QStringList{QStringLiteral("Table")});
        Name(dlg, QStringLiteral("Closed"));
        Click(dlg, "cmdSave");
        QCOMPARE(Listed(dlg), (QStringList{QStringLiteral("Closed"), QStringLiteral("Table")}));
        // Renaming onto a name in use is refused and told.
        Select(dlg, 1);
        Name(dlg, QStringLiteral("CLOSED"));
        Click(dlg, "cmdRename");
        QCOMPARE(Listed(dlg), (QStringList{QStringLiteral("Closed"), QStringLiteral("Table")}));
        Select(dlg, 1);
        Name(dlg, QStringLiteral("Ready"));
        Click(dlg, "cmdRename");
        QCOMPARE(Listed(dlg), (QStringList{QStringLiteral("Closed"), QStringLiteral("Ready")}));
    });
    QCOMPARE(m_objToolkit->Boxes().size(), 2);
    QCOMPARE(m_objToolkit->Boxes()[0].Text,
             QStringLiteral("A text called \"table\" is already saved. Replace it with the current text?"));
    QCOMPARE(m_objToolkit->Boxes()[1].Text,
             QStringLiteral("The text was not renamed: A text called \"CLOSED\" is already saved."));
    QSSavedTexts objStore(QSSavedTexts::DefaultFileName());
    QCOMPARE(objStore.Text(QStringLiteral("Ready")), QStringLiteral("Dear <name>,\r\nyour table is ready"));
    QCOMPARE(objStore.Text(QStringLiteral("Closed")), QStringLiteral("Closed today"));

    // Insert puts the saved text at the caret, as a paste would.
    Text()->setPlainText(QStringLiteral("Hi. Bye"));
    QTextCursor objCursor = Text()->textCursor();
    objCursor.setPosition(4);
    Text()->setTextCursor(objCursor);
    InTemplates(m_frm, [&](QWidget *dlg) {
        Select(dlg, 1);
        Click(dlg, "cmdInsert");
        QVERIFY(!dlg->isVisible());
    });
    QCOMPARE(Text()->toPlainText(), QStringLiteral("Hi. Dear <name>,\nyour table is readyBye"));

    m_objToolkit->Clear();
    m_objToolkit->Answer(Toolkit::Answer::Yes);
    InTemplates(m_frm, [&](QWidget *dlg) {
        Select(dlg, 0);
        Click(dlg, "cmdDelete");
        QCOMPARE(Listed(dlg), QStringList{QStringLiteral("Ready")});
    });
    QCOMPARE(m_objToolkit->Boxes().first().Text, QStringLiteral("Delete the text saved as \"Closed\"?"));
    QCOMPARE(objStore.Names(), QStringList{QStringLiteral("Ready")});
}

#include "tst_compose.moc"

void TestCompose::doNotTextNumbersAreLeftOutAndAskedAbout()
{
    UseAccount();
    {
        QSDoNotText objList(QSDoNotText::DefaultFileName());
        QVERIFY2(objList.Add(QStringLiteral("07700 900001")), qPrintable(objList.Error()));
    }
    Open();
    To()->setEditText(QStringLiteral("Friends"));
    Type(QStringLiteral("Hello"));
    const qsizetype lngRequests = m_objGateway->Documents().size();
    m_objToolkit->Clear();
    m_objToolkit->Answer(Toolkit::Answer::Yes);
    Send()->click();
    // One message within the balance: asked only because someone is left out.
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QVERIFY2(m_objToolkit->Boxes().first().Text.endsWith(
                 QStringLiteral("\r\n\r\n1 recipient asked not to be texted and is left out")),
             qPrintable(m_objToolkit->Boxes().first().Text));
    QCOMPARE(m_objGateway->Documents().size(), lngRequests + 1);
    const QString strSent = m_objGateway->Documents().last();
    QVERIFY(strSent.contains(QStringLiteral("<RCV>447700900002</RCV>")));
    QVERIFY(!strSent.contains(QStringLiteral("447700900001")));

    To()->setEditText(QStringLiteral("John Smith"));
    m_objToolkit->Clear();
    m_objToolkit->Answer(Toolkit::Answer::OK);
    Send()->click();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(m_objToolkit->Boxes().first().Text,
             QStringLiteral("The only recipient asked not to be texted. Message was not sent."));
    QCOMPARE(m_objGateway->Documents().size(), lngRequests + 1);

    // A listed number no contact has is refused at once: the contact dialog
    // a typed number opens would only be filled in for nothing.
    QVERIFY(QSDoNotText(QSDoNotText::DefaultFileName()).Add(QStringLiteral("+447700900077")));
    const qint32 lngContacts = PhoneBook::Instance().ReadOnlyPhoneBook().AllContacts().Count();
    To()->setEditText(QStringLiteral("07700 900077"));
    bool blnContact = false;
    WhenModalShows(QStringLiteral("ContactProperties"), [&](QWidget *dlgContact) {
        blnContact = true;
        dlgContact->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    m_objToolkit->Clear();
    m_objToolkit->Answer(Toolkit::Answer::OK);
    Send()->click();
    QVERIFY(!blnContact);
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(m_objToolkit->Boxes().first().Text,
             QStringLiteral("The only recipient asked not to be texted. Message was not sent."));
    QCOMPARE(m_objGateway->Documents().size(), lngRequests + 1);
    QCOMPARE(PhoneBook::Instance().ReadOnlyPhoneBook().AllContacts().Count(), lngContacts);
}
