// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Times reading and importing 100,000 lines that all name one group whose name
// is longer than a group name may be, and prints median, min and max. Run by
// hand on a Release build: bench_group_names [runs].
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 100000;

// The clock is read only after fnAction returns, so the whole call is counted. Nanoseconds divided
// by 1e6 keep fractions of a millisecond.
template <typename Action> double TimeMs(Action fnAction)
{
    QElapsedTimer objTimer;
    objTimer.start();
    fnAction();
    return static_cast<double>(objTimer.nsecsElapsed()) / 1e6;
}

// colMs is a copy, so sorting it leaves the caller's list in run order. It must hold at least one
// figure, or the reads of its middle and ends are out of range. With an even count the median is
// the upper of the two middle figures: of 4 runs, index 2, the third smallest.
void Report(const char *strWhat, std::vector<double> colMs, qint32 lngGroups)
{
    std::sort(colMs.begin(), colMs.end());
    std::printf("%-40s median %9.2f ms  min %9.2f ms  max %9.2f ms  (%d groups)\n", strWhat, colMs[colMs.size() / 2],
                colMs.front(), colMs.back(), lngGroups);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, so Report gets a figure to
    // print.
    const int lngRuns = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    gCountries.Add(QStringLiteral("Utopia"), 44, true);

    const QString strGroup = QString(60, u'g');
    QString strFile;
    QString strImport;
    for (int i = 0; i < kLines; ++i) {
        // Padding to eight digits keeps each number the same length and distinct: i = 7 gives
        // 07700000007.
        const QString strMobile = QStringLiteral("077%1").arg(i, 8, 10, QLatin1Char('0'));
        strFile += QStringLiteral("\"Contact %1\",44,\"%2\",\"%3\"\r\n").arg(i).arg(strMobile, strGroup);
        strImport += QStringLiteral("Contact %1,%2,%3\n").arg(i).arg(strMobile, strGroup);
    }
    QTemporaryDir objFolder;
    const QString strPath = objFolder.filePath(QStringLiteral("book.qpb"));
    {
        // The inner block ends this file object's life, which flushes and closes the file before
        // the first timed open reads it.
        QFile objOut(strPath);
        if (!objOut.open(QIODevice::WriteOnly) || objOut.write(strFile.toLatin1()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(strPath));
            return 1;
        }
    }

    std::vector<double> colOpen;
    std::vector<double> colParse;
    qint32 lngOpenGroups = 0;
    qint32 lngParseGroups = 0;
    for (int lngRun = 0; lngRun < lngRuns; ++lngRun) {
        {
            // A new book for each run, so no contacts or groups carry over. It is built and
            // destroyed outside the timed call.
            QSPhoneBook objBook;
            colOpen.push_back(TimeMs([&] { objBook.OpenPhoneBook(strPath); }));
            // Each run overwrites this, so the count printed at the end is the last run's.
            lngOpenGroups = objBook.Groups().Count() - 1;
        }
        {
            QSPhoneBook objBook;
            colParse.push_back(TimeMs([&] { objBook.ParseContacts(strImport); }));
            lngParseGroups = objBook.Groups().Count() - 1;
        }
    }
    std::printf("%d lines naming one %lld-character group, %d runs\n", kLines, static_cast<long long>(strGroup.size()),
                lngRuns);
    Report("open phone book file", colOpen, lngOpenGroups);
    Report("ParseContacts (LF line ends)", colParse, lngParseGroups);
    return 0;
}
