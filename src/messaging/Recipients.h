#pragma once

#include <QString>

class QSContactList;
class QSPhoneBook;

// A recipient as the Compose window's "To:" box reads typed text: the first
// contact or group whose name equals the text ignoring case, contacts before
// groups, each in the phone book's order; else a mobile number. Used where no
// box and no contact dialog is at hand.
namespace Recipients {

enum class Found { Contact, Group, Number, Nothing };

// Adds the recipient's contacts to objRecipients. A number that names no one
// gives a contact that is in no phone book, named as typed (what the box's
// contact dialog would fill in); a number whose country is not known raises
// QSError as the contact does. Nothing is added for Nothing.
Found Resolve(const QSPhoneBook &objPhoneBook, const QString &strText, QSContactList &objRecipients);

} // namespace Recipients
