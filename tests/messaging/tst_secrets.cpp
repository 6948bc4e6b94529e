// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PasswordStore.h"
#include "core/Settings.h"
#include "messaging/QSResultsPresenter.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSPhoneBook.h"
#include "ui/AccountDetails.h"
#include "ui/CGIPost.h"
#include "ui/Compose.h"
#include "ui/PhoneBook.h"

#include "WhenModalShows.h"
#include "ui/SendResults.h"

#include "QSTestGateway.h"
#include "ScriptedToolkit.h"
#include "SendFixtures.h"
#include "TestFolders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <memory>
#include <sys/stat.h>

// The account password goes to the gateway and nowhere else: not into a file
// the program writes, a window, a message or the process's output.
namespace {

const QString kUser = QStringLiteral("test");
const QString kSecret = QStringLiteral("Pw-7x!secret");
// Set in the child process that runs the whole use of the program.
const char *const kChildVariable = "QS_SECRETS_CHILD";

// The forms the password could take on its way out: as typed, and as the
// form body and a URL write it.
QList<QByteArray> SecretForms()
{
    return {kSecret.toUtf8(), QByteArrayLiteral("Pw%2D7x%21secret"), QByteArrayLiteral("Pw-7x%21secret")};
}

bool HoldsSecret(const QByteArray &bytText)
{
    for (const QByteArray &bytForm : SecretForms()) {
        if (bytText.contains(bytForm))
            return true;
    }
    return false;
}

bool HoldsSecret(const QString &strText)
{
    return HoldsSecret(strText.toUtf8());
}

// Every text a window shows: titles, labels, buttons, boxes, status bars and
// tool tips; a password box's hidden text is not shown.
QStringList ShownTexts()
{
    QStringList aTexts;
    for (QWidget *objWidget : QApplication::allWidgets()) {
        if (objWidget->isWindow())
            aTexts.append(objWidget->windowTitle());
        aTexts.append(objWidget->toolTip());
        aTexts.append(objWidget->statusTip());
        if (auto *lbl = qobject_cast<QLabel *>(objWidget))
            aTexts.append(lbl->text());
        else if (auto *cmd = qobject_cast<QAbstractButton *>(objWidget))
            aTexts.append(cmd->text());
        else if (auto *txt = qobject_cast<QLineEdit *>(objWidget)) {
            if (txt->echoMode() == QLineEdit::Normal)
                aTexts.append(txt->text());
        } else if (auto *txt = qobject_cast<QPlainTextEdit *>(objWidget))
            aTexts.append(txt->toPlainText());
        else if (auto *bar = qobject_cast<QStatusBar *>(objWidget))
            aTexts.append(bar->currentMessage());
    }
    return aTexts;
}

mode_t ModeOf(const QString &strPath)
{
    struct stat objStat
    {
    };
    if (::stat(QFile::encodeName(strPath).constData(), &objStat) != 0)
        return 0;
    return objStat.st_mode & 07777;
}

} // namespace

class TestSecrets : public QObject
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
    void passwordStaysOutOfWindowsAndMessages();
    void passwordStaysOutOfFilesAndOutput();
};

void TestSecrets::passwordStaysOutOfWindowsAndMessages()
{
    // A usual desktop umask, so that only the program's own care keeps files private.
    const mode_t lngUmask = ::umask(022);
    std::unique_ptr<TestFolders> objFolders;
    if (!qEnvironmentVariableIsSet(kChildVariable))
        objFolders = std::make_unique<TestFolders>();
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    ScriptedToolkit objToolkit;
    gCountries.Clear();
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);

    QSTestGateway objGateway;
    objGateway.AddAccount(kUser, kSecret, 100);
    QVERIFY(objGateway.Listen());
    const QString strBase = objGateway.BaseURL();
    UseGateway(objGateway);
    CGIPost frmPost;
    frmPost.SetTimeoutMs(2000);
    SendResults frmResults;
    QSHttpPoster *objPreviousPoster = QSHttpPoster::Install(&frmPost);
    QSResultsPresenter *objPreviousPresenter = QSResultsPresenter::Install(&frmResults);

    // Everything any window shows while the program runs, looked at every few milliseconds.
    QSet<QString> aSeen;
    QTimer tmrWatch;
    tmrWatch.setInterval(2);
    connect(&tmrWatch, &QTimer::timeout, this, [&aSeen] {
        for (const QString &strText : ShownTexts())
            aSeen.insert(strText);
    });
    tmrWatch.start();

    // The phone book, made by the program.
    PhoneBook::Instance().LoadData();
    const QSContactPtr objContact = QSContact::Create();
    objContact->SetName(QStringLiteral("John Smith"));
    objContact->SetUserMobile(QStringLiteral("07700900001"));
    PhoneBook::Instance().AddContact(*objContact);
    PhoneBook::Instance().Autosave();

    // The account, typed into its dialog; its balance asked for there.
    {
        AccountDetails dlgAccount;
        dlgAccount.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlgAccount));
        QTest::keyClicks(dlgAccount.findChild<QLineEdit *>(QStringLiteral("txtUserName")), kUser);
        QTest::keyClicks(dlgAccount.findChild<QLineEdit *>(QStringLiteral("txtPassword")), kSecret);
        objToolkit.Answer(Toolkit::Answer::OK);
        dlgAccount.findChild<QPushButton *>(QStringLiteral("cmdBalance"))->click();
        dlgAccount.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        QCOMPARE(dlgAccount.Password(), kSecret);
    }

    // A send that goes through, one the gateway cannot take, one it refuses,
    // and one to an address with the credentials in it.
    QPointer<Compose> frmCompose = new Compose;
    frmCompose->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmCompose));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTRY_COMPARE(objGateway.RequestCount(), 2);
    auto *cboTo = frmCompose->findChild<QComboBox *>(QStringLiteral("cboTo"));
    auto *txtText = frmCompose->findChild<QPlainTextEdit *>(QStringLiteral("txtTextMessage"));
    auto *cmdSend = frmCompose->findChild<QPushButton *>(QStringLiteral("cmdSend"));
    auto *lblStatus = frmCompose->findChild<QLabel *>(QStringLiteral("StatusBar"));
    const auto fnSend = [&] {
        cboTo->setEditText(QStringLiteral("John Smith"));
        txtText->setPlainText(QStringLiteral("Hello"));
        cmdSend->click();
        return lblStatus->text();
    };
    QVERIFY(fnSend().startsWith(QStringLiteral("Message sent")));
    QCOMPARE(objGateway.Documents().size(), 3);
    QVERIFY(objGateway.Documents().last().contains(QStringLiteral("<PW>Pw-7x!secret</PW>")));

    // The gateway holds that send, unanswered: the results say it is not confirmed.
    objGateway.SetMode(QSTestGateway::Mode::Http500);
    WhenModalShows(QStringLiteral("SendResults"),
                   [](QWidget *frmShown) { frmShown->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click(); });
    QCOMPARE(fnSend(), QStringLiteral("Message failed"));
    objGateway.SetMode(QSTestGateway::Mode::Normal);
    objGateway.AddAccount(kUser, QStringLiteral("changed"), 100);
    objToolkit.Answer(Toolkit::Answer::OK);
    QCOMPARE(fnSend(), QStringLiteral("Message failed"));
    const QString strHidden = strBase.section(QStringLiteral("://"), 1);
    for (const QString &strUserInfo : {QStringLiteral("user:") + kSecret, kSecret}) {
        Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"),
                              QStringLiteral("http://") + strUserInfo + QLatin1Char('@') + strHidden +
                                  QLatin1Char('/'));
        objToolkit.Answer(Toolkit::Answer::OK);
        QCOMPARE(fnSend(), QStringLiteral("Message failed"));
    }
    // The address was the test's own doing: the files are looked at without it.
    UseGateway(objGateway);
    tmrWatch.stop();
    for (const QString &strText : ShownTexts())
        aSeen.insert(strText);
    const int lngRequests = objGateway.RequestCount();

    delete frmCompose;
    PhoneBook::DestroyInstance();
    QSHttpPoster::Install(objPreviousPoster);
    QSResultsPresenter::Install(objPreviousPresenter);
    gCountries.Clear();
    ::umask(lngUmask);

    // Nothing went to an address with credentials in it.
    QCOMPARE(lngRequests, 5);
    QCOMPARE(objToolkit.Boxes().size(), 4);
    const QString strInvalid =
        QStringLiteral("Your message could not be sent:\r\n\r\nInvalid URL: %1/quillsend/gateway/"
                       "gateway.php")
            .arg(strBase);
    QCOMPARE(objToolkit.Boxes()[2].Text, strInvalid);
    QCOMPARE(objToolkit.Boxes()[3].Text, strInvalid);
    for (const Toolkit::MessageBox &objBox : objToolkit.Boxes()) {
        QVERIFY2(!HoldsSecret(objBox.Text) && !HoldsSecret(objBox.Caption), qPrintable(Describe(objBox).left(40)));
    }
    QVERIFY(aSeen.contains(QStringLiteral("Sending Message...")));
    for (const QString &strText : std::as_const(aSeen))
        QVERIFY2(!HoldsSecret(strText), qPrintable(strText.left(20)));
}

void TestSecrets::passwordStaysOutOfFilesAndOutput()
{
    // The same use of the program, in a child process whose output is kept,
    // on a profile this test looks through afterwards.
    TestFolders objFolders;
    QProcess objChild;
    QProcessEnvironment objEnvironment = QProcessEnvironment::systemEnvironment();
    objEnvironment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    objChild.setProcessEnvironment(objEnvironment);
    objChild.start(QCoreApplication::applicationFilePath(), {QStringLiteral("passwordStaysOutOfWindowsAndMessages")});
    QVERIFY(objChild.waitForFinished(90000));
    const QByteArray bytOut = objChild.readAllStandardOutput();
    const QByteArray bytError = objChild.readAllStandardError();
    QVERIFY2(objChild.exitStatus() == QProcess::NormalExit && objChild.exitCode() == 0, bytOut.right(2000).constData());
    QVERIFY(bytOut.contains("PASS   : TestSecrets::passwordStaysOutOfWindowsAndMessages()"));
    QVERIFY2(!HoldsSecret(bytOut), "the password is on standard output");
    QVERIFY2(!HoldsSecret(bytError), "the password is on standard error");

    // No file in the profile holds it, whatever the file is.
    int lngFiles = 0;
    QDirIterator itFiles(objFolders.Root(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (itFiles.hasNext()) {
        const QString strPath = itFiles.next();
        QFile objFile(strPath);
        QVERIFY2(objFile.open(QIODevice::ReadOnly), qPrintable(strPath));
        QVERIFY2(!HoldsSecret(objFile.readAll()), qPrintable(strPath));
        ++lngFiles;
    }

    // The files that hold the account and the phone book, and their folders, are the user's alone.
    const QString strSettings = Settings::FilePath();
    const QString strKey = PasswordStore::KeyFilePath();
    const QString strPhoneBook = QSPhoneBook::DefaultFileName();
    for (const QString &strPath : {strSettings, strKey, strPhoneBook}) {
        QVERIFY2(QFileInfo::exists(strPath), qPrintable(strPath));
        QCOMPARE(QString::number(ModeOf(strPath), 8), QStringLiteral("600"));
        QCOMPARE(QString::number(ModeOf(QFileInfo(strPath).absolutePath()), 8), QStringLiteral("700"));
    }
    QVERIFY(lngFiles >= 3);
    // The password did reach the store, protected.
    QFile objSettings(strSettings);
    QVERIFY(objSettings.open(QIODevice::ReadOnly));
    QVERIFY(objSettings.readAll().contains("qsbox1:"));
}

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
