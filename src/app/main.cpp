/*
 * Chooses from the arguments how the program runs and returns that mode's exit code. The tests go
 * in order, version or help, then sync, then send, and the first match wins, so --help beside
 * --send sends nothing. The two command-line modes build a QCoreApplication, which needs no
 * display. Otherwise a QApplication is built, Toolkit gets its widget backend, and
 * ApplicationModule is started, run and shut down in that order.
 */
#include "app/ApplicationModule.h"
#include "app/CommandLineSend.h"
#include "app/CommandLineSync.h"
#include "app/MallocSettings.h"
#include "core/Toolkit.h"
#include "core/Version.h"
#include "ui/WidgetToolkit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

namespace {

void PrintUsage()
{
    // The two %s take the send and sync usage texts in that order, so the arguments at the end
    // must keep it.
    std::printf("Usage: quillsend [options]\n"
                "Send text messages through the Orvanto gateway and keep a phone book.\n\n"
                "Options:\n"
                "  -h, --help       Show this help and exit.\n"
                "  -v, --version    Show the version and exit.\n"
                "  --server URL     Use URL as the gateway's base address for this run.\n"
                "  usetestcountry   Add the test country (code 99) to the country list.\n"
                "%s"
                "%s"
                "\nExample (a reminder every Monday at 8:00, from crontab):\n"
                "  0 8 * * 1  quillsend --send --to \"Friends\" --text \"Football tonight\" --yes\n",
                CommandLineSend::Usage(), CommandLineSync::Usage());
}

// Looks at each argument whatever its position, but wants the whole word: "--send-due" matches,
// "--sending" does not.
bool AsksForSend(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--send") == 0 || std::strcmp(argv[i], "--send-due") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    MallocSettings::Apply();
    // Answered before any window system is touched, so they work anywhere.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("Quillsend %d.%d.%d\n", AppVersion::Major, AppVersion::Minor, AppVersion::Revision);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage();
            return 0;
        }
    }

    // Without a window system: it runs from cron and over ssh, and beside the window program.
    if (CommandLineSync::IsAsked(argc, argv)) {
        // Must exist before Run, and its name and version are set first so that code in Run can
        // rely on them.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(Toolkit::AppTitle());
        QCoreApplication::setApplicationVersion(Toolkit::AppVersionText());
        return CommandLineSync::Run();
    }
    if (AsksForSend(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(Toolkit::AppTitle());
        QCoreApplication::setApplicationVersion(Toolkit::AppVersionText());
        return CommandLineSend::Run();
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(Toolkit::AppTitle());
    QApplication::setApplicationVersion(Toolkit::AppVersionText());
    QApplication::setDesktopFileName(QStringLiteral("quillsend"));

    // Declared after app, so it is destroyed before it.
    WidgetToolkit objToolkit;
    // Set before ApplicationModule::Main, so that start-up code already has a backend.
    Toolkit::SetBackend(&objToolkit);

    // Stays 0 when Main returns false, so a start-up that ends there exits with 0.
    int lngResult = 0;
    // A signal during start-up has ended the loops that ran then; the main one must not start.
    if (ApplicationModule::Main())
        lngResult = ApplicationModule::EndRequested() ? ApplicationModule::EndExitCode() : QApplication::exec();
    // Runs whether or not the main loop did, and while the backend is still set.
    ApplicationModule::Shutdown();
    // Toolkit holds a pointer to a local object, so it is cleared before objToolkit goes out of
    // scope.
    Toolkit::SetBackend(nullptr);
    return lngResult;
}
