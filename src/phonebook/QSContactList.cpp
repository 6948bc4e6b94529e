// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "phonebook/QSContactList.h"

#include "core/QSError.h"
#include "phonebook/Identities.h"
#include "phonebook/QSContact.h"

#include <algorithm>

// Keeps contacts in the order they were added, each at most once, in a vector of counted
// references. Up to 16 contacts, a look-up walks the vector; the 17th builds a hash from identity
// to plain pointer, which answers from then on. Only the vector keeps contacts alive, so every
// change must leave the hash in step with it.
QSContactList::QSContactList() = default;

QSContactList::QSContactList(const QSContactList &objOther)
    : m_strName(objOther.m_strName), m_contacts(objOther.m_contacts),
      m_objIndex(objOther.m_objIndex ? std::make_unique<QHash<qint32, QSContact *>>(*objOther.m_objIndex) : nullptr)
{
}

QSContactList::QSContactList(QSContactList &&objOther) noexcept = default;

QSContactList &QSContactList::operator=(const QSContactList &objOther)
{
    if (this != &objOther) {
        // Copied in full before the move, so a failed allocation leaves this list as it was.
        QSContactList objCopy(objOther);
        *this = std::move(objCopy);
    }
    return *this;
}

QSContactList &QSContactList::operator=(QSContactList &&objOther) noexcept = default;

QSContactList::~QSContactList() = default;

void QSContactList::ClearAll()
{
    m_contacts.clear();
    m_objIndex.reset();
}

QSContact *QSContactList::Find(qint32 lngContactID) const
{
    if (m_objIndex)
        return m_objIndex->value(lngContactID, nullptr);
    for (const QSContactPtr &objContact : m_contacts) {
        if (objContact->ContactID() == lngContactID)
            return objContact.data();
    }
    return nullptr;
}

bool QSContactList::contains(const QString &strKey) const
{
    const qint32 lngID = Identities::FromKey(strKey);
    return lngID != 0 && Find(lngID) != nullptr;
}

bool QSContactList::Contains(const QSContact &objContact) const
{
    // The address is compared too: an equal identity alone does not make it the same contact.
    return Find(objContact.ContactID()) == &objContact;
}

void QSContactList::Add(QSContact &objContact)
{
    if (Contains(objContact))
        return;
    m_contacts.emplace_back(&objContact);
    if (m_objIndex) {
        m_objIndex->insert(objContact.ContactID(), &objContact);
    } else if (m_contacts.size() > kIndexThreshold) {
        // Filled from the whole vector, the new contact included: 17 contacts reserve room for 34.
        // Remove keeps the hash even when the list shrinks below the threshold.
        m_objIndex = std::make_unique<QHash<qint32, QSContact *>>();
        m_objIndex->reserve(static_cast<qsizetype>(m_contacts.size()) * 2);
        for (const QSContactPtr &objItem : m_contacts)
            m_objIndex->insert(objItem->ContactID(), objItem.data());
    }
}

void QSContactList::Remove(QSContact &objContact)
{
    if (!Contains(objContact))
        return;
    // The hash entry goes first: the erase below may drop the last reference and end objContact,
    // whose identity could then not be read.
    if (m_objIndex)
        m_objIndex->remove(objContact.ContactID());
    const auto it = std::find_if(m_contacts.begin(), m_contacts.end(),
                                 [&](const QSContactPtr &objItem) { return objItem.data() == &objContact; });
    m_contacts.erase(it);
}

QSContactPtr QSContactList::GetContact(qint32 lngContactID) const
{
    // The count lives in the contact itself, so this new pointer shares it with the list's own.
    if (QSContact *objContact = Find(lngContactID))
        return QSContactPtr(objContact);
    throw QSError(QSError::InvalidProcedureCall, QStringLiteral("Orvanto.PhoneBook"),
                  QStringLiteral("Invalid procedure call or argument"));
}

QSContactPtr QSContactList::Item(qint32 lngIndex) const
{
    if (lngIndex < 1 || lngIndex > Count())
        throw QSError(9, QStringLiteral("Orvanto.PhoneBook"), QStringLiteral("Subscript out of range"));
    // Index 1 is slot 0.
    return m_contacts[static_cast<std::size_t>(lngIndex - 1)];
}
