#include "messaging/Recipients.h"

#include "numbers/PhoneNumbers.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"
#include "phonebook/QSGroup.h"
#include "phonebook/QSPhoneBook.h"

namespace Recipients {

Found Resolve(const QSPhoneBook &objPhoneBook, const QString &strText, QSContactList &objRecipients)
{
    const QSGroup &objAll = objPhoneBook.AllContacts();
    for (const QSContactPtr &objContact : objAll) {
        if (objContact->Name().compare(strText, Qt::CaseInsensitive) == 0) {
            objRecipients.Add(*objContact);
            return Found::Contact;
        }
    }
    // The all-contacts group is not in the box's list, so "Everyone" names no group.
    for (const QSGroup *objGroup : objPhoneBook.Groups()) {
        if (objGroup != &objAll && objGroup->Name().compare(strText, Qt::CaseInsensitive) == 0) {
            for (const QSContactPtr &objContact : *objGroup)
                objRecipients.Add(*objContact);
            return Found::Group;
        }
    }
    if (!PhoneNumbers::IsMobileNumber(strText))
        return Found::Nothing;
    const QSContactPtr objContact = QSContact::Create();
    objContact->SetName(strText);
    objContact->SetMobile(strText);
    objRecipients.Add(*objContact);
    return Found::Number;
}

} // namespace Recipients
