// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Times what a user waits for with a large phone book, on files as users'
// look: opening it (beside Python's csv module tokenising the same file),
// the memory it takes, saving it synced to disk (beside a plain copy and
// sync), and the other operations on it. Run by hand on a Release build:
//   bench_phonebook [--runs N] [--contacts N] [--folder DIR]
// DIR is where the synced saves go (by default beside the program); it should
// be on a disk, not tmpfs. The exit code is 1 when a result is wrong.
#include "BenchFigures.h"
#include "RealisticBook.h"
#include "core/QSError.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <malloc.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Serves twice: as the ceiling for --contacts, and as the size of the extra file that the open is
// also timed on whatever --contacts says.
constexpr int kMillion = 1000000;

// What a file must read as.
struct Expected
{
    qint64 lngContacts = 0;
    qint64 lngMemberships = 0; // besides Everyone
};

// Every line names its groups in its last field, apart by semicolons; no
// other field has one.
Expected ExpectedOf(const QByteArray &bytFile)
{
    Expected objExpected;
    // Counts line feeds, so CR LF and LF files of the same contacts give the same number, and the
    // last line must end in one too. This lets one Expected serve the Windows-1252, UTF-8 and
    // LF-only files alike.
    objExpected.lngContacts = bytFile.count('\n');
    // A line with n groups has n - 1 semicolons, so lines plus semicolons gives the memberships.
    // Three lines naming 1, 2 and 3 groups hold 0 + 1 + 2 = 3 semicolons, and 3 + 3 = 6
    // memberships. The sum holds only while each contact has at least one group.
    objExpected.lngMemberships = objExpected.lngContacts + bytFile.count(';');
    return objExpected;
}

// Sums the sizes of the groups, so a contact in three groups counts three times. The group of all
// contacts is told apart by its address, not its name.
qint64 Memberships(const QSPhoneBook &objBook)
{
    qint64 lngMemberships = 0;
    for (const QSGroup *objGroup : objBook.Groups())
        if (objGroup != &objBook.AllContacts())
            lngMemberships += objGroup->Count();
    return lngMemberships;
}

// False, with the difference printed, when the book is not what the file holds.
bool Check(const QSPhoneBook &objBook, const Expected &objExpected, const char *strWhat)
{
    const qint64 lngMemberships = Memberships(objBook);
    // The book lists the group of all contacts among its groups, hence the + 1 on the number of
    // groups the file names.
    if (objBook.AllContacts().Count() == objExpected.lngContacts &&
        objBook.Groups().Count() == RealisticBook::kGroups + 1 && lngMemberships == objExpected.lngMemberships)
        return true;
    std::printf("WRONG: %s gave %d contacts, %d groups and %lld memberships; expected %lld, %d and %lld\n", strWhat,
                objBook.AllContacts().Count(), objBook.Groups().Count(), static_cast<long long>(lngMemberships),
                static_cast<long long>(objExpected.lngContacts), RealisticBook::kGroups + 1,
                static_cast<long long>(objExpected.lngMemberships));
    return false;
}

// Runs the action once and returns the wall-clock time in milliseconds with a fraction: 2,500,000
// ns gives 2.5. Callers pass lambdas that capture by reference, so what the action works out is
// there for them afterwards. An exception from the action passes straight through and no time is
// returned.
template <typename Action> double TimeMs(Action fnAction)
{
    QElapsedTimer objTimer;
    objTimer.start();
    fnAction();
    return static_cast<double>(objTimer.nsecsElapsed()) / 1e6;
}

void PrintRate(BenchFigures &objFigures, qint64 lngContacts)
{
    // The empty string fills the label column, so the rate lines up under the figures. The median
    // is in milliseconds: 100,000 contacts in 40 ms is 100,000 / 0.04 / 1e6 = 2.50. Runs must have
    // been added to the figures before this is called.
    std::printf("  %-58s %.2f M contacts/s at the median\n", "", lngContacts / (objFigures.Median() / 1000.0) / 1e6);
}

bool WriteBytes(const QString &strPath, const QByteArray &bytText)
{
    QFile objFile(strPath);
    // WriteOnly empties a file that is already there. The flush hands Qt's buffer to the kernel,
    // so a write that fails at that point also returns false; it does not sync to disk.
    return objFile.open(QIODevice::WriteOnly) && objFile.write(bytText) == bytText.size() && objFile.flush();
}

QByteArray ReadBytes(const QString &strPath)
{
    QFile objFile(strPath);
    // A file that cannot be opened gives the same empty array as an empty file, so callers that
    // care have to notice it from the contents.
    return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
}

QString FileSystemName(const QString &strFolder)
{
    struct statfs objStat = {};
    if (statfs(QFile::encodeName(strFolder).constData(), &objStat) != 0)
        return QStringLiteral("unknown");
    // The file system's magic number is compared unsigned, since one such as 0x9123683E would turn
    // negative where f_type is a signed 32-bit type. ext2, ext3 and ext4 share a single number and
    // cannot be told apart here.
    switch (static_cast<unsigned long>(objStat.f_type)) {
    case 0xEF53: return QStringLiteral("ext2/3/4");
    case 0x01021994: return QStringLiteral("tmpfs");
    case 0x9123683E: return QStringLiteral("btrfs");
    case 0x58465342: return QStringLiteral("xfs");
    case 0x794C7630: return QStringLiteral("overlayfs");
    case 0xF2F52010: return QStringLiteral("f2fs");
    case 0x2FC12FC1: return QStringLiteral("zfs");
    case 0x6969: return QStringLiteral("nfs");
    default: return QStringLiteral("type 0x%1").arg(static_cast<unsigned long>(objStat.f_type), 0, 16);
    }
}

// Python's csv module reading the file into rows, timed inside Python, one
// warm-up run left out. Empty when there is no python3; lngRows is what the
// last run counted.
BenchFigures PythonTokenises(const QString &strPath, int lngRuns, const char *strEncoding, qint64 &lngRows)
{
    // Each counted run prints one line, milliseconds and rows, such as "41.7 100000". The clock
    // starts after the interpreter is up and csv is imported, so neither is in the figure. With
    // -c, sys.argv[0] is "-c" itself and the path comes at index 1. The newline='' leaves the line
    // ends to the csv module.
    static const char *const strScript = "import csv, sys, time\n"
                                         "p, n, enc = sys.argv[1], int(sys.argv[2]), sys.argv[3]\n"
                                         "for i in range(n + 1):\n"
                                         "    t = time.perf_counter()\n"
                                         "    c = 0\n"
                                         "    with open(p, newline='', encoding=enc) as f:\n"
                                         "        for row in csv.reader(f):\n"
                                         "            c += 1\n"
                                         "    ms = (time.perf_counter() - t) * 1000\n"
                                         "    if i:\n"
                                         "        print(ms, c)\n";
    BenchFigures objFigures;
    QProcess objPython;
    objPython.start(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(strScript), strPath,
                                                QString::number(lngRuns), QLatin1String(strEncoding)});
    // The wait is up to ten minutes for all runs together, and it also fails when python3 could
    // not be started. In each of these cases the figures stay empty and lngRows keeps the caller's
    // value.
    if (!objPython.waitForFinished(600000) || objPython.exitCode() != 0)
        return objFigures;
    for (const QByteArray &bytLine : objPython.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> colFields = bytLine.split(' ');
        // The output ends in a line feed, so the split leaves an empty last piece with a single
        // field, which is passed over here.
        if (colFields.size() != 2)
            continue;
        objFigures.Add(colFields[0].toDouble());
        lngRows = colFields[1].toLongLong();
    }
    return objFigures;
}

// Opens the file lngRuns times after one warm-up; false when an open read
// the file wrong. Also times throwing the opened book away.
bool TimeOpen(const QString &strPath, const Expected &objExpected, int lngRuns, BenchFigures &objOpen,
              BenchFigures *objDestroy)
{
    // Goes round lngRuns + 1 times, with i = 0 as the warm-up. That round is checked like the
    // others, but its times are dropped.
    for (int i = 0; i <= lngRuns; ++i) {
        // Each round gets a new book, held by pointer so that reset() can run and time the
        // destructor on its own. The check sits between the two timings and is in neither.
        auto objBook = std::make_unique<QSPhoneBook>();
        const double dblMs = TimeMs([&] { objBook->OpenPhoneBook(strPath); });
        if (!Check(*objBook, objExpected, qPrintable(QStringLiteral("opening ") + strPath)))
            return false;
        const double dblGone = TimeMs([&] { objBook.reset(); });
        if (i == 0)
            continue;
        objOpen.Add(dblMs);
        if (objDestroy)
            objDestroy->Add(dblGone);
    }
    return true;
}

// The open beside Python's tokenising of the same file, with the ratio.
bool OpenBesidePython(const char *strWhat, const QString &strPath, const Expected &objExpected, int lngRuns,
                      const char *strEncoding, double dblGoalMs, BenchFigures *objDestroy)
{
    BenchFigures objOpen;
    if (!TimeOpen(strPath, objExpected, lngRuns, objOpen, objDestroy))
        return false;
    objOpen.Print(strWhat, dblGoalMs);
    PrintRate(objOpen, objExpected.lngContacts);
    // The row count is only a cross-check on the peer: a number other than the expected one is
    // printed but does not make the run fail.
    qint64 lngRows = 0;
    BenchFigures objPython = PythonTokenises(strPath, lngRuns, strEncoding, lngRows);
    // A machine without python3 still gives a valid measurement of the open, so this counts as
    // success and only the ratio is left out.
    if (objPython.colMs.empty()) {
        std::printf("  (python3 could not be run: no peer figure)\n");
        return true;
    }
    // Kept in a variable because constData() points into it and must stay valid through the Print
    // call.
    const QByteArray strPeer = QByteArray("  peer: Python csv.reader over it, ") + strEncoding;
    objPython.Print(strPeer.constData(), 0);
    if (lngRows != objExpected.lngContacts)
        std::printf("  (Python read %lld rows)\n", static_cast<long long>(lngRows));
    BenchFigures::PrintRatio("  open / Python tokenising", objOpen.Median(), objPython.Median(), "<= 0.50");
    return true;
}

// The peak and the resident size a line "VmHWM:" or "VmRSS:" gives, in bytes.
struct Resident
{
    long long lngPeak = 0;
    long long lngNow = 0;
};

// Reads this process's own figures from /proc. A field that is not found stays 0.
Resident ReadResident()
{
    Resident objResident;
    const QByteArray bytStatus = ReadBytes(QStringLiteral("/proc/self/status"));
    for (const QByteArray &bytLine : bytStatus.split('\n')) {
        // simplified() turns the tabs and runs of spaces into single spaces, so "VmRSS:   51200
        // kB" splits into name, number and unit. The kernel's kB are 1024 bytes: 51200 becomes
        // 52,428,800.
        const QList<QByteArray> colFields = bytLine.simplified().split(' ');
        if (colFields.size() < 2)
            continue;
        if (colFields[0] == "VmHWM:")
            objResident.lngPeak = colFields[1].toLongLong() * 1024;
        else if (colFields[0] == "VmRSS:")
            objResident.lngNow = colFields[1].toLongLong() * 1024;
    }
    return objResident;
}

// What one open adds to a process's peak and resident size, measured in a
// child so nothing from earlier runs is reused: the heap freed before is
// handed back, and the peak is reset to the resident size before the open.
struct Growth
{
    // These sizes are differences in bytes from a reading taken just before the open, not totals
    // of the process.
    long long lngPeak = 0;
    long long lngResident = 0;
    long long lngTrimmed = 0; // the same once the freed heap is handed back
    // The open's time on memory the process never used, as at start-up:
    // every page is new to the kernel, which the runs above do not pay.
    double dblMs = 0;
    // Stays false when the child could not be started or did not report back, so a default Growth
    // reads as a failed measurement.
    bool blnRight = false;
    // When false, the peak before the open may be an old, higher one, and lngPeak comes out too
    // small.
    bool blnPeakReset = false;
};

// Forks, opens the book in the child and gets the result back through a pipe as the raw bytes of a
// Growth. That works because both sides are the same program and the struct holds only plain
// numbers and flags; a pointer or a Qt string in it would mean nothing to the parent.
Growth MeasureOpenInChild(const QString &strPath, const Expected &objExpected)
{
    Growth objGrowth;
    int arrPipe[2];
    if (pipe(arrPipe) != 0)
        return objGrowth;
    // The child inherits a copy of stdout's buffer, so text still waiting in it would be printed
    // by both processes.
    std::fflush(stdout);
    const pid_t lngChild = fork();
    if (lngChild == 0) {
        close(arrPipe[0]);
        Growth objChild;
        // Comes before the peak reset and the first reading: freed memory still resident from the
        // parent's work would be reused by the open and hide part of its growth.
        malloc_trim(0);
        const int lngClear = open("/proc/self/clear_refs", O_WRONLY);
        // Has to follow the trim, as the peak drops to whatever is resident at this moment.
        // Failure is recorded and not fatal, because the resident sizes and the time still hold.
        objChild.blnPeakReset = lngClear >= 0 && write(lngClear, "5", 1) == 1;
        if (lngClear >= 0)
            close(lngClear);
        // The baseline for the three differences below. What the child inherited and still holds
        // is in this reading and in the later ones, so it cancels out.
        const Resident objBefore = ReadResident();
        {
            QSPhoneBook objBook;
            // A QSError must not leave the child's branch. It would unwind into the child's copy
            // of main, where the temporary folder objects would be destroyed and remove folders
            // the parent is still using.
            try {
                objChild.dblMs = TimeMs([&] { objBook.OpenPhoneBook(strPath); });
                objChild.blnRight = Check(objBook, objExpected, "opening in the memory measure");
            } catch (const QSError &objError) {
                std::printf("WRONG: %s\n", objError.what());
            }
            // Read while the book is still open, since the growth is meant to include what it
            // holds.
            const Resident objAfter = ReadResident();
            objChild.lngPeak = objAfter.lngPeak - objBefore.lngPeak;
            objChild.lngResident = objAfter.lngNow - objBefore.lngNow;
            // The second trim gives back what the open used only in passing, so the next reading
            // is closer to what the book itself occupies.
            malloc_trim(0);
            objChild.lngTrimmed = ReadResident().lngNow - objBefore.lngNow;
            objBook.ClosePhoneBook();
        }
        // _exit neither flushes stdio nor runs destructors or exit handlers. That protects what
        // was copied from the parent, but a message printed by Check would be lost without this
        // flush.
        std::fflush(stdout);
        // A Growth is a few dozen bytes, well within what a pipe takes in one piece, so one write
        // here pairs with one read in the parent.
        const bool blnSent = write(arrPipe[1], &objChild, sizeof objChild) == sizeof objChild;
        _exit(blnSent ? 0 : 1);
    }
    // Must come before the read. While the parent holds a write end of its own, a child that died
    // without reporting would leave the read waiting for ever; with it closed, the read returns 0.
    close(arrPipe[1]);
    if (lngChild > 0) {
        // A short read could leave the struct half filled, so it is put back to the defaults,
        // where blnRight is false.
        if (read(arrPipe[0], &objGrowth, sizeof objGrowth) != sizeof objGrowth)
            objGrowth = Growth();
        int lngStatus = 0;
        // Collects the finished child so that it does not linger as a zombie, and so that the next
        // measurement starts after this process has ended.
        waitpid(lngChild, &lngStatus, 0);
    }
    close(arrPipe[0]);
    return objGrowth;
}

// A plain copy of the file into the folder, synced: what the save is compared with.
double CopyAndSyncMs(const QString &strFrom, const QString &strTo)
{
    // Reading the source is inside the timed part, as it is in the cp that the save is also
    // compared with.
    return TimeMs([&] {
        const QByteArray bytText = ReadBytes(strFrom);
        // Uses the POSIX calls because fsync needs a file descriptor. O_TRUNC lets each run write
        // over the copy of the run before.
        const int lngFile = open(QFile::encodeName(strTo).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (lngFile < 0)
            return;
        const bool blnWritten = write(lngFile, bytText.constData(), bytText.size()) == bytText.size();
        // Without the fsync the time would cover little more than a copy into the page cache, and
        // would not compare with a save that waits for the disk.
        if (!blnWritten || fsync(lngFile) != 0)
            std::printf("  (the peer copy failed)\n");
        close(lngFile);
    });
}

} // namespace

// The sections depend on their order. The generated file feeds the opens and the memory measure,
// the save section leaves saved.qpb on disk for the backup, and the backup is the book that is
// exported and searched. A wrong result ends the run with 1, as the later figures would rest on
// it.
int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    // Line buffering makes each line appear as it is printed even when the output goes to a file
    // or a pipe, which is useful in a run this long.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int lngRuns = 7;
    int lngContacts = 100000;
    QString strDiskFolder = QCoreApplication::applicationDirPath();
    // The bound i + 1 < argc guarantees a value after each option, so an option given last is
    // ignored. Values are looked at as options too, which does no harm as "9" matches none. Text
    // that is not a number reads as 0, which becomes 1 contact, or the minimum of 5 runs.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0)
            lngRuns = QByteArray(argv[i + 1]).toInt();
        else if (qstrcmp(argv[i], "--contacts") == 0)
            lngContacts = std::clamp(QByteArray(argv[i + 1]).toInt(), 1, kMillion);
        else if (qstrcmp(argv[i], "--folder") == 0)
            strDiskFolder = QString::fromLocal8Bit(argv[i + 1]);
    }
    // A median of fewer runs says little on a shared machine.
    lngRuns = std::max(lngRuns, 5);

    if (!RealisticBook::LoadCountries(QStringLiteral(QS_SOURCE_DIR "/data/countries.csv")))
        return 1;

    bool blnRight = true;
    try {
        // Both folders are removed with their contents when these objects go out of scope, on the
        // early returns and on an exception as well.
        QTemporaryDir objShm(QStringLiteral("/dev/shm/bench-phonebook-XXXXXX"));
        QTemporaryDir objDisk(strDiskFolder + QStringLiteral("/bench-phonebook-XXXXXX"));
        if (!objShm.isValid() || !objDisk.isValid()) {
            std::printf("WRONG: no work folder in /dev/shm or %s\n", qPrintable(strDiskFolder));
            return 1;
        }

        const QByteArray bytFile = RealisticBook::FileBytes(lngContacts);
        // Recoding the names or the line ends changes neither the lines nor the semicolons, so
        // this one value is also right for the UTF-8 and LF-only files.
        const Expected objExpected = ExpectedOf(bytFile);
        const QString strFile = objShm.filePath(QStringLiteral("book.qpb"));
        const QString strUtf8 = objShm.filePath(QStringLiteral("utf8.qpb"));
        const QString strLfOnly = objShm.filePath(QStringLiteral("lf-only.qpb"));
        const QString strMillion = objShm.filePath(QStringLiteral("million.qpb"));
        // Every accented letter of the file is in Latin-1, where Windows-1252
        // and Latin-1 agree.
        if (!WriteBytes(strFile, bytFile) || !WriteBytes(strUtf8, QString::fromLatin1(bytFile).toUtf8()) ||
            !WriteBytes(strLfOnly, QByteArray(bytFile).replace("\r\n", "\n"))) {
            std::printf("WRONG: the files could not be written\n");
            return 1;
        }
        std::printf("%d contacts in %d groups, %.2f memberships a contact besides Everyone, %.1f MB, %.1f bytes a "
                    "line; %d runs each (median, min, max)\n",
                    lngContacts, RealisticBook::kGroups,
                    double(objExpected.lngMemberships) / double(objExpected.lngContacts), bytFile.size() / 1e6,
                    double(bytFile.size()) / double(lngContacts), lngRuns);
        // At 2.5 M contacts a second.
        const double dblOpenGoal = lngContacts / 2500.0;

        std::printf("\nOpen (files in /dev/shm, so the page cache is warm for both)\n");
        BenchFigures objDestroy;
        // The && skips the remaining opens once one has read its file wrong. Only this call
        // collects the destroy times, so they come from a single file.
        blnRight = blnRight && OpenBesidePython("OpenPhoneBook, Windows-1252, CR LF", strFile, objExpected, lngRuns,
                                                "latin-1", dblOpenGoal, &objDestroy);
        blnRight = blnRight && OpenBesidePython("OpenPhoneBook, UTF-8 names, CR LF", strUtf8, objExpected, lngRuns,
                                                "utf-8", dblOpenGoal, nullptr);
        blnRight = blnRight && OpenBesidePython("OpenPhoneBook, Windows-1252, LF only", strLfOnly, objExpected, lngRuns,
                                                "latin-1", dblOpenGoal, nullptr);
        objDestroy.Print("destroy an opened phone book (closing it)", 0);
        {
            // The block frees the million-contact text at its end, before the memory section forks
            // children that would inherit it.
            const QByteArray bytMillion = RealisticBook::FileBytes(kMillion);
            const Expected objMillion = ExpectedOf(bytMillion);
            if (!WriteBytes(strMillion, bytMillion)) {
                std::printf("WRONG: the file of a million contacts could not be written\n");
                return 1;
            }
            // The goal of 400 ms is the same rate as above: 1,000,000 / 2500.
            blnRight = blnRight && OpenBesidePython("OpenPhoneBook, 1,000,000 contacts", strMillion, objMillion,
                                                    lngRuns, "latin-1", 400, nullptr);
            // Files in /dev/shm take up memory, so this one goes as soon as it has been timed.
            QFile::remove(strMillion);
        }
        if (!blnRight)
            return 1;

        std::printf("\nMemory of an opened phone book (a child process for each run)\n");
        {
            BenchFigures objPeak, objResident, objTrimmed, objFresh;
            bool blnPeakReset = true;
            // There is no warm-up round here: each run is a new child, and the cost of first use
            // is part of what is measured.
            for (int i = 0; i < lngRuns; ++i) {
                const Growth objGrowth = MeasureOpenInChild(strFile, objExpected);
                if (!objGrowth.blnRight) {
                    std::printf("WRONG: the open in the memory measure failed\n");
                    return 1;
                }
                // One failed reset is enough to mark the whole series as doubtful.
                blnPeakReset = blnPeakReset && objGrowth.blnPeakReset;
                // Spread over the contacts, a growth of 25,000,000 bytes for 100,000 contacts is
                // 250 bytes each, within the goal of 300.
                objPeak.Add(double(objGrowth.lngPeak) / lngContacts);
                objResident.Add(double(objGrowth.lngResident) / lngContacts);
                objTrimmed.Add(double(objGrowth.lngTrimmed) / lngContacts);
                objFresh.Add(objGrowth.dblMs);
            }
            if (!blnPeakReset)
                std::printf("  (the peak could not be reset: the growth below may be too small)\n");
            objPeak.PrintIn("peak resident growth (VmHWM) of the open", "bytes/contact", "<= 300");
            objResident.PrintIn("resident growth after the open (VmRSS)", "bytes/contact", nullptr);
            objTrimmed.PrintIn("the same after malloc_trim (what the book keeps)", "bytes/contact", nullptr);
            objFresh.Print("OpenPhoneBook on fresh memory (as at start-up)", 0);
        }

        std::printf("\nSave, synced (SavePhoneBook writes a temporary file, syncs it and renames it)\n");
        for (const QString &strFolder : {objDisk.path(), objShm.path()}) {
            const bool blnDisk = strFolder == objDisk.path();
            std::printf(" in %s (%s)%s\n", qPrintable(strFolder), qPrintable(FileSystemName(strFolder)),
                        blnDisk ? "" : ", for comparison");
            // The copy in the disk folder outlives this loop and is opened again for the backup.
            const QString strSaved = QDir(strFolder).filePath(QStringLiteral("saved.qpb"));
            if (!WriteBytes(strSaved, bytFile))
                return 1;
            BenchFigures objSave, objPeer, objShell;
            {
                // The block ends the book's life before the peers start to read the file it saved.
                QSPhoneBook objBook;
                objBook.OpenPhoneBook(strSaved);
                if (!Check(objBook, objExpected, "opening the file to save"))
                    return 1;
                objBook.SavePhoneBook(); // the first save may differ from the file read
                for (int i = 0; i < lngRuns; ++i)
                    objSave.Add(TimeMs([&] { objBook.SavePhoneBook(); }));
            }
            const QString strCopy = QDir(strFolder).filePath(QStringLiteral("copy.qpb"));
            for (int i = 0; i < lngRuns; ++i) {
                // The source is the file as saved, not as generated, so the peers copy the same
                // bytes that a save writes.
                objPeer.Add(CopyAndSyncMs(strSaved, strCopy));
                objShell.Add(TimeMs([&] {
                    // The two paths follow the script as $0 and $1 and are quoted there, so spaces
                    // or special characters in a folder name are not interpreted by the shell. The
                    // time includes starting sh, cp and sync.
                    QProcess::execute(
                        QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("cp \"$0\" \"$1\" && sync \"$1\""), strSaved, strCopy});
                }));
            }
            // The goal is 3000 contacts a millisecond, about 33 ms for 100,000, and is set only
            // for the folder on disk.
            objSave.Print("SavePhoneBook", blnDisk ? lngContacts / 3000.0 : 0);
            PrintRate(objSave, lngContacts);
            objPeer.Print("peer: read the file, write a copy, fsync it (C++)", 0);
            objShell.Print("peer: sh -c 'cp saved copy && sync copy'", 0);
            BenchFigures::PrintRatio("  save / C++ copy and fsync", objSave.Median(), objPeer.Median(), nullptr);
            BenchFigures::PrintRatio("  save / sh cp && sync", objSave.Median(), objShell.Median(), nullptr);
            // A new book, so the check sees what is in the file and not what the saving book had
            // in memory.
            QSPhoneBook objReadBack;
            objReadBack.OpenPhoneBook(strSaved);
            if (!Check(objReadBack, objExpected, "reading the saved file back"))
                return 1;
        }
        {
            QSPhoneBook objBook;
            const QString strSaved = objDisk.filePath(QStringLiteral("saved.qpb"));
            objBook.OpenPhoneBook(strSaved);
            const QString strBackup = objDisk.filePath(QStringLiteral("backup.qpb"));
            BenchFigures objBackup, objExport;
            for (int i = 0; i < lngRuns; ++i)
                objBackup.Add(TimeMs([&] { objBook.Backup(strBackup); }));
            objBackup.Print("Backup, on disk", 0);
            objBook.ClosePhoneBook();
            // This book stays open to the end of the block, and the export and the searches below
            // all work on it.
            QSPhoneBook objReadBack;
            objReadBack.OpenPhoneBook(strBackup);
            if (!Check(objReadBack, objExpected, "reading the backup back"))
                return 1;

            std::printf("\nOther operations on the opened book\n");
            const QString strExport = objDisk.filePath(QStringLiteral("export.csv"));
            for (int i = 0; i < lngRuns; ++i)
                objExport.Add(TimeMs([&] { objReadBack.Export(strExport); }));
            objExport.Print("Export, on disk", 0);
            // An export has five lines more than there are contacts: 100,005 line feeds for
            // 100,000 contacts.
            if (ReadBytes(strExport).count('\n') != lngContacts + 5) {
                std::printf("WRONG: the export has %lld lines\n",
                            static_cast<long long>(ReadBytes(strExport).count('\n')));
                return 1;
            }

            // The file's own lines are text ParseContacts takes (name, code,
            // mobile, groups), as pasted or imported.
            const QString strText = QString::fromLatin1(bytFile);
            BenchFigures objParse;
            for (int i = 0; i < lngRuns; ++i) {
                // A new book for each run, as contacts parsed into the same one again would add to
                // those of the run before and the check would no longer fit.
                QSPhoneBook objParsed;
                objParse.Add(TimeMs([&] { objParsed.ParseContacts(strText); }));
                if (!Check(objParsed, objExpected, "ParseContacts"))
                    return 1;
            }
            objParse.Print("ParseContacts of the file's text", 0);
            PrintRate(objParse, lngContacts);

            for (const char *strSearch : {"smith", "Chloé", "07700", "7700123", "+4477001", "zzz"}) {
                // The literals are UTF-8 in the source, which matters for the accented letter in
                // "Chloé".
                const QString strFind = QString::fromUtf8(strSearch);
                BenchFigures objMatch, objRows;
                int lngHits = 0;
                int lngRowHits = 0;
                for (int i = 0; i < lngRuns; ++i) {
                    objMatch.Add(TimeMs([&] {
                        // Set back inside the timed action, since it runs lngRuns times and the
                        // hits would otherwise add up over the runs.
                        lngHits = 0;
                        for (const QSContactPtr &objContact : objReadBack.AllContacts())
                            lngHits += objContact->Match(strFind, false) ? 1 : 0;
                    }));
                    objRows.Add(TimeMs([&] {
                        lngRowHits = static_cast<int>(objReadBack.AllContacts().MatchingRows(strFind, false).size());
                    }));
                }
                // Testing each contact with Match and asking the group for its matching rows must
                // find the same number; the counts compared are those of the last run.
                if (lngHits != lngRowHits) {
                    std::printf("WRONG: \"%s\": Match found %d, MatchingRows %d\n", strSearch, lngHits, lngRowHits);
                    return 1;
                }
                // Padded here by letters, as the printer pads by bytes.
                const QByteArray strMatch = QStringLiteral("Match \"%1\" over every contact, %2 hits")
                                                .arg(strFind)
                                                .arg(lngHits)
                                                .leftJustified(58)
                                                .toUtf8();
                objMatch.Print(strMatch.constData(), 0);
                const QByteArray strRows =
                    QStringLiteral("MatchingRows \"%1\"").arg(strFind).leftJustified(58).toUtf8();
                objRows.Print(strRows.constData(), 0);
            }

            // Every other contact destroyed one by one, as a delete of a large
            // selection does: each leaves Everyone and its groups.
            BenchFigures objHalf;
            const QString strCopy = objDisk.filePath(QStringLiteral("halved.qpb"));
            if (!WriteBytes(strCopy, bytFile))
                return 1;
            for (int i = 0; i < lngRuns; ++i) {
                QSPhoneBook objCopy;
                // The deletes use up the book, so each run opens the file again, outside the timed
                // part.
                objCopy.OpenPhoneBook(strCopy);
                // A copy of the list, not a reference: destroying contacts changes the group, so
                // those to go are picked out beforehand.
                const std::vector<QSContactPtr> colContacts = objCopy.AllContacts().Contacts();
                std::vector<QSContactPtr> colDoomed;
                // Takes indexes 0, 2, 4 and so on, which is the larger half when the number is
                // odd: 3 of 5 contacts. The label below works out the same number as 5 - 5 / 2 =
                // 3.
                for (size_t k = 0; k < colContacts.size(); k += 2)
                    colDoomed.push_back(colContacts[k]);
                objHalf.Add(TimeMs([&] {
                    for (const QSContactPtr &objContact : colDoomed)
                        objContact->Destroy();
                }));
                if (objCopy.AllContacts().Count() != lngContacts - static_cast<int>(colDoomed.size())) {
                    std::printf("WRONG: the deletes left %d contacts\n", objCopy.AllContacts().Count());
                    return 1;
                }
            }
            objHalf.Print(qPrintable(QStringLiteral("Destroy every other contact (%1 of %2)")
                                         .arg(lngContacts - lngContacts / 2)
                                         .arg(lngContacts)),
                          0);
        }
    } catch (const QSError &objError) {
        // A QSError thrown by an operation in the sections above ends up here, so a failed open or
        // save also ends the run with exit code 1.
        std::printf("WRONG: %s\n", objError.what());
        return 1;
    }
    std::printf("\nThe machine may be shared: read min and max beside the median.\n");
    return blnRight ? 0 : 1;
}
