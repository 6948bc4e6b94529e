// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FuzzSupport.h"
#include "core/Encodings.h"
#include "numbers/PhoneNumbers.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"
#include "phonebook/VCard.h"

#include <QDir>
#include <QSet>

// What the two phone book targets share: the country table the inputs are
// read against, and the phone book described as plain values to compare.
namespace PhoneBookFuzzing {

// A few codes, of one to four digits, so that lines of other codes are kept
// as unknown countries.
inline void UseCountries()
{
    if (gCountries.Count() > 0)
        return;
    gCountries.Add(QStringLiteral("Utopia"), 44, true);
    gCountries.Add(QStringLiteral("Arcadia"), 33, false);
    gCountries.Add(QStringLiteral("Atlantis"), 1, false);
    gCountries.Add(QStringLiteral("Hyperborea"), 7, false);
    gCountries.Add(QStringLiteral("Lemuria"), 353, true);
    gCountries.Add(QStringLiteral("Thule"), 1246, false);
}

struct Contact
{
    QString Name;
    qint16 CountryCode = 0;
    QString UserMobile;
    QStringList Groups; // the other groups, in joining order
    bool operator==(const Contact &) const = default;
};

struct Book
{
    QList<Contact> Contacts;
    QStringList Groups; // every group but AllContacts, in order
    bool operator==(const Book &) const = default;
};

inline QString Show(const Contact &objContact)
{
    return QStringLiteral("[%1|%2|%3|%4]")
        .arg(objContact.Name)
        .arg(objContact.CountryCode)
        .arg(objContact.UserMobile)
        .arg(objContact.Groups.join(u';'));
}

// What the phone book holds, checking on the way what it promises of every
// contact and group it reads.
inline Book Describe(const QSPhoneBook &objPhoneBook, bool blnNonEmptyGroupsOnly)
{
    using FuzzSupport::Check;
    Book objBook;
    const QSGroup *objAll = &objPhoneBook.AllContacts();
    Check(objPhoneBook.Groups().Count() >= 1 && objPhoneBook.Groups().Items().front() == objAll,
          "AllContacts is the first group");
    Check(objAll->Name() == QLatin1String("Everyone"), "AllContacts is named Everyone");
    const QSet<const QSGroup *> colGroups(objPhoneBook.Groups().begin(), objPhoneBook.Groups().end());
    for (const QSContactPtr &objContact : *objAll) {
        Contact objValues{objContact->Name(), objContact->CountryCode(), objContact->UserMobile(), {}};
        Check(objValues.Name.size() <= QSContact::kNameMaxLength && !objValues.Name.contains(u'\r') &&
                  !objValues.Name.contains(u'\n'),
              "a name is one line of at most 50 characters", objValues.Name);
        Check(gCountries.CountryExists(objValues.CountryCode), "a contact's country is in the table");
        const QString strLocal = PhoneNumbers::StripLeadingZero(PhoneNumbers::CleanMobile(objValues.UserMobile));
        Check(PhoneNumbers::IsLocalNumber(strLocal), "a user mobile is a local number", objValues.UserMobile);
        Check(objContact->GroupMembership().Contains(objAll), "a contact of the phone book is in AllContacts");
        for (const QSGroup *objGroup : objContact->GroupMembership()) {
            Check(objGroup->IsMember(*objContact), "membership is the same on both sides");
            Check(colGroups.contains(objGroup), "a contact's groups are the phone book's");
            if (objGroup != objAll)
                objValues.Groups.append(objGroup->Name());
        }
        objBook.Contacts.append(objValues);
    }
    for (const QSGroup *objGroup : objPhoneBook.Groups()) {
        Check(!objGroup->Name().contains(u';') && objGroup->Name().size() <= QSGroup::kNameMaxLength,
              "a group name holds no \";\" and at most 50 characters", objGroup->Name());
        for (const QSContactPtr &objContact : *objGroup)
            Check(objContact->GroupMembership().Contains(objAll), "every member of a group is in AllContacts");
        if (objGroup != objAll && (objGroup->Count() > 0 || !blnNonEmptyGroupsOnly))
            objBook.Groups.append(objGroup->Name());
    }
    return objBook;
}

inline void CheckSame(const Book &objRead, const Book &objReadBack, const char *szWhat)
{
    using FuzzSupport::Check;
    QString strDetail;
    for (qsizetype i = 0; i < std::max(objRead.Contacts.size(), objReadBack.Contacts.size()); ++i) {
        const QString strOne = i < objRead.Contacts.size() ? Show(objRead.Contacts.at(i)) : QString();
        const QString strOther = i < objReadBack.Contacts.size() ? Show(objReadBack.Contacts.at(i)) : QString();
        if (strOne != strOther) {
            strDetail = QStringLiteral("contact %1: %2 became %3").arg(i + 1).arg(strOne, strOther);
            break;
        }
    }
    if (strDetail.isEmpty())
        strDetail = QStringLiteral("groups [%1] became [%2]")
                        .arg(objRead.Groups.join(QLatin1String("] [")), objReadBack.Groups.join(QLatin1String("] [")));
    Check(objRead == objReadBack, szWhat, strDetail);
}

// Each contact as the vCard export keeps it: name, international number
// and the names of its other groups.
inline QStringList ExportedContacts(const QSPhoneBook &objPhoneBook)
{
    QStringList colContacts;
    const QSGroup *objAll = &objPhoneBook.AllContacts();
    for (const QSContactPtr &objContact : *objAll) {
        QStringList colGroups;
        for (const QSGroup *objGroup : objContact->GroupMembership()) {
            if (objGroup != objAll)
                colGroups << objGroup->Name();
        }
        colContacts << QStringLiteral("[%1|%2|%3]")
                           .arg(objContact->Name(), objContact->InternationalMobile(), colGroups.join(u';'));
    }
    return colContacts;
}

// What an import gives: every contact has a number the mobile check accepts
// in the form stored, and the phone book written as vCard and imported again
// (as the import command reads a file) gives the same contacts, names,
// numbers and groups.
inline void CheckImportedAndExported(const QSPhoneBook &objPhoneBook, FuzzSupport::Stopwatch &objWatch)
{
    using FuzzSupport::Check;
    for (const QSContactPtr &objContact : objPhoneBook.AllContacts()) {
        Check(PhoneNumbers::IsMobileNumber(objContact->InternationalMobile()) &&
                  PhoneNumbers::IsInternationalMobile(objContact->InternationalMobile()),
              "an imported contact has a number the mobile check accepts", objContact->UserMobile());
    }
    const QByteArray bytExport = objWatch.Time([&] { return VCard::Write(objPhoneBook); });
    const QString strBack =
        objWatch.Time([&] { return Encodings::DecodeImportedText(VCard::MendSplitCharacters(bytExport)); });
    QSPhoneBook objBack;
    const QSImportReport objReport = objWatch.Time([&] { return objBack.ReadContacts(strBack); });
    Check(objReport.colSkipped.empty(), "a vCard export reads back without a skipped contact",
          objReport.colSkipped.empty() ? QString() : objReport.colSkipped.front().strText);
    const QStringList colBefore = ExportedContacts(objPhoneBook);
    const QStringList colAfter = ExportedContacts(objBack);
    QString strDetail;
    for (qsizetype i = 0; i < std::max(colBefore.size(), colAfter.size()); ++i) {
        if (colBefore.value(i) != colAfter.value(i)) {
            strDetail =
                QStringLiteral("contact %1: %2 became %3").arg(i + 1).arg(colBefore.value(i), colAfter.value(i));
            break;
        }
    }
    Check(strDetail.isEmpty(), "a phone book exported as vCard reads back as the same contacts", strDetail);
}

// The copies a save leaves beside the file for lines it dropped.
inline QStringList DroppedCopies(const QString &strFile)
{
    const QFileInfo objInfo(strFile);
    return objInfo.dir().entryList({objInfo.fileName() + QStringLiteral(".dropped-*")}, QDir::Files);
}

} // namespace PhoneBookFuzzing
