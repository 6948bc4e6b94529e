// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/QSContactsModel.h"

#include "phonebook/Identities.h"
#include "ui/QSLazyIcon.h"

#include <QMetaObject>

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// Past this many changed contacts, sorting them and merging them into the
// order is cheaper than inserting them one by one.
constexpr std::size_t kIncrementalLimit = 64;

} // namespace

// The caller checks that the place looked up exists. Name() reads the contact itself, so the
// contact has to be fetched further ahead than its texts, or this call would wait on memory
// itself. A prefetch is only a hint and changes no result.
void QSContactsModel::Prefetch(const QSContact &objAhead)
{
    // Sorted order visits the contacts all over memory: the loops fetch the
    // contact 16 places ahead and its texts 8 places ahead.
    __builtin_prefetch(objAhead.Name().constData());
    __builtin_prefetch(objAhead.UserMobile().constData());
}

QSContactsModel::QSContactsModel(QSPhoneBook &objPhoneBook, QObject *objParent)
    : QAbstractTableModel(objParent), m_objPhoneBook(objPhoneBook), m_objIcon(QStringLiteral("contact")),
      m_objDoNotTextIcon(QStringLiteral("do-not-text"))
{
    // The added and removed signals only update the cached order, not the shown rows: a row
    // appears through AddContact or Rebuild and goes through RemoveRows, Rebuild or Clear. The
    // changed, membership and renamed signals do touch shown rows.
    connect(&m_objPhoneBook, &QSPhoneBook::contactAdded, this, &QSContactsModel::OnContactAdded);
    connect(&m_objPhoneBook, &QSPhoneBook::contactChanged, this,
            [this](qint32 lngContactID, qint32) { OnContactChanged(lngContactID); });
    connect(&m_objPhoneBook, &QSPhoneBook::contactRemoved, this,
            [this](qint32 lngContactID, qint32) { OnContactRemoved(lngContactID); });
    connect(&m_objPhoneBook, &QSPhoneBook::membershipChanged, this,
            [this](qint32 lngContactID, qint32) { OnMembershipChanged(lngContactID); });
    connect(&m_objPhoneBook, &QSPhoneBook::groupRenamed, this,
            [this](qint32 lngGroupID, qint32) { OnGroupRenamed(lngGroupID); });
    // A reset drops only the cached order. The rows stay as they are until the next Rebuild or
    // Clear.
    connect(&m_objPhoneBook, &QSPhoneBook::reset, this, &QSContactsModel::InvalidateOrder);
}

QSContactsModel::~QSContactsModel() = default;

int QSContactsModel::rowCount(const QModelIndex &objParent) const
{
    // The table is flat: a valid parent is a cell, and a cell has no rows below it.
    return objParent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int QSContactsModel::columnCount(const QModelIndex &objParent) const
{
    return objParent.isValid() ? 0 : ColumnCount;
}

QVariant QSContactsModel::data(const QModelIndex &objIndex, int lngRole) const
{
    // Refuses an index of another model, one with a parent and one past the last row, so the row
    // can be used on m_rows below without a further check.
    if (!checkIndex(objIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const QSContact &objContact = *m_rows[static_cast<std::size_t>(objIndex.row())];
    switch (lngRole) {
    case Qt::DisplayRole:
    case Qt::EditRole: return ColumnText(objContact, objIndex.column());
    case Qt::DecorationRole:
        if (objIndex.column() != ColName)
            return QVariant();
        return QVariant(IsDoNotText(objContact) ? m_objDoNotTextIcon.Icon() : m_objIcon.Icon());
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: return IsDoNotText(objContact) ? QVariant(DoNotTextTip()) : QVariant();
    case KeyRole: return ContactKey(objContact);
    default: return QVariant();
    }
}

QVariant QSContactsModel::headerData(int lngSection, Qt::Orientation enmOrientation, int lngRole) const
{
    if (enmOrientation != Qt::Horizontal || lngRole != Qt::DisplayRole)
        return QVariant();
    switch (lngSection) {
    case ColName: return QStringLiteral("Name");
    case ColMobile: return QStringLiteral("Mobile");
    case ColGroups: return QStringLiteral("Group membership");
    default: return QVariant();
    }
}

Qt::ItemFlags QSContactsModel::flags(const QModelIndex &objIndex) const
{
    if (!objIndex.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags enmFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (objIndex.column() == ColName)
        enmFlags |= Qt::ItemIsEditable;
    return enmFlags;
}

bool QSContactsModel::setData(const QModelIndex &objIndex, const QVariant &varValue, int lngRole)
{
    // The new text is only handed on by the signal, and false is returned since nothing was stored
    // here. The cell shows the new name once the contact itself has it.
    if (lngRole == Qt::EditRole && objIndex.isValid() && objIndex.column() == ColName)
        emit nameEdited(objIndex, varValue.toString());
    return false;
}

void QSContactsModel::SetDoNotText(QSet<QString> colNumbers)
{
    // An unchanged set ends here, so setting the same numbers again repaints nothing.
    if (colNumbers == m_colDoNotText)
        return;
    m_colDoNotText = std::move(colNumbers);
    // Only the icon and the tips depend on the list, so the texts are not announced. Without rows
    // there is no valid index to announce.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, ColumnCount - 1),
                         {Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

bool QSContactsModel::IsDoNotText(const QSContact &objContact) const
{
    // The numbers are compared as whole texts, so the set must hold them in the form
    // InternationalMobile() gives. With an empty list no contact's number is asked for.
    return !m_colDoNotText.isEmpty() && m_colDoNotText.contains(objContact.InternationalMobile());
}

QString QSContactsModel::DoNotTextTip()
{
    return QStringLiteral("On the do-not-text list: sends leave this number out");
}

QString QSContactsModel::ContactKey(const QSContact &objContact)
{
    // Contact 17 has the key "c17", whatever its row or name.
    return QLatin1Char('c') + QString::number(objContact.ContactID());
}

QString QSContactsModel::DisplayMobile(const QSContact &objContact)
{
    // With country code 44 and the local number 7700900123 this gives 07700900123. Sorting by the
    // mobile column uses the same text, so numbers sort as they are shown, character by character
    // and not by value.
    if (objContact.CountryCode() == 44)
        return QLatin1Char('0') + objContact.LocalMobile();
    return objContact.InternationalMobile();
}

QString QSContactsModel::MembershipText(const QSContact &objContact) const
{
    return objContact.GroupMembership().AsString(QStringLiteral(", "), &m_objPhoneBook.AllContacts());
}

QString QSContactsModel::ColumnText(const QSContact &objContact, int lngColumn) const
{
    switch (lngColumn) {
    case ColName: return objContact.Name();
    case ColMobile: return DisplayMobile(objContact);
    case ColGroups: return MembershipText(objContact);
    default: return QString();
    }
}

QString QSContactsModel::SortKey(const QSContact &objContact) const
{
    // Worked out from the contact as it is now. Names that differ only in letter case get the same
    // key, and Less then decides by contact ID.
    return ColumnText(objContact, m_lngSortColumn).toCaseFolded();
}

QSContactsModel::Entry QSContactsModel::MakeEntry(QSContact &objContact) const
{
    // The key is a copy taken now and does not follow later changes to the contact. That is why a
    // changed contact must go into m_pending, for EnsureOrder to replace its entry.
    return Entry{QSContactPtr(&objContact), SortKey(objContact), objContact.ContactID()};
}

bool QSContactsModel::Less(const QString &strKeyA, qint32 lngA, const QString &strKeyB, qint32 lngB) const
{
    // Descending swaps the two sides instead of negating the result: a negated "less" would put
    // two equal entries each before the other, which std::sort does not allow. With equal texts,
    // IDs 3 and 7 come as 3, 7 ascending and as 7, 3 descending.
    const QString &strFirst = m_blnReverse ? strKeyB : strKeyA;
    const QString &strSecond = m_blnReverse ? strKeyA : strKeyB;
    const int lngCompare = strFirst.compare(strSecond);
    if (lngCompare != 0)
        return lngCompare < 0;
    // Equal texts keep one fixed order, so every subset sorts the same way.
    return m_blnReverse ? lngB < lngA : lngA < lngB;
}

bool QSContactsModel::Less(const Entry &objA, const Entry &objB) const
{
    return Less(objA.strKey, objA.lngContactID, objB.strKey, objB.lngContactID);
}

std::size_t QSContactsModel::SortedRow(const QString &strKey, const QSContact &objContact, std::size_t lngFirst,
                                       std::size_t lngEnd) const
{
    // Finds the first row in the range that does not sort before strKey, or lngEnd if there is
    // none. The rows of the range must already be in order. Keys are worked out only for the rows
    // tried, about 17 of 100,000.
    while (lngFirst < lngEnd) {
        const std::size_t lngMiddle = lngFirst + (lngEnd - lngFirst) / 2;
        if (Less(SortKey(*m_rows[lngMiddle]), m_rowIDs[lngMiddle], strKey, objContact.ContactID()))
            lngFirst = lngMiddle + 1;
        else
            lngEnd = lngMiddle;
    }
    return lngFirst;
}

std::size_t QSContactsModel::SortedPosition(const std::vector<Entry> &colEntries, const Entry &objEntry) const
{
    const auto it = std::lower_bound(colEntries.cbegin(), colEntries.cend(), objEntry,
                                     [this](const Entry &objA, const Entry &objB) { return Less(objA, objB); });
    return static_cast<std::size_t>(it - colEntries.cbegin());
}

void QSContactsModel::InvalidateOrder()
{
    // The shown rows stay, but they may no longer be narrowed by a longer search. m_pending and
    // m_gone are differences from the cached order and mean nothing without it, so they go with
    // it.
    m_blnRowsPure = false;
    m_blnOrderValid = false;
    m_order.clear();
    m_order.shrink_to_fit();
    m_pending.clear();
    m_gone.clear();
}

void QSContactsModel::EnsureOrder()
{
    const auto fnLess = [this](const Entry &objA, const Entry &objB) { return Less(objA, objB); };
    // Without a valid order everyone is sorted afresh, which takes in each change noted so far.
    // Otherwise only the entries named in m_pending and m_gone are touched, and the keys of the
    // others are used as they stand.
    if (!m_blnOrderValid) {
        const QSGroup &objAll = m_objPhoneBook.AllContacts();
        std::vector<Entry> colOrder;
        colOrder.reserve(static_cast<std::size_t>(objAll.Count()));
        for (const QSContactPtr &objContact : objAll)
            colOrder.push_back(MakeEntry(*objContact));
        std::sort(colOrder.begin(), colOrder.end(), fnLess);
        m_order.swap(colOrder);
        m_pending.clear();
        m_gone.clear();
        m_blnOrderValid = true;
        return;
    }
    if (m_pending.isEmpty() && m_gone.isEmpty())
        return;
    // Changed entries go out by ID before anything is compared, since their stored keys may be out
    // of date and would mislead the search for a place. Left in, they would also stand in the
    // order twice.
    std::erase_if(m_order, [this](const Entry &objEntry) {
        return m_gone.contains(objEntry.lngContactID) || m_pending.contains(objEntry.lngContactID);
    });
    const QSGroup &objAll = m_objPhoneBook.AllContacts();
    std::vector<Entry> colChanged;
    colChanged.reserve(static_cast<std::size_t>(m_pending.size()));
    // A contact noted as changed may have left the phone book since; it must not come back into
    // the order.
    for (const QSContactPtr &objContact : std::as_const(m_pending))
        if (objAll.IsMember(*objContact))
            colChanged.push_back(MakeEntry(*objContact));
    m_pending.clear();
    m_gone.clear();
    // Up to 64 changed contacts are inserted one at a time, each finding its place among those
    // already put in; from 65 on they are sorted and merged.
    if (colChanged.size() <= kIncrementalLimit) {
        for (Entry &objEntry : colChanged) {
            const std::size_t lngAt = SortedPosition(m_order, objEntry);
            m_order.insert(m_order.begin() + static_cast<std::ptrdiff_t>(lngAt), std::move(objEntry));
        }
        return;
    }
    // The rest is still in order with its keys: sorting the changed entries
    // and merging them in spares working out every other key again.
    std::sort(colChanged.begin(), colChanged.end(), fnLess);
    std::vector<Entry> colOrder;
    colOrder.reserve(m_order.size() + colChanged.size());
    // The entries are moved out, which leaves m_order with emptied ones until the swap below
    // replaces them. Nothing may read m_order in between.
    std::merge(std::make_move_iterator(m_order.begin()), std::make_move_iterator(m_order.end()),
               std::make_move_iterator(colChanged.begin()), std::make_move_iterator(colChanged.end()),
               std::back_inserter(colOrder), fnLess);
    m_order.swap(colOrder);
}

void QSContactsModel::Rebuild(const QSGroup &objGroup, const QString &strSearch)
{
    // The order must be current first: both the size test for small groups and the walk over
    // everyone below use m_order.
    EnsureOrder();
    const bool blnAll = &objGroup == &m_objPhoneBook.AllContacts();
    const bool blnFilter = !strSearch.isEmpty();
    std::vector<QSContactPtr> colRows;
    std::vector<qint32> colIDs;
    // A non-exact match only begins with or contains the search text, so a
    // longer text matches a subset: typing on narrows the rows already shown.
    if (blnFilter && m_blnRowsPure && m_lngPureGroupID == objGroup.GroupID() && !m_strPureSearch.isEmpty() &&
        strSearch.startsWith(m_strPureSearch)) {
        // Going from "an" to "ann" tries only the rows on show, which are already sorted, so what
        // is kept needs no sort. Going back to "an", or on to "bn", takes one of the other ways.
        const std::size_t lngCount = m_rows.size();
        for (std::size_t i = 0; i < lngCount; ++i) {
            if (i + 16 < lngCount)
                __builtin_prefetch(m_rows[i + 16].data());
            if (i + 8 < lngCount)
                Prefetch(*m_rows[i + 8]);
            if (m_rows[i]->Match(strSearch, false)) {
                colRows.push_back(m_rows[i]);
                colIDs.push_back(m_rowIDs[i]);
            }
        }
    } else if (!blnAll && static_cast<std::size_t>(objGroup.Count()) * 16 < m_order.size()) {
        // A small group is quicker to sort on its own than to pick out of everyone.
        std::vector<Entry> colMembers;
        // With 100,000 contacts in the order a group of up to 6,249 members comes this way; from
        // 6,250 on, members are picked out of the full order, where their keys are already worked
        // out.
        colMembers.reserve(static_cast<std::size_t>(objGroup.Count()));
        for (const QSContactPtr &objContact : objGroup)
            if (!blnFilter || objContact->Match(strSearch, false))
                colMembers.push_back(MakeEntry(*objContact));
        std::sort(colMembers.begin(), colMembers.end(),
                  [this](const Entry &objA, const Entry &objB) { return Less(objA, objB); });
        colRows.reserve(colMembers.size());
        colIDs.reserve(colMembers.size());
        for (Entry &objEntry : colMembers) {
            colRows.push_back(std::move(objEntry.objContact));
            colIDs.push_back(objEntry.lngContactID);
        }
    } else {
        // Space is set aside only when the number of rows is known beforehand; a filtered list may
        // keep very few.
        colRows.reserve(blnAll && !blnFilter ? m_order.size() : 0);
        colIDs.reserve(blnAll && !blnFilter ? m_order.size() : 0);
        const std::size_t lngCount = m_order.size();
        if (blnAll && !blnFilter) {
            // Everyone, unfiltered: no contact need be looked at.
            for (const Entry &objEntry : m_order) {
                colRows.push_back(objEntry.objContact);
                colIDs.push_back(objEntry.lngContactID);
            }
        } else {
            for (std::size_t i = 0; i < lngCount; ++i) {
                if (i + 16 < lngCount)
                    __builtin_prefetch(m_order[i + 16].objContact.data());
                if (i + 8 < lngCount)
                    Prefetch(*m_order[i + 8].objContact);
                const QSContact &objContact = *m_order[i].objContact;
                if ((blnAll || objGroup.IsMember(objContact)) && (!blnFilter || objContact.Match(strSearch, false))) {
                    colRows.push_back(m_order[i].objContact);
                    colIDs.push_back(m_order[i].lngContactID);
                }
            }
        }
    }
    // The new rows were built aside, so views are told of a reset only around a quick swap. m_rows
    // and m_rowIDs run in parallel and must change together, as one place in both stands for one
    // contact.
    beginResetModel();
    m_rows.swap(colRows);
    m_rowIDs.swap(colIDs);
    // Unplaced contacts and the changed range refer to the rows just replaced; the reset makes
    // views read everything again anyway.
    m_unplaced.clear();
    m_lngChangedFirst = m_lngChangedLast = -1;
    ForgetRowIndex();
    // Set together with the group and search that made these rows, so that the next Rebuild can
    // tell whether it may narrow them.
    m_blnRowsPure = true;
    m_lngPureGroupID = objGroup.GroupID();
    m_strPureSearch = strSearch;
    endResetModel();
}

void QSContactsModel::Clear()
{
    // After this, change signals find no row and no valid order, so they cost little.
    // PhoneBook::MergeDuplicates clears the model for this reason before it changes many contacts,
    // and rebuilds the lists at the end.
    m_blnRowsPure = false;
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_rowIDs.clear();
    m_rowIDs.shrink_to_fit();
    m_unplaced.clear();
    m_lngChangedFirst = m_lngChangedLast = -1;
    ForgetRowIndex();
    m_rowIndex.clear();
    endResetModel();
    InvalidateOrder();
}

QModelIndex QSContactsModel::AddContact(QSContact &objContact)
{
    // Adding a contact already shown is harmless: its present row is returned and nothing is
    // inserted twice.
    const int lngExisting = RowOf(objContact.ContactID());
    if (lngExisting >= 0)
        return index(lngExisting, 0);
    m_blnRowsPure = false;
    // SortedRow halves its range and needs every row in its place. The changed rows are announced
    // before the insertion, which would shift their numbers.
    PlaceUnplaced();
    AnnounceChangedRows();
    const std::size_t lngAt = SortedRow(SortKey(objContact), objContact, 0, m_rows.size());
    const int lngRow = static_cast<int>(lngAt);
    beginInsertRows(QModelIndex(), lngRow, lngRow);
    m_rows.insert(m_rows.begin() + lngRow, QSContactPtr(&objContact));
    m_rowIDs.insert(m_rowIDs.begin() + lngRow, objContact.ContactID());
    // The rows from the new one to the end have moved down by one; those above keep their numbers.
    ReindexRows(lngAt, m_rows.size());
    endInsertRows();
    return index(lngRow, 0);
}

void QSContactsModel::UpdateContact(const QSContact &objContact)
{
    RowChanged(objContact.ContactID(), true);
}

void QSContactsModel::RowChanged(qint32 lngContactID, bool blnReposition)
{
    // Finding the new place compares with neighbours, which must be in order.
    if (blnReposition)
        PlaceUnplaced();
    // Looked up only now, since placing the others may have moved this row as well.
    const int lngRow = RowOf(lngContactID);
    if (lngRow < 0)
        return;
    // When the sort key is unaffected the row is only marked, so many such changes in one turn of
    // the event loop go out as a single signal.
    if (!blnReposition) {
        MarkRowChanged(lngRow);
        return;
    }
    // Sent before any move, while the contact still has the row number just found.
    emit dataChanged(index(lngRow, 0), index(lngRow, ColumnCount - 1));
    const std::size_t lngIndex = static_cast<std::size_t>(lngRow);
    const QSContact &objContact = *m_rows[lngIndex];
    const QString strKey = SortKey(objContact);
    const auto fnBefore = [&](std::size_t lngOther) {
        return Less(SortKey(*m_rows[lngOther]), m_rowIDs[lngOther], strKey, lngContactID);
    };
    const auto itRow = m_rows.begin() + lngRow;
    const auto itID = m_rowIDs.begin() + lngRow;
    // The row is compared with its neighbours first, so a change that leaves it in place costs two
    // comparisons at most. It can be out of order on one side only, as all the others are sorted.
    if (lngIndex > 0 && !fnBefore(lngIndex - 1)) {
        // If the last of B, D, F is renamed to A, the search over rows 0 to 1 gives 0, and the
        // rotation brings the row there while the two others move down by one.
        const int lngTo = static_cast<int>(SortedRow(strKey, objContact, 0, lngIndex));
        AnnounceChangedRows();
        beginMoveRows(QModelIndex(), lngRow, lngRow, QModelIndex(), lngTo);
        std::rotate(m_rows.begin() + lngTo, itRow, itRow + 1);
        std::rotate(m_rowIDs.begin() + lngTo, itID, itID + 1);
        ReindexRows(static_cast<std::size_t>(lngTo), lngIndex + 1);
        endMoveRows();
    } else if (lngIndex + 1 < m_rows.size() && fnBefore(lngIndex + 1)) {
        // Qt counts the target of a move in the rows as they were before it. If the first of A, C,
        // E, G becomes F, the search gives 3, the row before which it goes, and the contact ends
        // up in row 2.
        const int lngEnd = static_cast<int>(SortedRow(strKey, objContact, lngIndex + 1, m_rows.size()));
        AnnounceChangedRows();
        beginMoveRows(QModelIndex(), lngRow, lngRow, QModelIndex(), lngEnd);
        std::rotate(itRow, itRow + 1, m_rows.begin() + lngEnd);
        std::rotate(itID, itID + 1, m_rowIDs.begin() + lngEnd);
        ReindexRows(lngIndex, static_cast<std::size_t>(lngEnd));
        endMoveRows();
    }
}

void QSContactsModel::ReindexRows(std::size_t lngFirst, std::size_t lngEnd)
{
    // An invalid index is left alone, as RowOf builds it anew when it is needed. A valid one must
    // be right outside the given range, because only that range is written.
    if (!m_blnRowIndexValid)
        return;
    for (std::size_t i = lngFirst; i < lngEnd; ++i)
        m_rowIndex.insert(m_rowIDs[i], static_cast<int>(i));
}

void QSContactsModel::MarkRowChanged(int lngRow)
{
    // One range covers all marked rows: rows 3 and 900 are announced as 3 to 900. A wider repaint
    // is the price of sending one signal.
    if (m_lngChangedFirst < 0 || lngRow < m_lngChangedFirst)
        m_lngChangedFirst = lngRow;
    m_lngChangedLast = std::max(m_lngChangedLast, lngRow);
    QueueTurn();
}

void QSContactsModel::AnnounceChangedRows()
{
    if (m_lngChangedFirst < 0)
        return;
    // The range is emptied before the signal goes out, so a row marked by a receiver starts a new
    // range and is not lost. The end is held to the last row there is.
    const int lngFirst = std::exchange(m_lngChangedFirst, -1);
    const int lngLast = std::min(std::exchange(m_lngChangedLast, -1), rowCount() - 1);
    if (lngFirst <= lngLast)
        emit dataChanged(index(lngFirst, 0), index(lngLast, ColumnCount - 1));
}

void QSContactsModel::QueueTurn()
{
    // However many changes one turn brings, a single Settle is queued for them.
    if (m_blnTurnQueued)
        return;
    m_blnTurnQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before Settle runs, so that a change made while it works can queue the next
            // turn.
            m_blnTurnQueued = false;
            Settle();
        },
        Qt::QueuedConnection);
}

void QSContactsModel::Settle()
{
    // Placing comes first. If rows move, ReorderRows announces the marked ones beforehand under
    // their old numbers; the call below serves the case where none moved.
    PlaceUnplaced();
    AnnounceChangedRows();
}

void QSContactsModel::RemoveRows(std::vector<int> colRows)
{
    m_blnRowsPure = false;
    // The caller may pass rows in any order, twice or out of range. From 2, 5, 4, 5, -1 this
    // leaves 5, 4, 2, which go as the run 4 to 5 and then row 2. Working upwards keeps the numbers
    // still to come valid.
    std::sort(colRows.begin(), colRows.end(), std::greater<int>());
    colRows.erase(std::unique(colRows.begin(), colRows.end()), colRows.end());
    std::erase_if(colRows, [this](int lngRow) { return lngRow < 0 || lngRow >= rowCount(); });
    if (colRows.empty())
        return;
    AnnounceChangedRows();
    // The index loses the rows removed and is put right once for the rows
    // after the first of them; between the steps it is rebuilt if asked.
    const bool blnKeepIndex = m_blnRowIndexValid;
    // Runs of neighbouring rows go in one step, from the last row up.
    std::size_t lngAt = 0;
    int lngLowest = colRows.front();
    while (lngAt < colRows.size()) {
        const int lngLast = colRows[lngAt];
        int lngFirst = lngLast;
        while (lngAt + 1 < colRows.size() && colRows[lngAt + 1] == lngFirst - 1) {
            ++lngAt;
            --lngFirst;
        }
        ++lngAt;
        lngLowest = lngFirst;
        beginRemoveRows(QModelIndex(), lngFirst, lngLast);
        if (blnKeepIndex)
            for (int lngRow = lngFirst; lngRow <= lngLast; ++lngRow)
                m_rowIndex.remove(m_rowIDs[static_cast<std::size_t>(lngRow)]);
        m_rows.erase(m_rows.begin() + lngFirst, m_rows.begin() + lngLast + 1);
        m_rowIDs.erase(m_rowIDs.begin() + lngFirst, m_rowIDs.begin() + lngLast + 1);
        ForgetRowIndex();
        endRemoveRows();
    }
    // Rows above the lowest one removed never moved, so their entries still hold. Only those from
    // there on are written again before the index counts as valid.
    if (blnKeepIndex) {
        m_blnRowIndexValid = true;
        ReindexRows(static_cast<std::size_t>(lngLowest), m_rows.size());
    }
}

int QSContactsModel::RowOf(qint32 lngContactID) const
{
    // A command on one contact after a rebuild asks for a row or two: a walk
    // of the identities, side by side in memory, is quicker than building
    // the index for 100,000 rows. It is built once more are asked for.
    constexpr int kWalksBeforeIndex = 8;
    // The first eight lookups without an index walk the identities; the next one builds it. A
    // contact that is not shown gives -1 either way.
    if (!m_blnRowIndexValid && m_lngWalks < kWalksBeforeIndex) {
        ++m_lngWalks;
        const auto it = std::find(m_rowIDs.cbegin(), m_rowIDs.cend(), lngContactID);
        return it == m_rowIDs.cend() ? -1 : static_cast<int>(it - m_rowIDs.cbegin());
    }
    if (!m_blnRowIndexValid) {
        m_rowIndex.clear();
        m_rowIndex.reserve(static_cast<qsizetype>(m_rowIDs.size()));
        for (std::size_t i = 0; i < m_rowIDs.size(); ++i)
            m_rowIndex.insert(m_rowIDs[i], static_cast<int>(i));
        m_blnRowIndexValid = true;
    }
    return m_rowIndex.value(lngContactID, -1);
}

QSContactPtr QSContactsModel::ContactAt(int lngRow) const
{
    // An out-of-range row gives an empty pointer, so the -1 of RowOf may be passed on as it is,
    // but the result must be checked.
    if (lngRow < 0 || lngRow >= rowCount())
        return QSContactPtr();
    return m_rows[static_cast<std::size_t>(lngRow)];
}

void QSContactsModel::sort(int lngColumn, Qt::SortOrder enmOrder)
{
    // Qt uses column -1 for "no sorting"; here that means sorting by name.
    if (lngColumn < 0 || lngColumn >= ColumnCount)
        lngColumn = ColName;
    const bool blnReverse = enmOrder == Qt::DescendingOrder;
    if (lngColumn == m_lngSortColumn && blnReverse == m_blnReverse)
        return;
    m_lngSortColumn = lngColumn;
    m_blnReverse = blnReverse;
    Resort();
}

void QSContactsModel::Resort()
{
    // The stored keys belong to the former column or direction, so the order is dropped. The rows
    // on show are sorted below on their own.
    InvalidateOrder();
    m_unplaced.clear();
    if (m_rows.empty())
        return;
    std::vector<Entry> colEntries;
    // Each key is worked out once here, not in each comparison. The sort then runs over row
    // numbers, since ReorderRows needs to know where each row came from.
    colEntries.reserve(m_rows.size());
    for (const QSContactPtr &objContact : m_rows)
        colEntries.push_back(MakeEntry(*objContact));
    std::vector<int> colFrom(m_rows.size());
    std::iota(colFrom.begin(), colFrom.end(), 0);
    std::sort(colFrom.begin(), colFrom.end(), [&](int lngA, int lngB) {
        return Less(colEntries[static_cast<std::size_t>(lngA)], colEntries[static_cast<std::size_t>(lngB)]);
    });
    ReorderRows(colFrom);
}

void QSContactsModel::ReorderRows(const std::vector<int> &colFrom)
{
    // colFrom[i] is the old row that becomes row i, and it must name each old row exactly once.
    // With 2, 0, 1 the last row goes to the top, and colNewRow becomes 1, 2, 0, the way from old
    // row to new. Marked rows are announced first, while their numbers still hold.
    AnnounceChangedRows();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<QSContactPtr> colRows(m_rows.size());
    std::vector<qint32> colIDs(m_rows.size());
    std::vector<int> colNewRow(m_rows.size());
    for (std::size_t i = 0; i < colFrom.size(); ++i) {
        const std::size_t lngFrom = static_cast<std::size_t>(colFrom[i]);
        colNewRow[lngFrom] = static_cast<int>(i);
        colRows[i] = std::move(m_rows[lngFrom]);
        colIDs[i] = m_rowIDs[lngFrom];
    }
    m_rows.swap(colRows);
    m_rowIDs.swap(colIDs);
    ForgetRowIndex();
    // Views keep their selection and current cell as persistent indexes. These still carry the old
    // row numbers here and are led to the new ones, so a selection stays with its contact.
    const QModelIndexList colOld = persistentIndexList();
    QModelIndexList colNew;
    colNew.reserve(colOld.size());
    for (const QModelIndex &objOld : colOld)
        colNew.append(index(colNewRow[static_cast<std::size_t>(objOld.row())], objOld.column()));
    changePersistentIndexList(colOld, colNew);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void QSContactsModel::PlaceUnplaced()
{
    if (m_unplaced.isEmpty())
        return;
    // Taken out of the member first, so a call that comes back here through a signal does not
    // place the same contacts again.
    const QSet<qint32> colUnplaced = std::exchange(m_unplaced, {});
    std::vector<bool> colIsUnplaced(m_rows.size(), false);
    std::size_t lngUnplaced = 0;
    for (const qint32 lngContactID : colUnplaced) {
        const int lngShown = RowOf(lngContactID);
        if (lngShown >= 0) {
            colIsUnplaced[static_cast<std::size_t>(lngShown)] = true;
            ++lngUnplaced;
        }
    }
    // Contacts whose rows have gone since they were noted need no place.
    if (lngUnplaced == 0)
        return;
    // Every other row is still in order: take the unplaced ones out, sort
    // them, and merge them back in.
    std::vector<int> colRest;
    colRest.reserve(m_rows.size() - lngUnplaced);
    std::vector<Entry> colMoved;
    colMoved.reserve(lngUnplaced);
    std::vector<int> colMovedFrom;
    colMovedFrom.reserve(lngUnplaced);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!colIsUnplaced[i]) {
            colRest.push_back(static_cast<int>(i));
        } else {
            colMoved.push_back(MakeEntry(*m_rows[i]));
            colMovedFrom.push_back(static_cast<int>(i));
        }
    }
    std::vector<std::size_t> colMovedOrder(lngUnplaced);
    std::iota(colMovedOrder.begin(), colMovedOrder.end(), std::size_t(0));
    std::sort(colMovedOrder.begin(), colMovedOrder.end(),
              [&](std::size_t lngA, std::size_t lngB) { return Less(colMoved[lngA], colMoved[lngB]); });

    // A few rows find their places by halving; many are merged in one walk
    // that works out each other row's key once.
    const std::size_t lngRest = colRest.size();
    // With 3,200 rows in place, up to 99 unplaced ones are placed by halving; from 100 on one walk
    // does it.
    const bool blnHalve = lngUnplaced * 32 < lngRest;
    QString strRestKey;
    std::size_t lngKeyAt = lngRest;
    const auto fnRestBefore = [&](std::size_t lngAt, const Entry &objEntry) {
        const std::size_t lngRow = static_cast<std::size_t>(colRest[lngAt]);
        // The key of the row last compared is kept. The walk stops at a row that the next entry is
        // compared with first, so its key is not worked out twice. lngRest as the starting value
        // means that no key is held yet.
        if (lngKeyAt != lngAt) {
            strRestKey = SortKey(*m_rows[lngRow]);
            lngKeyAt = lngAt;
        }
        return Less(strRestKey, m_rowIDs[lngRow], objEntry.strKey, objEntry.lngContactID);
    };
    std::vector<int> colFrom;
    colFrom.reserve(m_rows.size());
    std::size_t lngDone = 0;
    for (const std::size_t lngMoved : colMovedOrder) {
        const Entry &objEntry = colMoved[lngMoved];
        // The moved entries come in sorted order, so none belongs before the place of the one
        // before it. If B and E go into A, D, G, then E is first compared with D.
        std::size_t lngFirst = lngDone;
        if (blnHalve) {
            std::size_t lngEnd = lngRest;
            while (lngFirst < lngEnd) {
                const std::size_t lngMiddle = lngFirst + (lngEnd - lngFirst) / 2;
                if (fnRestBefore(lngMiddle, objEntry))
                    lngFirst = lngMiddle + 1;
                else
                    lngEnd = lngMiddle;
            }
        } else {
            while (lngFirst < lngRest && fnRestBefore(lngFirst, objEntry))
                ++lngFirst;
        }
        colFrom.insert(colFrom.end(), colRest.begin() + static_cast<std::ptrdiff_t>(lngDone),
                       colRest.begin() + static_cast<std::ptrdiff_t>(lngFirst));
        colFrom.push_back(colMovedFrom[lngMoved]);
        lngDone = lngFirst;
    }
    colFrom.insert(colFrom.end(), colRest.begin() + static_cast<std::ptrdiff_t>(lngDone), colRest.end());
    // If each row stays where it is, views are spared a layout change.
    bool blnMoves = false;
    for (std::size_t i = 0; i < colFrom.size() && !blnMoves; ++i)
        blnMoves = colFrom[i] != static_cast<int>(i);
    if (blnMoves)
        ReorderRows(colFrom);
}

void QSContactsModel::OnContactAdded(qint32 lngContactID, qint32)
{
    m_blnRowsPure = false;
    // No note is needed without a valid order, as EnsureOrder then reads the whole phone book.
    if (!m_blnOrderValid)
        return;
    if (QSContact *objContact = Identities::FindContact(lngContactID)) {
        // A contact that was removed and comes back must lose its removal mark; the pending entry
        // replaces the old one.
        m_gone.remove(lngContactID);
        m_pending.insert(lngContactID, QSContactPtr(objContact));
    }
}

void QSContactsModel::OnContactChanged(qint32 lngContactID)
{
    m_blnRowsPure = false;
    if (m_blnOrderValid)
        if (QSContact *objContact = Identities::FindContact(lngContactID))
            m_pending.insert(lngContactID, QSContactPtr(objContact));
    // The cached order takes the change in later, but the shown row moves at once.
    RowChanged(lngContactID, true);
}

void QSContactsModel::OnContactRemoved(qint32 lngContactID)
{
    m_blnRowsPure = false;
    if (!m_blnOrderValid)
        return;
    // A contact is noted as changed or as gone, not both. The row itself is left for the caller to
    // remove.
    m_pending.remove(lngContactID);
    m_gone.insert(lngContactID);
}

void QSContactsModel::KeyChanged(QSContact &objContact)
{
    const qint32 lngContactID = objContact.ContactID();
    // Noted for the order even when the contact is not shown, since the order covers everyone. The
    // row, if there is one, waits for Settle to move it.
    if (m_blnOrderValid)
        m_pending.insert(lngContactID, QSContactPtr(&objContact));
    const int lngRow = RowOf(lngContactID);
    if (lngRow >= 0) {
        m_unplaced.insert(lngContactID);
        MarkRowChanged(lngRow);
    }
    QueueTurn();
}

void QSContactsModel::OnMembershipChanged(qint32 lngContactID)
{
    m_blnRowsPure = false;
    if (m_lngSortColumn != ColGroups) {
        RowChanged(lngContactID, false);
        return;
    }
    QSContact *objContact = Identities::FindContact(lngContactID);
    if (!objContact)
        return;
    // The first membership change of a turn moves its row at once; later ones in that turn are
    // only noted and placed together. Putting 500 contacts into a group thus does not move 500
    // rows one by one.
    if (m_blnTurnQueued) {
        KeyChanged(*objContact);
        return;
    }
    if (m_blnOrderValid)
        m_pending.insert(lngContactID, QSContactPtr(objContact));
    // Queued before the row is moved, so that the next change finds the flag set and joins the
    // batch.
    QueueTurn();
    RowChanged(lngContactID, true);
}

void QSContactsModel::OnGroupRenamed(qint32 lngGroupID)
{
    // Sorted by another column, a new group name changes texts but no places, so repainting the
    // one column is enough.
    if (m_lngSortColumn != ColGroups) {
        if (!m_rows.empty())
            emit dataChanged(index(0, ColGroups), index(rowCount() - 1, ColGroups));
        return;
    }
    m_blnRowsPure = false;
    const QSGroup *objGroup = Identities::FindGroup(lngGroupID);
    // Without the group its members cannot be told, so all shown rows are sorted again.
    if (!objGroup) {
        Resort();
        return;
    }
    // Only the members' keys moved, also those of members not shown now,
    // whose places the cached order keeps: the order takes them in once,
    // and the rows follow it without a sort of their own, so the rebuild
    // that usually comes next has nothing left to sort.
    if (m_blnOrderValid)
        for (const QSContactPtr &objContact : *objGroup)
            m_pending.insert(objContact->ContactID(), objContact);
    EnsureOrder();
    if (!m_rows.empty()) {
        FollowOrder(*objGroup);
        emit dataChanged(index(0, ColGroups), index(rowCount() - 1, ColGroups));
    }
}

void QSContactsModel::FollowOrder(const QSGroup &objChanged)
{
    std::vector<int> colFrom;
    colFrom.reserve(m_rows.size());
    // Walking the cached order and noting where each contact is shown gives the rows in sorted
    // order. Contacts that are not shown are passed over.
    for (const Entry &objEntry : m_order) {
        const int lngRow = RowOf(objEntry.lngContactID);
        if (lngRow >= 0)
            colFrom.push_back(lngRow);
    }
    if (colFrom.size() == m_rows.size()) {
        // The order was brought up to date before this, so following it also places the rows that
        // were still waiting.
        m_unplaced.clear();
        bool blnMoves = false;
        for (std::size_t i = 0; i < colFrom.size() && !blnMoves; ++i)
            blnMoves = colFrom[i] != static_cast<int>(i);
        if (blnMoves)
            ReorderRows(colFrom);
        return;
    }
    // Some row shows a contact the phone book no longer holds: the changed
    // rows are placed among the others instead.
    for (const QSContactPtr &objContact : objChanged)
        if (RowOf(objContact->ContactID()) >= 0)
            m_unplaced.insert(objContact->ContactID());
    PlaceUnplaced();
}
