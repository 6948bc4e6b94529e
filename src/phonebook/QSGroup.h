#pragma once

#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"
#include "phonebook/QSGroupList.h"

#include <QSharedData>
#include <QString>

#include <vector>

// A named group of contacts. The phone book's all-contacts group is one too.
//
// Ownership: contacts and groups are reference counted (QSharedData). A group
// holds a counted reference to each of its contacts; a contact's
// GroupMembership holds its groups uncounted. So the cycle has one owning
// side only: the phone book's Groups list owns the groups, the groups own
// their contacts, and a QSContactList (the recipients handed to the sending
// code) owns its contacts too, so it stays valid whatever the phone book does
// later. A group that ends (its last reference dropped) first takes itself
// out of each member's GroupMembership, so no contact ever points at a group
// that is gone; a contact cannot end while a group holds it. Nothing is
// released by hand: clearing the phone book drops its groups, and whatever no
// caller still holds goes with them.
class QSGroup : public QSharedData
{
public:
    static constexpr qint16 kNameMaxLength = 50;

    QSGroup();
    ~QSGroup();
    QSGroup(const QSGroup &) = delete;
    QSGroup &operator=(const QSGroup &) = delete;

    static QSGroupPtr Create() { return QSGroupPtr(new QSGroup); }

    // Membership changes on both sides at once, and only here.
    void Add(QSContact &objContact);
    void Remove(QSContact &objContact);
    void RemoveAllContacts();

    // Raises QSError 5 when the contact is not a member.
    QSContactPtr GetContact(qint32 lngContactID) const;
    qint32 Count() const { return static_cast<qint32>(m_contacts.size()); }
    // The members in the order they joined.
    const std::vector<QSContactPtr> &Contacts() const { return m_contacts; }
    auto begin() const { return m_contacts.cbegin(); }
    auto end() const { return m_contacts.cend(); }
    // 0-based position of a member, or -1.
    qsizetype IndexOf(const QSContact &objContact) const;

    const QString &Name() const { return m_strName; }
    // Drops every ";" (the file separates group names by it), makes each line
    // break one space, then keeps the first NameMaxLength characters.
    void SetName(const QString &strName);
    // The name SetName stores for strName.
    static QString StoredName(const QString &strName);
    static qint16 NameMaxLength() { return kNameMaxLength; }

    qint32 GroupID() const { return m_lngGroupID; }

    // A new group of the same name and members, in no list.
    QSGroupPtr Clone() const;
    QSContactPtr FindContactByMobile(const QString &strInternationalMobile) const;
    bool IsMember(const QSContact &objContact) const;
    // Whether a member is held under the key text (ContactID in decimal).
    bool contains(const QString &strKey) const;
    QSContactList ContactList() const;
    // The 0-based positions of the members whose Match is true: a search
    // filter over the whole phone book, with the memory reads overlapped.
    std::vector<qint32> MatchingRows(const QString &strSearch, bool blnExact) const;

private:
    friend class QSContact;
    friend class QSGroupList;
    friend class QSPhoneBook;

    std::vector<QSContactPtr> m_contacts;
    QString m_strName;
    QSPhoneBook *m_objBook = nullptr; // set while the group is in a phone book's Groups
    qint32 m_lngGroupID;
};
