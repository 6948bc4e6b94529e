// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "phonebook/QSGroup.h"

#include "core/QSError.h"
#include "phonebook/Identities.h"
#include "phonebook/NameText.h"
#include "phonebook/QSPhoneBook.h"

#include <algorithm>

QSGroup::QSGroup() : m_lngGroupID(Identities::Acquire(this)) {}

QSGroup::QSGroup(GivenID objID) : m_lngGroupID(objID.lngID)
{
    Identities::AcquireGiven(this, objID.lngID);
}

QSGroup::~QSGroup()
{
    // One pass: each member is let go and, when it lives on, its membership
    // put right. A contact only this group holds is in no other group and
    // ends here, so its membership need not be.
    for (QSContactPtr &objMember : m_contacts) {
        if (!objMember)
            continue;
        QSContact *objContact = objMember.take();
        if (!objContact->ref.deref())
            delete objContact;
        else
            objContact->m_objGroupMembership.Remove(*this);
    }
    Identities::Release(m_lngGroupID);
}

bool QSGroup::IsMember(const QSContact &objContact) const
{
    // The shorter side is searched: a contact's few groups in order, else a
    // small group's few members; for one in many, this group's own index of
    // its members answers in one look. A contact in thousands of small
    // groups would make each search of its groups a walk of all of them.
    const QSGroupMembership &colGroups = objContact.m_objGroupMembership;
    if (static_cast<std::size_t>(colGroups.Count()) <= kMembershipSearched)
        return colGroups.Contains(this);
    if (!m_objSlots && m_contacts.size() <= kIndexThreshold)
        return std::any_of(m_contacts.cbegin(), m_contacts.cend(),
                           [&](const QSContactPtr &objItem) { return objItem.data() == &objContact; });
    return SlotOf(objContact) >= 0;
}

bool QSGroup::contains(const QString &strKey) const
{
    const QSContact *objContact = Identities::FindContact(Identities::FromKey(strKey));
    return objContact && IsMember(*objContact);
}

qint32 QSGroup::SlotOf(const QSContact &objContact) const
{
    if (!m_objSlots && m_contacts.size() <= kIndexThreshold) {
        const auto it = std::find_if(m_contacts.cbegin(), m_contacts.cend(),
                                     [&](const QSContactPtr &objItem) { return objItem.data() == &objContact; });
        return static_cast<qint32>(it - m_contacts.cbegin());
    }
    if (!m_objSlots) {
        m_objSlots = std::make_unique<QHash<const QSContact *, qint32>>();
        m_objSlots->reserve(m_lngCount);
        for (std::size_t i = 0; i < m_contacts.size(); ++i)
            if (m_contacts[i])
                m_objSlots->insert(m_contacts[i].data(), static_cast<qint32>(i));
    }
    return m_objSlots->value(&objContact, -1);
}

qint32 QSGroup::GapsBefore(qint32 lngSlot) const
{
    qint32 lngGaps = 0;
    if (m_lngGaps == 0)
        return lngGaps;
    for (std::size_t i = static_cast<std::size_t>(lngSlot); i > 0; i &= i - 1)
        lngGaps += m_colGapTree[i - 1];
    return lngGaps;
}

void QSGroup::MarkGap(qint32 lngSlot)
{
    if (m_colGapTree.empty())
        m_colGapTree.assign(m_contacts.size(), 0);
    const std::size_t lngSize = m_colGapTree.size();
    for (std::size_t i = static_cast<std::size_t>(lngSlot) + 1; i <= lngSize; i += i & (~i + 1))
        ++m_colGapTree[i - 1];
    ++m_lngGaps;
}

void QSGroup::Compact()
{
    std::erase_if(m_contacts, [](const QSContactPtr &objItem) { return !objItem; });
    m_lngGaps = 0;
    m_colGapTree.clear();
    m_colGapTree.shrink_to_fit();
    // Rebuilt when next needed: until then the group costs no more memory
    // than one that never lost a member.
    m_objSlots.reset();
}

qsizetype QSGroup::IndexOf(const QSContact &objContact) const
{
    if (!IsMember(objContact))
        return -1;
    const qint32 lngSlot = SlotOf(objContact);
    return lngSlot - GapsBefore(lngSlot);
}

void QSGroup::Add(QSContact &objContact)
{
    if (IsMember(objContact))
        return;
    const qint32 lngRow = Count();
    if (m_objBook)
        m_objBook->MemberAboutToBeAdded(*this, lngRow);
    const qint32 lngSlot = static_cast<qint32>(m_contacts.size());
    m_contacts.emplace_back(&objContact);
    ++m_lngCount;
    if (m_objSlots)
        m_objSlots->insert(&objContact, lngSlot);
    if (!m_colGapTree.empty()) {
        // The new node covers the slots (i - lowbit(i), i], 1-based.
        const std::size_t i = static_cast<std::size_t>(lngSlot) + 1;
        const qint32 lngFirst = static_cast<qint32>(i - (i & (~i + 1)));
        m_colGapTree.push_back(GapsBefore(lngSlot) - GapsBefore(lngFirst));
    }
    objContact.m_objGroupMembership.AddNew(*this); // not a member, as asked above
    if (m_objBook)
        m_objBook->MemberAdded(*this, objContact, lngRow);
}

void QSGroup::Remove(QSContact &objContact)
{
    if (!IsMember(objContact))
        return;
    const qint32 lngSlot = SlotOf(objContact);
    // This group may hold the contact's last reference.
    const QSContactPtr objKeep(&objContact);
    const qint32 lngRow = lngSlot - GapsBefore(lngSlot);
    if (m_objBook)
        m_objBook->MemberAboutToBeRemoved(*this, objContact, lngRow);
    objContact.m_objGroupMembership.Remove(*this);
    if (m_objSlots) {
        m_contacts[static_cast<std::size_t>(lngSlot)].reset();
        m_objSlots->remove(&objContact);
        MarkGap(lngSlot);
    } else {
        m_contacts.erase(m_contacts.begin() + lngSlot);
    }
    --m_lngCount;
    if (m_objBook)
        m_objBook->MemberRemoved(*this, objContact, lngRow);
    if (m_lngGaps > m_lngCount)
        Compact();
}

void QSGroup::RemoveAllContacts()
{
    if (m_lngCount == 0)
        return;
    if (m_objBook)
        m_objBook->MembersAboutToBeCleared(*this);
    for (const QSContactPtr &objContact : *this)
        objContact->m_objGroupMembership.Remove(*this);
    Compact();
    std::vector<QSContactPtr> colGone;
    colGone.swap(m_contacts);
    m_lngCount = 0;
    if (m_objBook)
        m_objBook->MembersCleared(*this, colGone);
}

QSContactPtr QSGroup::GetContact(qint32 lngContactID) const
{
    QSContact *objContact = Identities::FindContact(lngContactID);
    if (objContact && IsMember(*objContact))
        return QSContactPtr(objContact);
    throw QSError(QSError::InvalidProcedureCall, QStringLiteral("Orvanto.PhoneBook"),
                  QStringLiteral("Invalid procedure call or argument"));
}

QString QSGroup::StoredName(const QString &strName)
{
    QString strClean = strName;
    if (strClean.contains(u';'))
        strClean.remove(u';');
    return NameText::Cut(NameText::OneLine(strClean), kNameMaxLength);
}

void QSGroup::SetName(const QString &strName)
{
    const QString strClean = StoredName(strName);
    if (strClean == m_strName)
        return;
    m_strName = strClean;
    if (m_objBook)
        m_objBook->GroupRenamed(*this);
}

QSGroupPtr QSGroup::Clone() const
{
    QSGroupPtr objClone = Create();
    objClone->SetName(m_strName);
    objClone->m_contacts.reserve(static_cast<std::size_t>(m_lngCount));
    for (const QSContactPtr &objContact : *this)
        objClone->Add(*objContact);
    return objClone;
}

QSContactPtr QSGroup::FindContactByMobile(const QString &strInternationalMobile) const
{
    for (const QSContactPtr &objContact : *this) {
        if (objContact->InternationalMobile() == strInternationalMobile)
            return objContact;
    }
    return QSContactPtr();
}

QSContactList QSGroup::ContactList() const
{
    QSContactList objList;
    objList.SetName(m_strName);
    for (const QSContactPtr &objContact : *this)
        objList.Add(*objContact);
    return objList;
}

std::vector<qint32> QSGroup::MatchingRows(const QString &strSearch, bool blnExact) const
{
    // A search is bound by fetching each contact and its name from memory;
    // asking for them a few contacts ahead hides most of that wait.
    constexpr std::size_t kAhead = 8;
    std::vector<qint32> colRows;
    const std::size_t lngCount = m_contacts.size();
    qint32 lngRow = 0;
    for (std::size_t i = 0; i < lngCount; ++i) {
        if (i + 2 * kAhead < lngCount)
            __builtin_prefetch(m_contacts[i + 2 * kAhead].data());
        if (i + kAhead < lngCount && m_contacts[i + kAhead]) {
            __builtin_prefetch(m_contacts[i + kAhead]->Name().constData());
            __builtin_prefetch(m_contacts[i + kAhead]->UserMobile().constData());
        }
        if (!m_contacts[i])
            continue;
        if (m_contacts[i]->Match(strSearch, blnExact))
            colRows.push_back(lngRow);
        ++lngRow;
    }
    return colRows;
}
