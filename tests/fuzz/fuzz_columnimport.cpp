// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The import by column: whatever a file holds, reading it takes linear time,
// every contact it gives has a number the mobile check accepts, and the
// phone book it makes, written as vCard and read again, gives the same
// contacts, names, numbers and groups.
#include "PhoneBookFuzzing.h"

#include "core/Encodings.h"
#include "phonebook/HeaderImport.h"

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t lngSize)
{
    PhoneBookFuzzing::UseCountries();
    const QByteArray bytInput(reinterpret_cast<const char *>(pData), static_cast<qsizetype>(lngSize));
    FuzzSupport::Stopwatch objWatch(bytInput.size());

    const QString strText = Encodings::DecodeImportedText(bytInput);
    QSImportReport objRecordsReport;
    const std::optional<std::vector<QSContactRecord>> colRecords =
        objWatch.Time([&] { return HeaderImport::Read(strText, objRecordsReport); });
    if (colRecords) {
        for (const QSContactRecord &objRecord : *colRecords) {
            Check(PhoneNumbers::IsMobileNumber(PhoneNumbers::CleanMobile(objRecord.strMobile)),
                  "a row's number is one the mobile check accepts", objRecord.strMobile);
            Check(objRecord.intCountryCode == 0 || gCountries.CountryExists(objRecord.intCountryCode),
                  "a row's country is in the table");
        }
    }

    QSPhoneBook objPhoneBook;
    const QSImportReport objReport = objWatch.Time([&] { return objPhoneBook.ReadContacts(strText); });
    Check(objReport.lngContacts == objPhoneBook.AllContacts().Count(), "the report counts every contact");
    if (colRecords && objReport.enmFormat == QSImportReport::Format::Header) {
        Check(qsizetype(objReport.lngContacts + objReport.colSkipped.size()) ==
                  qsizetype(colRecords->size() + objRecordsReport.colSkipped.size()),
              "each row is a contact or a skipped line");
    }
    PhoneBookFuzzing::Describe(objPhoneBook, false);
    PhoneBookFuzzing::CheckImportedAndExported(objPhoneBook, objWatch);
    return 0;
}
