// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/BookPool.h"
#include "phonebook/QSGroupList.h"

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>

class QSContact;
class QSGroup;
using QSContactPtr = QExplicitlySharedDataPointer<QSContact>;

// One phone book entry: a name, the dialling code of the number's country, the
// number in the local form the user typed, and the groups it belongs to.
// Contacts are reference counted and always live on the heap (Create); see
// QSGroup for who owns whom.
class QSContact : public QSharedData
{
public:
    static constexpr qint16 kNameMaxLength = 50;

    QSContact();
    ~QSContact();
    QSContact(const QSContact &) = delete;
    QSContact &operator=(const QSContact &) = delete;

    static QSContactPtr Create() { return QSContactPtr(new QSContact); }

    // A phone book being read makes its contacts from the reading thread's
    // pool (BookPool); any other contact comes from operator new.
    static void *operator new(std::size_t lngBytes) { return BookPool::Allocate(lngBytes); }
    static void operator delete(void *pContact) noexcept { BookPool::Free(pContact); }

    // The groups this contact belongs to, in the order it joined them. Only
    // QSGroup's Add, Remove and RemoveAllContacts change it.
    const QSGroupMembership &GroupMembership() const { return m_objGroupMembership; }

    void AddToGroup(QSGroup &objGroup);
    // Leaves every group but objExceptGroup (compared by identity).
    void RemoveFromGroups(const QSGroup *objExceptGroup = nullptr);
    // Leaves every group, the all-contacts group included.
    void Destroy();
    // A new contact with this one's name, country code and user mobile
    // (through the setters, which may raise) and no groups.
    QSContactPtr Clone() const;

    const QString &UserMobile() const { return m_strUserMobile; }
    void SetUserMobile(const QString &strMobile);
    // A local number keeps the country code; any other is read as international.
    void SetMobile(const QString &strMobile);
    QString LocalMobile() const;
    QString InternationalMobile() const;

    qint16 CountryCode() const { return m_intCountryCode; }
    void SetCountryCode(qint16 intCountryCode);

    qint32 ContactID() const { return m_lngContactID; }

    const QString &Name() const { return m_strName; }
    void SetName(const QString &strName);
    // SetName and SetUserMobile at once (raising as the latter does), the two
    // texts kept in one block of memory: a phone book file's contacts are
    // made so, and each allocation counts once for each of them.
    void SetNameAndUserMobile(QStringView strName, QStringView strMobile);
    static qint16 NameMaxLength() { return kNameMaxLength; }

    bool Match(const QString &strSearch, bool blnExact) const;

private:
    friend class QSGroup;
    friend class QSPhoneBook; // its reader makes room for a contact's groups

    // A contact without an identity yet (0), for a reader on several threads
    // that hands the identities out afterwards, in file order.
    struct Unregistered
    {
    };
    explicit QSContact(Unregistered) : m_lngContactID(0) {}
    // SetNameAndUserMobile with the texts put in objText's shared block.
    void SetNameAndUserMobile(QStringView strName, QStringView strMobile, BookPool::TextBlocks *objText);

    // LocalMobile without a copy whenever the stored number is clean already.
    QStringView LocalMobileView(QString &strScratch) const;
    static void CheckUserMobile(QStringView strMobile);
    void NotifyChanged();

    // What a search reads comes first, so it shares a cache line.
    qint32 m_lngContactID;
    qint16 m_intCountryCode = 44;
    QString m_strName;
    QString m_strUserMobile;
    QSGroupMembership m_objGroupMembership;
};
