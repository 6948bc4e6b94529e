#include "app/ApplicationModule.h"
#include "app/QSFirstShowMarker.h"
#include "app/QSPhoneBookReader.h"
#include "app/QSScheduleRunner.h"

#include "core/QSError.h"
#include "core/QSInstanceChannel.h"
#include "core/QSInstanceLock.h"
#include "core/Toolkit.h"
#include "core/VersionHistory.h"
#include "numbers/QSCountryList.h"
#include "ui/CGIPost.h"
#include "ui/Compose.h"
#include "ui/PhoneBook.h"
#include "ui/SendResults.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <memory>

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

void ShowAlreadyRunning()
{
    const QString strTitle = Toolkit::AppTitle();
    Toolkit::MsgBox(strTitle + QStringLiteral(" is already running.\r\n\r\nPlease select ") + strTitle +
                        QStringLiteral(" from the task bar to continue."),
                    Toolkit::Buttons::OK, Toolkit::Icon::Information, strTitle);
}

} // namespace

void RaiseMainWindow()
{
    if (g_frmCompose) {
        if (g_frmCompose->isMinimized())
            g_frmCompose->setWindowState(g_frmCompose->windowState() & ~Qt::WindowMinimized);
        g_frmCompose->show();
        g_frmCompose->raise();
        g_frmCompose->activateWindow();
    }
    // A dialog that waits for the user must not end up behind the main window.
    if (QWidget *dlgModal = QApplication::activeModalWidget()) {
        if (dlgModal->isMinimized())
            dlgModal->setWindowState(dlgModal->windowState() & ~Qt::WindowMinimized);
        dlgModal->show();
        dlgModal->raise();
        dlgModal->activateWindow();
    }
}

bool Main()
{
    auto objLock = std::make_unique<QSInstanceLock>();
    if (!objLock->TryAcquire()) {
        // The running copy comes to the front if it answers; the message is
        // shown either way.
        QSInstanceChannel::RequestRaise(QSInstanceChannel::DefaultPath());
        ShowAlreadyRunning();
        return false;
    }
    g_objInstanceLock = std::move(objLock);
    g_objInstanceChannel = std::make_unique<QSInstanceChannel>();
    QObject::connect(g_objInstanceChannel.get(), &QSInstanceChannel::raiseRequested, &RaiseMainWindow);
    // Without the channel a second copy still shows its message.
    g_objInstanceChannel->Listen(*g_objInstanceLock, QSInstanceChannel::DefaultPath());

    gCountries.LoadCountries();

    // The phone book is read while the windows are made, none of which shows
    // anything or touches a contact before the reading is over; what the user
    // sees, and in which order, is as if it were read here.
    QSPhoneBookReader objReader(QSPhoneBook::DefaultFileName());
    VersionHistory::UpdateVersionHistory();
    g_frmCGIPost = std::make_unique<CGIPost>();
    QSHttpPoster::Install(g_frmCGIPost.get());
    g_objSendResults = std::make_unique<ResultsWindowOnDemand>();
    QSResultsPresenter::Install(g_objSendResults.get());
    g_frmCompose = new Compose;
    g_frmCompose->setAttribute(Qt::WA_DeleteOnClose);

    QSPhoneBookReader::Result objRead = objReader.Take();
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

    QSFirstShowMarker::WatchIfAsked(g_frmCompose);
    g_frmCompose->show();

    g_objScheduleRunner = std::make_unique<QSScheduleRunner>();
    QObject::connect(g_objScheduleRunner.get(), &QSScheduleRunner::statusChanged, g_frmCompose.data(),
                     &Compose::ShowSendStatus);
    QObject::connect(g_objScheduleRunner.get(), &QSScheduleRunner::resultsRequested, g_frmCompose.data(), [] {
        RaiseMainWindow();
        if (g_frmCompose && !QApplication::activeModalWidget())
            g_frmCompose->ShowHistory();
    });
    // Once the window is up, so the question about missed sends has it behind.
    QTimer::singleShot(0, g_objScheduleRunner.get(), [] { g_objScheduleRunner->Start(); });
    return true;
}

void Shutdown()
{
    g_objScheduleRunner.reset();
    delete g_frmCompose;
    QSHttpPoster::Install(nullptr);
    QSResultsPresenter::Install(nullptr);
    g_frmCGIPost.reset();
    g_objSendResults.reset();
    // Closes the phone book file.
    PhoneBook::DestroyInstance();
    // The socket goes before the lock, so no later copy finds it live.
    g_objInstanceChannel.reset();
    g_objInstanceLock.reset();
}

} // namespace ApplicationModule
