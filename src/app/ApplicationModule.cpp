// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ApplicationModule.h"
#include "app/EndSignals.h"
#include "app/QSBackgroundBookOpen.h"
#include "app/QSFirstShowMarker.h"
#include "app/QSScheduleRunner.h"

#include "core/QSError.h"
#include "core/QSInstanceChannel.h"
#include "core/QSInstanceLock.h"
#include "core/Toolkit.h"
#include "core/VersionHistory.h"
#include "messaging/QSSendHistory.h"
#include "messaging/SharedPhoneBook.h"
#include "numbers/QSCountryList.h"
#include "ui/CGIPost.h"
#include "ui/Compose.h"
#include "ui/PhoneBook.h"
#include "ui/SendResults.h"
#include "ui/SharedPhoneBookSync.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <utility>

namespace ApplicationModule {
namespace {

std::unique_ptr<QSInstanceLock> g_objInstanceLock;
// Where a second copy asks this one to come to the front.
std::unique_ptr<QSInstanceChannel> g_objInstanceChannel;
// The windows that sending opens from model code, one each for the whole run.
std::unique_ptr<CGIPost> g_frmCGIPost;

// The results window is made at the first send's end, not at start-up, where
// its warning picture would cost every start the loading of the icon theme.
class ResultsWindowOnDemand final : public QSResultsPresenter
{
public:
    QSRetryChoice ShowResults(const QSMessageRequests &aRequests) override
    {
        if (!m_frmResults)
            m_frmResults = std::make_unique<SendResults>();
        return m_frmResults->ShowResults(aRequests);
    }

private:
    std::unique_ptr<SendResults> m_frmResults;
};
std::unique_ptr<ResultsWindowOnDemand> g_objSendResults;
// The main window deletes itself when it closes; what is left at the end goes here.
QPointer<Compose> g_frmCompose;
std::unique_ptr<QSScheduleRunner> g_objScheduleRunner;
// The start-up's read of the phone book, until the book is in place.
std::unique_ptr<QSBackgroundBookOpen> g_objBookOpen;
bool g_blnVersionRecorded = false;
constexpr int kFirstSyncDelayMs = 3000;

// What answers for the toolkit once the program is being ended by a signal:
// nobody is there to answer a box or a file dialog, so each is written to the
// error output and given the answer that changes nothing.
class EndingToolkit final : public Toolkit::Backend
{
public:
    explicit EndingToolkit(Toolkit::Backend &objNext) : m_objNext(objNext) {}
    Toolkit::Answer ShowMessage(const Toolkit::MessageBox &objBox) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(objBox.Caption.isEmpty() ? Toolkit::AppTitle() : objBox.Caption),
                     qPrintable(QString(objBox.Text).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
        return objBox.MsgButtons == Toolkit::Buttons::YesNo ? Toolkit::Answer::No : Toolkit::Answer::OK;
    }
    bool ShowFileDialog(Toolkit::FileDialog &) override { return false; }
    void SetBusy(bool blnBusy) override { m_objNext.SetBusy(blnBusy); }
    void DoEvents() override {}
    bool OpenDocument(const QString &) override { return false; }
    double LogicalDpi() const override { return m_objNext.LogicalDpi(); }

private:
    Toolkit::Backend &m_objNext;
};
std::unique_ptr<EndingToolkit> g_objEndingToolkit;
Toolkit::Backend *g_objToolkitBeforeEnd = nullptr;
int g_intEndSignal = 0;

// A signal asks the program to end: every event loop ends, a modal dialog's
// too, and Shutdown then saves as closing the main window does.
void EndBySignal(int intSignal)
{
    if (g_intEndSignal != 0)
        return;
    g_intEndSignal = intSignal;
    g_objEndingToolkit = std::make_unique<EndingToolkit>(Toolkit::CurrentBackend());
    g_objToolkitBeforeEnd = Toolkit::SetBackend(g_objEndingToolkit.get());
    QCoreApplication::exit(128 + intSignal);
    // A dialog of the desktop's own may run a loop Qt does not end; hidden,
    // it returns.
    for (QWidget *frm : QApplication::topLevelWidgets()) {
        if (auto *dlg = qobject_cast<QDialog *>(frm); dlg && dlg->isVisible())
            dlg->reject();
    }
}

void ShowAlreadyRunning()
{
    const QString strTitle = Toolkit::AppTitle();
    Toolkit::MsgBox(strTitle + QStringLiteral(" is already running.\r\n\r\nPlease select ") + strTitle +
                        QStringLiteral(" from the task bar to continue."),
                    Toolkit::Buttons::OK, Toolkit::Icon::Information, strTitle);
}

// Puts the phone book the start-up read in place, and tells what went wrong
// reading it; where the file was not read, the book is empty and is not
// saved over the file.
void InstallReadBook()
{
    QSBackgroundBookOpen::Result objRead = g_objBookOpen->Take();
    g_objBookOpen.reset();
    if (!objRead.objPhoneBook)
        objRead.objPhoneBook = std::make_unique<QSPhoneBook>();
    PhoneBook::CreateInstance(std::move(objRead.objPhoneBook));
    try {
        if (objRead.objError)
            std::rethrow_exception(objRead.objError);
    } catch (const QSError &objError) {
        Toolkit::MsgBox(QStringLiteral("Problem reading from the phone book: ") + objError.Description() +
                            QStringLiteral("\r\n\r\nThe phonebook file is: \r\n\r\n") +
                            PhoneBook::Instance().ReadOnlyPhoneBook().DefaultFileName(),
                        Toolkit::Buttons::OK, Toolkit::Icon::Exclamation, QStringLiteral("Quillsend"));
    }
}

// No setting the windows read is one the version history clears, so it
// may run once they are up; once in a run, a run ended early included.
void RecordVersion()
{
    if (std::exchange(g_blnVersionRecorded, true))
        return;
    VersionHistory::UpdateVersionHistory();
}

void StartScheduleRunner()
{
    if (g_objScheduleRunner || !g_frmCompose)
        return;
    g_objScheduleRunner = std::make_unique<QSScheduleRunner>();
    QObject::connect(g_objScheduleRunner.get(), &QSScheduleRunner::statusChanged, g_frmCompose.data(),
                     &Compose::ShowSendStatus);
    QObject::connect(g_objScheduleRunner.get(), &QSScheduleRunner::resultsRequested, g_frmCompose.data(), [] {
        RaiseMainWindow();
        if (g_frmCompose && !QApplication::activeModalWidget())
            g_frmCompose->ShowHistory();
    });
    g_objScheduleRunner->Start();
}

} // namespace

void RaiseMainWindow(const QByteArray &bytActivationToken)
{
    // A dialog that waits for the user must not end up behind the main window:
    // it is raised last and is the one that takes the focus.
    QWidget *dlgModal = QApplication::activeModalWidget();
    const auto Raise = [&](QWidget *frm, bool blnActivate) {
        if (frm->isMinimized())
            frm->setWindowState(frm->windowState() & ~Qt::WindowMinimized);
        frm->show();
        frm->raise();
        if (!blnActivate)
            return;
        // A Wayland compositor lets a window take the focus only with the
        // token the launcher gave the second copy; Qt hands the one in this
        // variable on at the next activation, and clears it.
        if (!bytActivationToken.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland"))
            qputenv("XDG_ACTIVATION_TOKEN", bytActivationToken);
        frm->activateWindow();
    };
    if (g_frmCompose)
        Raise(g_frmCompose, !dlgModal || dlgModal == g_frmCompose);
    if (dlgModal && dlgModal != g_frmCompose)
        Raise(dlgModal, true);
}

bool Main()
{
    // The launcher's activation token is for the window in front: the running
    // copy's, when there is one. Taken out of the environment first, so that
    // no window of this copy spends it.
    const QByteArray bytActivationToken = qgetenv("XDG_ACTIVATION_TOKEN");
    // Taking a lock syncs its file to the disk, which can take a while: the
    // program's lock is taken on a thread of its own, which goes on to open
    // the phone book (its lock, then a look at the file), while the windows
    // are made here. Nothing is shown, and nothing written, before this copy
    // is known to be the first.
    //
    // What the user sees, and in which order, is as if the book were read
    // here: a file that may yet fail to open is read whole, and its message
    // comes before the window; the window takes no input, and nothing touches
    // a contact, before the book is in place. An open that is sure to succeed
    // waits for the window to be made before it reads on, so that the two do
    // not compete; any other reads once the country list is loaded.
    auto objLock = std::make_unique<QSInstanceLock>();
    g_objBookOpen = std::make_unique<QSBackgroundBookOpen>(
        QSPhoneBook::DefaultFileName(), [objTaker = objLock.get()] { return objTaker->TryAcquire(); });
    g_frmCGIPost = std::make_unique<CGIPost>();
    g_objSendResults = std::make_unique<ResultsWindowOnDemand>();
    g_frmCompose = new Compose;
    g_frmCompose->setAttribute(Qt::WA_DeleteOnClose);

    if (!g_objBookOpen->MayOpen()) {
        g_objBookOpen.reset();
        delete g_frmCompose;
        g_frmCGIPost.reset();
        g_objSendResults.reset();
        qunsetenv("XDG_ACTIVATION_TOKEN");
        // The running copy comes to the front if it answers; the message is
        // shown either way.
        QSInstanceChannel::RequestRaise(QSInstanceChannel::DefaultPath(), QSInstanceChannel::kRequestTimeoutMs,
                                        bytActivationToken);
        ShowAlreadyRunning();
        return false;
    }
    g_objInstanceLock = std::move(objLock);
    g_objInstanceChannel = std::make_unique<QSInstanceChannel>();
    QObject::connect(g_objInstanceChannel.get(), &QSInstanceChannel::raiseRequested, &RaiseMainWindow);
    // Without the channel a second copy still shows its message.
    g_objInstanceChannel->Listen(*g_objInstanceLock, QSInstanceChannel::DefaultPath());

    // From here on a signal saves what the user has not saved yet.
    EndSignals::Watch(&EndBySignal);

    QSHttpPoster::Install(g_frmCGIPost.get());
    QSResultsPresenter::Install(g_objSendResults.get());
    gCountries.LoadCountries();
    g_objBookOpen->AllowReading();

    if (g_objBookOpen->WaitUntilSure())
        InstallReadBook();
    else
        PhoneBook::CreateOnFirstUse(&InstallReadBook);

    // Once the window is up and its list full: the version's record, a
    // synced write on a first start, does not hold the window back; the
    // question about missed sends has the window behind; and the sends find
    // the phone book read.
    QObject::connect(g_frmCompose.data(), &Compose::inputReady, g_frmCompose.data(), [] {
        QTimer::singleShot(0, g_frmCompose.data(), [] {
            RecordVersion();
            StartScheduleRunner();
        });
        // The shared phone book syncs in the background, a while after the
        // window is up, then every few minutes; the phone book window's
        // object is made for it only when the sync is on.
        QTimer::singleShot(kFirstSyncDelayMs, g_frmCompose.data(), [] {
            if (SharedPhoneBook::Enabled())
                PhoneBook::Instance().SharedSync().StartTimers(0);
        });
    });
    QSFirstShowMarker::WatchIfAsked(g_frmCompose);
    g_frmCompose->show();
    return true;
}

bool EndRequested()
{
    return g_intEndSignal != 0;
}

int EndExitCode()
{
    return g_intEndSignal != 0 ? 128 + g_intEndSignal : 0;
}

void Shutdown()
{
    g_objScheduleRunner.reset();
    EndSignals::Stop();
    // Only a run that got this far holds the lock that makes it the first copy.
    if (g_objInstanceLock)
        RecordVersion();
    g_blnVersionRecorded = false;
    // Ended by a signal, the main window is still open: closing it saves its
    // text and position and closes the phone book window, which saves too.
    if (g_intEndSignal != 0 && g_frmCompose)
        g_frmCompose->close();
    // The last send is in the history (and any notice about it shown) before the windows go.
    QSSendHistory::Flush();
    delete g_frmCompose;
    QSHttpPoster::Install(nullptr);
    QSResultsPresenter::Install(nullptr);
    g_frmCGIPost.reset();
    g_objSendResults.reset();
    // A run that never put its phone book in place leaves the file as it was.
    PhoneBook::CreateOnFirstUse({});
    g_objBookOpen.reset();
    // Closes the phone book file.
    PhoneBook::DestroyInstance();
    // The socket goes before the lock, so no later copy finds it live.
    g_objInstanceChannel.reset();
    g_objInstanceLock.reset();
    if (g_objEndingToolkit) {
        Toolkit::SetBackend(g_objToolkitBeforeEnd);
        g_objEndingToolkit.reset();
    }
    g_intEndSignal = 0;
}

} // namespace ApplicationModule
