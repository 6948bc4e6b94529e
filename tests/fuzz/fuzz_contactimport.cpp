// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Importing contacts from text: every contact ParseContacts finds can be
// copied into a phone book, and the phone book saved and reopened gives the
// same contacts, all in the group they were imported into.
#include "PhoneBookFuzzing.h"

#include "core/Encodings.h"
#include "core/QSError.h"

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t lngSize)
{
    PhoneBookFuzzing::UseCountries();
    const QByteArray bytInput(reinterpret_cast<const char *>(pData), static_cast<qsizetype>(lngSize));
    // ScratchFolder empties the folder on each call, so no book.qpb of an earlier input is there.
    // The contact counts compared further down rely on the phone book starting empty.
    const QString strFile = FuzzSupport::ScratchFolder() + QStringLiteral("/book.qpb");
    FuzzSupport::Stopwatch objWatch(bytInput.size());

    // As the import command reads the file it is given.
    const QString strText = objWatch.Time([&] { return Encodings::DecodeImportedText(bytInput); });
    QSPhoneBook objNewContacts;
    objWatch.Time([&] { objNewContacts.ParseContacts(strText); });
    const PhoneBookFuzzing::Book objFound = PhoneBookFuzzing::Describe(objNewContacts, false);
    // The count of LF plus one is the number of lines, the last one needing no LF: "a\nb" has one
    // LF and may give two contacts at most.
    Check(objFound.Contacts.size() <= strText.count(u'\n') + 1, "each line gives at most one contact");

    // Declared outside the block because it must outlive objPhoneBook: it is what the reopened
    // file is compared with.
    PhoneBookFuzzing::Book objImported;
    {
        QSPhoneBook objPhoneBook;
        objPhoneBook.OpenPhoneBook(strFile);
        const QSGroupPtr objGroup = objPhoneBook.Groups().CreateGroup(QStringLiteral("Imported"));
        try {
            objWatch.Time([&] { objPhoneBook.Import(objNewContacts, objGroup.data()); });
        } catch (const QSError &objError) {
            // Fail does not return, so the code after the handler runs only when the import went
            // through whole.
            FuzzSupport::Fail("every contact ParseContacts finds can be imported", objError.Description());
        }
        Check(objGroup->Count() == objNewContacts.AllContacts().Count(), "every contact joins the import's group");
        // Groups without members are left out here, while the reopened book is described with
        // them. A group that came back from the file empty would therefore show as a difference.
        objImported = PhoneBookFuzzing::Describe(objPhoneBook, true);
        Check(objImported.Contacts.size() == objFound.Contacts.size(), "the import copies every contact");
        for (qsizetype i = 0; i < objFound.Contacts.size(); ++i) {
            PhoneBookFuzzing::Contact objCopy = objFound.Contacts.at(i);
            // The copy is expected in the import's group alone, whatever groups the contact had in
            // objNewContacts, so the groups are replaced before the whole value is compared.
            objCopy.Groups = QStringList{QStringLiteral("Imported")};
            Check(objImported.Contacts.at(i) == objCopy, "a copy has its contact's name, code and number",
                  PhoneBookFuzzing::Show(objFound.Contacts.at(i)));
        }
        objWatch.Time([&] { objPhoneBook.SavePhoneBook(); });
    }
    // The book that was saved is gone by now, so what is read here comes from the file.
    QSPhoneBook objReopened;
    objWatch.Time([&] { objReopened.OpenPhoneBook(strFile); });
    PhoneBookFuzzing::CheckSame(objImported, PhoneBookFuzzing::Describe(objReopened, false),
                                "an import saved and reopened gives the same contacts");
    Check(PhoneBookFuzzing::DroppedCopies(strFile).isEmpty(), "reopening an import drops no line");
    return 0;
}
