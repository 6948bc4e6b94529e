/*
 * Runs one unattended phone book sync and turns its outcome into an exit code. Run checks the
 * settings first, then loads the countries, opens the local book and hands it to
 * SharedPhoneBook::Sync; each step that fails prints its reason and returns at once. Errors go to
 * stderr and results to stdout, so a cron job can separate them.
 */
#include "app/CommandLineSync.h"

#include "core/QSError.h"
#include "messaging/SharedPhoneBook.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"

#include <cstdio>
#include <cstring>

namespace CommandLineSync {

namespace {
void PrintError(const QString &strText)
{
    std::fprintf(stderr, "quillsend: %s\n", strText.toLocal8Bit().constData());
}
} // namespace

bool IsAsked(int argc, char *argv[])
{
    // Starts at 1 because argv[0] is the program name; the match is exact, so "--sync=1" does not
    // count.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--sync") == 0)
            return true;
    return false;
}

const char *Usage()
{
    return "  --sync           Synchronise the phone book once with the shared phone\n"
           "                   book, then exit. Exit codes: 0 in step, 1 the sync\n"
           "                   failed, 4 no shared phone book set up (or it is off),\n"
           "                   6 the phone book is open in Quillsend.\n";
}

int Run()
{
    if (!SharedPhoneBook::Enabled() || SharedPhoneBook::URL().isEmpty()) {
        PrintError(QStringLiteral("No shared phone book is set up (Tools > Shared Phone Book...)."));
        return ExitNotSetUp;
    }
    // Must come before the open: the book's lines are read against the country list.
    gCountries.LoadCountries();
    QSPhoneBook objBook;
    try {
        objBook.OpenPhoneBook(QSPhoneBook::DefaultFileName());
    } catch (const QSError &objError) {
        PrintError(objError.Description());
        // PermissionDenied gives 6, any other QSError from the open gives 1.
        return objError.Number() == QSError::PermissionDenied ? ExitInUse : ExitFailed;
    }
    QSSyncReport objReport;
    QString strWhy;
    // The callback answers for the absent user: false declines uploading the new contacts.
    const bool blnOk = SharedPhoneBook::Sync(objBook, objReport, strWhy, [](qint64 lngCount) {
        PrintError(QStringLiteral("%1 new contacts were not uploaded: confirm that in Quillsend's window first.")
                       .arg(lngCount));
        return false;
    });
    // Printed before the result is checked, so copies kept by a sync that then failed are still
    // reported.
    for (const QString &strCopy : objReport.lstCopies)
        std::printf("Changed on both sides; your version kept as \"%s\".\n", strCopy.toLocal8Bit().constData());
    if (!blnOk) {
        PrintError(QStringLiteral("The shared phone book could not be synchronised: ") + strWhy);
        return ExitFailed;
    }
    std::printf("Synchronised: %lld received, %lld sent, %lld removed here, %lld removed there.\n",
                static_cast<long long>(objReport.lngReceived), static_cast<long long>(objReport.lngSent),
                static_cast<long long>(objReport.lngRemovedHere), static_cast<long long>(objReport.lngRemovedThere));
    return ExitSynced;
}

} // namespace CommandLineSync
