#include "phonebook/QSGroupList.h"

#include "core/QSError.h"
#include "phonebook/Identities.h"
#include "phonebook/QSGroup.h"
#include "phonebook/QSPhoneBook.h"

#include <algorithm>

template <bool blnOwning>
QSBasicGroupList<blnOwning>::QSBasicGroupList(const QSBasicGroupList &objOther) requires blnOwning
{
    CopyFrom(objOther);
}

template <bool blnOwning>
template <bool blnOther>
void QSBasicGroupList<blnOwning>::CopyFrom(const QSBasicGroupList<blnOther> &objOther)
{
    m_items.reserve(objOther.m_items.size());
    for (QSGroup *objGroup : objOther.m_items)
        Add(*objGroup);
}

template <bool blnOwning>
QSBasicGroupList<blnOwning>::QSBasicGroupList(QSBasicGroupList &&objOther) noexcept
    : m_items(std::move(objOther.m_items)), m_objIndex(std::move(objOther.m_objIndex))
{
    objOther.m_items.clear();
}

template <bool blnOwning> QSBasicGroupList<blnOwning>::~QSBasicGroupList()
{
    Clear();
}

// Tells no one: the phone book announces a clear as a whole.
template <bool blnOwning> void QSBasicGroupList<blnOwning>::Clear()
{
    std::vector<QSGroup *> colItems;
    colItems.swap(m_items);
    m_objIndex.reset();
    for (QSGroup *objGroup : colItems) {
        if (m_objBook)
            objGroup->m_objBook = nullptr;
        if (blnOwning && !objGroup->ref.deref())
            delete objGroup;
    }
}

template <bool blnOwning> QSGroup *QSBasicGroupList<blnOwning>::Find(qint32 lngGroupID) const
{
    if (m_objIndex)
        return m_objIndex->value(lngGroupID, nullptr);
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
    if (m_objIndex)
        return m_objIndex->contains(objGroup->GroupID());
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
    if (QSGroup *objFound = FindByName(strGroupName))
        return QSGroupPtr(objFound);
    QSGroupPtr objGroup(new QSGroup);
    objGroup->SetName(strGroupName);
    Add(*objGroup);
    return objGroup;
}

template <bool blnOwning> void QSBasicGroupList<blnOwning>::DestroyGroup(QSGroup &objGroup) requires blnOwning
{
    const QSGroupPtr objKeep(&objGroup);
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
    if (m_objBook)
        m_objBook->GroupAboutToBeAdded(static_cast<qint32>(m_items.size()));
    if constexpr (blnOwning)
        objGroup.ref.ref();
    // A contact joins a few groups: one allocation instead of three growths.
    if (!blnOwning && m_items.capacity() == 0)
        m_items.reserve(4);
    m_items.push_back(&objGroup);
    if (m_objIndex) {
        m_objIndex->insert(objGroup.GroupID(), &objGroup);
    } else if (m_items.size() > kIndexThreshold) {
        m_objIndex = std::make_unique<QHash<qint32, QSGroup *>>();
        m_objIndex->reserve(static_cast<qsizetype>(m_items.size()) * 2);
        for (QSGroup *objItem : m_items)
            m_objIndex->insert(objItem->GroupID(), objItem);
    }
    if (m_objBook) {
        objGroup.m_objBook = m_objBook;
        m_objBook->GroupAdded(objGroup, static_cast<qint32>(m_items.size() - 1));
    }
}

template <bool blnOwning> void QSBasicGroupList<blnOwning>::Remove(QSGroup &objGroup)
{
    const qsizetype lngIndex = IndexOf(&objGroup);
    if (lngIndex < 0)
        return;
    // The last reference may be this list's: keep the group until the end. A
    // membership must not count it: it may be called from the group's end.
    const QSGroupPtr objKeep(blnOwning ? &objGroup : nullptr);
    if (m_objBook)
        m_objBook->GroupAboutToBeRemoved(objGroup, static_cast<qint32>(lngIndex));
    m_items.erase(m_items.begin() + lngIndex);
    if (m_objIndex)
        m_objIndex->remove(objGroup.GroupID());
    if constexpr (blnOwning)
        objGroup.ref.deref(); // objKeep still holds it
    if (m_objBook) {
        objGroup.m_objBook = nullptr;
        m_objBook->GroupRemoved(objGroup, static_cast<qint32>(lngIndex));
    }
}

template <bool blnOwning> QSGroupPtr QSBasicGroupList<blnOwning>::GetGroup(qint32 lngGroupID) const
{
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
        QString strName = objGroup->Name();
        if (!strSep.isEmpty() && strName.contains(strSep))
            strName.remove(strSep);
        strResult += strName;
        strResult += strSep;
    }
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
template void QSGroupList::CopyFrom(const QSGroupMembership &);
