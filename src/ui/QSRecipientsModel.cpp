#include "ui/QSRecipientsModel.h"

#include "phonebook/QSPhoneBook.h"

#include <algorithm>

QSRecipientsModel::QSRecipientsModel(QObject *objParent) : QAbstractListModel(objParent) {}

void QSRecipientsModel::Rebuild(const QSPhoneBook &objPhoneBook)
{
    const QSGroup &objAll = objPhoneBook.AllContacts();
    std::vector<Item> colItems;
    colItems.reserve(std::size_t(objAll.Count()) + std::size_t(objPhoneBook.Groups().Count()));
    for (const QSContactPtr &objContact : objAll)
        colItems.push_back({objContact->Name().toCaseFolded(), objContact->Name(), objContact->ContactID()});
    for (const QSGroup *objGroup : objPhoneBook.Groups()) {
        if (objGroup != &objAll)
            colItems.push_back({objGroup->Name().toCaseFolded(), objGroup->Name(), -objGroup->GroupID()});
    }
    // Equal keys keep the order they were added in.
    std::stable_sort(colItems.begin(), colItems.end(),
                     [](const Item &objA, const Item &objB) { return objA.Key < objB.Key; });

    beginResetModel();
    m_colItems = std::move(colItems);
    endResetModel();
}

int QSRecipientsModel::rowCount(const QModelIndex &objParent) const
{
    return objParent.isValid() ? 0 : int(m_colItems.size());
}

QVariant QSRecipientsModel::data(const QModelIndex &objIndex, int intRole) const
{
    // The combo box asks for its current row also when there is none.
    if (!objIndex.isValid() || objIndex.row() >= int(m_colItems.size()))
        return QVariant();
    const Item &objItem = m_colItems[std::size_t(objIndex.row())];
    switch (intRole) {
    case Qt::DisplayRole:
    case Qt::EditRole: return objItem.Text;
    case Qt::UserRole: return objItem.Number;
    default: return QVariant();
    }
}

int QSRecipientsModel::FindPrefix(const QString &strPrefix) const
{
    const QString strKey = strPrefix.toCaseFolded();
    // Keys that begin with strKey sort together, right at its lower bound.
    const auto itFound =
        std::lower_bound(m_colItems.begin(), m_colItems.end(), strKey,
                         [](const Item &objItem, const QString &strValue) { return objItem.Key < strValue; });
    if (itFound == m_colItems.end() || !itFound->Key.startsWith(strKey))
        return -1;
    return int(itFound - m_colItems.begin());
}
