#include "phonebook/QSGroup.h"

#include "core/QSError.h"
#include "phonebook/Identities.h"
#include "phonebook/NameText.h"
#include "phonebook/QSPhoneBook.h"

#include <algorithm>

QSGroup::QSGroup() : m_lngGroupID(Identities::Acquire(this)) {}

QSGroup::~QSGroup()
{
    for (const QSContactPtr &objContact : m_contacts) {
        // A contact only this group holds is in no other group and ends
        // with it: its membership need not be put right.
        if (objContact->ref.loadRelaxed() != 1)
            objContact->m_objGroupMembership.Remove(*this);
    }
    Identities::Release(m_lngGroupID);
}

bool QSGroup::IsMember(const QSContact &objContact) const
{
    return objContact.m_objGroupMembership.Contains(this);
}

bool QSGroup::contains(const QString &strKey) const
{
    const QSContact *objContact = Identities::FindContact(Identities::FromKey(strKey));
    return objContact && IsMember(*objContact);
}

qsizetype QSGroup::IndexOf(const QSContact &objContact) const
{
    if (!IsMember(objContact))
        return -1;
    const auto it = std::find_if(m_contacts.cbegin(), m_contacts.cend(),
                                 [&](const QSContactPtr &objItem) { return objItem.data() == &objContact; });
    return it - m_contacts.cbegin();
}

void QSGroup::Add(QSContact &objContact)
{
    if (IsMember(objContact))
        return;
    const qint32 lngRow = Count();
    if (m_objBook)
        m_objBook->MemberAboutToBeAdded(*this, lngRow);
    m_contacts.emplace_back(&objContact);
    objContact.m_objGroupMembership.Add(*this);
    if (m_objBook)
        m_objBook->MemberAdded(*this, objContact, lngRow);
}

void QSGroup::Remove(QSContact &objContact)
{
    const qsizetype lngIndex = IndexOf(objContact);
    if (lngIndex < 0)
        return;
    // This group may hold the contact's last reference.
    const QSContactPtr objKeep(&objContact);
    const qint32 lngRow = static_cast<qint32>(lngIndex);
    if (m_objBook)
        m_objBook->MemberAboutToBeRemoved(*this, objContact, lngRow);
    objContact.m_objGroupMembership.Remove(*this);
    m_contacts.erase(m_contacts.begin() + lngIndex);
    if (m_objBook)
        m_objBook->MemberRemoved(*this, objContact, lngRow);
}

void QSGroup::RemoveAllContacts()
{
    if (m_contacts.empty())
        return;
    if (m_objBook)
        m_objBook->MembersAboutToBeCleared(*this);
    for (const QSContactPtr &objContact : m_contacts)
        objContact->m_objGroupMembership.Remove(*this);
    std::vector<QSContactPtr> colGone;
    colGone.swap(m_contacts);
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
    objClone->m_contacts.reserve(m_contacts.size());
    for (const QSContactPtr &objContact : m_contacts)
        objClone->Add(*objContact);
    return objClone;
}

QSContactPtr QSGroup::FindContactByMobile(const QString &strInternationalMobile) const
{
    for (const QSContactPtr &objContact : m_contacts) {
        if (objContact->InternationalMobile() == strInternationalMobile)
            return objContact;
    }
    return QSContactPtr();
}

QSContactList QSGroup::ContactList() const
{
    QSContactList objList;
    objList.SetName(m_strName);
    for (const QSContactPtr &objContact : m_contacts)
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
    for (std::size_t i = 0; i < lngCount; ++i) {
        if (i + 2 * kAhead < lngCount)
            __builtin_prefetch(m_contacts[i + 2 * kAhead].data());
        if (i + kAhead < lngCount) {
            __builtin_prefetch(m_contacts[i + kAhead]->Name().constData());
            __builtin_prefetch(m_contacts[i + kAhead]->UserMobile().constData());
        }
        if (m_contacts[i]->Match(strSearch, blnExact))
            colRows.push_back(static_cast<qint32>(i));
    }
    return colRows;
}
