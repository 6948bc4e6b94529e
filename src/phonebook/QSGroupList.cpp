#include "phonebook/QSGroupList.h"

#include "core/QSError.h"
#include "phonebook/Identities.h"
#include "phonebook/QSGroup.h"
#include "phonebook/QSPhoneBook.h"

#include <algorithm>

QSGroupList::QSGroupList(Ownership enmOwnership) : m_enmOwnership(enmOwnership) {}

QSGroupList::QSGroupList(const QSGroupList &objOther) : m_enmOwnership(Ownership::Shared)
{
    m_items.reserve(objOther.m_items.size());
    for (QSGroup *objGroup : objOther.m_items)
        Add(*objGroup);
}

QSGroupList::QSGroupList(QSGroupList &&objOther) noexcept
    : m_items(std::move(objOther.m_items)), m_objIndex(std::move(objOther.m_objIndex)),
      m_enmOwnership(objOther.m_enmOwnership)
{
    objOther.m_items.clear();
}

QSGroupList::~QSGroupList()
{
    Clear();
}

// Tells no one: the phone book announces a clear as a whole.
void QSGroupList::Clear()
{
    std::vector<QSGroup *> colItems;
    colItems.swap(m_items);
    m_objIndex.reset();
    for (QSGroup *objGroup : colItems) {
        if (m_objBook)
            objGroup->m_objBook = nullptr;
        if (m_enmOwnership == Ownership::Shared && !objGroup->ref.deref())
            delete objGroup;
    }
}

QSGroup *QSGroupList::Find(qint32 lngGroupID) const
{
    if (m_objIndex)
        return m_objIndex->value(lngGroupID, nullptr);
    for (QSGroup *objGroup : m_items) {
        if (objGroup->GroupID() == lngGroupID)
            return objGroup;
    }
    return nullptr;
}

QSGroup *QSGroupList::FindByName(const QString &strGroupName) const
{
    for (QSGroup *objGroup : m_items) {
        if (objGroup->Name() == strGroupName)
            return objGroup;
    }
    return nullptr;
}

bool QSGroupList::Contains(const QSGroup *objGroup) const
{
    if (m_objIndex)
        return m_objIndex->contains(objGroup->GroupID());
    return std::find(m_items.cbegin(), m_items.cend(), objGroup) != m_items.cend();
}

bool QSGroupList::contains(const QString &strKey) const
{
    const qint32 lngID = Identities::FromKey(strKey);
    return lngID != 0 && Find(lngID) != nullptr;
}

qsizetype QSGroupList::IndexOf(const QSGroup *objGroup) const
{
    const auto it = std::find(m_items.cbegin(), m_items.cend(), objGroup);
    return it == m_items.cend() ? -1 : it - m_items.cbegin();
}

QSGroupPtr QSGroupList::CreateGroup(const QString &strGroupName)
{
    if (QSGroup *objFound = FindByName(strGroupName))
        return QSGroupPtr(objFound);
    QSGroupPtr objGroup(new QSGroup);
    objGroup->SetName(strGroupName);
    Add(*objGroup);
    return objGroup;
}

void QSGroupList::DestroyGroup(QSGroup &objGroup)
{
    const QSGroupPtr objKeep(&objGroup);
    objGroup.RemoveAllContacts();
    Remove(objGroup);
}

void QSGroupList::Add(QSGroup &objGroup)
{
    if (Contains(&objGroup))
        return;
    if (m_objBook)
        m_objBook->GroupAboutToBeAdded(static_cast<qint32>(m_items.size()));
    if (m_enmOwnership == Ownership::Shared)
        objGroup.ref.ref();
    // A contact joins a few groups: one allocation instead of three growths.
    if (m_items.capacity() == 0 && m_enmOwnership == Ownership::Weak)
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

void QSGroupList::Remove(QSGroup &objGroup)
{
    const qsizetype lngIndex = IndexOf(&objGroup);
    if (lngIndex < 0)
        return;
    // The last reference may be this list's: keep the group until the end. A
    // weak list must not count it: it may be called from the group's end.
    const QSGroupPtr objKeep(m_enmOwnership == Ownership::Shared ? &objGroup : nullptr);
    if (m_objBook)
        m_objBook->GroupAboutToBeRemoved(objGroup, static_cast<qint32>(lngIndex));
    m_items.erase(m_items.begin() + lngIndex);
    if (m_objIndex)
        m_objIndex->remove(objGroup.GroupID());
    if (m_enmOwnership == Ownership::Shared)
        objGroup.ref.deref(); // objKeep still holds it
    if (m_objBook) {
        objGroup.m_objBook = nullptr;
        m_objBook->GroupRemoved(objGroup, static_cast<qint32>(lngIndex));
    }
}

QSGroupPtr QSGroupList::GetGroup(qint32 lngGroupID) const
{
    if (QSGroup *objGroup = Find(lngGroupID))
        return QSGroupPtr(objGroup);
    throw QSError(QSError::InvalidProcedureCall, QStringLiteral("Orvanto.PhoneBook"),
                  QStringLiteral("Invalid procedure call or argument"));
}

QString QSGroupList::AsString(const QString &strSep, const QSGroup *objExcludeGroup) const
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

QSGroupPtr QSGroupList::Lookup(const QString &strGroupName) const
{
    return QSGroupPtr(FindByName(strGroupName));
}

QSGroupPtr QSGroupList::GetFirstGroup() const
{
    return QSGroupPtr(m_items.empty() ? nullptr : m_items.front());
}
