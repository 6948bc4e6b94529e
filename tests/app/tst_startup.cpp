// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ApplicationModule.h"
#include "app/QSBackgroundBookOpen.h"
#include "core/QSError.h"
#include "core/QSInstanceChannel.h"
#include "core/QSInstanceLock.h"
#include "core/Settings.h"
#include "core/Utils.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"
#include "ui/CGIPost.h"
#include "ui/PhoneBook.h"
#include "ui/QSAfterFirstFrame.h"
#include "ui/SendResults.h"
#include "ui/WidgetToolkit.h"

#include "ScriptedToolkit.h"
#include "TestFiles.h"
#include "TestFolders.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDirIterator>
#include <QDynamicPropertyChangeEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

// Runs a check when the main window is first shown, inside Main.
class FirstShowProbe : public QObject
{
public:
    explicit FirstShowProbe(std::function<void()> fnCheck) : m_fnCheck(std::move(fnCheck))
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *objWatched, QEvent *objEvent) override
    {
        if (!m_blnSeen && objEvent->type() == QEvent::Show && objWatched->objectName() == QStringLiteral("Compose")) {
            m_blnSeen = true;
            m_fnCheck();
        }
        return false;
    }
    bool Seen() const { return m_blnSeen; }

private:
    std::function<void()> m_fnCheck;
    bool m_blnSeen = false;
};

// Runs a check when the main window's first frame is out, and one when it
// takes input (QSAfterFirstFrame's properties).
class StartMomentsProbe : public QObject
{
public:
    StartMomentsProbe(std::function<void()> fnFirstFrame, std::function<void()> fnReady)
        : m_fnFirstFrame(std::move(fnFirstFrame)), m_fnReady(std::move(fnReady))
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *objWatched, QEvent *objEvent) override
    {
        if (objEvent->type() != QEvent::DynamicPropertyChange || objWatched->objectName() != QStringLiteral("Compose"))
            return false;
        const QByteArray bytName = static_cast<QDynamicPropertyChangeEvent *>(objEvent)->propertyName();
        if (bytName == QSAfterFirstFrame::kFirstFrameProperty && !std::exchange(m_blnFrame, true))
            m_fnFirstFrame();
        else if (bytName == QSAfterFirstFrame::kReadyProperty && !std::exchange(m_blnReady, true))
            m_fnReady();
        return false;
    }
    bool Ready() const { return m_blnReady; }

private:
    std::function<void()> m_fnFirstFrame;
    std::function<void()> m_fnReady;
    bool m_blnFrame = false;
    bool m_blnReady = false;
};

// A phone book of lngContacts whose last line, "Zoe Last", is the only one
// "Zo" completes to.
QByteArray LargeBook(int lngContacts, int lngGroups)
{
    QByteArray bytFile;
    for (int i = 1; i < lngContacts; ++i)
        bytFile += QStringLiteral("\"Contact %1\",44,\"07700%2\",\"Group %3\"\r\n")
                       .arg(i)
                       .arg(i, 6, 10, QLatin1Char('0'))
                       .arg(i % lngGroups)
                       .toLatin1();
    bytFile += "\"Zoe Last\",44,\"07700999999\",\"Group 1\"\r\n";
    return bytFile;
}

bool WriteBook(const QByteArray &bytFile)
{
    const QString strPhoneBook = QSPhoneBook::DefaultFileName();
    QFile objFile(strPhoneBook);
    return QDir().mkpath(QFileInfo(strPhoneBook).absolutePath()) && objFile.open(QIODevice::WriteOnly) &&
           objFile.write(bytFile) == bytFile.size();
}

QWidget *MainWindow()
{
    for (QWidget *frm : QApplication::topLevelWidgets()) {
        if (frm->objectName() == QStringLiteral("Compose"))
            return frm;
    }
    return nullptr;
}

// Asks for a raise from another thread, as a second copy would, while this
// one serves the request.
bool RequestRaiseFromThread()
{
    std::atomic<bool> blnDone = false;
    bool blnResult = false;
    std::thread objClient([&] {
        blnResult = QSInstanceChannel::RequestRaise(QSInstanceChannel::DefaultPath());
        blnDone = true;
    });
    const bool blnFinished = QTest::qWaitFor([&] { return blnDone.load(); }, 5000);
    objClient.join();
    return blnFinished && blnResult;
}

} // namespace

// Start-up against a real first copy of the program running in a second process.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void secondCopyShowsMessageAndTouchesNothing();
    void secondCopyShowsMessageWhenTheFirstIsFrozen();
    void firstCopyAnswersARaiseRequest();
    void raiseRequestBringsBackTheMainWindow();
    void raiseRequestBringsTheOpenDialogToTheFront();
    void copyThatCrashedDoesNotBlockTheNext();
    void lockLeftNamelessByAKillIsTakenOver_data();
    void lockLeftNamelessByAKillIsTakenOver();
    void firstCopyRecordsTheVersion();
    void lockWithoutARuntimeFolderIsTheUsersOwn();
    void closingTheMainWindowClosesThePhoneBookWindow();
    void recipientListIsCompleteForTheFirstInput();
    void windowPaintsBeforeTheBookIsRead();
    void readErrorIsReportedBeforeTheWindowShows();
    void bookInUseIsReportedBeforeTheWindowShows();
    void lateReadFailureIsToldBeforeTheWindowTakesInput();
    void firstStartWritesNoSettingBeforeTheFirstFrame();
    void textKeptWithANameFieldFindsTheBookRead();
    void firstShowMarkerEndsTheProgram();
    void signalEndsTheRunFromAnOpenDialogAndSaves_data();
    void signalEndsTheRunFromAnOpenDialogAndSaves();
    void sigtermEndsTheProgramAndReleasesItsFiles();

private:
    void StartFirstCopy();
    static QStringList Snapshot(const QString &strFolder);

    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<QProcess> m_first;
};

void TestStartup::init()
{
    m_folders = std::make_unique<TestFolders>();
}

void TestStartup::cleanup()
{
    if (m_first) {
        m_first->kill();
        m_first->waitForFinished(5000);
        m_first.reset();
    }
    ApplicationModule::Shutdown();
    QSBackgroundBookOpen::SetOpenForTesting({});
    // Each start loads the country table into the one list afresh.
    gCountries.Clear();
    qDeleteAll(QApplication::topLevelWidgets());
    m_folders.reset();
}

// Every entry below a folder with its size, time and content.
QStringList TestStartup::Snapshot(const QString &strFolder)
{
    QStringList strEntries;
    QDirIterator objEntries(strFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
    while (objEntries.hasNext()) {
        const QFileInfo objInfo(objEntries.next());
        strEntries << QStringLiteral("%1 %2 %3 %4")
                          .arg(objInfo.filePath())
                          .arg(objInfo.size())
                          .arg(objInfo.lastModified().toMSecsSinceEpoch())
                          .arg(objInfo.isFile()
                                   ? QString::fromLatin1(QCryptographicHash::hash(ReadFile(objInfo.filePath()),
                                                                                  QCryptographicHash::Sha256)
                                                             .toHex())
                                   : QString());
    }
    strEntries.sort();
    return strEntries;
}

void TestStartup::StartFirstCopy()
{
    m_first = std::make_unique<QProcess>();
    m_first->setProgram(QStringLiteral(QS_APP_PATH));
    m_first->setProcessChannelMode(QProcess::ForwardedChannels);
    m_first->start();
    QVERIFY(m_first->waitForStarted(5000));
    // The first copy is up once it holds the lock, has recorded its version
    // and holds its phone book open (a lock file beside it).
    const QString strPhoneBook = QSPhoneBook::DefaultFileName();
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(QSInstanceLock::DefaultPath()) &&
            Settings::GetSetting(QStringLiteral("Version"), QStringLiteral("Revision")) == QStringLiteral("138") &&
            QFileInfo::exists(strPhoneBook) && QFileInfo::exists(strPhoneBook + QStringLiteral(".lock")),
        15000);
}

void TestStartup::secondCopyShowsMessageAndTouchesNothing()
{
    StartFirstCopy();
    const QString strSettings = Settings::FilePath();
    const QByteArray bytBefore = ReadFile(strSettings);
    const QDateTime dtmBefore = QFileInfo(strSettings).lastModified();
    // The first copy holds the phone book open; its folder must stay as it is.
    const QString strPhoneBookFolder = QFileInfo(QSPhoneBook::DefaultFileName()).absolutePath();
    const QStringList strPhoneBookBefore = Snapshot(strPhoneBookFolder);
    QVERIFY(!strPhoneBookBefore.isEmpty());

    ScriptedToolkit tk;
    tk.Answer(Toolkit::Answer::OK);
    QVERIFY(!ApplicationModule::Main());

    QCOMPARE(tk.Boxes().size(), 1);
    const Toolkit::MessageBox &objBox = tk.Boxes().constFirst();
    QCOMPARE(objBox.Text, QStringLiteral("Quillsend is already running.\r\n\r\n"
                                         "Please select Quillsend from the task bar to continue."));
    QCOMPARE(objBox.Caption, QStringLiteral("Quillsend"));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Information);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::OK);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());

    QCOMPARE(ReadFile(strSettings), bytBefore);
    QCOMPARE(QFileInfo(strSettings).lastModified(), dtmBefore);
    QCOMPARE(Snapshot(strPhoneBookFolder), strPhoneBookBefore);
    QCOMPARE(m_first->state(), QProcess::Running);
}

void TestStartup::secondCopyShowsMessageWhenTheFirstIsFrozen()
{
    StartFirstCopy();
    // The socket takes the request, but nobody reads it.
    ::kill(pid_t(m_first->processId()), SIGSTOP);
    ScriptedToolkit tk;
    tk.Answer(Toolkit::Answer::OK);
    const bool blnStarted = ApplicationModule::Main();
    ::kill(pid_t(m_first->processId()), SIGCONT);

    QVERIFY(!blnStarted);
    QCOMPARE(tk.Boxes().size(), 1);
    QCOMPARE(tk.Boxes().constFirst().Text, QStringLiteral("Quillsend is already running.\r\n\r\n"
                                                          "Please select Quillsend from the task bar to continue."));
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestStartup::firstCopyAnswersARaiseRequest()
{
    StartFirstCopy();
    QVERIFY(QSInstanceChannel::RequestRaise(QSInstanceChannel::DefaultPath()));
    QCOMPARE(m_first->state(), QProcess::Running);
}

void TestStartup::raiseRequestBringsBackTheMainWindow()
{
    ScriptedToolkit tk;
    QVERIFY(ApplicationModule::Main());
    QWidget *frmMain = MainWindow();
    QVERIFY(frmMain);
    // Started up first: until the window takes input its thread may still be
    // waiting for the book's read, on a loaded machine past the request's second.
    QTRY_VERIFY(frmMain->property(QSAfterFirstFrame::kReadyProperty).toBool());
    frmMain->showMinimized();
    QTRY_VERIFY(frmMain->isMinimized());

    QVERIFY(RequestRaiseFromThread());
    QTRY_VERIFY(!frmMain->isMinimized());
    QVERIFY(frmMain->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), frmMain);
}

void TestStartup::raiseRequestBringsTheOpenDialogToTheFront()
{
    ScriptedToolkit tk;
    QVERIFY(ApplicationModule::Main());
    QWidget *frmMain = MainWindow();
    QVERIFY(frmMain);
    QTRY_VERIFY(frmMain->property(QSAfterFirstFrame::kReadyProperty).toBool());
    QDialog dlg(frmMain);
    dlg.setModal(true);
    dlg.show();
    QTRY_COMPARE(QApplication::activeModalWidget(), &dlg);
    dlg.showMinimized();
    frmMain->showMinimized();
    QTRY_VERIFY(frmMain->isMinimized() && dlg.isMinimized());

    QVERIFY(RequestRaiseFromThread());
    QTRY_VERIFY(!dlg.isMinimized());
    QVERIFY(!frmMain->isMinimized());
    QTRY_COMPARE(QApplication::activeWindow(), &dlg);
}

void TestStartup::copyThatCrashedDoesNotBlockTheNext()
{
    StartFirstCopy();
    ::kill(pid_t(m_first->processId()), SIGKILL);
    QVERIFY(m_first->waitForFinished(5000));
    QVERIFY(QFileInfo::exists(QSInstanceLock::DefaultPath()));

    ScriptedToolkit tk;
    QVERIFY(ApplicationModule::Main());
    QVERIFY(tk.Boxes().isEmpty());
    // The new copy now holds the lock itself, and answers at the socket the
    // crashed copy left.
    QSInstanceLock objOther;
    QVERIFY(!objOther.TryAcquire());
    QVERIFY(RequestRaiseFromThread());
}

void TestStartup::firstCopyRecordsTheVersion()
{
    ScriptedToolkit tk;
    QVERIFY(ApplicationModule::Main());
    // Once the window is up: a first start writes nothing before its first frame.
    QTRY_COMPARE(Settings::GetSetting(QStringLiteral("Version"), QStringLiteral("Revision")), QStringLiteral("138"));
    QCOMPARE(Settings::GetSetting(QStringLiteral("Version"), QStringLiteral("Major")), QStringLiteral("2"));
    QCOMPARE(Settings::GetSetting(QStringLiteral("Version"), QStringLiteral("Minor")), QStringLiteral("3"));
    QWidget *frmMain = nullptr;
    for (QWidget *frm : QApplication::topLevelWidgets()) {
        if (frm->objectName() == QStringLiteral("Compose"))
            frmMain = frm;
    }
    QVERIFY(frmMain);
    QVERIFY(frmMain->isVisible());
    QCOMPARE(frmMain->windowTitle(), QStringLiteral("Quillsend"));
    QCOMPARE(QFileInfo(Settings::FilePath()).permissions() & 0x0077, QFileDevice::Permissions());

    // Sending posts through the HTTP post window and shows its results in the results window.
    QVERIFY(dynamic_cast<CGIPost *>(&QSHttpPoster::Current()));
    QVERIFY(QSResultsPresenter::Current());
    // The results window is made when a send has results to show.
    for (QWidget *frm : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<SendResults *>(frm));
    ApplicationModule::Shutdown();
    QVERIFY(!dynamic_cast<CGIPost *>(&QSHttpPoster::Current()));
    QVERIFY(!QSResultsPresenter::Current());
}

void TestStartup::closingTheMainWindowClosesThePhoneBookWindow()
{
    ScriptedToolkit tk;
    QVERIFY(ApplicationModule::Main());
    QWidget *frmMain = nullptr;
    for (QWidget *frm : QApplication::topLevelWidgets()) {
        if (frm->objectName() == QStringLiteral("Compose"))
            frmMain = frm;
    }
    QVERIFY(frmMain);
    PhoneBook::Instance().show();
    QVERIFY(PhoneBook::Instance().isVisible());
    QVERIFY(frmMain->close());
    QVERIFY(!PhoneBook::Instance().isVisible());
}

void TestStartup::lockWithoutARuntimeFolderIsTheUsersOwn()
{
    // A runtime folder that cannot be made, and Qt's fallback in the
    // temporary folder taken by a file: the lock goes to a private folder
    // in the user's cache folder, never to a name in the temporary folder.
    const QString strTemp = m_folders->Path(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(strTemp));
    QFile objSquatter(strTemp + QStringLiteral("/runtime-") + Utils::GetLoginName());
    QVERIFY(objSquatter.open(QIODevice::WriteOnly));
    objSquatter.close();
    qputenv("TMPDIR", QFile::encodeName(strTemp));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(objSquatter.fileName() + QStringLiteral("/x")));
    const QString strPath = QSInstanceLock::DefaultPath();
    // Another user's copy holding the name all users would share.
    const QString strShared = strTemp + QStringLiteral("/quillsend.lock");
    QLockFile objOtherUser(strShared);
    const bool blnOtherHeld = objOtherUser.tryLock(0);
    QSInstanceLock objLock;
    const bool blnAcquired = objLock.TryAcquire();
    objLock.Release();
    objOtherUser.unlock();
    qunsetenv("TMPDIR");

    QVERIFY(blnOtherHeld);
    QCOMPARE(QFileInfo(strPath).absolutePath(), m_folders->Path(QStringLiteral("cache/Orvanto/Quillsend/run")));
    QVERIFY(!strPath.startsWith(strTemp));
    QVERIFY(blnAcquired);
}

void TestStartup::lockLeftNamelessByAKillIsTakenOver_data()
{
    QTest::addColumn<bool>("blnLeftBehind"); // or being made by a copy starting now
    QTest::addColumn<bool>("blnAcquired");
    QTest::newRow("left by a copy killed before it wrote its name") << true << true;
    QTest::newRow("just made by a copy that is starting") << false << false;
}

void TestStartup::lockLeftNamelessByAKillIsTakenOver()
{
    QFETCH(bool, blnLeftBehind);
    QFETCH(bool, blnAcquired);
    const QString strPath = QSInstanceLock::DefaultPath();
    if (blnLeftBehind) {
        QVERIFY(WriteLeftBehindLock(strPath, QByteArray()));
    } else {
        QFile objMaking(strPath);
        QVERIFY(objMaking.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    }
    QSInstanceLock objLock;
    QCOMPARE(objLock.TryAcquire(), blnAcquired);
    QCOMPARE(QFileInfo(strPath).size() > 0, blnAcquired);
}

void TestStartup::recipientListIsCompleteForTheFirstInput()
{
    // Large enough that reading it takes longer than making the windows.
    constexpr int lngContacts = 20000;
    constexpr int lngGroups = 7;
    QVERIFY(WriteBook(LargeBook(lngContacts, lngGroups)));

    ScriptedToolkit tk;
    QVERIFY(ApplicationModule::Main());
    // Typed at once, before the window's first frame: the keys wait for the
    // whole book, and the first thing typed is completed from the whole list.
    QWidget *frmMain = MainWindow();
    QVERIFY(frmMain);
    auto *cboTo = frmMain->findChild<QComboBox *>(QStringLiteral("cboTo"));
    QTest::keyClicks(cboTo, QStringLiteral("Zo"));
    QCOMPARE(cboTo->currentText(), QStringLiteral("Zoe Last"));
    QCOMPARE(cboTo->count(), lngContacts + lngGroups);
    const QSPhoneBook &objBook = PhoneBook::Instance().ReadOnlyPhoneBook();
    QCOMPARE(objBook.AllContacts().Count(), lngContacts);
    QCOMPARE(objBook.Groups().Count(), lngGroups + 1);
    QVERIFY(tk.Boxes().isEmpty());
}

void TestStartup::windowPaintsBeforeTheBookIsRead()
{
    constexpr int lngContacts = 5000;
    constexpr int lngGroups = 7;
    QVERIFY(WriteBook(LargeBook(lngContacts, lngGroups)));
    // The read ends only once the window's first frame is out (or after a
    // while, so that a window that waits for the book fails rather than hangs).
    QSemaphore objFrameOut;
    std::atomic<bool> blnFrameFirst = false;
    QSBackgroundBookOpen::SetOpenForTesting([&](QSPhoneBook &objBook, const QString &strFile) {
        objBook.OpenPhoneBook(strFile);
        blnFrameFirst = objFrameOut.tryAcquire(1, 10000);
    });
    int lngItemsAtFrame = -1;
    int lngItemsAtReady = -1;
    QComboBox *cboTo = nullptr;
    StartMomentsProbe objProbe(
        [&] {
            cboTo = MainWindow()->findChild<QComboBox *>(QStringLiteral("cboTo"));
            lngItemsAtFrame = cboTo->count();
            objFrameOut.release();
        },
        [&] { lngItemsAtReady = cboTo ? cboTo->count() : -1; });
    ScriptedToolkit tk;
    QVERIFY(ApplicationModule::Main());
    QVERIFY(MainWindow()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(objProbe.Ready(), 15000);
    QVERIFY(blnFrameFirst);
    // The first frame shows the empty list; the window takes input only with it full.
    QCOMPARE(lngItemsAtFrame, 0);
    QCOMPARE(lngItemsAtReady, lngContacts + lngGroups);
    QVERIFY(tk.Boxes().isEmpty());
}

void TestStartup::readErrorIsReportedBeforeTheWindowShows()
{
    const QString strPhoneBook = QSPhoneBook::DefaultFileName();
    QVERIFY(QDir().mkpath(QFileInfo(strPhoneBook).absolutePath()));
    QVERIFY(QFile::copy(QStringLiteral(QS_TEST_DATA_DIR "/phonebook/not_a_phonebook.txt"), strPhoneBook));

    ScriptedToolkit tk;
    tk.Answer(Toolkit::Answer::OK);
    qsizetype lngBoxesAtShow = -1;
    FirstShowProbe objProbe([&] { lngBoxesAtShow = tk.Boxes().size(); });
    QVERIFY(ApplicationModule::Main());

    QCOMPARE(tk.Boxes().size(), 1);
    const Toolkit::MessageBox &objBox = tk.Boxes().constFirst();
    QCOMPARE(objBox.Text, QStringLiteral("Problem reading from the phone book: ") + strPhoneBook +
                              QStringLiteral(" is not a phone book file\r\n\r\nThe phonebook file is: \r\n\r\n") +
                              strPhoneBook);
    QCOMPARE(objBox.Caption, QStringLiteral("Quillsend"));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Exclamation);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::OK);
    // The box came first; the window follows all the same.
    QVERIFY(objProbe.Seen());
    QCOMPARE(lngBoxesAtShow, 1);
    QVERIFY(MainWindow()->isVisible());
    // The file was not read, so it is not overwritten.
    QCOMPARE(ReadFile(strPhoneBook), ReadFile(QStringLiteral(QS_TEST_DATA_DIR "/phonebook/not_a_phonebook.txt")));
}

void TestStartup::bookInUseIsReportedBeforeTheWindowShows()
{
    const QString strPhoneBook = QSPhoneBook::DefaultFileName();
    QVERIFY(WriteBook(LargeBook(100, 3)));
    // Another program holds the phone book.
    QLockFile objOther(strPhoneBook + QStringLiteral(".lock"));
    QVERIFY(objOther.tryLock(0));

    ScriptedToolkit tk;
    tk.Answer(Toolkit::Answer::OK);
    qsizetype lngBoxesAtShow = -1;
    FirstShowProbe objProbe([&] { lngBoxesAtShow = tk.Boxes().size(); });
    QVERIFY(ApplicationModule::Main());
    QVERIFY(objProbe.Seen());
    QCOMPARE(lngBoxesAtShow, 1);
    QCOMPARE(tk.Boxes().constFirst().Text,
             QStringLiteral("Problem reading from the phone book: The phone book %1 is in use by another program"
                            "\r\n\r\nThe phonebook file is: \r\n\r\n%1")
                 .arg(strPhoneBook));
}

void TestStartup::lateReadFailureIsToldBeforeTheWindowTakesInput()
{
    constexpr int lngContacts = 300;
    constexpr int lngGroups = 3;
    const QByteArray bytFile = LargeBook(lngContacts, lngGroups);
    QVERIFY(WriteBook(bytFile));
    // The file starts as a phone book, so the window shows; its read then
    // fails, as a failing disk or a lack of memory would make it.
    QSBackgroundBookOpen::SetOpenForTesting([](QSPhoneBook &objBook, const QString &strFile) {
        objBook.OpenPhoneBook(strFile);
        throw QSError(QSError::DeviceIoError, QStringLiteral("test"), QStringLiteral("The disk failed"));
    });
    ScriptedToolkit tk;
    tk.Answer(Toolkit::Answer::OK);
    qsizetype lngBoxesAtFrame = -1;
    qsizetype lngBoxesAtReady = -1;
    int lngItemsAtReady = -1;
    StartMomentsProbe objProbe([&] { lngBoxesAtFrame = tk.Boxes().size(); },
                               [&] {
                                   lngBoxesAtReady = tk.Boxes().size();
                                   lngItemsAtReady =
                                       MainWindow()->findChild<QComboBox *>(QStringLiteral("cboTo"))->count();
                               });
    QVERIFY(ApplicationModule::Main());
    QTRY_VERIFY_WITH_TIMEOUT(objProbe.Ready(), 15000);
    QCOMPARE(lngBoxesAtFrame, 0);
    // Told as an early failure is, before the window takes any input, and the
    // list then shows the book as far as it was read.
    QCOMPARE(lngBoxesAtReady, 1);
    const Toolkit::MessageBox &objBox = tk.Boxes().constFirst();
    QCOMPARE(objBox.Text, QStringLiteral("Problem reading from the phone book: The disk failed"
                                         "\r\n\r\nThe phonebook file is: \r\n\r\n") +
                              QSPhoneBook::DefaultFileName());
    QCOMPARE(objBox.Caption, QStringLiteral("Quillsend"));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Exclamation);
    QCOMPARE(lngItemsAtReady, lngContacts + lngGroups);
    QCOMPARE(ReadFile(QSPhoneBook::DefaultFileName()), bytFile);
}

void TestStartup::firstStartWritesNoSettingBeforeTheFirstFrame()
{
    bool blnSettingsAtFrame = true;
    StartMomentsProbe objProbe([&] { blnSettingsAtFrame = QFileInfo::exists(Settings::FilePath()); }, [] {});
    ScriptedToolkit tk;
    QVERIFY(ApplicationModule::Main());
    QTRY_VERIFY(objProbe.Ready());
    QVERIFY(!blnSettingsAtFrame);
    // Written once the window is up.
    QTRY_COMPARE(Settings::GetSetting(QStringLiteral("Version"), QStringLiteral("Revision")), QStringLiteral("138"));
}

void TestStartup::textKeptWithANameFieldFindsTheBookRead()
{
    // The main window counts a kept text with a field for the recipients
    // named before the book is there: the book read must still be the one
    // the program keeps.
    constexpr int lngContacts = 2000;
    constexpr int lngGroups = 3;
    QVERIFY(WriteBook(LargeBook(lngContacts, lngGroups)));
    Settings::SaveSetting(QStringLiteral("Compose"), QStringLiteral("Text"), QStringLiteral("Hello <name>"));
    ScriptedToolkit tk;
    StartMomentsProbe objProbe([] {}, [] {});
    QVERIFY(ApplicationModule::Main());
    QTRY_VERIFY_WITH_TIMEOUT(objProbe.Ready(), 15000);
    const QSPhoneBook &objBook = PhoneBook::Instance().ReadOnlyPhoneBook();
    QCOMPARE(objBook.AllContacts().Count(), lngContacts);
    QCOMPARE(objBook.FileName(), QSPhoneBook::DefaultFileName());
    auto *txtText = MainWindow()->findChild<QPlainTextEdit *>(QStringLiteral("txtTextMessage"));
    QCOMPARE(txtText->toPlainText(), QStringLiteral("Hello <name>"));
    QVERIFY(tk.Boxes().isEmpty());
}

void TestStartup::firstShowMarkerEndsTheProgram()
{
    // What bench_startup times start-up by.
    QProcess objProgram;
    QProcessEnvironment objEnvironment = QProcessEnvironment::systemEnvironment();
    objEnvironment.insert(QStringLiteral("QS_EXIT_AFTER_FIRST_SHOW"), QStringLiteral("1"));
    objProgram.setProcessEnvironment(objEnvironment);
    objProgram.start(QStringLiteral(QS_APP_PATH), QStringList());
    QVERIFY(objProgram.waitForFinished(30000));
    QCOMPARE(objProgram.exitStatus(), QProcess::NormalExit);
    QCOMPARE(objProgram.exitCode(), 0);
    // The first frame, then the moment the window takes input.
    QCOMPARE(objProgram.readAllStandardOutput(), QByteArray("first-shown\ninput-ready\n"));
}

void TestStartup::signalEndsTheRunFromAnOpenDialogAndSaves_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("command"); // of the phone book window
    QTest::addColumn<QString>("waitsIn"); // the class of the modal window the signal comes to
    QTest::newRow("SIGTERM in the backup's file dialog") << int(SIGTERM) << "mnuBackup"
                                                         << "QFileDialog";
    QTest::newRow("SIGHUP in the import's file dialog, over the import dialog") << int(SIGHUP) << "mnuContactsImport"
                                                                                << "QFileDialog";
    QTest::newRow("SIGINT in the delete question") << int(SIGINT) << "mnuDelete"
                                                   << "QMessageBox";
}

void TestStartup::signalEndsTheRunFromAnOpenDialogAndSaves()
{
    QFETCH(int, signal);
    QFETCH(QString, command);
    QFETCH(QString, waitsIn);
    const QString strPhoneBook = QSPhoneBook::DefaultFileName();
    QVERIFY(QDir().mkpath(QFileInfo(strPhoneBook).absolutePath()));
    QVERIFY(QFile::copy(QStringLiteral(QS_TEST_DATA_DIR "/ui/phonebook_window.qpb"), strPhoneBook));
    QFile::setPermissions(strPhoneBook, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytPhoneBook = ReadFile(strPhoneBook);
    // Real dialogs, each with its own event loop, as the user has them.
    struct InstalledToolkit
    {
        WidgetToolkit objToolkit;
        Toolkit::Backend *objBefore = Toolkit::SetBackend(&objToolkit);
        ~InstalledToolkit()
        {
            // Shut down before the toolkit goes, also when a check failed.
            ApplicationModule::Shutdown();
            Toolkit::SetBackend(objBefore);
        }
    } objToolkit;
    QVERIFY(ApplicationModule::Main());
    MainWindow()->findChild<QPlainTextEdit *>(QStringLiteral("txtTextMessage"))->setPlainText("Not sent yet");
    PhoneBook &frmPhoneBook = PhoneBook::Instance();
    frmPhoneBook.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frmPhoneBook));
    auto *lvwContacts = frmPhoneBook.findChild<QTreeView *>(QStringLiteral("lvwContacts"));
    lvwContacts->setFocus();
    lvwContacts->selectionModel()->setCurrentIndex(lvwContacts->model()->index(0, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(lvwContacts->model()->index(0, 0).data().toString(), QStringLiteral("Ann Archer"));

    bool blnSignalled = false;
    bool blnBrowsed = false;
    bool blnTimedOut = false;
    QTimer tmrWatch;
    tmrWatch.setInterval(10);
    QObject::connect(&tmrWatch, &QTimer::timeout, [&] {
        QWidget *objModal = QApplication::activeModalWidget();
        if (!objModal || !objModal->isVisible())
            return;
        if (objModal->objectName() == u"Import") {
            // From a slot of its own: this timer does not fire again while its slot runs.
            if (!blnBrowsed)
                QTimer::singleShot(0, objModal->findChild<QPushButton *>(QStringLiteral("cmdBrowse")),
                                   &QPushButton::click);
            blnBrowsed = true;
            return;
        }
        if (!blnSignalled && objModal->inherits(waitsIn.toLatin1().constData())) {
            blnSignalled = true;
            ::kill(::getpid(), signal);
        }
    });
    tmrWatch.start();
    // A run the signal does not end is ended here, so the test fails rather than hangs.
    QTimer::singleShot(20000, [&] {
        blnTimedOut = true;
        for (QWidget *frm : QApplication::topLevelWidgets())
            if (auto *dlg = qobject_cast<QDialog *>(frm); dlg && dlg->isVisible())
                dlg->reject();
        QCoreApplication::exit(-1);
    });
    QTimer::singleShot(0, &frmPhoneBook,
                       [&frmPhoneBook, command] { frmPhoneBook.findChild<QAction *>(command)->trigger(); });
    const int lngResult = QApplication::exec();
    tmrWatch.stop();
    QVERIFY(blnSignalled);
    QVERIFY(!blnTimedOut);
    QCOMPARE(lngResult, 128 + signal);
    QVERIFY(ApplicationModule::EndRequested());
    // What closing the main window saves is saved; the question was not taken as a yes.
    ApplicationModule::Shutdown();
    QVERIFY(!ApplicationModule::EndRequested());
    QCOMPARE(Settings::GetSetting(QStringLiteral("Compose"), QStringLiteral("Text")), QStringLiteral("Not sent yet"));
    QVERIFY(!Settings::GetSetting(QStringLiteral("Compose"), QStringLiteral("Left")).isEmpty());
    QCOMPARE(Settings::GetSetting(QStringLiteral("Contact Columns"), QStringLiteral("SortBy")), QStringLiteral("1"));
    QCOMPARE(ReadFile(strPhoneBook), bytPhoneBook);
    QVERIFY(!QFileInfo::exists(Utils::GetDocumentsFolder() + QStringLiteral("/Backup of Quillsend phonebook")));
    QVERIFY(!QFileInfo::exists(strPhoneBook + QStringLiteral(".lock")));
    QVERIFY(QApplication::topLevelWidgets().isEmpty() || !QApplication::activeModalWidget());
}

void TestStartup::sigtermEndsTheProgramAndReleasesItsFiles()
{
    StartFirstCopy();
    ::kill(pid_t(m_first->processId()), SIGTERM);
    QVERIFY(m_first->waitForFinished(10000));
    QCOMPARE(m_first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_first->exitCode(), 128 + SIGTERM);
    QVERIFY(!QFileInfo::exists(QSInstanceLock::DefaultPath()));
    QVERIFY(!QFileInfo::exists(QSPhoneBook::DefaultFileName() + QStringLiteral(".lock")));
    // The main window's closing saved its position, as at a normal end.
    QVERIFY(!Settings::GetSetting(QStringLiteral("Compose"), QStringLiteral("Left")).isEmpty());
    m_first.reset();
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
