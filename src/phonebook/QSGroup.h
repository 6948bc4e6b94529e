// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"
#include "phonebook/QSGroupList.h"

#include <QHash>
#include <QSharedData>
#include <QString>

#include <iterator>
#include <memory>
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

    // Walks the members in the order they joined, passing over the places
    // of members that left since the group was last compacted.
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QSContactPtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const QSContactPtr *;
        using reference = const QSContactPtr &;

        const_iterator() = default;
        reference operator*() const { return *m_it; }
        pointer operator->() const { return &*m_it; }
        const_iterator &operator++()
        {
            ++m_it;
            SkipGaps();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator itOld = *this;
            ++*this;
            return itOld;
        }
        bool operator==(const const_iterator &itOther) const { return m_it == itOther.m_it; }

    private:
        friend class QSGroup;
        using Slot = std::vector<QSContactPtr>::const_iterator;
        const_iterator(Slot itAt, Slot itEnd) : m_it(itAt), m_itEnd(itEnd) { SkipGaps(); }
        void SkipGaps()
        {
            while (m_it != m_itEnd && !*m_it)
                ++m_it;
        }
        Slot m_it;
        Slot m_itEnd;
    };

    // Membership changes on both sides at once, and only here.
    void Add(QSContact &objContact);
    void Remove(QSContact &objContact);
    void RemoveAllContacts();

    // Raises QSError 5 when the contact is not a member.
    QSContactPtr GetContact(qint32 lngContactID) const;
    qint32 Count() const { return m_lngCount; }
    // The members in the order they joined, as a copy a caller may keep
    // while the group changes.
    std::vector<QSContactPtr> Contacts() const { return std::vector<QSContactPtr>(begin(), end()); }
    const_iterator begin() const { return const_iterator(m_contacts.cbegin(), m_contacts.cend()); }
    const_iterator end() const { return const_iterator(m_contacts.cend(), m_contacts.cend()); }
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
    template <bool> friend class QSBasicGroupList;
    friend class QSPhoneBook;

    // Groups up to this size are searched and shifted as they are; larger
    // ones find a member by hash and leave a gap where one left.
    static constexpr std::size_t kIndexThreshold = 16;
    // Memberships up to this size are searched for a group in IsMember.
    static constexpr std::size_t kMembershipSearched = 8;

    // A group under an identity AcquireBlock gave, for a reader on several
    // threads.
    struct GivenID
    {
        qint32 lngID;
    };
    explicit QSGroup(GivenID objID);

    qint32 SlotOf(const QSContact &objContact) const;
    qint32 GapsBefore(qint32 lngSlot) const;
    void MarkGap(qint32 lngSlot);
    void Compact();

    // The members in joining order; a null entry is a gap left by a member
    // that was removed, closed up once gaps make half the slots.
    std::vector<QSContactPtr> m_contacts;
    qint32 m_lngCount = 0;
    qint32 m_lngGaps = 0;
    // Built on first need (a removal or a position asked) and then kept up
    // to date until the next compaction: the slot of each member, and a
    // Fenwick tree counting the gaps, so that a member's position (its slot
    // less the gaps before it) costs a logarithm instead of a walk.
    mutable std::unique_ptr<QHash<const QSContact *, qint32>> m_objSlots;
    std::vector<qint32> m_colGapTree;
    QString m_strName;
    // The name's bytes in the phone book file, made afresh by each save.
    mutable QByteArray m_bytFileName;
    mutable bool m_blnFileNameHigh = false;
    QSPhoneBook *m_objBook = nullptr; // set while the group is in a phone book's Groups
    bool m_blnEnding = false;         // while the phone book lets go of all it holds
    qint32 m_lngGroupID;
};
