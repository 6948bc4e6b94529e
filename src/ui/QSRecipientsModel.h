// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

class QSPhoneBook;

// The recipient box's list: every contact and every group of the phone book
// in one list sorted by text, case ignored. It is rebuilt in one go (one
// reset) rather than item by item, and it answers the box's prefix look-ups
// by binary search, so a large phone book costs little per keystroke. A large
// list is folded and sorted in up to four parts on threads of their own (the
// phone book is only read meanwhile), then merged.
//
// Each row carries a number (Qt::UserRole): a contact's ContactID, or minus
// a group's GroupID. Rows with texts that are equal ignoring case keep the
// phone book's order, contacts before groups.
class QSRecipientsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit QSRecipientsModel(QObject *objParent = nullptr);

    // The contacts of AllContacts and every other group.
    void Rebuild(const QSPhoneBook &objPhoneBook);

    int rowCount(const QModelIndex &objParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &objIndex, int lngRole = Qt::DisplayRole) const override;

    const QString &Text(int lngRow) const { return ItemAt(lngRow).Text; }
    qint32 Number(int lngRow) const { return ItemAt(lngRow).Number; }
    // The first row whose text begins with strPrefix ignoring case, or -1.
    int FindPrefix(const QString &strPrefix) const;

private:
    struct Item
    {
        QString Text;
        qint32 Number = 0;
        // The text case-folded, which the list is sorted by, in m_colKeys.
        qint32 KeyStart = 0;
        qint32 KeyLength = 0;
    };

    const Item &ItemAt(int lngRow) const { return m_colItems[m_colRows[std::size_t(lngRow)]]; }
    QStringView Key(quint32 lngItem) const
    {
        const Item &objItem = m_colItems[lngItem];
        return QStringView(m_colKeys.data() + objItem.KeyStart, objItem.KeyLength);
    }

    // In the phone book's order; m_colRows holds their order in the list.
    std::vector<Item> m_colItems;
    std::vector<quint32> m_colRows;
    // Every key in one buffer: one allocation instead of one a row.
    std::vector<char16_t> m_colKeys;
};
