// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/QSRecipientsModel.h"

#include "phonebook/QSPhoneBook.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string_view>
#include <system_error>
#include <thread>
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

// What the sort compares first: the first twelve key characters as three
// numbers, so most comparisons never leave the entry.
struct SortEntry
{
    quint64 Head[3];
    quint32 Index;
};

bool HeadLess(const SortEntry &objA, const SortEntry &objB)
{
    return std::tie(objA.Head[0], objA.Head[1], objA.Head[2], objA.Index) <
           std::tie(objB.Head[0], objB.Head[1], objB.Head[2], objB.Index);
}

bool SameHead(const SortEntry &objA, const SortEntry &objB)
{
    return std::equal(std::begin(objA.Head), std::end(objA.Head), objB.Head);
}

// Below this many items one thread does it all: starting others costs more
// than they save.
constexpr std::size_t kItemsPerPart = 16384;
constexpr std::size_t kMaxParts = 4;

std::size_t PartsFor(std::size_t lngCount)
{
    const std::size_t lngCores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(lngCount / kItemsPerPart, 1, std::min(kMaxParts, lngCores));
}

// Runs fnPart(0) ... fnPart(lngParts - 1), each on a thread of its own but
// the first, and passes on the first exception one of them raised.
template <typename Fn> void InParts(std::size_t lngParts, const Fn &fnPart)
{
    std::vector<std::exception_ptr> colErrors(lngParts);
    std::vector<std::thread> colThreads;
    colThreads.reserve(lngParts);
    const auto fnRun = [&](std::size_t lngPart) {
        try {
            fnPart(lngPart);
        } catch (...) {
            colErrors[lngPart] = std::current_exception();
        }
    };
    for (std::size_t lngPart = 1; lngPart < lngParts; ++lngPart) {
        try {
            colThreads.emplace_back(fnRun, lngPart);
        } catch (const std::system_error &) {
            // No thread to be had: this one does the part.
            fnRun(lngPart);
        }
    }
    fnRun(0);
    for (std::thread &thrPart : colThreads)
        thrPart.join();
    for (const std::exception_ptr &objError : colErrors) {
        if (objError)
            std::rethrow_exception(objError);
    }
}

// The parts' sorted entries as one sorted list.
std::vector<SortEntry> MergeParts(std::vector<std::vector<SortEntry>> &colParts)
{
    while (colParts.size() > 1) {
        std::vector<std::vector<SortEntry>> colMerged(colParts.size() / 2);
        InParts(colMerged.size(), [&](std::size_t i) {
            const std::vector<SortEntry> &colA = colParts[2 * i];
            const std::vector<SortEntry> &colB = colParts[2 * i + 1];
            colMerged[i].reserve(colA.size() + colB.size());
            std::merge(colA.begin(), colA.end(), colB.begin(), colB.end(), std::back_inserter(colMerged[i]), HeadLess);
        });
        if (colParts.size() % 2)
            colMerged.push_back(std::move(colParts.back()));
        colParts = std::move(colMerged);
    }
    return colParts.empty() ? std::vector<SortEntry>() : std::move(colParts.front());
}

} // namespace

QSRecipientsModel::QSRecipientsModel(QObject *objParent) : QAbstractListModel(objParent) {}

void QSRecipientsModel::Rebuild(const QSPhoneBook &objPhoneBook)
{
    // Where each item comes from, in the phone book's order: a contact or a
    // group. Taking the pointers leaves every contact untouched for now.
    struct Source
    {
        const QSContact *Contact;
        const QSGroup *Group;
    };
    const QSGroup &objAll = objPhoneBook.AllContacts();
    std::vector<Source> colSources;
    colSources.reserve(std::size_t(objAll.Count()) + std::size_t(objPhoneBook.Groups().Count()));
    for (const QSContactPtr &objContact : objAll)
        colSources.push_back({objContact.data(), nullptr});
    for (const QSGroup *objGroup : objPhoneBook.Groups()) {
        if (objGroup != &objAll)
            colSources.push_back({nullptr, objGroup});
    }
    const std::size_t lngCount = colSources.size();
    const std::size_t lngParts = PartsFor(lngCount);

    // Each part folds its slice into a key buffer of its own and sorts it;
    // the sorted slices are merged below. Equal keys keep the order they were
    // added in, so the result is the same however many parts there are.
    std::vector<Item> colItems(lngCount);
    std::vector<std::vector<char16_t>> colPartKeys(lngParts);
    std::vector<std::vector<SortEntry>> colPartOrder(lngParts);
    InParts(lngParts, [&](std::size_t lngPart) {
        const std::size_t lngBegin = lngCount * lngPart / lngParts;
        const std::size_t lngEnd = lngCount * (lngPart + 1) / lngParts;
        std::vector<char16_t> &colKeys = colPartKeys[lngPart];
        colKeys.reserve((lngEnd - lngBegin) * 24);
        std::vector<SortEntry> &colOrder = colPartOrder[lngPart];
        colOrder.reserve(lngEnd - lngBegin);
        for (std::size_t i = lngBegin; i < lngEnd; ++i) {
            const Source &objSource = colSources[i];
            const QString &strText = objSource.Contact ? objSource.Contact->Name() : objSource.Group->Name();
            const qint32 lngStart = qint32(colKeys.size());
            const qint32 lngLength = qint32(strText.size());
            colKeys.resize(colKeys.size() + std::size_t(lngLength));
            char16_t *pKey = colKeys.data() + lngStart;
            CaseFold(strText, pKey);
            SortEntry objEntry{{0, 0, 0}, quint32(i)};
            for (qint32 j = 0; j < 12; ++j) {
                objEntry.Head[j / 4] <<= 16;
                if (j < lngLength)
                    objEntry.Head[j / 4] |= pKey[j];
            }
            colOrder.push_back(objEntry);
            colItems[i] = {strText, objSource.Contact ? objSource.Contact->ContactID() : -objSource.Group->GroupID(),
                           lngStart, lngLength};
        }
        // The heads alone first; runs of equal heads are put in order below.
        std::sort(colOrder.begin(), colOrder.end(), HeadLess);
    });

    // One key buffer: each part's keys move up by the size of those before.
    std::vector<char16_t> colKeys;
    {
        std::size_t lngKeys = 0;
        for (const std::vector<char16_t> &colPart : colPartKeys)
            lngKeys += colPart.size();
        colKeys.reserve(lngKeys);
    }
    for (std::size_t lngPart = 0; lngPart < lngParts; ++lngPart) {
        const qint32 lngOffset = qint32(colKeys.size());
        colKeys.insert(colKeys.end(), colPartKeys[lngPart].begin(), colPartKeys[lngPart].end());
        colPartKeys[lngPart] = std::vector<char16_t>();
        if (lngOffset != 0) {
            for (std::size_t i = lngCount * lngPart / lngParts; i < lngCount * (lngPart + 1) / lngParts; ++i)
                colItems[i].KeyStart += lngOffset;
        }
    }
    std::vector<SortEntry> colOrder = MergeParts(colPartOrder);

    // Then each run of equal heads, now small and close together, by the
    // rest of its keys. The heads are padded with 0, so keys shorter than
    // twelve characters are already in order. The runs are shared out among
    // the parts at run boundaries.
    std::vector<std::size_t> colBounds{0};
    for (std::size_t lngPart = 1; lngPart < lngParts; ++lngPart) {
        std::size_t lngAt = std::max(colBounds.back(), colOrder.size() * lngPart / lngParts);
        while (lngAt > 0 && lngAt < colOrder.size() && SameHead(colOrder[lngAt - 1], colOrder[lngAt]))
            ++lngAt;
        colBounds.push_back(lngAt);
    }
    colBounds.push_back(colOrder.size());
    const char16_t *pKeys = colKeys.data();
    InParts(lngParts, [&](std::size_t lngPart) {
        struct Tail
        {
            std::u16string_view Text;
            quint32 Index;
        };
        std::vector<Tail> colTails;
        const auto itLast = colOrder.begin() + qsizetype(colBounds[lngPart + 1]);
        for (auto itRun = colOrder.begin() + qsizetype(colBounds[lngPart]); itRun != itLast;) {
            auto itEnd = std::next(itRun);
            while (itEnd != itLast && SameHead(*itEnd, *itRun))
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
    });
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
