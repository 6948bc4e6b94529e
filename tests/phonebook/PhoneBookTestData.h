// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"

#include "TestFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Helpers the phone book tests share: their fixture folder and a phone book
// described as text.
namespace PhoneBookTestData {

inline const FixtureFolder kFixtures(QStringLiteral("phonebook"));

// The country list the tests number their contacts against: 44 guaranteed, 33 not.
inline void UseTestCountries()
{
    gCountries.Clear();
    gCountries.Add(QStringLiteral("Utopia"), 44, true);
    gCountries.Add(QStringLiteral("Arcadia"), 33, false);
}

// One text per contact: name|code|user mobile|other groups.
inline QStringList Describe(const QSPhoneBook &objBook)
{
    QStringList colLines;
    for (const QSContactPtr &objContact : objBook.AllContacts()) {
        colLines << QStringLiteral("%1|%2|%3|%4")
                        .arg(objContact->Name())
                        .arg(objContact->CountryCode())
                        .arg(objContact->UserMobile())
                        .arg(objContact->GroupMembership().AsString(QStringLiteral(";"), &objBook.AllContacts()));
    }
    return colLines;
}

// One text per contact: name=, then each other group's name in angle brackets,
// so a group named "" shows as <>.
inline QStringList DescribeMemberships(const QSPhoneBook &objBook)
{
    QStringList colLines;
    for (const QSContactPtr &objContact : objBook.AllContacts()) {
        QString strLine = objContact->Name() + QLatin1Char('=');
        for (const QSGroup *objGroup : objContact->GroupMembership()) {
            if (objGroup != &objBook.AllContacts())
                strLine += QLatin1Char('<') + objGroup->Name() + QLatin1Char('>');
        }
        colLines << strLine;
    }
    return colLines;
}

// A contact added to the phone book and to the groups named (created when
// missing).
inline QSContactPtr AddContact(QSPhoneBook &objBook, const QString &strName, qint16 intCode, const QString &strMobile,
                               const QStringList &colGroups = {})
{
    QSContactPtr objContact = QSContact::Create();
    objContact->SetName(strName);
    objContact->SetCountryCode(intCode);
    objContact->SetUserMobile(strMobile);
    objBook.AllContacts().Add(*objContact);
    for (const QString &strGroup : colGroups)
        objBook.Groups().CreateGroup(strGroup)->Add(*objContact);
    return objContact;
}

} // namespace PhoneBookTestData
