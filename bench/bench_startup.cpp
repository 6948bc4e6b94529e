// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Times start-up, from starting the process to the first window painted, of
// quillsend with a 100,000-contact phone book against a bare Qt window
// program (bare_window), run in turns in the same session, each run in a
// fresh empty profile. quillsend with an empty phone book is a third row, so
// the difference shows what opening the phone book costs.
//
//   bench_startup [--runs N] [--platform offscreen|xcb] [--baseline PROGRAM]
//   bench_startup --make-profile FOLDER
//
// --baseline times another build of quillsend (an earlier commit's, say) in
// the same turns, with the 100,000-contact phone book, as a further row.
// --make-profile only writes the profile with the 100,000-contact phone book
// into FOLDER and prints the environment that points quillsend at it, for a
// profiler's run (perf record) by hand.
//
// The platform is --platform, else QT_QPA_PLATFORM, else offscreen; for xcb
// run it under a display, e.g. xvfb-run -a build/bin/bench_startup --platform xcb.
// Run by hand, in a Release or RelWithDebInfo build; it prints its figures.

#include "BenchFigures.h"
#include "RealisticBook.h"

#include "phonebook/QSPhoneBook.h"

#include "app/QSFirstShowMarker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kContacts = 100000;
constexpr int kDefaultRuns = 7;
constexpr int kMinimumRuns = 5;
constexpr double kGoalRatio = 1.5;
constexpr int kTimeoutMs = 60000;

enum class Book { None, Empty, Large };

struct Options
{
    int lngRuns = kDefaultRuns;
    QString strPlatform;
    QString strBaseline;
    QString strMakeProfile;
};

Options ParseArguments(const QStringList &colArguments)
{
    Options objSettings;
    objSettings.strPlatform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    for (qsizetype i = 1; i < colArguments.size(); ++i) {
        const QString &strArgument = colArguments[i];
        if (strArgument == u"--runs" && i + 1 < colArguments.size()) {
            objSettings.lngRuns = colArguments[++i].toInt();
        } else if (strArgument == u"--platform" && i + 1 < colArguments.size()) {
            objSettings.strPlatform = colArguments[++i];
        } else if (strArgument == u"--baseline" && i + 1 < colArguments.size()) {
            objSettings.strBaseline = QFileInfo(colArguments[++i]).absoluteFilePath();
        } else if (strArgument == u"--make-profile" && i + 1 < colArguments.size()) {
            objSettings.strMakeProfile = QFileInfo(colArguments[++i]).absoluteFilePath();
        } else {
            std::fprintf(stderr, "Usage: bench_startup [--runs N] [--platform offscreen|xcb] [--baseline PROGRAM]\n"
                                 "       bench_startup --make-profile FOLDER\n");
            std::exit(2);
        }
    }
    if (objSettings.lngRuns < kMinimumRuns) {
        std::fprintf(stderr, "bench_startup: at least %d runs\n", kMinimumRuns);
        std::exit(2);
    }
    return objSettings;
}

// A fresh profile below strRoot: its own home, settings, data and runtime
// folders, so the user's own are never read or written. The font and shader
// caches are shared by every run (strCache), as a user's are.
QProcessEnvironment MakeProfile(const QString &strRoot, const QString &strCache, const QString &strPlatform,
                                Book enmBook)
{
    QDir objRoot(strRoot);
    for (const char *strFolder : {"home", "config", "data", "runtime"})
        objRoot.mkpath(QLatin1String(strFolder));
    QFile::setPermissions(objRoot.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment objEnvironment = QProcessEnvironment::systemEnvironment();
    const auto fnSet = [&objEnvironment](const char *strName, const QString &strValue) {
        objEnvironment.insert(QLatin1String(strName), strValue);
        // DefaultFileName below reads the same folders.
        qputenv(strName, QFile::encodeName(strValue));
    };
    fnSet("HOME", objRoot.filePath(QStringLiteral("home")));
    fnSet("XDG_CONFIG_HOME", objRoot.filePath(QStringLiteral("config")));
    fnSet("XDG_DATA_HOME", objRoot.filePath(QStringLiteral("data")));
    fnSet("XDG_RUNTIME_DIR", objRoot.filePath(QStringLiteral("runtime")));
    fnSet("XDG_CACHE_HOME", strCache);
    // A bus that leads nowhere: no run reaches the user's keyring.
    fnSet("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + objRoot.filePath(QStringLiteral("no-bus")));
    objEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), strPlatform);
    objEnvironment.insert(QLatin1String(QSFirstShowMarker::kVariable), QStringLiteral("1"));

    if (enmBook != Book::None) {
        const QString strBook = QSPhoneBook::DefaultFileName();
        QDir().mkpath(QFileInfo(strBook).absolutePath());
        const bool blnWritten = enmBook == Book::Large ? RealisticBook::WriteFile(strBook, kContacts)
                                                       : RealisticBook::WriteFile(strBook, 0);
        if (!blnWritten) {
            std::fprintf(stderr, "bench_startup: cannot write %s\n", qPrintable(strBook));
            std::exit(1);
        }
    }
    return objEnvironment;
}

// Milliseconds from starting a program to its first painted frame, and to
// the moment it takes input (the same for the bare windows).
struct StartTimes
{
    double dblFirstPaint = -1;
    double dblReady = -1;
};

// The times of strProgram's two marker lines.
StartTimes TimeOneStart(const QString &strProgram, const QString &strRoot, const QString &strCache,
                        const QString &strPlatform, Book enmBook)
{
    QDir(strRoot).removeRecursively();
    QProcess objProcess;
    objProcess.setProcessEnvironment(MakeProfile(strRoot, strCache, strPlatform, enmBook));
    objProcess.setProgram(strProgram);
    objProcess.setProcessChannelMode(QProcess::SeparateChannels);
    objProcess.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer objTimer;
    objTimer.start();
    objProcess.start();
    QByteArray bytOutput;
    StartTimes objTimes;
    while (objTimes.dblReady < 0 && objProcess.waitForReadyRead(kTimeoutMs)) {
        bytOutput += objProcess.readAllStandardOutput();
        const double dblNow = double(objTimer.nsecsElapsed()) / 1e6;
        if (objTimes.dblFirstPaint < 0 && bytOutput.contains(QByteArray(QSFirstShowMarker::kMarker) + '\n'))
            objTimes.dblFirstPaint = dblNow;
        if (bytOutput.contains(QByteArray(QSFirstShowMarker::kReadyMarker) + '\n'))
            objTimes.dblReady = dblNow;
    }
    // An earlier build may have ended in the loop already.
    const bool blnEnded = objProcess.state() == QProcess::NotRunning || objProcess.waitForFinished(kTimeoutMs);
    // An earlier build (--baseline) tells the first frame alone: it takes input from then on.
    if (objTimes.dblReady < 0)
        objTimes.dblReady = objTimes.dblFirstPaint;
    if (objTimes.dblFirstPaint < 0 || !blnEnded || objProcess.exitStatus() != QProcess::NormalExit ||
        objProcess.exitCode() != 0) {
        std::fprintf(stderr, "bench_startup: %s did not show its window and end (exit %d, output \"%s\")\n",
                     qPrintable(strProgram), objProcess.exitCode(), bytOutput.constData());
        std::exit(1);
    }
    QDir(strRoot).removeRecursively();
    return objTimes;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Options objSettings = ParseArguments(QCoreApplication::arguments());
    const QString strFolder = QCoreApplication::applicationDirPath();
    const QString strQuillsend = strFolder + QStringLiteral("/quillsend");
    const QString strBare = strFolder + QStringLiteral("/bare_window");
    const QString strBareCompose = strFolder + QStringLiteral("/bare_compose");
    if (!objSettings.strMakeProfile.isEmpty()) {
        const QString &strRoot = objSettings.strMakeProfile;
        const QProcessEnvironment objEnvironment =
            MakeProfile(strRoot, strRoot + QStringLiteral("/cache"), objSettings.strPlatform, Book::Large);
        for (const char *strName : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME",
                                    "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"})
            std::printf("export %s='%s'\n", strName, qPrintable(objEnvironment.value(QLatin1String(strName))));
        return 0;
    }
    QTemporaryDir objTemp;
    const QString strCache = objTemp.filePath(QStringLiteral("cache"));
    const QString strProfile = objTemp.filePath(QStringLiteral("profile"));

    std::printf("Start-up to the first painted window, platform %s, %d runs of each in turns\n",
                qPrintable(objSettings.strPlatform), objSettings.lngRuns);
    // One unmeasured round fills the caches every later run finds warm.
    TimeOneStart(strBare, strProfile, strCache, objSettings.strPlatform, Book::None);
    TimeOneStart(strBareCompose, strProfile, strCache, objSettings.strPlatform, Book::None);
    TimeOneStart(strQuillsend, strProfile, strCache, objSettings.strPlatform, Book::Large);
    TimeOneStart(strQuillsend, strProfile, strCache, objSettings.strPlatform, Book::Empty);
    const bool blnBaseline = !objSettings.strBaseline.isEmpty();
    if (blnBaseline)
        TimeOneStart(objSettings.strBaseline, strProfile, strCache, objSettings.strPlatform, Book::Large);

    BenchFigures objBare;
    BenchFigures objBareCompose;
    BenchFigures objComposeRatio;
    BenchFigures objLarge;
    BenchFigures objLargeReady;
    BenchFigures objEmpty;
    BenchFigures objEmptyReady;
    BenchFigures objRatio;
    BenchFigures objBaseline;
    BenchFigures objBaselineReady;
    BenchFigures objBaselineRatio;
    for (int i = 0; i < objSettings.lngRuns; ++i) {
        const double dblBare =
            TimeOneStart(strBare, strProfile, strCache, objSettings.strPlatform, Book::None).dblFirstPaint;
        const double dblBareCompose =
            TimeOneStart(strBareCompose, strProfile, strCache, objSettings.strPlatform, Book::None).dblFirstPaint;
        const StartTimes objLargeTimes =
            TimeOneStart(strQuillsend, strProfile, strCache, objSettings.strPlatform, Book::Large);
        const double dblLarge = objLargeTimes.dblFirstPaint;
        const StartTimes objEmptyTimes =
            TimeOneStart(strQuillsend, strProfile, strCache, objSettings.strPlatform, Book::Empty);
        objEmpty.Add(objEmptyTimes.dblFirstPaint);
        objEmptyReady.Add(objEmptyTimes.dblReady);
        objBare.Add(dblBare);
        objLarge.Add(dblLarge);
        objLargeReady.Add(objLargeTimes.dblReady);
        objRatio.Add(dblLarge / dblBare);
        objBareCompose.Add(dblBareCompose);
        objComposeRatio.Add(dblLarge / dblBareCompose);
        if (blnBaseline) {
            const StartTimes objBaselineTimes =
                TimeOneStart(objSettings.strBaseline, strProfile, strCache, objSettings.strPlatform, Book::Large);
            objBaseline.Add(objBaselineTimes.dblFirstPaint);
            objBaselineReady.Add(objBaselineTimes.dblReady);
            objBaselineRatio.Add(objBaselineTimes.dblFirstPaint / dblBareCompose);
        }
    }
    const double dblLarge = objLarge.Median();
    const double dblEmpty = objEmpty.Median();
    objBare.Print("bare window (QWidget shown)", 0);
    objBareCompose.Print("bare compose (the same widgets, nothing behind)", 0);
    objLarge.Print("quillsend, 100,000 contacts, first paint", 0);
    objLargeReady.Print("quillsend, 100,000 contacts, list full and taking input (goal < 200 ms)", 0);
    objEmpty.Print("quillsend, empty phone book, first paint", 0);
    objEmptyReady.Print("quillsend, empty phone book, taking input", 0);
    objRatio.PrintRatio("ratio quillsend 100,000 / bare window, run by run", 0);
    objComposeRatio.PrintRatio("ratio quillsend 100,000 / bare compose, run by run", kGoalRatio);
    if (blnBaseline) {
        std::printf("  baseline: %s\n", qPrintable(objSettings.strBaseline));
        objBaseline.Print("baseline quillsend, 100,000 contacts, first paint", 0);
        objBaselineReady.Print("baseline quillsend, 100,000 contacts, list full and taking input", 0);
        objBaselineRatio.PrintRatio("ratio baseline 100,000 first paint / bare compose, run by run", kGoalRatio);
    }
    std::printf("  opening 100,000 contacts: %.1f ms of the median %.1f ms (%.0f %%)\n", dblLarge - dblEmpty, dblLarge,
                100.0 * (dblLarge - dblEmpty) / dblLarge);
    return 0;
}
