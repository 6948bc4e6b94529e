// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Times importing 100,000 contacts from a Google Contacts CSV export and from
// a vCard file, as the import command does it once the file is chosen:
// reading the file's text, reading the contacts from it, building the
// preview (not waiting on it), and copying the contacts into a phone book
// under a new group. Runs under the offscreen platform; by hand:
//   bench_import [--runs N] [--contacts N]
// The exit code is 1 when a file does not give back its contacts.

#include "BenchFigures.h"
#include "BenchSupport.h"
#include "core/Utils.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"
#include "ui/ImportPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char *const kGivenNames[] = {"Ann", "Bob", "Zoë", "Jürgen", "Marie", "Kay", "Olu", "Siobhán", "Wei", "Priya"};
const char *const kFamilyNames[] = {"Archer", "Smith", "Ångström", "Müller", "Dupont", "Kim", "Okafor", "O'Brien"};
const char *const kLabels[] = {"* myContacts", "* myContacts ::: Friends", "* myContacts ::: Work ::: Golf",
                               "Family ::: * myContacts"};

// Goes round the ten given names, one step a contact.
QString GivenName(int i)
{
    return QString::fromUtf8(kGivenNames[i % std::size(kGivenNames)]);
}

// Dividing by 10 moves to the next family name only after a full round of given names, and the
// appended index makes each name unique. Contact 23 has given name index 3 and family name index
// 2, so it is Jürgen Ångström23.
QString FamilyName(int i)
{
    return QString::fromUtf8(kFamilyNames[(i / 10) % std::size(kFamilyNames)]) + QString::number(i);
}

// The index fills the last six digits: 42 gives +44 7700 000042. From the millionth contact on the
// numbers repeat.
QString Mobile(int i)
{
    return QStringLiteral("+44 7700 %1").arg(i % 1000000, 6, 10, QLatin1Char('0'));
}

// The newer Google Contacts export: some thirty columns, a home number
// before the mobile, a birthday, and notes and addresses over several lines.
QByteArray GoogleCsv(int lngContacts)
{
    // The header has 32 columns, and the loop below fills them by position, so a column added or
    // moved here needs the same change in the row's commas.
    QString strOut = QStringLiteral(
        "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,Phonetic Last Name,Name Prefix,"
        "Name Suffix,Nickname,File As,Organization Name,Organization Title,Organization Department,Birthday,Notes,"
        "Photo,Labels,E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,Phone 1 - Value,Phone 2 - Label,"
        "Phone 2 - Value,Address 1 - Label,Address 1 - Formatted,Address 1 - Street,Address 1 - City,"
        "Address 1 - PO Box,Address 1 - Region,Address 1 - Postal Code,Address 1 - Country,"
        "Address 1 - Extended Address\r\n");
    for (int i = 0; i < lngContacts; ++i) {
        // Every fifth contact gets a note that holds doubled quotes, a comma and a line break, so
        // the reader has to follow quoting across lines instead of taking each line as a record.
        const bool blnNotes = i % 5 == 0;
        // Runs of commas stand for empty columns. The eight after the family name, column 3, pass
        // over seven empty ones and land on Organization Name, column 11. The home number goes in
        // as phone 1 and the mobile as phone 2, which gives every contact one number besides the
        // mobile. The quoted address breaks over two lines in every row.
        strOut += GivenName(i) + QStringLiteral(",,") + FamilyName(i) + QStringLiteral(",,,,,,,,") +
                  (i % 7 == 0 ? QStringLiteral("\"Acme, Ltd\"") : QString()) + QStringLiteral(",,,1990-01-") +
                  QString::number(i % 28 + 1) + u',' +
                  (blnNotes ? QStringLiteral("\"Met at the \"\"Tech\"\" fair,\nMay\"") : QString()) + u',' + u',' +
                  QString::fromUtf8(kLabels[i % std::size(kLabels)]) + QStringLiteral(",* Home,someone") +
                  QString::number(i) + QStringLiteral("@example.org,Home,+44 20 7946 ") +
                  QString::number(i % 10000).rightJustified(4, u'0') + QStringLiteral(",Mobile,") + Mobile(i) +
                  QStringLiteral(",Home,\"1 High Street\nLondon\",1 High Street,London,,,SW1A 1AA,United Kingdom,\r\n");
    }
    return strOut.toUtf8();
}

// vCard 3.0 as address books write it: two numbers, the mobile second.
QByteArray VCardFile(int lngContacts)
{
    QString strOut;
    for (int i = 0; i < lngContacts; ++i) {
        // N puts the family name first and FN the given name first. The doubled backslashes in
        // NOTE leave the vCard escapes for a comma and a line break in the file, so the note stays
        // on one physical line. Only odd contacts have CATEGORIES, so both kinds of card are read.
        strOut += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Bench//EN\r\nN:") + FamilyName(i) + u';' +
                  GivenName(i) + QStringLiteral(";;;\r\nFN:") + GivenName(i) + u' ' + FamilyName(i) +
                  QStringLiteral("\r\nTEL;TYPE=HOME,VOICE:+44 20 7946 ") +
                  QString::number(i % 10000).rightJustified(4, u'0') + QStringLiteral("\r\nTEL;TYPE=CELL:") +
                  Mobile(i) + QStringLiteral("\r\nEMAIL;TYPE=INTERNET:someone") + QString::number(i) +
                  QStringLiteral("@example.org\r\nNOTE:Met at the fair\\, May\\nCall after 6\r\n") +
                  (i % 2 ? QStringLiteral("CATEGORIES:Friends,Work\r\n") : QString()) + QStringLiteral("END:VCARD\r\n");
    }
    return strOut.toUtf8();
}

// A write that takes fewer bytes than given counts as a failure too. The file is closed when
// objFile goes out of scope, so the caller can read it as soon as this returns.
bool WriteFile(const QString &strPath, const QByteArray &bytText)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::WriteOnly) && objFile.write(bytText) == bytText.size();
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform when the QApplication is built, so this has to come first. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir objHome;
    UseThrowAwayProfile(objHome);
    QApplication objApp(argc, argv);
    int lngRuns = 5;
    int lngContacts = 100000;
    const QStringList colArgs = QCoreApplication::arguments();
    // Stopping one short of the end keeps the value after a flag in range, so a flag given last,
    // without a value, is ignored. Values below 1, or not numbers, become 1.
    for (qsizetype i = 1; i + 1 < colArgs.size(); ++i) {
        if (colArgs.at(i) == u"--runs")
            lngRuns = qMax(1, colArgs.at(i + 1).toInt());
        else if (colArgs.at(i) == u"--contacts")
            lngContacts = qMax(1, colArgs.at(i + 1).toInt());
    }
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);

    QTemporaryDir objFolder;
    const QString strCsv = objFolder.filePath(QStringLiteral("google.csv"));
    const QString strVcf = objFolder.filePath(QStringLiteral("contacts.vcf"));
    if (!WriteFile(strCsv, GoogleCsv(lngContacts)) || !WriteFile(strVcf, VCardFile(lngContacts))) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }
    std::printf("bench_import: %d contacts, %d runs\n", lngContacts, lngRuns);
    bool blnWrong = false;
    for (const auto &[strWhat, strFile] :
         {std::pair{"Google CSV (newer header)", strCsv}, std::pair{"vCard 3.0", strVcf}}) {
        BenchFigures objRead;
        BenchFigures objContacts;
        BenchFigures objPreview;
        BenchFigures objImport;
        BenchFigures objTotal;
        for (int lngRun = 0; lngRun < lngRuns; ++lngRun) {
            // Built before the clock starts, so making the empty target book is not counted.
            QSPhoneBook objBook;
            QElapsedTimer objTimer;
            // One clock runs through all the steps and is never restarted. Each step's time is the
            // difference between two readings: readings of 40, 240, 250 and 400 ms give 40 for the
            // text, 200 for the contacts, 10 for the preview and 150 for the copy, with 400 as the
            // total.
            objTimer.start();
            const QString strText = Utils::ReadTextFile(strFile);
            const double dblRead = Ms(objTimer);
            QSPhoneBook objNew;
            const QSImportReport objReport = objNew.ReadContacts(strText);
            const double dblContacts = Ms(objTimer);
            {
                // The dialog is built but never shown. Its block ends before the next reading, so
                // destroying it is part of the preview's time.
                const ImportPreview dlgPreview(objNew, objReport, objBook, QStringLiteral("Imported"));
            }
            const double dblPreview = Ms(objTimer);
            // Making the group comes after the preview's reading, so it counts towards the copy.
            const QSGroupPtr objGroup = objBook.Groups().CreateGroup(QStringLiteral("Imported"));
            objBook.Import(objNew, objGroup.data());
            const double dblTotal = Ms(objTimer);
            objRead.Add(dblRead);
            objContacts.Add(dblContacts - dblRead);
            objPreview.Add(dblPreview - dblContacts);
            objImport.Add(dblTotal - dblPreview);
            objTotal.Add(dblTotal);
            // Each contact must arrive in the new group, have its home number counted as another
            // number, and not be skipped. The last test shows that the mobile was chosen over the
            // home number, which comes first in both files: contact 0 was written as +44 7700
            // 000000 and is expected without its country code.
            if (objGroup->Count() != lngContacts || objReport.lngOtherNumbers != lngContacts ||
                !objReport.colSkipped.empty() ||
                objNew.AllContacts().Contacts().front()->UserMobile() != QStringLiteral("7700000000")) {
                std::fprintf(stderr, "%s: %d contacts imported, %lld with other numbers, %zu skipped\n", strWhat,
                             int(objGroup->Count()), qint64(objReport.lngOtherNumbers), objReport.colSkipped.size());
                // Only noted here, so the remaining runs and the other file are still timed and
                // printed before the exit code tells of it.
                blnWrong = true;
            }
        }
        std::printf("%s\n", strWhat);
        objRead.Print("read the file's text", 0);
        objContacts.Print("read the contacts (ReadContacts)", 0);
        objPreview.Print("build the preview", 0);
        objImport.Print("copy into the phone book (Import)", 0);
        objTotal.Print("whole import, preview included", 2000);
    }
    return blnWrong ? 1 : 0;
}
