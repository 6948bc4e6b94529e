// Times the phone book on 100,000 contacts in 20 groups (3 memberships each on
// average) and prints the figures. Run by hand on a Release build.
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kContacts = 100000;
constexpr int kGroups = 20;

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

long RssBytes()
{
    QFile objFile(QStringLiteral("/proc/self/statm"));
    if (!objFile.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> colFields = objFile.readAll().split(' ');
    return colFields.size() > 1 ? colFields[1].toLong() * 4096 : 0;
}

const char *const kFirst[] = {"Anna", "Bob", "Chloé", "David", "Emma", "Farid", "Grace", "Hugo", "Ines", "Jo"};
const char *const kLast[] = {"Smith", "Jones", "Martin", "Dubois", "Novak", "Rossi", "Khan", "Berg", "Silva", "Lee"};

QString Name(int i)
{
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromUtf8(kFirst[i % 10]), QString::fromUtf8(kLast[(i / 10) % 10]))
        .arg(i);
}

QString Mobile(int i)
{
    // Half typed with a space, half without: both are common.
    const QString strDigits = QStringLiteral("%1").arg(900000 + i % 100000, 6, 10, QLatin1Char('0'));
    return i % 2 ? QStringLiteral("07700 ") + strDigits : QStringLiteral("07700") + strDigits;
}

template <typename Action> double TimeMs(Action fnAction)
{
    QElapsedTimer objTimer;
    objTimer.start();
    fnAction();
    return static_cast<double>(objTimer.nsecsElapsed()) / 1e6;
}

// Median, fastest and slowest of lngRuns timings.
template <typename Action> void ReportRuns(const char *strWhat, int lngRuns, Action fnAction)
{
    std::vector<double> colMs;
    for (int i = 0; i < lngRuns; ++i)
        colMs.push_back(fnAction());
    std::sort(colMs.begin(), colMs.end());
    std::printf("%-34s median %9.2f ms  min %9.2f  max %9.2f  (%d runs)\n", strWhat, colMs[colMs.size() / 2],
                colMs.front(), colMs.back(), lngRuns);
}

void Report(const char *strWhat, double dblMs, int lngCount)
{
    std::printf("%-34s %9.2f ms  %12.0f contacts/s\n", strWhat, dblMs, lngCount / (dblMs / 1000.0));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    for (qint16 intCode : {44, 33, 1, 353, 49, 34, 39, 31, 32, 41, 43, 45, 46, 47, 48, 351, 352, 354, 358, 7})
        gCountries.Add(QStringLiteral("Country %1").arg(intCode), intCode, true);

    // Names, numbers and group choices made up front, so only the model's
    // own memory is counted below.
    std::vector<QString> colNames;
    std::vector<QString> colMobiles;
    std::vector<std::vector<int>> colMemberships;
    QRandomGenerator objRandom(20261218);
    for (int i = 0; i < kContacts; ++i) {
        colNames.push_back(Name(i));
        colMobiles.push_back(Mobile(i));
        std::vector<int> colChosen;
        const int lngCount = static_cast<int>(objRandom.bounded(7)); // 0 to 6: 3 on average
        while (static_cast<int>(colChosen.size()) < lngCount) {
            const int lngGroup = static_cast<int>(objRandom.bounded(kGroups));
            if (std::find(colChosen.begin(), colChosen.end(), lngGroup) == colChosen.end())
                colChosen.push_back(lngGroup);
        }
        colMemberships.push_back(colChosen);
    }

    QTemporaryDir objFolder(QFileInfo(QStringLiteral("/dev/shm")).isDir()
                                ? QStringLiteral("/dev/shm/bench-XXXXXX")
                                : QDir::tempPath() + QStringLiteral("/bench-XXXXXX"));
    const QString strFile = objFolder.filePath(QStringLiteral("bench.qpb"));

    const size_t lngHeapBefore = HeapInUse();
    const long lngRssBefore = RssBytes();
    auto objBook = std::make_unique<QSPhoneBook>();
    const double dblBuild = TimeMs([&] {
        std::vector<QSGroupPtr> colGroups;
        for (int g = 0; g < kGroups; ++g)
            colGroups.push_back(objBook->Groups().CreateGroup(QStringLiteral("Group %1").arg(g)));
        for (int i = 0; i < kContacts; ++i) {
            const QSContactPtr objContact = QSContact::Create();
            objContact->SetName(colNames[i]);
            objContact->SetUserMobile(colMobiles[i]);
            objBook->AllContacts().Add(*objContact);
            for (int g : colMemberships[i])
                colGroups[g]->Add(*objContact);
        }
    });
    const size_t lngHeapAfter = HeapInUse();
    const long lngRssAfter = RssBytes();
    qint64 lngMemberships = 0;
    for (const QSGroup *objGroup : objBook->Groups())
        lngMemberships += objGroup->Count();
    std::printf("%d contacts, %d groups, %.2f memberships per contact besides Everyone\n", kContacts, kGroups,
                double(lngMemberships - kContacts) / kContacts);
    Report("build through the API", dblBuild, kContacts);
    std::printf("%-34s %9.1f bytes/contact (heap), %.1f (RSS)\n", "memory (names shared with caller)",
                double(lngHeapAfter - lngHeapBefore) / kContacts, double(lngRssAfter - lngRssBefore) / kContacts);

    const double dblFirstSave = TimeMs([&] { objBook->OpenPhoneBook(strFile); });
    Report("SavePhoneBook (new file)", dblFirstSave, kContacts);
    double dblSave = 1e9;
    for (int i = 0; i < 3; ++i)
        dblSave = std::min(dblSave, TimeMs([&] { objBook->SavePhoneBook(); }));
    Report("SavePhoneBook (best of 3)", dblSave, kContacts);
    std::printf("%-34s %9.2f MB\n", "file size", QFile(strFile).size() / 1e6);
    {
        // The same on a disk folder, where the data is synced before the
        // rename (tmpfs above makes that sync free).
        QTemporaryDir objDisk(QDir::homePath() + QStringLiteral("/.bench-XXXXXX"));
        QSPhoneBook objCopy;
        objCopy.Import(*objBook, nullptr);
        objCopy.OpenPhoneBook(objDisk.filePath(QStringLiteral("bench.qpb")));
        Report("SavePhoneBook on disk, with sync", TimeMs([&] { objCopy.SavePhoneBook(); }), kContacts);
    }
    const QString strBackup = objFolder.filePath(QStringLiteral("backup.qpb"));
    Report("Backup", TimeMs([&] { objBook->Backup(strBackup); }), kContacts);

    double dblOpen = 1e9;
    for (int i = 0; i < 3; ++i) {
        QSPhoneBook objOther;
        dblOpen = std::min(dblOpen, TimeMs([&] { objOther.OpenPhoneBook(strBackup); }));
        if (objOther.AllContacts().Count() != kContacts || objOther.Groups().Count() != kGroups + 1) {
            std::printf("open read %d contacts and %d groups\n", objOther.AllContacts().Count(),
                        objOther.Groups().Count());
            return 1;
        }
    }
    Report("OpenPhoneBook (best of 3)", dblOpen, kContacts);
    {
        // The same file with LF line ends alone, as a copy edited on Linux
        // may have them: a line end found by a search to the end of the text
        // would make this quadratic.
        QFile objIn(strBackup);
        if (!objIn.open(QIODevice::ReadOnly))
            return 1;
        QByteArray bytText = objIn.readAll();
        const QString strLfOnly = objFolder.filePath(QStringLiteral("lf-only.qpb"));
        QFile objOut(strLfOnly);
        if (!objOut.open(QIODevice::WriteOnly) || objOut.write(bytText.replace("\r\n", "\n")) != bytText.size())
            return 1;
        objOut.close();
        for (const QString &strPath : {strBackup, strLfOnly}) {
            bool blnRight = true;
            ReportRuns(strPath == strBackup ? "OpenPhoneBook, CR LF" : "OpenPhoneBook, LF only", 5, [&] {
                QSPhoneBook objOther;
                const double dblMs = TimeMs([&] { objOther.OpenPhoneBook(strPath); });
                blnRight = blnRight && objOther.AllContacts().Count() == kContacts;
                return dblMs;
            });
            if (!blnRight) {
                std::printf("open of %s did not read every contact\n", qPrintable(strPath));
                return 1;
            }
        }
    }
    {
        // Read from the file every string is the phone book's own.
        const size_t lngHeapStart = HeapInUse();
        const long lngRssStart = RssBytes();
        auto objRead = std::make_unique<QSPhoneBook>();
        objRead->OpenPhoneBook(strBackup);
        objRead->ClosePhoneBook();
        std::printf("%-34s %9.1f bytes/contact (heap), %.1f (RSS)\n", "memory of an opened phone book",
                    double(HeapInUse() - lngHeapStart) / kContacts, double(RssBytes() - lngRssStart) / kContacts);
    }

    QString strCsv;
    for (int i = 0; i < kContacts; ++i) {
        strCsv += colNames[i] + QLatin1Char(',') + colMobiles[i];
        if (!colMemberships[i].empty()) {
            strCsv += QLatin1Char(',');
            for (size_t k = 0; k < colMemberships[i].size(); ++k)
                strCsv += (k ? QStringLiteral(";Group %1") : QStringLiteral("Group %1")).arg(colMemberships[i][k]);
        }
        strCsv += QStringLiteral("\r\n");
    }
    double dblParse = 1e9;
    for (int i = 0; i < 3; ++i) {
        QSPhoneBook objParsed;
        dblParse = std::min(dblParse, TimeMs([&] { objParsed.ParseContacts(strCsv); }));
        if (objParsed.AllContacts().Count() != kContacts) {
            std::printf("parse read %d contacts\n", objParsed.AllContacts().Count());
            return 1;
        }
    }
    Report("ParseContacts (best of 3)", dblParse, kContacts);

    const QString strExport = objFolder.filePath(QStringLiteral("export.csv"));
    Report("Export", TimeMs([&] { objBook->Export(strExport); }), kContacts);

    for (const char *strSearch : {"smith", "Chloé", "07700950", "7700950", "+4477009501", "zzz"}) {
        const QString strText = QString::fromUtf8(strSearch);
        int lngHits = 0;
        double dblMatch = 1e9;
        for (int i = 0; i < 5; ++i) {
            dblMatch = std::min(dblMatch, TimeMs([&] {
                                    lngHits = 0;
                                    for (const QSContactPtr &objContact : objBook->AllContacts())
                                        lngHits += objContact->Match(strText, false) ? 1 : 0;
                                }));
        }
        std::printf("Match %-28s %9.2f ms  %d hits\n", qPrintable(QLatin1Char('"') + strText + QLatin1Char('"')),
                    dblMatch, lngHits);
        double dblRows = 1e9;
        for (int i = 0; i < 5; ++i) {
            dblRows = std::min(dblRows, TimeMs([&] {
                                   lngHits =
                                       static_cast<int>(objBook->AllContacts().MatchingRows(strText, false).size());
                               }));
        }
        std::printf("MatchingRows %-21s %9.2f ms  %d hits\n", qPrintable(QLatin1Char('"') + strText + QLatin1Char('"')),
                    dblRows, lngHits);
    }

    {
        // Half the contacts destroyed one by one, as a delete of a large
        // selection does: each leaves Everyone and its groups.
        std::vector<double> colMs;
        for (int lngRun = 0; lngRun < 5; ++lngRun) {
            QSPhoneBook objCopy;
            objCopy.Import(*objBook, nullptr);
            std::vector<QSGroupPtr> colGroups;
            for (int g = 0; g < kGroups; ++g)
                colGroups.push_back(objCopy.Groups().CreateGroup(QStringLiteral("Group %1").arg(g)));
            // The copy's memberships as in the original.
            const std::vector<QSContactPtr> colCopies = objCopy.AllContacts().Contacts();
            for (int i = 0; i < kContacts; ++i)
                for (int g : colMemberships[i])
                    colGroups[g]->Add(*colCopies[i]);
            std::vector<QSContactPtr> colDoomed;
            for (int i = 0; i < kContacts; i += 2)
                colDoomed.push_back(colCopies[i]);
            colMs.push_back(TimeMs([&] {
                for (const QSContactPtr &objContact : colDoomed)
                    objContact->Destroy();
            }));
            if (objCopy.AllContacts().Count() != kContacts / 2) {
                std::printf("delete left %d contacts\n", objCopy.AllContacts().Count());
                return 1;
            }
        }
        std::sort(colMs.begin(), colMs.end());
        std::printf("%-34s %9.2f ms  median, min %.2f, max %.2f\n", "Destroy 50,000 of 100,000",
                    colMs[colMs.size() / 2], colMs.front(), colMs.back());
    }

    const double dblClear = TimeMs([&] { objBook.reset(); });
    std::printf("%-34s %9.2f ms\n", "destroy the phone book", dblClear);
    return 0;
}
