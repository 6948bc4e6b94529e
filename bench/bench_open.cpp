// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Opening and closing the phone book as a started program does: each run is
// a fresh process (this program started again with --child), so every page
// the open touches is new to it, as at start-up. Beside it, in turns, the
// same open held to two cores (taskset -c 0,1) and Python's csv.reader
// tokenising the same file, also a fresh process each run.
//
//   bench_open [--runs N] [--contacts N ...] [--baseline OTHER/bench_open]
//
// --baseline runs another build's child (an earlier commit's bench_open) in
// the same turns, for before and after on a busy machine.
//
// Run by hand, in a Release or RelWithDebInfo build; the exit code is 1 when
// an open reads a file wrong.
#include "BenchFigures.h"
#include "RealisticBook.h"
#include "app/MallocSettings.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

#include <cstdio>
#include <memory>

namespace {

constexpr int kDefaultRuns = 7;

// Reads the process's peak resident size, which Linux gives in kB, and returns it in bytes: a line
// with 2000 kB gives 2048000. Returns 0 when the status file cannot be opened or has no such line.
long long PeakResident()
{
    QFile objStatus(QStringLiteral("/proc/self/status"));
    if (!objStatus.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &bytLine : objStatus.readAll().split('\n')) {
        if (bytLine.startsWith("VmHWM:"))
            return bytLine.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// In the fresh process: the open, the peak it added and the close, printed
// as "open-ms peak-bytes close-ms contacts memberships".
int RunChild(const QString &strFile)
{
    // As quillsend's main sets it.
    MallocSettings::Apply();
    // The path is fixed at build time, so the source tree must still be there at run time. A
    // failure ends the child with 1, which RunOpen reports as a failed open.
    if (!RealisticBook::LoadCountries(QStringLiteral(QS_SOURCE_DIR "/data/countries.csv")))
        return 1;
    // What the process holds before the open (Qt, the country list) is not the book's.
    const long long lngBefore = PeakResident();
    // Held by pointer so that the book can be destroyed at a chosen point, between two clock
    // readings.
    auto objBook = std::make_unique<QSPhoneBook>();
    QElapsedTimer objTimer;
    objTimer.start();
    objBook->OpenPhoneBook(strFile);
    // Taken before the peak is read, so that reading the status file is not counted as part of the
    // open.
    const double dblOpen = double(objTimer.nsecsElapsed()) / 1e6;
    // The peak can only rise, so the difference is what the open added at its highest, including
    // memory it has freed again since.
    const long long lngPeak = PeakResident() - lngBefore;
    long long lngMembers = 0;
    // Counts a contact once for every group it is in. This walk lies between the two timings and
    // is in neither.
    for (const QSGroup *objGroup : objBook->Groups())
        lngMembers += objGroup->Count();
    const int lngContacts = objBook->AllContacts().Count();
    // Restarted so that the close is timed without the counting above.
    objTimer.restart();
    objBook.reset();
    const double dblClose = double(objTimer.nsecsElapsed()) / 1e6;
    // RunOpen splits this line at single spaces and accepts exactly five fields, so the child must
    // print nothing else to standard output, and the order must match ChildFigures.
    std::printf("%.3f %lld %.3f %d %lld\n", dblOpen, lngPeak, dblClose, lngContacts, lngMembers);
    return 0;
}

// One child's printed line, in the same order. The counts start at -1, which no real book can
// give, so figures that were never filled in fail main's comparison.
struct ChildFigures
{
    double dblOpen = 0;
    double dblPeak = 0;
    double dblClose = 0;
    long long lngContacts = -1;
    long long lngMembers = -1;
};

// Starts one child, waits for it and fills objOut from its line. On failure objOut keeps what it
// had. Any program given as strProgram has to understand --child and print the same five fields.
bool RunOpen(const QString &strFile, bool blnTwoCores, ChildFigures &objOut, QString strProgram = QString())
{
    // Without a program given, this same executable is started again.
    if (strProgram.isEmpty())
        strProgram = QCoreApplication::applicationFilePath();
    QProcess objChild;
    QStringList colArguments{QStringLiteral("--child"), strFile};
    if (blnTwoCores) {
        // Both steps put words in front, so the result reads: taskset -c 0,1 program --child file.
        colArguments.prepend(strProgram);
        colArguments = QStringList{QStringLiteral("-c"), QStringLiteral("0,1")} + colArguments;
        objChild.start(QStringLiteral("taskset"), colArguments);
    } else {
        objChild.start(strProgram, colArguments);
    }
    // Waits at most ten minutes. This is also false when the program could not be started, for
    // instance when it does not exist.
    if (!objChild.waitForFinished(600000) || objChild.exitCode() != 0)
        return false;
    const QList<QByteArray> colFields = objChild.readAllStandardOutput().trimmed().split(' ');
    if (colFields.size() != 5)
        return false;
    objOut = {colFields[0].toDouble(), colFields[1].toDouble(), colFields[2].toDouble(), colFields[3].toLongLong(),
              colFields[4].toLongLong()};
    return true;
}

// One fresh python3 tokenising the file, timed inside it; -1 without python3.
double RunPython(const QString &strFile, long long &lngRows)
{
    // The clock starts after the imports, so starting the interpreter is not counted, but opening
    // the file is. Latin-1 has a character for every byte, so decoding cannot fail, and the empty
    // newline setting leaves line ends to the csv reader.
    static const char *const strScript = "import csv, sys, time\n"
                                         "t = time.perf_counter()\n"
                                         "c = 0\n"
                                         "with open(sys.argv[1], newline='', encoding='latin-1') as f:\n"
                                         "    for row in csv.reader(f):\n"
                                         "        c += 1\n"
                                         "print((time.perf_counter() - t) * 1000, c)\n";
    QProcess objPython;
    objPython.start(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(strScript), strFile});
    if (!objPython.waitForFinished(600000) || objPython.exitCode() != 0)
        return -1;
    const QList<QByteArray> colFields = objPython.readAllStandardOutput().trimmed().split(' ');
    // A field that is not there reads as 0 instead of failing, and main leaves out a time that is
    // not above 0.
    lngRows = colFields.value(1).toLongLong();
    return colFields.value(0).toDouble();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    // Checked before anything else is set up, so a child only opens the book it was given and
    // never starts children of its own.
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return RunChild(QString::fromLocal8Bit(argv[2]));
    // Each finished line goes out at once, even into a pipe or a file, so progress can be followed
    // during long runs.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int lngRuns = kDefaultRuns;
    QList<int> colSizes;
    QString strBaseline;
    // Flags and values are read in pairs. An unknown flag is passed over with its value, fewer
    // than 5 runs become 5, and --contacts may be repeated to add sizes.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--baseline") == 0)
            strBaseline = QString::fromLocal8Bit(argv[i + 1]);
        else if (qstrcmp(argv[i], "--runs") == 0)
            lngRuns = std::max(5, QByteArray(argv[i + 1]).toInt());
        else if (qstrcmp(argv[i], "--contacts") == 0)
            colSizes.append(std::clamp(QByteArray(argv[i + 1]).toInt(), 1, 1000000));
    }
    if (colSizes.isEmpty())
        colSizes = {100000, 1000000};
    // Without taskset the two-core runs of this build are left out and are not counted as wrong.
    const bool blnTaskset = !QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty();
    // A folder held in memory keeps disk speed out of the figures. It is removed with its files
    // when main returns.
    QTemporaryDir objShm(QStringLiteral("/dev/shm/bench-open-XXXXXX"));
    if (!objShm.isValid())
        return 1;
    std::printf("Open and close in a fresh process each run, files in /dev/shm; %d runs of each in turns, "
                "%d cores here (median, min, max)\n",
                lngRuns, QThread::idealThreadCount());
    bool blnRight = true;
    for (const int lngContacts : colSizes) {
        const QString strFile = objShm.filePath(QStringLiteral("book-%1.qpb").arg(lngContacts));
        const QByteArray bytFile = RealisticBook::FileBytes(lngContacts);
        QFile objFile(strFile);
        if (!objFile.open(QIODevice::WriteOnly) || objFile.write(bytFile) != bytFile.size())
            return 1;
        objFile.close();
        // The memberships the child should find, worked out from the bytes alone: two for each
        // line and one more for each semicolon, so 3 lines with 2 semicolons give 8. This holds
        // only while the generated file has one line a contact and no semicolons except between
        // groups.
        const long long lngMembers = bytFile.count('\n') * 2 + bytFile.count(';');
        BenchFigures objOpen, objPeak, objClose, objTwo, objPython, objRatio;
        BenchFigures objBaseOpen, objBaseTwo, objBaseClose, objBasePeak;
        // Starts at -1 for one round more than asked. That round is checked like the others but
        // not recorded.
        for (int i = -1; i < lngRuns; ++i) {
            // New in each round, so counts from an earlier round cannot hide a failed one.
            ChildFigures objAll, objPair;
            long long lngRows = 0;
            // A wrong count means the time is worth nothing, so the first one ends the rounds.
            if (!RunOpen(strFile, false, objAll) || objAll.lngContacts != lngContacts ||
                objAll.lngMembers != lngMembers) {
                std::printf("WRONG: the open of %d contacts read %lld contacts, %lld memberships (expected %lld)\n",
                            lngContacts, objAll.lngContacts, objAll.lngMembers, lngMembers);
                blnRight = false;
                break;
            }
            const bool blnPair = blnTaskset && RunOpen(strFile, true, objPair);
            if (blnTaskset && (!blnPair || objPair.lngContacts != lngContacts || objPair.lngMembers != lngMembers)) {
                std::printf("WRONG: the two-core open of %d contacts failed\n", lngContacts);
                blnRight = false;
                break;
            }
            // Python is only a comparison: when it is missing or fails, the round still counts.
            const double dblPython = RunPython(strFile, lngRows);
            ChildFigures objBase, objBasePair;
            if (!strBaseline.isEmpty() &&
                (!RunOpen(strFile, false, objBase, strBaseline) || !RunOpen(strFile, true, objBasePair, strBaseline) ||
                 objBase.lngContacts != lngContacts)) {
                std::printf("WRONG: the baseline's open of %d contacts failed\n", lngContacts);
                blnRight = false;
                break;
            }
            if (i < 0)
                continue; // a warm-up round, for the page cache and the shared libraries
            if (!strBaseline.isEmpty()) {
                objBaseOpen.Add(objBase.dblOpen);
                objBaseTwo.Add(objBasePair.dblOpen);
                objBaseClose.Add(objBase.dblClose);
                objBasePeak.Add(objBase.dblPeak / lngContacts);
            }
            // Recorded only once every open in the round has passed its checks.
            objOpen.Add(objAll.dblOpen);
            objPeak.Add(objAll.dblPeak / lngContacts);
            objClose.Add(objAll.dblClose);
            if (blnPair)
                objTwo.Add(objPair.dblOpen);
            if (dblPython > 0) {
                objPython.Add(dblPython);
                // Both times come from the same round, so a busy spell on the machine tends to
                // slow both. An open of 240 ms against 1200 ms gives 0.2.
                objRatio.Add(objAll.dblOpen / dblPython);
            }
        }
        // Leaves before printing, so no figures appear for a size that was read wrong, and later
        // sizes are not tried.
        if (!blnRight)
            break;
        std::printf("\n%d contacts, %.1f MB\n", lngContacts, bytFile.size() / 1e6);
        objOpen.Print("OpenPhoneBook, fresh process, all cores", lngContacts >= 1000000 ? 300 : 0);
        // Nothing was recorded when taskset is missing, so the row is left out. The Python rows
        // below follow the same rule.
        if (!objTwo.colMs.empty())
            objTwo.Print("OpenPhoneBook, fresh process, taskset -c 0,1", 0);
        if (!objPython.colMs.empty()) {
            objPython.Print("peer: Python csv.reader tokenising, fresh process", 0);
            objRatio.PrintRatio("open / Python, run by run", 0.3);
        }
        objPeak.PrintIn("peak resident growth of the open (VmHWM)", "bytes/contact", "<= 300");
        objClose.Print("close: destroy the opened book", lngContacts <= 100000 ? 30 : 0);
        if (!strBaseline.isEmpty()) {
            std::printf("  baseline: %s\n", qPrintable(strBaseline));
            objBaseOpen.Print("baseline open, all cores", 0);
            objBaseTwo.Print("baseline open, taskset -c 0,1", 0);
            objBasePeak.PrintIn("baseline peak resident growth", "bytes/contact", nullptr);
            objBaseClose.Print("baseline close", 0);
        }
    }
    std::printf("\nThe machine may be shared: read min and max beside the median.\n");
    return blnRight ? 0 : 1;
}
