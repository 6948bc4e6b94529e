// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/Recipients.h"

#include "numbers/PhoneNumbers.h"
#include "phonebook/QSContactList.h"
#include "phonebook/QSGroup.h"
#include "phonebook/QSPhoneBook.h"

#include <algorithm>

namespace Recipients {

// The whole text has to match a name, and names are tried before numbers: a contact named with
// digits is found as that contact, not as a typed number.
Match Find(const QSPhoneBook &objPhoneBook, const QString &strText)
{
    const QSGroup &objAll = objPhoneBook.AllContacts();
    for (const QSContactPtr &objContact : objAll) {
        if (objContact->Name().compare(strText, Qt::CaseInsensitive) == 0)
            return {Found::Contact, objContact, nullptr};
    }
    // The all-contacts group is not in the box's list, so "Everyone" names no group.
    for (const QSGroup *objGroup : objPhoneBook.Groups()) {
        if (objGroup != &objAll && objGroup->Name().compare(strText, Qt::CaseInsensitive) == 0)
            return {Found::Group, {}, objGroup};
    }
    const QString strNumber = TypedNumber(strText);
    if (strNumber.isEmpty())
        return {};
    // The text passed as a mobile number, so too many digits is reported apart from Nothing and
    // the user can be told why.
    return {HasTooManyDigits(strNumber) ? Found::TooLong : Found::Number, {}, nullptr};
}

QString TypedNumber(const QString &strText)
{
    const QString strClean = PhoneNumbers::CleanMobile(strText);
    return PhoneNumbers::IsMobileNumber(strClean) ? strClean : QString();
}

bool HasTooManyDigits(QStringView strMobile)
{
    // Only the digits 0 to 9 count, so the "+" takes no place: "+" with 15 digits passes, with 16
    // it does not.
    return std::count_if(strMobile.cbegin(), strMobile.cend(), [](QChar chr) { return chr >= u'0' && chr <= u'9'; }) >
           MaxDigits;
}

QString TooLongText(const QString &strText)
{
    // A pasted run of digits can be very long: the message names its start.
    const QString strShown = strText.size() > 40 ? strText.left(40) + QStringLiteral("...") : strText;
    return QStringLiteral("\"") + strShown + QStringLiteral("\" is not a mobile number: it has more than ") +
           QString::number(MaxDigits) + QStringLiteral(" digits.");
}

// The returned kind tells what was found, not that something was added: an empty group gives
// Found::Group and leaves objRecipients as it was.
Found Resolve(const QSPhoneBook &objPhoneBook, const QString &strText, QSContactList &objRecipients)
{
    const Match objMatch = Find(objPhoneBook, strText);
    switch (objMatch.Kind) {
    case Found::Contact: objRecipients.Add(*objMatch.Contact); break;
    case Found::Group:
        for (const QSContactPtr &objContact : *objMatch.Group)
            objRecipients.Add(*objContact);
        break;
    case Found::Number: {
        // The contact gets the text as typed, since Match does not carry the cleaned number. It is
        // added last, so an error raised while it is filled in leaves objRecipients unchanged.
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(strText);
        objContact->SetMobile(strText);
        objRecipients.Add(*objContact);
        break;
    }
    case Found::Nothing:
    case Found::TooLong: break;
    }
    return objMatch.Kind;
}

} // namespace Recipients
