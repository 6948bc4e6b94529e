#include "ui/QSRecipientsModel.h"

#include "phonebook/QSPhoneBook.h"

#include <algorithm>
#include <string_view>
#include <tuple>

namespace {

// Writes strText case-folded to pOut, as many UTF-16 units as it has; ASCII,
// nearly every name, without the table look-up.
void CaseFold(const QString &strText, char16_t *pOut)
{
    const char16_t *pIn = reinterpret_cast<const char16_t *>(strText.constData());
    const qsizetype lngSize = strText.size();
    for (qsizetype i = 0; i < lngSize; ++i) {
        const char16_t chr = pIn[i];
        if (chr < 0x80) {
            pOut[i] = (chr >= u'A' && chr <= u'Z') ? char16_t(chr + 32) : chr;
        } else if (QChar::isHighSurrogate(chr) && i + 1 < lngSize && QChar::isLowSurrogate(pIn[i + 1])) {
            const char32_t chrFolded = QChar::toCaseFolded(QChar::surrogateToUcs4(chr, pIn[i + 1]));
            pOut[i] = QChar::highSurrogate(chrFolded);
            pOut[i + 1] = QChar::lowSurrogate(chrFolded);
            ++i;
        } else {
            pOut[i] = char16_t(QChar::toCaseFolded(char32_t(chr)));
        }
    }
}

} // namespace

QSRecipientsModel::QSRecipientsModel(QObject *objParent) : QAbstractListModel(objParent) {}

void QSRecipientsModel::Rebuild(const QSPhoneBook &objPhoneBook)
{
    const QSGroup &objAll = objPhoneBook.AllContacts();
    const std::size_t lngCount = std::size_t(objAll.Count()) + std::size_t(objPhoneBook.Groups().Count());
    std::vector<Item> colItems;
    colItems.reserve(lngCount);
    std::vector<char16_t> colKeys;
    colKeys.reserve(lngCount * 24);
    // What the sort compares first: the first twelve key characters as three
    // numbers, so most comparisons never leave the entry.
    struct SortEntry
    {
        quint64 Head[3];
        quint32 Index;
    };
    std::vector<SortEntry> colOrder;
    colOrder.reserve(lngCount);
    const auto fnAdd = [&](const QString &strText, qint32 lngNumber) {
        const qint32 lngStart = qint32(colKeys.size());
        const qint32 lngLength = qint32(strText.size());
        colKeys.resize(colKeys.size() + std::size_t(lngLength));
        char16_t *pKey = colKeys.data() + lngStart;
        CaseFold(strText, pKey);
        SortEntry objEntry{{0, 0, 0}, quint32(colItems.size())};
        for (qint32 j = 0; j < 12; ++j) {
            objEntry.Head[j / 4] <<= 16;
            if (j < lngLength)
                objEntry.Head[j / 4] |= pKey[j];
        }
        colOrder.push_back(objEntry);
        colItems.push_back({strText, lngNumber, lngStart, lngLength});
    };
    for (const QSContactPtr &objContact : objAll)
        fnAdd(objContact->Name(), objContact->ContactID());
    for (const QSGroup *objGroup : objPhoneBook.Groups()) {
        if (objGroup != &objAll)
            fnAdd(objGroup->Name(), -objGroup->GroupID());
    }

    // Equal keys keep the order they were added in. The heads alone first;
    // then each run of equal heads, now small and close together, by the
    // rest of its keys. The heads are padded with 0, so keys shorter than
    // twelve characters are already in order.
    std::sort(colOrder.begin(), colOrder.end(), [](const SortEntry &objA, const SortEntry &objB) {
        return std::tie(objA.Head[0], objA.Head[1], objA.Head[2], objA.Index) <
               std::tie(objB.Head[0], objB.Head[1], objB.Head[2], objB.Index);
    });
    const char16_t *pKeys = colKeys.data();
    struct Tail
    {
        std::u16string_view Text;
        quint32 Index;
    };
    std::vector<Tail> colTails;
    for (auto itRun = colOrder.begin(); itRun != colOrder.end();) {
        auto itEnd = std::next(itRun);
        while (itEnd != colOrder.end() && std::equal(std::begin(itEnd->Head), std::end(itEnd->Head), itRun->Head))
            ++itEnd;
        if (itEnd - itRun > 1) {
            colTails.clear();
            for (auto it = itRun; it != itEnd; ++it) {
                const Item &objItem = colItems[it->Index];
                colTails.push_back({std::u16string_view(pKeys + objItem.KeyStart, std::size_t(objItem.KeyLength))
                                        .substr(std::min<std::size_t>(12, std::size_t(objItem.KeyLength))),
                                    it->Index});
            }
            std::sort(colTails.begin(), colTails.end(), [](const Tail &objA, const Tail &objB) {
                const int lngCompare = objA.Text.compare(objB.Text);
                return lngCompare != 0 ? lngCompare < 0 : objA.Index < objB.Index;
            });
            for (std::size_t i = 0; i < colTails.size(); ++i)
                itRun[qsizetype(i)].Index = colTails[i].Index;
        }
        itRun = itEnd;
    }
    std::vector<quint32> colRows;
    colRows.reserve(colOrder.size());
    for (const SortEntry &objEntry : colOrder)
        colRows.push_back(objEntry.Index);

    beginResetModel();
    m_colItems = std::move(colItems);
    m_colRows = std::move(colRows);
    m_colKeys = std::move(colKeys);
    endResetModel();
}

int QSRecipientsModel::rowCount(const QModelIndex &objParent) const
{
    return objParent.isValid() ? 0 : int(m_colRows.size());
}

QVariant QSRecipientsModel::data(const QModelIndex &objIndex, int lngRole) const
{
    // The combo box asks for its current row also when there is none.
    if (!objIndex.isValid() || objIndex.row() >= int(m_colRows.size()))
        return QVariant();
    const Item &objItem = ItemAt(objIndex.row());
    switch (lngRole) {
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
        std::lower_bound(m_colRows.begin(), m_colRows.end(), strKey, [this](quint32 lngItem, const QString &strValue) {
            return Key(lngItem).compare(strValue) < 0;
        });
    if (itFound == m_colRows.end() || !Key(*itFound).startsWith(strKey))
        return -1;
    return int(itFound - m_colRows.begin());
}
