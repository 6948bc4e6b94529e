// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString kUser = QStringLiteral("alice");
const QString kPassword = QStringLiteral("s3cret");
const QString kMessage = QStringLiteral("Rehearsal moved to 7pm tonight");
const QString kComposeTitle = QStringLiteral("Quillsend");
const QString kPhoneBookTitle = QStringLiteral("Phone Book");
const QString kImportTitle = QStringLiteral("Import Contacts from CSV File");
// Long enough for a loaded machine running the other tests at the same time.
constexpr int kWaitMs = 20000;

QString LoginName()
{
    const passwd *objEntry = getpwuid(geteuid());
    return objEntry && objEntry->pw_name && *objEntry->pw_name ? QFile::decodeName(objEntry->pw_name)
                                                               : QStringLiteral("orvanto");
}

QByteArray Lines(const QStringList &colLines)
{
    QByteArray bytText;
    for (const QString &strLine : colLines)
        bytText += strLine.toUtf8() + "\r\n";
    return bytText;
}

} // namespace

// The installed program run as a user runs it: an X server of its own with a
// window manager, every step typed with xdotool, and what the user did
// checked where it lands: the gateway's log and the phone book file. The
// steps run in order and each builds on the one before.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void startsWithAnEmptyProfile();
    void keepsTheAccountTypedIntoItsDialog();
    void createsContactsAndAGroupInThePhoneBook();
    void importsContactsFromACsvFile();
    void sendsToTheGroupThroughTheGateway();
    void findsEverythingAsItWasAfterARestart();
    void endsAtOnceOnSigtermWithAFileDialogOpen();

private:
    QProcessEnvironment Environment() const;
    bool StartX();
    bool StartGateway();
    bool StartProgram();
    bool StopProgram();
    void Stop(std::unique_ptr<QProcess> &objProcess);

    bool WaitFor(const std::function<bool()> &fnCondition, const QString &strWhat, int lngTimeoutMs = kWaitMs);
    bool WaitForActive(const QString &strTitle);
    bool WaitForCompose();
    bool WaitForPhoneBookFile(const QStringList &colLines);
    void Report(const QString &strWhat);

    QString Xdotool(const QStringList &colArguments, int *lngExitCode = nullptr) const;
    bool Key(const QStringList &colKeys);
    bool Type(const QString &strText);
    QString ActiveWindowName() const
    {
        return Xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
    }
    // The window the X server gives keys to, which may lag the window
    // manager's active window.
    QString FocusWindowName() const
    {
        return Xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")});
    }
    qint64 ActiveWindowPid() const;
    QStringList VisibleWindows() const;
    bool Shot(const QString &strStep);

    QString PhoneBookFile() const;
    QString SettingsFile() const { return m_dirRoot->filePath(QStringLiteral("config/Quillsend/Quillsend.ini")); }
    QStringList GatewayDocuments() const;
    QList<QStringList> GatewaySends() const;

    std::unique_ptr<QTemporaryDir> m_dirRoot;
    QString m_strPrefix;
    QString m_strDisplay;
    QString m_strServer;
    QString m_strShots;
    int m_lngShot = 0;
    QString m_strLastShot;
    bool m_blnStepFailed = false;
    std::unique_ptr<QProcess> m_objXvfb;
    std::unique_ptr<QProcess> m_objWindowManager;
    std::unique_ptr<QProcess> m_objGateway;
    std::unique_ptr<QProcess> m_objProgram;
    QByteArray m_bytProgramOutput;
};

void TestEndToEnd::initTestCase()
{
    for (const char *strTool : {"Xvfb", "xdotool", "openbox", "import"}) {
        if (QStandardPaths::findExecutable(QLatin1String(strTool)).isEmpty())
            QSKIP(qPrintable(
                QStringLiteral("%1 is not installed (scripts/test installs it)").arg(QLatin1String(strTool))));
    }

    m_dirRoot = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dirRoot->isValid());
    QDir objRoot(m_dirRoot->path());
    for (const char *strFolder : {"home", "config", "data", "cache", "runtime"})
        QVERIFY(objRoot.mkpath(QLatin1String(strFolder)));
    QVERIFY(QFile::setPermissions(objRoot.filePath(QStringLiteral("runtime")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    m_strShots = QStringLiteral(QS_SCREENSHOT_DIR);
    QDir(m_strShots).removeRecursively();
    QVERIFY(QDir().mkpath(m_strShots));
    qInfo("Screenshots of each step: %s", qPrintable(m_strShots));

    // The program as a user gets it: installed under a prefix, its country
    // table where the installed program looks for it.
    m_strPrefix = objRoot.filePath(QStringLiteral("prefix"));
    QProcess objInstall;
    objInstall.setProcessChannelMode(QProcess::MergedChannels);
    objInstall.start(QStringLiteral(QS_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(QS_BUILD_DIR),
                                                        QStringLiteral("--prefix"), m_strPrefix});
    QVERIFY(objInstall.waitForFinished(60000));
    QVERIFY2(objInstall.exitStatus() == QProcess::NormalExit && objInstall.exitCode() == 0,
             objInstall.readAll().constData());
    const QString strBin = m_strPrefix + QLatin1Char('/') + QStringLiteral(QS_INSTALL_BINDIR);
    QVERIFY(QFileInfo(strBin + QStringLiteral("/quillsend")).isExecutable());
    QVERIFY(QFileInfo::exists(strBin + QLatin1Char('/') + QStringLiteral(QS_DATA_FROM_BIN) +
                              QStringLiteral("/countries.csv")));

    QVERIFY(StartX());
    QVERIFY(StartGateway());
}

void TestEndToEnd::init()
{
    if (m_blnStepFailed)
        QFAIL("An earlier step failed; the steps build on each other");
}

void TestEndToEnd::cleanup()
{
    if (QTest::currentTestFailed())
        m_blnStepFailed = true;
}

void TestEndToEnd::cleanupTestCase()
{
    if (m_objProgram && m_objProgram->state() != QProcess::NotRunning)
        qWarning("The program was still running; its output:\n%s", m_bytProgramOutput.constData());
    Stop(m_objProgram);
    Stop(m_objGateway);
    Stop(m_objWindowManager);
    Stop(m_objXvfb);
    if (!m_strShots.isEmpty())
        qInfo("Screenshots of each step: %s", qPrintable(m_strShots));
}

// A profile of its own: nothing of the user's settings, phone book, keyring
// or session reaches the processes the test starts.
QProcessEnvironment TestEndToEnd::Environment() const
{
    const QProcessEnvironment objSystem = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment objEnvironment;
    for (const char *strName : {"PATH", "TMPDIR", "LSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (objSystem.contains(QLatin1String(strName)))
            objEnvironment.insert(QLatin1String(strName), objSystem.value(QLatin1String(strName)));
    }
    const QDir objRoot(m_dirRoot->path());
    objEnvironment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    objEnvironment.insert(QStringLiteral("HOME"), objRoot.filePath(QStringLiteral("home")));
    objEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), objRoot.filePath(QStringLiteral("config")));
    objEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), objRoot.filePath(QStringLiteral("data")));
    objEnvironment.insert(QStringLiteral("XDG_CACHE_HOME"), objRoot.filePath(QStringLiteral("cache")));
    objEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), objRoot.filePath(QStringLiteral("runtime")));
    objEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                          QStringLiteral("unix:path=") + objRoot.filePath(QStringLiteral("no-bus")));
    objEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!m_strDisplay.isEmpty())
        objEnvironment.insert(QStringLiteral("DISPLAY"), m_strDisplay);
    return objEnvironment;
}

bool TestEndToEnd::StartX()
{
    // -displayfd picks a free display and writes its number to our pipe.
    m_objXvfb = std::make_unique<QProcess>();
    m_objXvfb->setProcessEnvironment(Environment());
    m_objXvfb->setProcessChannelMode(QProcess::SeparateChannels);
    m_objXvfb->start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray bytNumber;
    if (!WaitFor(
            [&] {
                bytNumber += m_objXvfb->readAllStandardOutput();
                return bytNumber.endsWith('\n') || m_objXvfb->state() == QProcess::NotRunning;
            },
            QStringLiteral("Xvfb to report its display")) ||
        bytNumber.trimmed().isEmpty()) {
        qWarning("Xvfb: %s", m_objXvfb->readAllStandardError().constData());
        return false;
    }
    m_strDisplay = QLatin1Char(':') + QString::fromLatin1(bytNumber.trimmed());

    m_objWindowManager = std::make_unique<QProcess>();
    m_objWindowManager->setProcessEnvironment(Environment());
    m_objWindowManager->setProcessChannelMode(QProcess::MergedChannels);
    m_objWindowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // The desktop count is the window manager's to publish: once it answers,
    // new windows are managed and get the focus when they map.
    return WaitFor(
        [this] {
            int lngExit = -1;
            Xdotool({QStringLiteral("get_num_desktops")}, &lngExit);
            return lngExit == 0;
        },
        QStringLiteral("the window manager to start"));
}

bool TestEndToEnd::StartGateway()
{
    m_objGateway = std::make_unique<QProcess>();
    m_objGateway->setProcessEnvironment(Environment());
    m_objGateway->start(QStringLiteral(QS_GATEWAY_PATH),
                        {QStringLiteral("--account"), kUser + QLatin1Char(':') + kPassword + QStringLiteral(":50"),
                         QStringLiteral("--log"), m_dirRoot->filePath(QStringLiteral("gateway.log"))});
    QByteArray bytOutput;
    QString strPort;
    const QRegularExpression objListening(QStringLiteral("^Listening on port (\\d+)$"),
                                          QRegularExpression::MultilineOption);
    if (!WaitFor(
            [&] {
                bytOutput += m_objGateway->readAllStandardOutput();
                strPort = objListening.match(QString::fromUtf8(bytOutput)).captured(1);
                return !strPort.isEmpty() || m_objGateway->state() == QProcess::NotRunning;
            },
            QStringLiteral("the gateway to listen")) ||
        strPort.isEmpty()) {
        qWarning("Gateway: %s%s", bytOutput.constData(), m_objGateway->readAllStandardError().constData());
        return false;
    }
    m_strServer = QStringLiteral("http://127.0.0.1:") + strPort;
    return true;
}

bool TestEndToEnd::StartProgram()
{
    m_objProgram = std::make_unique<QProcess>();
    m_bytProgramOutput.clear();
    m_objProgram->setProcessEnvironment(Environment());
    m_objProgram->setWorkingDirectory(m_dirRoot->filePath(QStringLiteral("home")));
    m_objProgram->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_objProgram.get(), &QProcess::readyRead, this, [this] { m_bytProgramOutput += m_objProgram->readAll(); });
    m_objProgram->start(m_strPrefix + QLatin1Char('/') + QStringLiteral(QS_INSTALL_BINDIR) +
                            QStringLiteral("/quillsend"),
                        {QStringLiteral("--server"), m_strServer});
    return m_objProgram->waitForStarted(kWaitMs) && WaitForCompose();
}

// Closed as a user closes it, through the window manager's close key.
bool TestEndToEnd::StopProgram()
{
    if (!WaitForCompose() || !Key({QStringLiteral("alt+F4")}))
        return false;
    if (!WaitFor([this] { return m_objProgram->state() == QProcess::NotRunning; },
                 QStringLiteral("the program to end after its main window closed")))
        return false;
    m_bytProgramOutput += m_objProgram->readAll();
    if (m_objProgram->exitStatus() != QProcess::NormalExit || m_objProgram->exitCode() != 0) {
        qWarning("The program ended with status %d; its output:\n%s", m_objProgram->exitCode(),
                 m_bytProgramOutput.constData());
        return false;
    }
    return true;
}

void TestEndToEnd::Stop(std::unique_ptr<QProcess> &objProcess)
{
    if (!objProcess)
        return;
    if (objProcess->state() != QProcess::NotRunning) {
        objProcess->terminate();
        if (!objProcess->waitForFinished(5000)) {
            objProcess->kill();
            objProcess->waitForFinished(5000);
        }
    }
    objProcess.reset();
}

// Polls, letting the processes' output in; on a timeout says what was on the
// screen and keeps a picture of it.
bool TestEndToEnd::WaitFor(const std::function<bool()> &fnCondition, const QString &strWhat, int lngTimeoutMs)
{
    QElapsedTimer objTimer;
    objTimer.start();
    while (!fnCondition()) {
        if (objTimer.elapsed() > lngTimeoutMs) {
            Report(QStringLiteral("Timed out waiting for ") + strWhat);
            return false;
        }
        QTest::qWait(50);
    }
    return true;
}

bool TestEndToEnd::WaitForActive(const QString &strTitle)
{
    return WaitFor([&] { return ActiveWindowName() == strTitle; },
                   QStringLiteral("the window \"%1\" to have the focus").arg(strTitle));
}

// The main window of the running copy, with no dialog or HTTP window above it.
bool TestEndToEnd::WaitForCompose()
{
    return WaitFor(
        [this] {
            return m_objProgram && ActiveWindowName() == kComposeTitle &&
                   ActiveWindowPid() == m_objProgram->processId();
        },
        QStringLiteral("the Compose window to have the focus"));
}

bool TestEndToEnd::WaitForPhoneBookFile(const QStringList &colLines)
{
    const QByteArray bytExpected = Lines(colLines);
    if (WaitFor([&] { return ReadFile(PhoneBookFile()) == bytExpected; }, QStringLiteral("the phone book file")))
        return true;
    qWarning("Expected:\n%s\nFound:\n%s", bytExpected.constData(), ReadFile(PhoneBookFile()).constData());
    return false;
}

void TestEndToEnd::Report(const QString &strWhat)
{
    qWarning("%s", qPrintable(strWhat));
    if (m_strDisplay.isEmpty())
        return;
    qWarning("Active window: \"%s\"; keyboard focus: \"%s\"; visible windows: %s", qPrintable(ActiveWindowName()),
             qPrintable(FocusWindowName()), qPrintable(VisibleWindows().join(QStringLiteral(", "))));
    if (m_objProgram)
        qWarning("The program's output so far:\n%s", (m_bytProgramOutput + m_objProgram->readAll()).constData());
    if (Shot(QStringLiteral("failure")))
        qWarning("The screen then: %s", qPrintable(m_strLastShot));
}

QString TestEndToEnd::Xdotool(const QStringList &colArguments, int *lngExitCode) const
{
    QProcess objXdotool;
    objXdotool.setProcessEnvironment(Environment());
    objXdotool.start(QStringLiteral("xdotool"), colArguments);
    const bool blnDone = objXdotool.waitForFinished(10000);
    if (lngExitCode)
        *lngExitCode = blnDone && objXdotool.exitStatus() == QProcess::NormalExit ? objXdotool.exitCode() : -1;
    return QString::fromUtf8(objXdotool.readAllStandardOutput()).trimmed();
}

// Keys go to whichever window has the focus, as a keyboard's do.
bool TestEndToEnd::Key(const QStringList &colKeys)
{
    int lngExit = -1;
    Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} + colKeys, &lngExit);
    if (lngExit != 0)
        qWarning("xdotool key %s failed", qPrintable(colKeys.join(QLatin1Char(' '))));
    return lngExit == 0;
}

bool TestEndToEnd::Type(const QString &strText)
{
    int lngExit = -1;
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("--"), strText},
            &lngExit);
    if (lngExit != 0)
        qWarning("xdotool type \"%s\" failed", qPrintable(strText));
    return lngExit == 0;
}

qint64 TestEndToEnd::ActiveWindowPid() const
{
    return Xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")}).toLongLong();
}

QStringList TestEndToEnd::VisibleWindows() const
{
    QStringList colNames;
    const QStringList colIds = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral(".")})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &strId : colIds)
        colNames << QLatin1Char('"') + Xdotool({QStringLiteral("getwindowname"), strId}) + QLatin1Char('"');
    return colNames;
}

bool TestEndToEnd::Shot(const QString &strStep)
{
    // What was typed last is painted within a few frames.
    QTest::qWait(250);
    const QString strFile =
        QStringLiteral("%1/%2-%3.png").arg(m_strShots).arg(++m_lngShot, 2, 10, QLatin1Char('0')).arg(strStep);
    QProcess objImport;
    objImport.setProcessEnvironment(Environment());
    objImport.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), strFile});
    if (!objImport.waitForFinished(20000) || objImport.exitCode() != 0 || !QFileInfo::exists(strFile)) {
        qWarning("No screenshot %s: %s", qPrintable(strFile), objImport.readAllStandardError().constData());
        return false;
    }
    m_strLastShot = strFile;
    return true;
}

QString TestEndToEnd::PhoneBookFile() const
{
    return m_dirRoot->filePath(QStringLiteral("data/Orvanto/Quillsend/") + LoginName() + QStringLiteral(".qpb"));
}

QStringList TestEndToEnd::GatewayDocuments() const
{
    const QString strLog = QString::fromUtf8(ReadFile(m_dirRoot->filePath(QStringLiteral("gateway.log"))));
    QStringList colDocuments = strLog.split(QStringLiteral("<?xml"), Qt::SkipEmptyParts);
    for (QString &strDocument : colDocuments)
        strDocument = strDocument.trimmed();
    colDocuments.removeAll(QString());
    return colDocuments;
}

// The sends among the documents received (a balance request lists no
// messages), each as its messages' "number name: text", for the account the
// test typed (none for another account).
QList<QStringList> TestEndToEnd::GatewaySends() const
{
    const QRegularExpression objMessage(
        QStringLiteral("<MSG>.*?<TEXT>(.*?)</TEXT>.*?<RCV>(.*?)</RCV>.*?<NAME>(.*?)</NAME>.*?</MSG>"),
        QRegularExpression::DotMatchesEverythingOption);
    const QString strAccount = QStringLiteral("<CLIENT>%1</CLIENT>").arg(kUser);
    const QString strPassword = QStringLiteral("<PW>%1</PW>").arg(kPassword);
    QList<QStringList> colSends;
    for (const QString &strDocument : GatewayDocuments()) {
        if (!strDocument.contains(QStringLiteral("<MSGLST>")))
            continue;
        QStringList colMessages;
        if (strDocument.contains(strAccount) && strDocument.contains(strPassword)) {
            for (const QRegularExpressionMatch &objMatch : objMessage.globalMatch(strDocument))
                colMessages << objMatch.captured(2) + QLatin1Char(' ') + objMatch.captured(3) + QStringLiteral(": ") +
                                   objMatch.captured(1);
        }
        colSends.append(colMessages);
    }
    return colSends;
}

void TestEndToEnd::startsWithAnEmptyProfile()
{
    QVERIFY(StartProgram());
    // An empty profile gets an empty phone book file at once.
    QVERIFY(WaitFor([this] { return QFileInfo::exists(PhoneBookFile()); }, QStringLiteral("the phone book file")));
    QCOMPARE(QFileInfo(PhoneBookFile()).size(), 0);
    QVERIFY(Shot(QStringLiteral("compose-first-start")));
}

void TestEndToEnd::keepsTheAccountTypedIntoItsDialog()
{
    QVERIFY(Key({QStringLiteral("alt+t"), QStringLiteral("a")}));
    QVERIFY(WaitForActive(QStringLiteral("Account Details")));
    QVERIFY(Type(kUser));
    QVERIFY(Key({QStringLiteral("alt+p")}));
    QVERIFY(Type(kPassword));
    QVERIFY(Shot(QStringLiteral("account-details")));
    QVERIFY(Key({QStringLiteral("Return")}));
    // The account just entered has its balance asked for at once.
    QVERIFY(WaitFor([this] { return GatewayDocuments().size() == 1; }, QStringLiteral("the balance request")));
    QVERIFY(WaitForCompose());

    QVERIFY(WaitFor([this] { return ReadFile(SettingsFile()).contains("Username=" + kUser.toUtf8()); },
                    QStringLiteral("the user name in the settings file")));
    // Stored protected, never as typed.
    QVERIFY(ReadFile(SettingsFile()).contains("Password="));
    QVERIFY(!ReadFile(SettingsFile()).contains(kPassword.toUtf8()));
}

void TestEndToEnd::createsContactsAndAGroupInThePhoneBook()
{
    // The balance asked for after the account was entered is shown in a
    // modal window, which on a loaded machine may still be coming up when
    // the gateway has the request: Qt drops a key given to a window a modal
    // one blocks. So the key is given again while the phone book is not up;
    // Alt+P only shows it, so a second one changes nothing.
    for (int lngTry = 0; lngTry < 3 && ActiveWindowName() != kPhoneBookTitle; ++lngTry) {
        if (lngTry > 0)
            qInfo("Alt+P again: the phone book did not come up (try %d)", lngTry + 1);
        QVERIFY(Key({QStringLiteral("alt+p")}));
        if (QTest::qWaitFor([this] { return ActiveWindowName() == kPhoneBookTitle; }, 5000))
            break;
    }
    QVERIFY(WaitForActive(kPhoneBookTitle));

    QVERIFY(Key({QStringLiteral("ctrl+n")}));
    QVERIFY(WaitForActive(QStringLiteral("New Contact")));
    QVERIFY(Type(QStringLiteral("Zoe Quill")));
    QVERIFY(Key({QStringLiteral("alt+p")}));
    QVERIFY(Type(QStringLiteral("07700 900111")));
    QVERIFY(Shot(QStringLiteral("new-contact")));
    QVERIFY(Key({QStringLiteral("Return")}));
    QVERIFY(WaitForActive(kPhoneBookTitle));
    QVERIFY(WaitForPhoneBookFile({QStringLiteral("\"Zoe Quill\",44,\"07700 900111\"")}));

    // Contacts > Add To Group > New Group, with the new contact selected,
    // then the group's name typed over "New Group".
    QVERIFY(Key({QStringLiteral("alt+c"), QStringLiteral("a"), QStringLiteral("n")}));
    QVERIFY(WaitForPhoneBookFile({QStringLiteral("\"Zoe Quill\",44,\"07700 900111\",\"New Group\"")}));
    QVERIFY(Type(QStringLiteral("Choir")));
    QVERIFY(Key({QStringLiteral("Return")}));
    QVERIFY(WaitForPhoneBookFile({QStringLiteral("\"Zoe Quill\",44,\"07700 900111\",\"Choir\"")}));

    // A contact made while the group is shown joins it; the number typed in
    // international form is split into the country and the national number.
    QVERIFY(Key({QStringLiteral("ctrl+n")}));
    QVERIFY(WaitForActive(QStringLiteral("New Contact")));
    QVERIFY(Type(QStringLiteral("Yann Berg")));
    QVERIFY(Key({QStringLiteral("alt+p")}));
    QVERIFY(Type(QStringLiteral("+33 6 12 34 56 78")));
    QVERIFY(Key({QStringLiteral("ctrl+Tab")}));
    QVERIFY(Shot(QStringLiteral("new-contact-group-membership")));
    QVERIFY(Key({QStringLiteral("Return")}));
    QVERIFY(WaitForActive(kPhoneBookTitle));
    QVERIFY(WaitForPhoneBookFile({QStringLiteral("\"Zoe Quill\",44,\"07700 900111\",\"Choir\""),
                                  QStringLiteral("\"Yann Berg\",33,\"612345678\",\"Choir\"")}));
    QVERIFY(Shot(QStringLiteral("phonebook-choir")));
}

void TestEndToEnd::importsContactsFromACsvFile()
{
    // The file dialog is typed into; a short path of the profile's own.
    const QString strCsv = m_dirRoot->filePath(QStringLiteral("home/choir.csv"));
    QVERIFY(QFile::copy(QStringLiteral(QS_E2E_DATA_DIR "/contacts.csv"), strCsv));

    QVERIFY(Key({QStringLiteral("alt+c"), QStringLiteral("i")}));
    QVERIFY(WaitForActive(kImportTitle));
    QVERIFY(Shot(QStringLiteral("import-first-time")));
    QVERIFY(Key({QStringLiteral("alt+b")}));
    QVERIFY(WaitForActive(QStringLiteral("Select File to Import from")));
    QVERIFY(Type(strCsv));
    QVERIFY(Shot(QStringLiteral("import-file-dialog")));
    QVERIFY(Key({QStringLiteral("Return")}));
    QVERIFY(WaitForActive(kImportTitle));
    QVERIFY(Shot(QStringLiteral("import-file-chosen")));
    // Once a file is chosen OK has the focus, and Enter imports; what was
    // found is shown first. A slow build may still be taking the Import
    // dialog back from the file dialog when the key comes, and Qt drops a
    // key then (the focus after Browse has its own test in-process). So
    // Enter is given again while the Import dialog alone still has the
    // focus: if the first had arrived, the preview would be up, and the
    // dialog blocked under it drops a second one.
    const auto fnPreviewUp = [this] { return ActiveWindowName() == QStringLiteral("Import Preview"); };
    for (int lngTry = 0; lngTry < 3 && ActiveWindowName() == kImportTitle; ++lngTry) {
        if (lngTry > 0)
            qInfo("Return again: the preview did not come up (try %d); the focus is on \"%s\"", lngTry + 1,
                  qPrintable(FocusWindowName()));
        QVERIFY(Key({QStringLiteral("Return")}));
        if (QTest::qWaitFor(fnPreviewUp, 5000))
            break;
    }
    // Enter presses the preview's OK.
    QVERIFY(WaitForActive(QStringLiteral("Import Preview")));
    QVERIFY(Shot(QStringLiteral("import-preview")));
    QVERIFY(Key({QStringLiteral("Return")}));
    QVERIFY(WaitForActive(kPhoneBookTitle));

    // The header, the comment and the line without a number give no contact.
    const QStringList colOwn = {QStringLiteral("\"Zoe Quill\",44,\"07700 900111\",\"Choir\""),
                                QStringLiteral("\"Yann Berg\",33,\"612345678\",\"Choir\"")};
    const auto fnImported = [&](const QString &strGroup) {
        return colOwn + QStringList{QStringLiteral("\"Amy Pond\",44,\"07700 900222\",\"%1\"").arg(strGroup),
                                    QStringLiteral("\"Rory Williams\",353,\"871234567\",\"%1\"").arg(strGroup),
                                    QStringLiteral("\"07700 900444\",44,\"07700 900444\",\"%1\"").arg(strGroup)};
    };
    QVERIFY(WaitForPhoneBookFile(fnImported(QStringLiteral("Imported"))));
    // The new group's name is open for typing a better one.
    QVERIFY(Type(QStringLiteral("Neighbours")));
    QVERIFY(Key({QStringLiteral("Return")}));
    QVERIFY(WaitForPhoneBookFile(fnImported(QStringLiteral("Neighbours"))));
    // Up to "Everyone" in the groups list, which shows every contact.
    QVERIFY(Key({QStringLiteral("Home")}));
    QVERIFY(Shot(QStringLiteral("phonebook-everyone")));
}

void TestEndToEnd::sendsToTheGroupThroughTheGateway()
{
    QVERIFY(Key({QStringLiteral("alt+F4")}));
    QVERIFY(WaitForCompose());
    QVERIFY(
        WaitFor([this] { return !VisibleWindows().contains(QLatin1Char('"') + kPhoneBookTitle + QLatin1Char('"')); },
                QStringLiteral("the phone book window to close")));
    // Wide enough for the whole status text in the pictures.
    int lngExit = -1;
    Xdotool(
        {QStringLiteral("getactivewindow"), QStringLiteral("windowsize"), QStringLiteral("480"), QStringLiteral("360")},
        &lngExit);
    QCOMPARE(lngExit, 0);

    // "Ch" completes to the group; two tabs pass the phone book button.
    QVERIFY(Type(QStringLiteral("Ch")));
    QVERIFY(Key({QStringLiteral("Tab"), QStringLiteral("Tab")}));
    QVERIFY(Type(kMessage));
    QVERIFY(Shot(QStringLiteral("compose-to-group")));
    QVERIFY(GatewaySends().isEmpty());
    QVERIFY(Key({QStringLiteral("ctrl+s")}));
    QVERIFY(WaitFor([this] { return GatewaySends().size() == 1; }, QStringLiteral("the gateway to receive the send")));
    QVERIFY(WaitForCompose());
    QVERIFY(Shot(QStringLiteral("compose-sent")));

    QCOMPARE(GatewaySends().constFirst(), QStringList({QStringLiteral("447700900111 Zoe Quill: ") + kMessage,
                                                       QStringLiteral("33612345678 Yann Berg: ") + kMessage}));
    // The balance was asked for once, as the account was entered.
    QCOMPARE(GatewayDocuments().size(), 2);
}

void TestEndToEnd::findsEverythingAsItWasAfterARestart()
{
    const QByteArray bytPhoneBook = ReadFile(PhoneBookFile());
    QCOMPARE(bytPhoneBook.count("\r\n"), 5);
    QVERIFY(StopProgram());
    QCOMPARE(ReadFile(PhoneBookFile()), bytPhoneBook);

    // The stored account asks for the balance as the window first shows.
    QVERIFY(StartProgram());
    QVERIFY(WaitFor([this] { return GatewayDocuments().size() == 3; }, QStringLiteral("the balance request")));
    QVERIFY(WaitForCompose());
    QVERIFY(Shot(QStringLiteral("restarted")));

    // A second copy says so and ends, leaving the first as it was.
    QProcess objSecond;
    objSecond.setProcessEnvironment(Environment());
    objSecond.setProcessChannelMode(QProcess::MergedChannels);
    objSecond.start(m_strPrefix + QLatin1Char('/') + QStringLiteral(QS_INSTALL_BINDIR) + QStringLiteral("/quillsend"),
                    {QStringLiteral("--server"), m_strServer});
    QVERIFY(objSecond.waitForStarted(kWaitMs));
    QVERIFY(WaitFor([&] { return ActiveWindowPid() == objSecond.processId() && ActiveWindowName() == kComposeTitle; },
                    QStringLiteral("the second copy's message")));
    QVERIFY(Shot(QStringLiteral("already-running")));
    QVERIFY(Key({QStringLiteral("Return")}));
    QVERIFY(
        WaitFor([&] { return objSecond.state() == QProcess::NotRunning; }, QStringLiteral("the second copy to end")));
    QCOMPARE(objSecond.exitStatus(), QProcess::NormalExit);
    QCOMPARE(objSecond.exitCode(), 0);
    QCOMPARE(m_objProgram->state(), QProcess::Running);
    QVERIFY(WaitForCompose());

    QVERIFY(Key({QStringLiteral("alt+p")}));
    QVERIFY(WaitForActive(kPhoneBookTitle));
    QVERIFY(Shot(QStringLiteral("phonebook-after-restart")));
    QVERIFY(Key({QStringLiteral("alt+F4")}));
    QVERIFY(WaitForCompose());

    // An imported contact completes from three letters, typed in another
    // case, and the message typed before the restart is still there.
    QVERIFY(Type(QStringLiteral("amy")));
    QVERIFY(Key({QStringLiteral("ctrl+s")}));
    QVERIFY(WaitFor([this] { return GatewaySends().size() == 2; }, QStringLiteral("the gateway to receive the send")));
    QVERIFY(WaitForCompose());
    QVERIFY(Shot(QStringLiteral("sent-after-restart")));
    QCOMPARE(GatewaySends().constLast(), QStringList{QStringLiteral("447700900222 Amy Pond: ") + kMessage});

    QVERIFY(StopProgram());
    QCOMPARE(ReadFile(PhoneBookFile()), bytPhoneBook);
}

void TestEndToEnd::endsAtOnceOnSigtermWithAFileDialogOpen()
{
    // As a desktop session ends its programs at logout.
    const QByteArray bytPhoneBook = ReadFile(PhoneBookFile());
    const qsizetype lngDocuments = GatewayDocuments().size();
    QVERIFY(StartProgram());
    // Keys typed while the balance is asked for at the first show go to its window.
    QVERIFY(
        WaitFor([&] { return GatewayDocuments().size() == lngDocuments + 1; }, QStringLiteral("the balance request")));
    QVERIFY(WaitForCompose());
    QVERIFY(Key({QStringLiteral("alt+p")}));
    QVERIFY(WaitForActive(kPhoneBookTitle));
    QVERIFY(Key({QStringLiteral("alt+f"), QStringLiteral("b")}));
    QVERIFY(WaitForActive(QStringLiteral("Select File to Backup to")));
    QVERIFY(Shot(QStringLiteral("backup-dialog-before-sigterm")));
    m_objProgram->terminate();
    QVERIFY(WaitFor([this] { return m_objProgram->state() == QProcess::NotRunning; },
                    QStringLiteral("the program to end on SIGTERM")));
    QCOMPARE(m_objProgram->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_objProgram->exitCode(), 128 + 15);
    QCOMPARE(ReadFile(PhoneBookFile()), bytPhoneBook);
    QVERIFY(!QFileInfo::exists(PhoneBookFile() + QStringLiteral(".lock")));
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
