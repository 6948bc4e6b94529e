// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The phone book file: whatever a file holds, what is read from it is saved
// so that it reads back to the same contacts, groups and memberships, and a
// second save writes the same bytes. Lines an open dropped are kept in a copy.
#include "PhoneBookFuzzing.h"

#include "core/QSError.h"

using FuzzSupport::Check;

namespace {

// How much SafeFiles::ReadInPieces reads at a time.
constexpr qsizetype kPieceBytes = 256 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t lngSize)
{
    PhoneBookFuzzing::UseCountries();
    QByteArray bytInput(reinterpret_cast<const char *>(pData), static_cast<qsizetype>(lngSize));
    // A file is read in pieces of 256 KB: one input in eight is put where
    // it straddles the first boundary, its first k bytes (k from its second
    // byte) in the first piece, after a filler line the reader drops.
    if (bytInput.size() >= 2 && (static_cast<unsigned char>(bytInput[0]) & 7) == 7) {
        const QByteArray bytPayload = bytInput.sliced(2);
        const qsizetype lngBefore = static_cast<unsigned char>(bytInput[1]) % (bytPayload.size() + 1);
        bytInput = QByteArray(kPieceBytes - lngBefore - 2, 'x') + "\r\n" + bytPayload;
    }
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

    // Restoring reads a file whole: the same contacts as opening it.
    {
        const QString strOriginal = QFileInfo(strFile).dir().filePath(QStringLiteral("original.qpb"));
        FuzzSupport::WriteFile(strOriginal, bytInput);
        const QString strRestored = QFileInfo(strFile).dir().filePath(QStringLiteral("restored.qpb"));
        QSPhoneBook objRestored;
        objRestored.OpenPhoneBook(strRestored);
        objWatch.Time([&] { objRestored.Restore(strOriginal); });
        PhoneBookFuzzing::CheckSame(objRead, PhoneBookFuzzing::Describe(objRestored, true),
                                    "restoring a file gives what opening it gives");
    }

    QSPhoneBook objReopened;
    objWatch.Time([&] { objReopened.OpenPhoneBook(strFile); });
    const PhoneBookFuzzing::Book objReadBack = PhoneBookFuzzing::Describe(objReopened, false);
    PhoneBookFuzzing::CheckSame(objRead, objReadBack,
                                "a written phone book reads back to the same contacts, groups and memberships");
    objWatch.Time([&] { objReopened.SavePhoneBook(); });
    Check(FuzzSupport::ReadFile(strFile) == bytSaved, "saving what was read back writes the same bytes");
    Check(PhoneBookFuzzing::DroppedCopies(strFile).size() <= 1, "reading back a saved file drops no line");
    // Clearing (as reverting and restoring do) lets every contact and group go.
    objWatch.Time([&] { objReopened.ClearAll(); });
    return 0;
}
