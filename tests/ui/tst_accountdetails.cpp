// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PasswordStore.h"
#include "core/Settings.h"
#include "messaging/AccountSettings.h"
#include "messaging/QSHttpPoster.h"
#include "ui/AccountDetails.h"

#include "../core/Unprivileged.h"
#include "ScriptedToolkit.h"
#include "TestFolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

const QString kSection = QStringLiteral("Account");
const QString kOrderPage = QStringLiteral("http://www.orvanto.example/quillsend/order.html");
const QString kCrLf = QStringLiteral("\r\n");

// Gives one prepared outcome to every post and remembers what was asked.
class CannedPoster final : public QSHttpPoster
{
public:
    explicit CannedPoster(QSHttpPostResult objResult) : m_objResult(std::move(objResult))
    {
        m_objPrevious = QSHttpPoster::Install(this);
    }
    ~CannedPoster() override { QSHttpPoster::Install(m_objPrevious); }

    QSHttpPostResult Post(const QString &strURL, const QString &strParameters, const QString &strWindowTitle,
                          const QString &) override
    {
        Posts.append({strURL, strParameters, strWindowTitle});
        return m_objResult;
    }

    QList<QStringList> Posts;

private:
    QSHttpPostResult m_objResult;
    QSHttpPoster *m_objPrevious = nullptr;
};

QSHttpPostResult Answered(const QString &strResponse)
{
    QSHttpPostResult objResult;
    objResult.Completed = true;
    objResult.Response = strResponse;
    return objResult;
}

} // namespace

class TestAccountDetails : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_objFolders = std::make_unique<TestFolders>();
        PasswordStore::ForgetKey();
        m_objToolkit = std::make_unique<ScriptedToolkit>();
        m_frm = std::make_unique<AccountDetails>();
    }
    void cleanup()
    {
        m_frm.reset();
        QVERIFY(m_objToolkit->VerifyAllUsed());
        m_objToolkit.reset();
        PasswordStore::ForgetKey();
        m_objFolders.reset();
    }

    void showsItsControlsWithTheirTexts()
    {
        m_frm->show();
        QCOMPARE(m_frm->windowTitle(), QStringLiteral("Account Details"));
        QCOMPARE(Child<QGroupBox>("fraMyAccount")->title(), QStringLiteral("Quillsend Account"));
        QCOMPARE(Child<QGroupBox>("fraNewUsers")->title(), QStringLiteral("Open an Account"));
        const QList<QPair<const char *, QString>> aLabels = {
            {"lblUsername", QStringLiteral("&Username:")},
            {"lblPassword", QStringLiteral("&Password:")},
            {"Label1", QStringLiteral("Reply-To Email:")},
            {"Label3", QStringLiteral("Replies to your messages are forwarded to this email address. If left blank, "
                                      "replies are sent to the email address you gave when you opened your account.")},
            {"Label2", QStringLiteral("To open an account, please buy messages from the Quillsend website:")},
            {"lblAskAbove", QStringLiteral("&Ask before sending more than")},
            {"lblAskAboveUnit", QStringLiteral("messages (0: always ask)")}};
        for (const auto &[strName, strText] : aLabels)
            QCOMPARE(Child<QLabel>(strName)->text(), strText);
        const QList<QPair<const char *, QString>> aButtons = {{"cmdBuyMessages", QStringLiteral("&Buy Messages...")},
                                                              {"cmdBalance", QStringLiteral("&Get Balance...")},
                                                              {"cmdOpenAccount", QStringLiteral("&Buy Messages...")},
                                                              {"cmdOK", QStringLiteral("OK")},
                                                              {"cmdCancel", QStringLiteral("Cancel")}};
        for (const auto &[strName, strText] : aButtons)
            QCOMPARE(Child<QPushButton>(strName)->text(), strText);
        QCOMPARE(Child<QLineEdit>("txtPassword")->echoMode(), QLineEdit::Password);
        QVERIFY(Child<QPushButton>("cmdOK")->isDefault());
        QVERIFY(Child<QPushButton>("cmdOpenAccount")->isEnabled());
        QCOMPARE(Child<QLineEdit>("txtEmail")->text(), QStringLiteral("e.g. yourname@orvanto.example"));

        QStringList aOrder;
        QWidget *objWidget = Child<QLineEdit>("txtUserName");
        for (int i = 0; i < 9; ++i, objWidget = objWidget->nextInFocusChain()) {
            // The spin box's own edit is the spin box's stop.
            while (!(objWidget->focusPolicy() & Qt::TabFocus) ||
                   qobject_cast<QAbstractSpinBox *>(objWidget->parentWidget()))
                objWidget = objWidget->nextInFocusChain();
            aOrder.append(objWidget->objectName());
        }
        QCOMPARE(aOrder, QStringList({"txtUserName", "txtPassword", "txtEmail", "cmdBuyMessages", "cmdBalance",
                                      "spnAskAbove", "cmdOpenAccount", "cmdOK", "cmdCancel"}));
    }

    void opensWithTheStoredValues()
    {
        Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("ExampleEmail"), QStringLiteral("me@x.example"));
        m_frm->show();
        QCOMPARE(Child<QLineEdit>("txtEmail")->text(), QStringLiteral("e.g. me@x.example"));
        m_frm->hide();

        m_frm->SetUsername(QStringLiteral("ann"));
        m_frm->SetPassword(QStringLiteral("pw"));
        m_frm->SetReplyEmailAddress(QStringLiteral("ann@mail.example"));
        m_frm->show();
        QCOMPARE(Child<QLineEdit>("txtUserName")->text(), QStringLiteral("ann"));
        QCOMPARE(Child<QLineEdit>("txtPassword")->text(), QStringLiteral("pw"));
        QCOMPARE(Child<QLineEdit>("txtEmail")->text(), QStringLiteral("ann@mail.example"));
        QVERIFY(Child<QPushButton>("cmdBuyMessages")->isEnabled());
        QVERIFY(Child<QPushButton>("cmdBalance")->isEnabled());
    }

    void accountButtonsFollowTheUserNameBox()
    {
        m_frm->show();
        auto *txtUserName = Child<QLineEdit>("txtUserName");
        QVERIFY(!Child<QPushButton>("cmdBuyMessages")->isEnabled());
        QVERIFY(!Child<QPushButton>("cmdBalance")->isEnabled());
        QTest::keyClick(txtUserName, Qt::Key_B);
        QVERIFY(Child<QPushButton>("cmdBuyMessages")->isEnabled());
        QVERIFY(Child<QPushButton>("cmdBalance")->isEnabled());
        QCOMPARE(m_frm->Username(), QStringLiteral("b"));
        QTest::keyClick(txtUserName, Qt::Key_Backspace);
        QVERIFY(!Child<QPushButton>("cmdBuyMessages")->isEnabled());
        QVERIFY(!Child<QPushButton>("cmdBalance")->isEnabled());
        QCOMPARE(Settings::GetSetting(kSection, QStringLiteral("Username"), QStringLiteral("<absent>")), QString());
    }

    void cancelKeepsTheTypedPasswordButNotTheReplyAddress()
    {
        m_frm->SetReplyEmailAddress(QStringLiteral("old@mail.example"));
        m_frm->show();
        QTest::keyClicks(Child<QLineEdit>("txtPassword"), QStringLiteral("n3w"));
        auto *txtEmail = Child<QLineEdit>("txtEmail");
        txtEmail->selectAll();
        QTest::keyClicks(txtEmail, QStringLiteral("new@mail.example"));
        QTest::mouseClick(Child<QPushButton>("cmdCancel"), Qt::LeftButton);
        QVERIFY(!m_frm->isVisible());
        QCOMPARE(m_frm->result(), int(QDialog::Rejected));
        QCOMPARE(m_frm->Password(), QStringLiteral("n3w"));
        QVERIFY(PasswordStore::IsProtected(Settings::GetSetting(kSection, QStringLiteral("Password"))));
        QCOMPARE(m_frm->ReplyEmailAddress(), QStringLiteral("old@mail.example"));
    }

    void okStoresTheReplyAddress_data()
    {
        QTest::addColumn<QString>("strTyped");
        QTest::addColumn<QString>("strStored");
        QTest::newRow("hint untouched") << QStringLiteral("<hint>") << QString();
        QTest::newRow("emptied") << QString() << QString();
        QTest::newRow("valid address") << QStringLiteral("bob@mail.example") << QStringLiteral("bob@mail.example");
    }
    void okStoresTheReplyAddress()
    {
        QFETCH(QString, strTyped);
        QFETCH(QString, strStored);
        m_frm->SetReplyEmailAddress(QStringLiteral("old@mail.example"));
        m_frm->show();
        auto *txtEmail = Child<QLineEdit>("txtEmail");
        txtEmail->setText(strTyped == QLatin1String("<hint>") ? AccountDetails::EmailHint() : strTyped);
        QTest::keyClicks(Child<QLineEdit>("txtUserName"), QStringLiteral("bob"));
        QTest::mouseClick(Child<QPushButton>("cmdOK"), Qt::LeftButton);
        QCOMPARE(m_frm->result(), int(QDialog::Accepted));
        QVERIFY(!m_frm->isVisible());
        QCOMPARE(Settings::GetSetting(kSection, QStringLiteral("ReplyEmailAddress"), QStringLiteral("<absent>")),
                 strStored);
        QCOMPARE(m_frm->Username(), QStringLiteral("bob"));
    }

    void askAboveIsShownAndStoredByOK_data()
    {
        QTest::addColumn<QString>("stored"); // "" for none
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("after");
        QTest::newRow("default") << "" << 10 << 25 << true << "25";
        QTest::newRow("stored") << "3" << 3 << 0 << true << "0";
        QTest::newRow("not a number") << "many" << 10 << 4 << true << "4";
        QTest::newRow("cancel keeps it") << "7" << 7 << 50 << false << "7";
    }
    void askAboveIsShownAndStoredByOK()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QFETCH(int, typed);
        QFETCH(bool, ok);
        QFETCH(QString, after);
        if (!stored.isEmpty())
            Settings::SaveSetting(kSection, QStringLiteral("AskAboveMessages"), stored);
        m_frm->show();
        auto *spnAskAbove = Child<QSpinBox>("spnAskAbove");
        QCOMPARE(spnAskAbove->value(), shown);
        QCOMPARE(Child<QLabel>("lblAskAbove")->buddy(), spnAskAbove);
        spnAskAbove->setValue(typed);
        QTest::mouseClick(Child<QPushButton>(ok ? "cmdOK" : "cmdCancel"), Qt::LeftButton);
        QCOMPARE(Settings::GetSetting(kSection, QStringLiteral("AskAboveMessages"), QStringLiteral("<absent>")), after);
        QCOMPARE(AccountSettings::AskAboveMessages(), after.toInt());
    }

    void okOnAStoreThatCannotBeWrittenSaysSoAndStaysOpen()
    {
        m_frm->show();
        QTest::keyClicks(Child<QLineEdit>("txtUserName"), QStringLiteral("bob"));
        Child<QLineEdit>("txtEmail")->setText(QStringLiteral("bob@mail.example"));
        const QString strStore = Settings::FilePath();
        const QString strFolder = QFileInfo(strStore).absolutePath();
        QVERIFY(QFile::setPermissions(strFolder, QFile::ReadOwner | QFile::ExeOwner));
        const auto objWritable = qScopeGuard(
            [&] { QFile::setPermissions(strFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        {
            Unprivileged objGuard(m_objFolders->Root());
            QS_REQUIRE_UNPRIVILEGED(objGuard);
            m_objToolkit->Answer(Toolkit::Answer::OK);
            QTest::mouseClick(Child<QPushButton>("cmdOK"), Qt::LeftButton);
        }
        QCOMPARE(m_objToolkit->Boxes().size(), 1);
        const Toolkit::MessageBox &objBox = m_objToolkit->Boxes().first();
        QCOMPARE(objBox.Text, QStringLiteral("Cannot write the settings file ") + strStore);
        QCOMPARE(objBox.Caption, QStringLiteral("Quillsend"));
        QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Exclamation);
        QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::OK);
        // Not reported as done: the dialog stays, with what the user typed.
        QVERIFY(m_frm->isVisible());
        QCOMPARE(Child<QLineEdit>("txtEmail")->text(), QStringLiteral("bob@mail.example"));
        QFile objStore(strStore);
        QVERIFY(objStore.open(QIODevice::ReadOnly));
        const QByteArray bytStore = objStore.readAll();
        QVERIFY2(bytStore.contains("Username=bob") && !bytStore.contains("ReplyEmailAddress"), bytStore.constData());
    }

    void okRefusesAnInvalidReplyAddress()
    {
        m_frm->show();
        QApplication::setActiveWindow(m_frm.get());
        auto *txtEmail = Child<QLineEdit>("txtEmail");
        txtEmail->setText(QStringLiteral("bob@mailexample"));
        Child<QLineEdit>("txtUserName")->setFocus();
        m_objToolkit->Answer(Toolkit::Answer::OK);
        QTest::mouseClick(Child<QPushButton>("cmdOK"), Qt::LeftButton);
        QCOMPARE(m_objToolkit->Boxes().size(), 1);
        const Toolkit::MessageBox &objBox = m_objToolkit->Boxes().first();
        QCOMPARE(objBox.Text,
                 QStringLiteral("Please enter a valid email address, or leave the Reply-To Email box blank."));
        QCOMPARE(objBox.Caption, QStringLiteral("Reply-To Email"));
        QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Exclamation);
        QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::OK);
        QVERIFY(m_frm->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), txtEmail);
        QCOMPARE(Settings::GetSetting(kSection, QStringLiteral("ReplyEmailAddress"), QStringLiteral("<absent>")),
                 QStringLiteral("<absent>"));
    }

    void focusSelectsTheWholeReplyAddress()
    {
        m_frm->show();
        QApplication::setActiveWindow(m_frm.get());
        auto *txtEmail = Child<QLineEdit>("txtEmail");
        txtEmail->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(txtEmail->selectedText(), AccountDetails::EmailHint());
        QTest::keyClicks(txtEmail, QStringLiteral("a@b.example"));
        QCOMPARE(txtEmail->text(), QStringLiteral("a@b.example"));
    }

    void buyMessagesOpensTheOrderPageForTheStoredAccount_data()
    {
        QTest::addColumn<QString>("strUsername");
        QTest::addColumn<QString>("strReply");
        QTest::addColumn<QString>("strOpened");
        QTest::newRow("no account") << QString() << QString() << kOrderPage;
        QTest::newRow("user name only") << QStringLiteral("bob smith") << QString()
                                        << kOrderPage + QStringLiteral("?username=bob%20smith&email=");
        QTest::newRow("reply address only") << QString() << QStringLiteral("a_b@c.example")
                                            << kOrderPage + QStringLiteral("?username=&email=a%5Fb%40c%2Eexample");
        QTest::newRow("both") << QStringLiteral("x&y") << QStringLiteral("x@y.example")
                              << kOrderPage + QStringLiteral("?username=x%26y&email=x%40y%2Eexample");
    }
    void buyMessagesOpensTheOrderPageForTheStoredAccount()
    {
        QFETCH(QString, strUsername);
        QFETCH(QString, strReply);
        QFETCH(QString, strOpened);
        m_frm->SetUsername(strUsername);
        m_frm->SetReplyEmailAddress(strReply);
        // Without showing the dialog, as the Compose window does.
        m_frm->BuyMessages();
        QCOMPARE(m_objToolkit->OpenedDocuments(), QStringList{strOpened});
    }

    void buyMessagesThatCannotOpenShowsTheAddress()
    {
        m_objToolkit->SetOpensDocuments(false);
        m_objToolkit->Answer(Toolkit::Answer::OK);
        m_frm->SetUsername(QStringLiteral("bob"));
        m_frm->BuyMessages();
        QCOMPARE(m_objToolkit->Boxes().size(), 1);
        QVERIFY2(m_objToolkit->Boxes().first().Text.endsWith(QStringLiteral("\r\n") +
                                                             m_objToolkit->OpenedDocuments().value(0)),
                 qPrintable(Describe(m_objToolkit->Boxes().first())));
        QVERIFY(m_objToolkit->OpenedDocuments().value(0).contains(QStringLiteral("order.html?username=bob")));
    }

    void buttonsOpenTheOrderPageOnTheConfiguredServer()
    {
        Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"),
                              QStringLiteral("http://127.0.0.1:9/"));
        m_frm->SetReplyEmailAddress(QStringLiteral("r@mail.example"));
        m_frm->show();
        QTest::keyClicks(Child<QLineEdit>("txtUserName"), QStringLiteral("bob"));
        // Typed into the box, so it is what BuyMessages reads from the store.
        QTest::mouseClick(Child<QPushButton>("cmdBuyMessages"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>("cmdOpenAccount"), Qt::LeftButton);
        QCOMPARE(m_objToolkit->OpenedDocuments(),
                 QStringList(
                     {QStringLiteral("http://127.0.0.1:9/quillsend/order.html?username=bob&email=r%40mail%2Eexample"),
                      QStringLiteral("http://127.0.0.1:9/quillsend/order.html")}));
    }

    void getBalanceReportsEachOutcome_data()
    {
        QTest::addColumn<int>("intOutcome"); // 0 answer, 1 cancelled, 2 failed
        QTest::addColumn<QString>("strResponse");
        QTest::addColumn<int>("intAnswer"); // -1 no box, else the answer given
        QTest::addColumn<QString>("strText");
        QTest::addColumn<QString>("strCaption");
        QTest::addColumn<QStringList>("aOpened");
        const QString strLogonFailed =
            QStringLiteral("Logon Failed.") + kCrLf + kCrLf +
            QStringLiteral("Please open a Quillsend account, or check your username and password if you have one "
                           "already.") +
            kCrLf + kCrLf + QStringLiteral("Do you want to open a Quillsend account now?");
        const QString strNoConnection =
            QStringLiteral("Could not connect over the internet to Orvanto. Unable to get balance.") + kCrLf + kCrLf +
            QStringLiteral("Please check you are connected to the internet.");
        QTest::newRow("balance") << 0 << QStringLiteral("<LOGON>OK</LOGON><BAL>95</BAL>") << int(Toolkit::Answer::OK)
                                 << QStringLiteral("Username: bob\r\nBalance: 95 Messages Remaining")
                                 << QStringLiteral("Account Balance") << QStringList();
        QTest::newRow("no messages left")
            << 0 << QStringLiteral("<LOGON>OK</LOGON><BAL>0</BAL>") << int(Toolkit::Answer::OK)
            << QStringLiteral("Username: bob\r\nBalance: 0 Messages Remaining") << QStringLiteral("Account Balance")
            << QStringList();
        QTest::newRow("cancelled") << 1 << QString() << -1 << QString() << QString() << QStringList();
        QTest::newRow("logon refused, open one")
            << 0 << QStringLiteral("<LOGON>FAIL</LOGON><ERR>3</ERR>") << int(Toolkit::Answer::Yes) << strLogonFailed
            << QStringLiteral("Account Balance") << QStringList{kOrderPage};
        QTest::newRow("logon refused, no")
            << 0 << QStringLiteral("<LOGON>FAIL</LOGON><ERR>3</ERR>") << int(Toolkit::Answer::No) << strLogonFailed
            << QStringLiteral("Account Balance") << QStringList();
        QTest::newRow("no connection") << 2 << QString() << int(Toolkit::Answer::OK) << strNoConnection
                                       << QStringLiteral("Quillsend") << QStringList();
        QTest::newRow("other gateway error")
            << 0 << QStringLiteral("<LOGON>FAIL</LOGON><ERR>4</ERR>") << int(Toolkit::Answer::OK) << strNoConnection
            << QStringLiteral("Quillsend") << QStringList();
        QTest::newRow("empty answer") << 0 << QString() << int(Toolkit::Answer::OK) << strNoConnection
                                      << QStringLiteral("Quillsend") << QStringList();
    }
    void getBalanceReportsEachOutcome()
    {
        QFETCH(int, intOutcome);
        QFETCH(QString, strResponse);
        QFETCH(int, intAnswer);
        QFETCH(QString, strText);
        QFETCH(QString, strCaption);
        QFETCH(QStringList, aOpened);
        QSHttpPostResult objResult = Answered(strResponse);
        objResult.Canceled = intOutcome == 1;
        objResult.Failed = intOutcome == 2;
        objResult.WhyFailed = intOutcome == 2 ? QStringLiteral("Connection refused") : QString();
        CannedPoster objPoster(objResult);
        if (intAnswer >= 0)
            m_objToolkit->Answer(Toolkit::Answer(intAnswer));

        m_frm->show();
        QTest::keyClicks(Child<QLineEdit>("txtUserName"), QStringLiteral("bob"));
        QTest::keyClicks(Child<QLineEdit>("txtPassword"), QStringLiteral("pw7"));
        QTest::mouseClick(Child<QPushButton>("cmdBalance"), Qt::LeftButton);

        QCOMPARE(objPoster.Posts.size(), 1);
        QCOMPARE(objPoster.Posts[0][2], QStringLiteral("Getting Balance"));
        QVERIFY(objPoster.Posts[0][1].contains(QStringLiteral("%3CCLIENT%3Ebob%3C")));
        QVERIFY(objPoster.Posts[0][1].contains(QStringLiteral("%3CPW%3Epw7%3C")));
        QCOMPARE(m_objToolkit->Boxes().size(), intAnswer >= 0 ? 1 : 0);
        if (intAnswer >= 0) {
            const Toolkit::MessageBox &objBox = m_objToolkit->Boxes().first();
            QCOMPARE(objBox.Text, strText);
            QCOMPARE(objBox.Caption, strCaption);
            const bool blnBalance = strText.startsWith(QStringLiteral("Username: "));
            QCOMPARE(objBox.MsgIcon, blnBalance ? Toolkit::Icon::Information : Toolkit::Icon::Exclamation);
            QCOMPARE(objBox.MsgButtons,
                     strText.startsWith(QStringLiteral("Logon")) ? Toolkit::Buttons::YesNo : Toolkit::Buttons::OK);
        }
        QCOMPARE(m_objToolkit->OpenedDocuments(), aOpened);
        QVERIFY(m_frm->isVisible());
    }

    void getBalanceNamesAnInvalidAddress()
    {
        Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"),
                              QStringLiteral("http://someone:s3cr%t@127.0.0.1:1"));
        // The program's own poster, which parses the address.
        m_objToolkit->Answer(Toolkit::Answer::OK);
        m_frm->show();
        QTest::keyClicks(Child<QLineEdit>("txtUserName"), QStringLiteral("bob"));
        QTest::mouseClick(Child<QPushButton>("cmdBalance"), Qt::LeftButton);
        QCOMPARE(m_objToolkit->Boxes().size(), 1);
        const QString strText = m_objToolkit->Boxes().first().Text;
        QVERIFY2(
            strText.endsWith(QStringLiteral("\r\n\r\nInvalid URL: http://127.0.0.1:1/quillsend/gateway/gateway.php")),
            qPrintable(strText));
        QVERIFY(strText.startsWith(QStringLiteral("Could not connect over the internet to Orvanto.")));
        QVERIFY(!strText.contains(QStringLiteral("s3cr")));
    }

private:
    template <typename T> T *Child(const char *strName) const
    {
        T *objChild = m_frm->findChild<T *>(QString::fromLatin1(strName));
        if (!objChild)
            qFatal("no control %s", strName);
        return objChild;
    }

    std::unique_ptr<TestFolders> m_objFolders;
    std::unique_ptr<ScriptedToolkit> m_objToolkit;
    std::unique_ptr<AccountDetails> m_frm;
};

QTEST_MAIN(TestAccountDetails)
#include "tst_accountdetails.moc"
