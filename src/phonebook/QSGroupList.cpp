// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "phonebook/QSGroupList.h"

#include "core/QSError.h"
#include "phonebook/Identities.h"
#include "phonebook/QSGroup.h"
#include "phonebook/QSPhoneBook.h"

#include <algorithm>

// Keeps groups in the order they were added, in two forms chosen by blnOwning: the owning form
// counts a reference for each entry, the other stores bare pointers. Add tests for a duplicate and
// hands on to AddNew, which takes the reference, and Remove and Clear give it back. In the owning
// form m_items and, once built, m_objIndex must change together, because Find and Contains then
// ask the index alone. A list with m_objBook set reports each addition and removal to the phone
// book, before and after the change.
template <bool blnOwning>
QSBasicGroupList<blnOwning>::QSBasicGroupList(const QSBasicGroupList &objOther) requires blnOwning
{
    CopyFrom(objOther);
}

template <bool blnOwning>
template <bool blnOther>
void QSBasicGroupList<blnOwning>::CopyFrom(const QSBasicGroupList<blnOther> &objOther)
{
    // Goes through Add, not a plain vector copy, so that each entry gets its own counted
    // reference. The link to the phone book is not copied, so changes to the copy are reported to
    // no one.
    m_items.reserve(objOther.m_items.size());
    for (QSGroup *objGroup : objOther.m_items)
        Add(*objGroup);
}

template <bool blnOwning>
QSBasicGroupList<blnOwning>::QSBasicGroupList(QSBasicGroupList &&objOther) noexcept
    : m_items(std::move(objOther.m_items))
{
    // The references move with the pointers: the source must end up empty, or its destructor would
    // drop them a second time.
    objOther.m_items.clear();
    if constexpr (blnOwning)
        this->m_objIndex = std::move(objOther.m_objIndex);
}

template <bool blnOwning> QSBasicGroupList<blnOwning>::~QSBasicGroupList()
{
    Clear();
}

// Tells no one: the phone book announces a clear as a whole.
template <bool blnOwning> void QSBasicGroupList<blnOwning>::Clear()
{
    // Swapped out first, so the list already reads as empty while its groups end.
    ItemVector colItems;
    colItems.swap(m_items);
    if constexpr (blnOwning) {
        this->m_objIndex.reset();
        // Last first: a contact's membership lists its groups in about the
        // order they were made, so each group that ends takes itself off the
        // end of it, not the front (a contact in thousands of groups).
        for (auto it = colItems.crbegin(); it != colItems.crend(); ++it) {
            QSGroup *objGroup = *it;
            // Only the phone book's own list detaches the groups; a caller's copy that goes away
            // must leave their m_objBook alone.
            if (this->m_objBook)
                objGroup->m_objBook = nullptr;
            if (!objGroup->ref.deref())
                delete objGroup;
        }
    }
}

template <bool blnOwning> QSGroup *QSBasicGroupList<blnOwning>::Find(qint32 lngGroupID) const
{
    if constexpr (blnOwning) {
        // Once the index exists its answer is final, and a miss does not fall back to the scan.
        if (this->m_objIndex)
            return this->m_objIndex->value(lngGroupID, nullptr);
    }
    for (QSGroup *objGroup : m_items) {
        if (objGroup->GroupID() == lngGroupID)
            return objGroup;
    }
    return nullptr;
}

template <bool blnOwning> QSGroup *QSBasicGroupList<blnOwning>::FindByName(const QString &strGroupName) const
{
    for (QSGroup *objGroup : m_items) {
        if (objGroup->Name() == strGroupName)
            return objGroup;
    }
    return nullptr;
}

template <bool blnOwning> bool QSBasicGroupList<blnOwning>::Contains(const QSGroup *objGroup) const
{
    if constexpr (blnOwning) {
        // The index compares by GroupID and reads objGroup, so it must not be null here; the scan
        // below compares pointers only.
        if (this->m_objIndex)
            return this->m_objIndex->contains(objGroup->GroupID());
    }
    return std::find(m_items.cbegin(), m_items.cend(), objGroup) != m_items.cend();
}

template <bool blnOwning> bool QSBasicGroupList<blnOwning>::contains(const QString &strKey) const
{
    const qint32 lngID = Identities::FromKey(strKey);
    return lngID != 0 && Find(lngID) != nullptr;
}

template <bool blnOwning> qsizetype QSBasicGroupList<blnOwning>::IndexOf(const QSGroup *objGroup) const
{
    const auto it = std::find(m_items.cbegin(), m_items.cend(), objGroup);
    return it == m_items.cend() ? -1 : it - m_items.cbegin();
}

template <bool blnOwning>
QSGroupPtr QSBasicGroupList<blnOwning>::CreateGroup(const QString &strGroupName) requires blnOwning
{
    // Compared as given with the stored names, so pass the form StoredName returns, as NamedGroup
    // does.
    if (QSGroup *objFound = FindByName(strGroupName))
        return QSGroupPtr(objFound);
    QSGroupPtr objGroup(new QSGroup);
    // Named before it joins, so whoever hears of the addition finds the name set.
    objGroup->SetName(strGroupName);
    Add(*objGroup);
    return objGroup;
}

template <bool blnOwning> void QSBasicGroupList<blnOwning>::DestroyGroup(QSGroup &objGroup) requires blnOwning
{
    const QSGroupPtr objKeep(&objGroup);
    // Emptied while the group is still in the list and linked to its phone book; Remove cuts that
    // link.
    objGroup.RemoveAllContacts();
    Remove(objGroup);
}

template <bool blnOwning> void QSBasicGroupList<blnOwning>::Add(QSGroup &objGroup)
{
    if (!Contains(&objGroup))
        AddNew(objGroup);
}

template <bool blnOwning> void QSBasicGroupList<blnOwning>::AddNew(QSGroup &objGroup)
{
    if constexpr (blnOwning) {
        // The size before the push is the row the group will get: with three groups, 3 here and
        // again in GroupAdded below.
        if (this->m_objBook)
            this->m_objBook->GroupAboutToBeAdded(static_cast<qint32>(m_items.size()));
        objGroup.ref.ref();
    } else if (m_items.capacity() == 0) {
        // A contact joins a few groups: one allocation instead of three growths.
        m_items.reserve(4);
    }
    m_items.push_back(&objGroup);
    if constexpr (blnOwning) {
        // The ninth group passes the threshold of 8 and builds the index from all nine; later
        // additions insert only themselves. Removals never drop the index, only Clear does.
        if (this->m_objIndex) {
            this->m_objIndex->insert(objGroup.GroupID(), &objGroup);
        } else if (m_items.size() > kIndexThreshold) {
            this->m_objIndex = std::make_unique<QHash<qint32, QSGroup *>>();
            this->m_objIndex->reserve(static_cast<qsizetype>(m_items.size()) * 2);
            for (QSGroup *objItem : m_items)
                this->m_objIndex->insert(objItem->GroupID(), objItem);
        }
        if (this->m_objBook) {
            objGroup.m_objBook = this->m_objBook;
            this->m_objBook->GroupAdded(objGroup, static_cast<qint32>(m_items.size() - 1));
        }
    }
}

template <bool blnOwning> void QSBasicGroupList<blnOwning>::Remove(QSGroup &objGroup)
{
    if constexpr (!blnOwning) {
        // A membership counts no reference: it may be called from the group's
        // end. Searched from the end, where the groups a clear ends first are.
        const auto it = std::find(m_items.crbegin(), m_items.crend(), &objGroup);
        // A reverse iterator's base is one place further on, hence the step: in A, B, C a match on
        // C has the end as its base, and next(it).base() is C itself.
        if (it != m_items.crend())
            m_items.erase(std::next(it).base());
        return;
    }
    const qsizetype lngIndex = IndexOf(&objGroup);
    if (lngIndex < 0)
        return;
    if constexpr (blnOwning) {
        // The last reference may be this list's: keep the group until the end.
        const QSGroupPtr objKeep(&objGroup);
        // Announced while the group is still at lngIndex; the erase then moves later groups down
        // one place.
        if (this->m_objBook)
            this->m_objBook->GroupAboutToBeRemoved(objGroup, static_cast<qint32>(lngIndex));
        m_items.erase(m_items.begin() + lngIndex);
        if (this->m_objIndex)
            this->m_objIndex->remove(objGroup.GroupID());
        objGroup.ref.deref(); // objKeep still holds it
        if (this->m_objBook) {
            objGroup.m_objBook = nullptr;
            this->m_objBook->GroupRemoved(objGroup, static_cast<qint32>(lngIndex));
        }
    }
}

template <bool blnOwning> QSGroupPtr QSBasicGroupList<blnOwning>::GetGroup(qint32 lngGroupID) const
{
    // The caller gets a counted reference, so the group outlives its removal from the list.
    if (QSGroup *objGroup = Find(lngGroupID))
        return QSGroupPtr(objGroup);
    throw QSError(QSError::InvalidProcedureCall, QStringLiteral("Orvanto.PhoneBook"),
                  QStringLiteral("Invalid procedure call or argument"));
}

template <bool blnOwning>
QString QSBasicGroupList<blnOwning>::AsString(const QString &strSep, const QSGroup *objExcludeGroup) const
{
    QString strResult;
    for (const QSGroup *objGroup : m_items) {
        if (objGroup == objExcludeGroup)
            continue;
        // Stripped so that a name cannot add a false break: "a,b" and "c" joined by "," give
        // "ab,c".
        QString strName = objGroup->Name();
        if (!strSep.isEmpty() && strName.contains(strSep))
            strName.remove(strSep);
        strResult += strName;
        strResult += strSep;
    }
    // Takes off just the one separator the loop added last, so a last group with an empty name
    // still shows: "a" and "" give "a,".
    if (!strSep.isEmpty() && strResult.endsWith(strSep))
        strResult.chop(strSep.size());
    return strResult;
}

template <bool blnOwning> QSGroupPtr QSBasicGroupList<blnOwning>::Lookup(const QString &strGroupName) const
{
    return QSGroupPtr(FindByName(strGroupName));
}

template <bool blnOwning> QSGroupPtr QSBasicGroupList<blnOwning>::GetFirstGroup() const
{
    return QSGroupPtr(m_items.empty() ? nullptr : m_items.front());
}

template class QSBasicGroupList<true>;
template class QSBasicGroupList<false>;
// Instantiating the class does not instantiate its member templates, and the header's converting
// constructor calls this one.
template void QSGroupList::CopyFrom(const QSGroupMembership &);
