// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/QSPhoneBook.h"
#include "ui/QSLazyIcon.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>

#include <vector>

// The rows of the phone book window's contacts list: the contacts shown, kept
// in the sort order at all times. Which contacts are shown is the window's
// choice (a group narrowed by the search text, plus rows added one by one);
// the texts always come from the model, and every change of a shown contact
// reaches its row through the phone book's signals.
//
// Large phone books are the reason for the cached order of all contacts:
// choosing a group or typing in the search box only filters it, so no
// rebuild sorts, and a single change repositions one entry.
class QSContactsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColName, ColMobile, ColGroups, ColumnCount };
    // The row's key, "c" and the contact's identity.
    static constexpr int KeyRole = Qt::UserRole;

    explicit QSContactsModel(QSPhoneBook &objPhoneBook, QObject *objParent = nullptr);
    ~QSContactsModel() override;

    int rowCount(const QModelIndex &objParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &objParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &objIndex, int lngRole = Qt::DisplayRole) const override;
    QVariant headerData(int lngSection, Qt::Orientation enmOrientation, int lngRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &objIndex) const override;
    // The row text never changes here: an edited name is handed on through
    // nameEdited, and the row shows whatever the contact then holds.
    bool setData(const QModelIndex &objIndex, const QVariant &varValue, int lngRole = Qt::EditRole) override;
    void sort(int lngColumn, Qt::SortOrder enmOrder = Qt::AscendingOrder) override;

    static QString ContactKey(const QSContact &objContact);
    static QString DisplayMobile(const QSContact &objContact);
    QString MembershipText(const QSContact &objContact) const;

    // Shows the members of objGroup that match strSearch (all when empty).
    void Rebuild(const QSGroup &objGroup, const QString &strSearch);
    void Clear();
    // Adds a row for the contact in its sorted place, unless it has one.
    QModelIndex AddContact(QSContact &objContact);
    // Rewrites the contact's row and moves it to its sorted place.
    void UpdateContact(const QSContact &objContact);
    // Does now what the model left for the next turn of the event loop:
    // changed rows are announced and moved rows placed.
    void Settle();
    // Rows by position, in any order.
    void RemoveRows(std::vector<int> colRows);

    int RowOf(qint32 lngContactID) const;
    QSContactPtr ContactAt(int lngRow) const;

    // The numbers (international form) of the do-not-text list: their
    // contacts' rows are marked with an icon, a tool tip and a description.
    void SetDoNotText(QSet<QString> colNumbers);
    bool IsDoNotText(const QSContact &objContact) const;
    static QString DoNotTextTip();

    int SortColumn() const { return m_lngSortColumn; }
    bool ReverseSort() const { return m_blnReverse; }

signals:
    void nameEdited(const QModelIndex &objIndex, const QString &strName);

private:
    struct Entry
    {
        QSContactPtr objContact;
        QString strKey;
        // Kept beside the contact, so equal keys and the row index need no
        // visit to the contact itself, which is anywhere in memory.
        qint32 lngContactID = 0;
    };

    static void Prefetch(const QSContact &objContact);
    QString ColumnText(const QSContact &objContact, int lngColumn) const;
    QString SortKey(const QSContact &objContact) const;
    Entry MakeEntry(QSContact &objContact) const;
    bool Less(const QString &strKeyA, qint32 lngA, const QString &strKeyB, qint32 lngB) const;
    bool Less(const Entry &objA, const Entry &objB) const;
    std::size_t SortedPosition(const std::vector<Entry> &colEntries, const Entry &objEntry) const;
    // Where a row with that key belongs among the rows [lngFirst, lngEnd).
    std::size_t SortedRow(const QString &strKey, const QSContact &objContact, std::size_t lngFirst,
                          std::size_t lngEnd) const;
    void EnsureOrder();
    void Resort();
    // Puts the rows in the order given (old row of each new row) as one
    // layout change, keeping persistent indexes on their contacts.
    void ReorderRows(const std::vector<int> &colFrom);
    // Moves the rows of m_unplaced to their sorted places in one pass.
    void PlaceUnplaced();
    // Puts the rows in the cached order's sequence, after the keys of
    // objChanged's members changed.
    void FollowOrder(const QSGroup &objChanged);
    void InvalidateOrder();
    void ForgetRowIndex()
    {
        m_blnRowIndexValid = false;
        m_lngWalks = 0;
    }
    // Brings the row index up to date for the rows [lngFirst, lngEnd),
    // whose places changed.
    void ReindexRows(std::size_t lngFirst, std::size_t lngEnd);
    void RowChanged(qint32 lngContactID, bool blnReposition);
    // The contact's sort key changed: its entry in the order and its row
    // are put in place before they are next needed.
    void KeyChanged(QSContact &objContact);
    // Rows whose texts changed without moving, announced as one range at the
    // next turn or before rows next move.
    void MarkRowChanged(int lngRow);
    void AnnounceChangedRows();
    void QueueTurn();

    void OnContactAdded(qint32 lngContactID, qint32 lngRow);
    void OnContactChanged(qint32 lngContactID);
    void OnContactRemoved(qint32 lngContactID);
    void OnMembershipChanged(qint32 lngContactID);
    void OnGroupRenamed(qint32 lngGroupID);

    QSPhoneBook &m_objPhoneBook;
    // Rows hold no sort keys: copying a key for each of 100,000 rows costs
    // more than working one out for the few rows added or moved.
    std::vector<QSContactPtr> m_rows;
    // The identity of each row's contact, in step with m_rows.
    std::vector<qint32> m_rowIDs;
    // The rows are exactly a group's members matching a search text, as the
    // last rebuild left them: a longer text may narrow them instead.
    bool m_blnRowsPure = false;
    qint32 m_lngPureGroupID = 0;
    QString m_strPureSearch;
    mutable QHash<qint32, int> m_rowIndex;
    mutable bool m_blnRowIndexValid = false;
    // Look-ups answered by walking the rows since the index was last valid.
    mutable int m_lngWalks = 0;
    // Sorted by group membership, the first membership change before control
    // returns to the event loop moves its row at once; the rows of later ones
    // wait here and are placed together (then, or before the next operation
    // that needs the order), so adding many contacts to a group moves rows
    // once instead of once for each.
    QSet<qint32> m_unplaced;
    bool m_blnTurnQueued = false;
    // The rows changed in place since the last announcement, or -1: a group
    // of 50,000 emptied is one announcement, not 50,000 (each of which a
    // tree view answers by searching its rows).
    int m_lngChangedFirst = -1;
    int m_lngChangedLast = -1;

    // Every contact of the phone book in sort order, and what changed since
    // it was last brought up to date.
    std::vector<Entry> m_order;
    bool m_blnOrderValid = false;
    QHash<qint32, QSContactPtr> m_pending; // added or changed
    QSet<qint32> m_gone;

    int m_lngSortColumn = ColName;
    bool m_blnReverse = false;
    QSLazyIcon m_objIcon;
    QSLazyIcon m_objDoNotTextIcon;
    QSet<QString> m_colDoNotText;
};
