// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The vCard reader and writer: whatever a file holds, reading it takes
// linear time, every contact it gives has a number the mobile check accepts,
// and the phone book it makes, written as vCard and read again, gives the
// same contacts, names, numbers and groups.
#include "PhoneBookFuzzing.h"

#include "core/Encodings.h"
#include "phonebook/VCard.h"

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t lngSize)
{
    PhoneBookFuzzing::UseCountries();
    const QByteArray bytInput(reinterpret_cast<const char *>(pData), static_cast<qsizetype>(lngSize));
    FuzzSupport::Stopwatch objWatch(bytInput.size());

    // As the import command reads the file it is given.
    const QByteArray bytMended = objWatch.Time([&] { return VCard::MendSplitCharacters(bytInput); });
    Check(bytMended.size() == bytInput.size() && bytMended.count('\n') == bytInput.count('\n'),
          "mending split characters keeps the bytes' count and the lines");
    const QString strText = Encodings::DecodeImportedText(bytMended);
    QSImportReport objRecordsReport;
    const std::vector<QSContactRecord> colRecords =
        objWatch.Time([&] { return VCard::Read(strText, objRecordsReport); });
    for (const QSContactRecord &objRecord : colRecords) {
        Check(PhoneNumbers::IsMobileNumber(PhoneNumbers::CleanMobile(objRecord.strMobile)),
              "a card's number is one the mobile check accepts", objRecord.strMobile);
        Check(objRecord.lngLine >= 1 && objRecord.lngLine <= strText.count(u'\n') + 1, "a card starts on a line");
    }

    QSPhoneBook objPhoneBook;
    const QSImportReport objReport = objWatch.Time([&] { return objPhoneBook.ReadContacts(strText); });
    if (objReport.enmFormat == QSImportReport::Format::VCard) {
        Check(objReport.lngContacts == objPhoneBook.AllContacts().Count(), "the report counts every contact");
        Check(qsizetype(objReport.lngContacts + objReport.colSkipped.size()) ==
                  qsizetype(colRecords.size() + objRecordsReport.colSkipped.size()),
              "each card is a contact or a skipped line");
    }
    PhoneBookFuzzing::Describe(objPhoneBook, false);
    PhoneBookFuzzing::CheckImportedAndExported(objPhoneBook, objWatch);
    return 0;
}
