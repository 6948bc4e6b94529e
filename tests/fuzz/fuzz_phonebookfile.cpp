// The phone book file: whatever a file holds, what is read from it is saved
// so that it reads back to the same contacts, groups and memberships, and a
// second save writes the same bytes. Lines an open dropped are kept in a copy.
#include "PhoneBookFuzzing.h"

#include "core/QSError.h"

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t lngSize)
{
    PhoneBookFuzzing::UseCountries();
    const QByteArray bytInput(reinterpret_cast<const char *>(pData), static_cast<qsizetype>(lngSize));
    const QString strFile = FuzzSupport::ScratchFolder() + QStringLiteral("/book.qpb");
    FuzzSupport::WriteFile(strFile, bytInput);
    FuzzSupport::Stopwatch objWatch(bytInput.size());

    PhoneBookFuzzing::Book objRead;
    QByteArray bytSaved;
    {
        QSPhoneBook objPhoneBook;
        try {
            objWatch.Time([&] { objPhoneBook.OpenPhoneBook(strFile); });
        } catch (const QSError &objError) {
            // Refused as not a phone book: nothing may be written over it.
            Check(objPhoneBook.AllContacts().Count() == 0, "a refused file gives no contacts");
            bool blnSaved = true;
            try {
                objPhoneBook.SavePhoneBook();
            } catch (const QSError &) {
                blnSaved = false;
            }
            Check(!blnSaved, "a file that could not be read is not overwritten");
            Check(FuzzSupport::ReadFile(strFile) == bytInput, "a refused file stays as it was", objError.Description());
            return 0;
        }
        objRead = PhoneBookFuzzing::Describe(objPhoneBook, true);
        objWatch.Time([&] { objPhoneBook.SavePhoneBook(); });
        bytSaved = FuzzSupport::ReadFile(strFile);
    }
    for (const QString &strCopy : PhoneBookFuzzing::DroppedCopies(strFile))
        Check(FuzzSupport::ReadFile(QFileInfo(strFile).dir().filePath(strCopy)) == bytInput,
              "the copy of a file whose lines were dropped holds the file as read");

    QSPhoneBook objReopened;
    objWatch.Time([&] { objReopened.OpenPhoneBook(strFile); });
    const PhoneBookFuzzing::Book objReadBack = PhoneBookFuzzing::Describe(objReopened, false);
    PhoneBookFuzzing::CheckSame(objRead, objReadBack,
                                "a written phone book reads back to the same contacts, groups and memberships");
    objWatch.Time([&] { objReopened.SavePhoneBook(); });
    Check(FuzzSupport::ReadFile(strFile) == bytSaved, "saving what was read back writes the same bytes");
    Check(PhoneBookFuzzing::DroppedCopies(strFile).size() <= 1, "reading back a saved file drops no line");
    return 0;
}
