// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/QSGroupsModel.h"

#include "phonebook/Identities.h"
#include "ui/QSLazyIcon.h"

// Keeps a flat list of group pointers in step with the phone book while the list is shown. Rebuild
// fills the rows and turns following on, Clear empties them and turns it off, and in between the
// book's signals insert, repaint or remove single rows. Names aren't stored here: data() reads
// them from the group each time, so a rename needs only a repaint. An edit leaves through
// nameEdited and shows once the group itself holds the new name.
QSGroupsModel::QSGroupsModel(QSPhoneBook &objPhoneBook, QObject *objParent)
    : QAbstractListModel(objParent), m_objPhoneBook(objPhoneBook), m_objEveryoneIcon(QStringLiteral("everyone")),
      m_objGroupIcon(QStringLiteral("group"))
{
    // Passing this as the context ends the connections when the model is destroyed. The lambdas
    // drop the signals' second argument, which the handlers have no use for.
    connect(&m_objPhoneBook, &QSPhoneBook::groupAdded, this,
            [this](qint32 lngGroupID, qint32) { OnGroupAdded(lngGroupID); });
    connect(&m_objPhoneBook, &QSPhoneBook::groupRenamed, this,
            [this](qint32 lngGroupID, qint32) { OnGroupRenamed(lngGroupID); });
    connect(&m_objPhoneBook, &QSPhoneBook::groupAboutToBeRemoved, this,
            [this](qint32 lngGroupID, qint32) { OnGroupAboutToBeRemoved(lngGroupID); });
    // A reset replaces "Everyone" itself.
    connect(&m_objPhoneBook, &QSPhoneBook::reset, this, [this] {
        if (m_blnShown)
            Rebuild();
    });
}

QSGroupsModel::~QSGroupsModel() = default;

int QSGroupsModel::rowCount(const QModelIndex &objParent) const
{
    return objParent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant QSGroupsModel::data(const QModelIndex &objIndex, int lngRole) const
{
    // Also checks the row against rowCount(), so the unchecked vector access below stays in range.
    if (!checkIndex(objIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const QSGroup &objGroup = *m_rows[static_cast<std::size_t>(objIndex.row())];
    switch (lngRole) {
    case Qt::DisplayRole:
    case Qt::EditRole: return objGroup.Name();
    case Qt::DecorationRole: return objIndex.row() == 0 ? m_objEveryoneIcon.Icon() : m_objGroupIcon.Icon();
    case KeyRole: return GroupKey(objGroup);
    default: return QVariant();
    }
}

Qt::ItemFlags QSGroupsModel::flags(const QModelIndex &objIndex) const
{
    if (!objIndex.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags enmFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // "Everyone" keeps its name.
    if (objIndex.row() > 0)
        enmFlags |= Qt::ItemIsEditable;
    return enmFlags;
}

bool QSGroupsModel::setData(const QModelIndex &objIndex, const QVariant &varValue, int lngRole)
{
    if (lngRole == Qt::EditRole && objIndex.isValid())
        emit nameEdited(objIndex, varValue.toString());
    return false;
}

QString QSGroupsModel::GroupKey(const QSGroup &objGroup)
{
    // Identity 12 gives "g12". RemoveGroup cuts off exactly one character and
    // OnGroupAboutToBeRemoved builds the same text itself, so all three must change together.
    return QLatin1Char('g') + QString::number(objGroup.GroupID());
}

void QSGroupsModel::Rebuild()
{
    beginResetModel();
    m_rows.clear();
    m_rows.emplace_back(&m_objPhoneBook.AllContacts());
    const QSGroupList objGroups = m_objPhoneBook.GroupsExcludingAllContacts();
    m_rows.reserve(static_cast<std::size_t>(objGroups.Count()) + 1);
    // Each is inserted below "Everyone", so the last created ends on top.
    for (auto it = objGroups.Items().crbegin(); it != objGroups.Items().crend(); ++it)
        m_rows.emplace_back(*it);
    m_blnShown = true;
    endResetModel();
}

void QSGroupsModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    // From here AddGroup and the reset handler do nothing, and renames and removals find no row.
    m_blnShown = false;
    endResetModel();
}

void QSGroupsModel::AddGroup(QSGroup &objGroup)
{
    if (!m_blnShown || RowOf(objGroup.GroupID()) >= 0)
        return;
    // Row 1 lies directly below "Everyone"; row 0 is used only when there are no rows at all.
    const int lngRow = m_rows.empty() ? 0 : 1;
    beginInsertRows(QModelIndex(), lngRow, lngRow);
    m_rows.insert(m_rows.begin() + lngRow, QSGroupPtr(&objGroup));
    endInsertRows();
}

void QSGroupsModel::RemoveGroup(const QString &strKey)
{
    bool blnNumber = false;
    // An empty or non-numeric remainder leaves blnNumber false, so the key matches no row.
    const qint32 lngGroupID = strKey.mid(1).toInt(&blnNumber);
    const int lngRow = blnNumber ? RowOf(lngGroupID) : -1;
    if (lngRow < 0)
        return;
    beginRemoveRows(QModelIndex(), lngRow, lngRow);
    m_rows.erase(m_rows.begin() + lngRow);
    endRemoveRows();
}

int QSGroupsModel::RowOf(qint32 lngGroupID) const
{
    // Few groups: a scan is all it takes.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->GroupID() == lngGroupID)
            return static_cast<int>(i);
    return -1;
}

QSGroupPtr QSGroupsModel::GroupAt(int lngRow) const
{
    if (lngRow < 0 || lngRow >= rowCount())
        return QSGroupPtr();
    return m_rows[static_cast<std::size_t>(lngRow)];
}

void QSGroupsModel::OnGroupAdded(qint32 lngGroupID)
{
    if (QSGroup *objGroup = Identities::FindGroup(lngGroupID))
        AddGroup(*objGroup);
}

void QSGroupsModel::OnGroupRenamed(qint32 lngGroupID)
{
    const int lngRow = RowOf(lngGroupID);
    if (lngRow >= 0)
        emit dataChanged(index(lngRow), index(lngRow));
}

void QSGroupsModel::OnGroupAboutToBeRemoved(qint32 lngGroupID)
{
    // Runs before the group goes, because RowOf reads each identity through the row's own pointer.
    RemoveGroup(QLatin1Char('g') + QString::number(lngGroupID));
}
