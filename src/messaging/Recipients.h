// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/QSContact.h"

#include <QString>

class QSContactList;
class QSGroup;
class QSPhoneBook;

// A recipient as the Compose window's "To:" box reads typed text: the first
// contact or group whose name equals the text ignoring case, contacts before
// groups, each in the phone book's order; else a mobile number, cleaned as a
// typed number is. The window and the command line both read it so.
namespace Recipients {

enum class Found { Contact, Group, Number, Nothing, TooLong };

// The longest international number has 15 digits.
constexpr qsizetype MaxDigits = 15;

struct Match
{
    Found Kind = Found::Nothing;
    QSContactPtr Contact;           // for Contact
    const QSGroup *Group = nullptr; // for Group
};

// What strText names, changing nothing. TooLong for a typed number of more
// than MaxDigits digits, which is no one's number.
Match Find(const QSPhoneBook &objPhoneBook, const QString &strText);
// The text as a mobile number: CleanMobile of it when that is one, else "".
QString TypedNumber(const QString &strText);
// What the user is told about a TooLong text.
QString TooLongText(const QString &strText);
// Whether a stored number ("+" and digits, or digits) has more than MaxDigits digits.
bool HasTooManyDigits(QStringView strMobile);

// Adds the recipient's contacts to objRecipients. A number that names no one
// gives a contact that is in no phone book, named as typed (what the box's
// contact dialog would fill in); a number whose country is not known raises
// QSError as the contact does. Nothing is added for Nothing or TooLong.
Found Resolve(const QSPhoneBook &objPhoneBook, const QString &strText, QSContactList &objRecipients);

} // namespace Recipients
