// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class QSContact;
using QSContactPtr = QExplicitlySharedDataPointer<QSContact>;

// An insertion-ordered set of contacts with a display name: the recipients of
// a send. It holds its contacts counted, so they stay usable whatever happens
// to the phone book afterwards. Adding a contact changes no membership.
class QSContactList
{
public:
    QSContactList();
    QSContactList(const QSContactList &objOther);
    QSContactList(QSContactList &&objOther) noexcept;
    QSContactList &operator=(const QSContactList &objOther);
    QSContactList &operator=(QSContactList &&objOther) noexcept;
    ~QSContactList();

    const QString &Name() const { return m_strName; }
    void SetName(const QString &strName) { m_strName = strName; }

    // Empties the list; the name stays.
    void ClearAll();
    void Add(QSContact &objContact);
    // Raises QSError 5 when the contact is not in the list.
    QSContactPtr GetContact(qint32 lngContactID) const;
    // 1 to Count; raises QSError 9 otherwise.
    QSContactPtr Item(qint32 lngIndex) const;
    void Remove(QSContact &objContact);
    qint32 Count() const { return static_cast<qint32>(m_contacts.size()); }
    bool Contains(const QSContact &objContact) const;
    // Whether a contact is held under the key text (ContactID in decimal);
    // the key test Utils::KeyExists asks this.
    bool contains(const QString &strKey) const;

    const std::vector<QSContactPtr> &Contacts() const { return m_contacts; }
    auto begin() const { return m_contacts.cbegin(); }
    auto end() const { return m_contacts.cend(); }

private:
    QSContact *Find(qint32 lngContactID) const;

    static constexpr std::size_t kIndexThreshold = 16;

    QString m_strName;
    std::vector<QSContactPtr> m_contacts;
    std::unique_ptr<QHash<qint32, QSContact *>> m_objIndex;
};
