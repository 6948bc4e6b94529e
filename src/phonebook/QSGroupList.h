// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/BookPool.h"

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class QSGroup;
class QSPhoneBook;
using QSGroupPtr = QExplicitlySharedDataPointer<QSGroup>;

template <bool blnOwning> class QSBasicGroupList;
// The phone book's groups, or any list a caller keeps: it holds a counted
// reference to each group, so its groups stay alive while it is walked.
using QSGroupList = QSBasicGroupList<true>;
// A contact's groups: it holds them uncounted, since the groups hold the
// contact; a group takes itself out of its members' memberships when it ends,
// so an entry never dangles.
using QSGroupMembership = QSBasicGroupList<false>;

// What only an owning list keeps: a contact has a membership, so every byte
// of it counts once for each contact of a large phone book.
template <bool blnOwning> struct QSGroupListExtras
{
};
template <> struct QSGroupListExtras<true>
{
    // By GroupID, once the list is long.
    std::unique_ptr<QHash<qint32, QSGroup *>> m_objIndex;
    QSPhoneBook *m_objBook = nullptr; // told of every change, when set
};

// An insertion-ordered set of groups keyed by GroupID; whether it owns its
// groups is part of its type. A membership is searched in order: a contact
// belongs to few groups, and QSGroup asks its own index for one in many.
template <bool blnOwning> class QSBasicGroupList : private QSGroupListExtras<blnOwning>
{
public:
    // A membership's groups come from the pool of a phone book being read.
    using ItemVector =
        std::conditional_t<blnOwning, std::vector<QSGroup *>, std::vector<QSGroup *, BookPool::Allocator<QSGroup *>>>;

    QSBasicGroupList() = default;
    // An owning list copies any list, so a caller can walk a snapshot of a
    // contact's groups while they change; a membership is never copied.
    QSBasicGroupList(const QSBasicGroupList &objOther) requires blnOwning;
    template <bool blnOther>
    requires(blnOwning && !blnOther) explicit QSBasicGroupList(const QSBasicGroupList<blnOther> &objOther)
    {
        CopyFrom(objOther);
    }
    QSBasicGroupList(QSBasicGroupList &&objOther) noexcept;
    QSBasicGroupList &operator=(const QSBasicGroupList &) = delete;
    ~QSBasicGroupList();

    // The group named strGroupName, created (and added) when there is none.
    QSGroupPtr CreateGroup(const QString &strGroupName) requires blnOwning;
    // Empties the group, then drops it from this list.
    void DestroyGroup(QSGroup &objGroup) requires blnOwning;
    void Add(QSGroup &objGroup);
    void Remove(QSGroup &objGroup);
    // Raises QSError 5 when no group of the list has the identity.
    QSGroupPtr GetGroup(qint32 lngGroupID) const;
    qint32 Count() const { return static_cast<qint32>(m_items.size()); }
    // The names joined by strSep, each with strSep removed from it.
    QString AsString(const QString &strSep, const QSGroup *objExcludeGroup = nullptr) const;
    bool Exists(const QString &strGroupName) const { return FindByName(strGroupName) != nullptr; }
    bool ExistsID(qint32 lngGroupID) const { return Find(lngGroupID) != nullptr; }
    // The first group, in list order, with exactly that name (case counts).
    QSGroupPtr Lookup(const QString &strGroupName) const;
    QSGroupPtr GetFirstGroup() const;

    // The groups in order. An owning list keeps each one alive; entries of a
    // membership stay valid while their groups are referenced elsewhere.
    const ItemVector &Items() const { return m_items; }
    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }
    // 0-based position, or -1.
    qsizetype IndexOf(const QSGroup *objGroup) const;
    bool Contains(const QSGroup *objGroup) const;
    // Whether a group is held under the key text (GroupID in decimal); the
    // key test Utils::KeyExists asks this.
    bool contains(const QString &strKey) const;

private:
    friend class QSGroup;
    friend class QSPhoneBook;
    template <bool> friend class QSBasicGroupList;

    template <bool blnOther> void CopyFrom(const QSBasicGroupList<blnOther> &objOther);

    // Add of a group known not to be in the list.
    void AddNew(QSGroup &objGroup);
    QSGroup *Find(qint32 lngGroupID) const;
    QSGroup *FindByName(const QString &strGroupName) const;
    void Clear();

    // Few groups: a linear scan beats a hash until the list grows past this.
    static constexpr std::size_t kIndexThreshold = 8;

    ItemVector m_items;
};
