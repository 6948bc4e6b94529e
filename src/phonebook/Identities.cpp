// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "phonebook/Identities.h"

#include "phonebook/QSContact.h"
#include "phonebook/QSGroup.h"

#include <atomic>
#include <limits>
#include <vector>

namespace Identities {
namespace {

// Contacts and groups share one space of identities; the low bit of the stored
// pointer tells them apart (both types are at least 4-byte aligned).
constexpr quintptr kGroupTag = 1;
// The next bit marks an entry that sits in its home slot. Such an entry never
// moves when a slot before it is freed, so a release passes over it without
// reading its object: ending the contacts of a large phone book one after
// another would otherwise read every later contact of the same run.
constexpr quintptr kAtHome = 2;
constexpr quintptr kBits = kGroupTag | kAtHome;
static_assert(alignof(QSContact) >= 4 && alignof(QSGroup) >= 4);

// An open-addressing table of the live objects (linear probing, deletion by
// backward shift): one probe, usually in cache, per creation, end or look-up
// of the 100,000 contacts of a large phone book.
// A QHash in its place made opening 100,000 contacts about a quarter slower
// and ending them 40% slower, since every contact is registered and released.
// A slot holds the tagged pointer alone, and the identity is read from the
// object: half the memory of a slot that also held it.
class Registry
{
public:
    qint32 Acquire(quintptr lngTagged)
    {
        if ((m_lngCount + 1) * 2 > m_colSlots.size())
            Grow();
        // Fewer than 2^31 objects fit in memory, so a free value always exists.
        for (;;) {
            const qint32 lngID = m_lngNext;
            if (lngID == std::numeric_limits<qint32>::max())
                m_blnWrapped = true;
            m_lngNext = lngID == std::numeric_limits<qint32>::max() ? 1 : lngID + 1;
            const std::size_t lngHome = Home(lngID);
            std::size_t k = lngHome;
            while (m_colSlots[k] != 0 && IdOf(m_colSlots[k]) != lngID)
                k = (k + 1) & m_lngMask;
            if (m_colSlots[k] == 0) {
                m_colSlots[k] = k == lngHome ? lngTagged | kAtHome : lngTagged;
                ++m_lngCount;
                return lngID;
            }
        }
    }

    void Release(qint32 lngID)
    {
        std::size_t k = Slot(lngID);
        if (k == kNone)
            return;
        --m_lngCount;
        // Pull later entries of the same run back into the hole.
        for (std::size_t j = (k + 1) & m_lngMask; m_colSlots[j] != 0; j = (j + 1) & m_lngMask) {
            if (m_colSlots[j] & kAtHome)
                continue;
            const std::size_t lngHome = Home(IdOf(m_colSlots[j]));
            if (((j - lngHome) & m_lngMask) >= ((j - k) & m_lngMask)) {
                m_colSlots[k] = k == lngHome ? m_colSlots[j] | kAtHome : m_colSlots[j];
                k = j;
            }
        }
        m_colSlots[k] = 0;
    }

    quintptr Find(qint32 lngID) const
    {
        const std::size_t k = Slot(lngID);
        return k == kNone ? 0 : m_colSlots[k] & ~kAtHome;
    }

    void SetNext(qint32 lngNext)
    {
        m_lngNext = lngNext > 0 ? lngNext : 1;
        // Values past it may be in use now.
        m_blnWrapped = true;
    }

    qint32 AcquireBlock(qint32 lngCount)
    {
        // Until the counter first wraps, no live object has a value at or
        // past it.
        if (m_blnWrapped || lngCount <= 0 || lngCount > std::numeric_limits<qint32>::max() - m_lngNext)
            return 0;
        Reserve(static_cast<std::size_t>(lngCount));
        const qint32 lngFirst = m_lngNext;
        m_lngNext += lngCount;
        return lngFirst;
    }

    // An identity known to be free, put in the table without reading any
    // other object: several threads may place theirs at once.
    void AcquireGiven(quintptr lngTagged, qint32 lngID)
    {
        const std::size_t lngHome = Home(lngID);
        for (std::size_t k = lngHome;; k = (k + 1) & m_lngMask) {
            std::atomic_ref<quintptr> objSlot(m_colSlots[k]);
            quintptr lngFree = 0;
            if (objSlot.load(std::memory_order_relaxed) == 0 &&
                objSlot.compare_exchange_strong(lngFree, k == lngHome ? lngTagged | kAtHome : lngTagged,
                                                std::memory_order_relaxed))
                return;
        }
    }

    void Given(std::size_t lngCount) { m_lngCount += lngCount; }

    void Reserve(std::size_t lngMore)
    {
        std::size_t lngSize = m_colSlots.empty() ? 1024 : m_colSlots.size();
        while ((m_lngCount + lngMore) * 2 > lngSize)
            lngSize *= 2;
        if (lngSize > m_colSlots.size())
            Rehash(lngSize);
    }

private:
    // A slot's tagged pointer (0: free); the object it names is alive.
    static qint32 IdOf(quintptr lngTagged)
    {
        if (lngTagged & kGroupTag)
            return reinterpret_cast<const QSGroup *>(lngTagged & ~kBits)->GroupID();
        return reinterpret_cast<const QSContact *>(lngTagged & ~kBits)->ContactID();
    }
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    std::size_t Home(qint32 lngID) const
    {
        // Runs of 64 consecutive identities (objects made one after another)
        // stay side by side, in one or two cache lines' reach; the runs
        // themselves are scattered by Fibonacci hashing, so no pattern of
        // live identities piles up in one part of the table.
        const quint64 lngValue = static_cast<quint32>(lngID);
        const quint64 lngRun = ((lngValue >> 6) * 0x9E3779B97F4A7C15ull) >> (m_lngShift + 6);
        return static_cast<std::size_t>((lngRun << 6) | (lngValue & 63));
    }

    std::size_t Slot(qint32 lngID) const
    {
        if (lngID <= 0 || m_colSlots.empty())
            return kNone;
        for (std::size_t k = Home(lngID); m_colSlots[k] != 0; k = (k + 1) & m_lngMask) {
            if (IdOf(m_colSlots[k]) == lngID)
                return k;
        }
        return kNone;
    }

    void Grow() { Rehash(m_colSlots.empty() ? 1024 : m_colSlots.size() * 2); }

    void Rehash(std::size_t lngSize)
    {
        std::vector<quintptr> colOld;
        colOld.swap(m_colSlots);
        m_colSlots.assign(lngSize, 0);
        m_lngMask = lngSize - 1;
        m_lngShift = 64;
        for (std::size_t n = lngSize; n > 1; n >>= 1)
            --m_lngShift;
        for (const quintptr lngOld : colOld) {
            if (lngOld == 0)
                continue;
            const quintptr lngTagged = lngOld & ~kAtHome;
            const std::size_t lngHome = Home(IdOf(lngTagged));
            std::size_t k = lngHome;
            while (m_colSlots[k] != 0)
                k = (k + 1) & m_lngMask;
            m_colSlots[k] = k == lngHome ? lngTagged | kAtHome : lngTagged;
        }
    }

    std::vector<quintptr> m_colSlots;
    std::size_t m_lngMask = 0;
    std::size_t m_lngCount = 0;
    int m_lngShift = 64;
    qint32 m_lngNext = 1;
    bool m_blnWrapped = false;
};

Registry &TheRegistry()
{
    // Never destroyed: objects released from static destructors still find it.
    static Registry *objRegistry = new Registry;
    return *objRegistry;
}

} // namespace

qint32 Acquire(QSContact *objContact)
{
    return TheRegistry().Acquire(reinterpret_cast<quintptr>(objContact));
}

qint32 Acquire(QSGroup *objGroup)
{
    return TheRegistry().Acquire(reinterpret_cast<quintptr>(objGroup) | kGroupTag);
}

void Release(qint32 lngID)
{
    TheRegistry().Release(lngID);
}

QSContact *FindContact(qint32 lngID)
{
    const quintptr lngTagged = TheRegistry().Find(lngID);
    return (lngTagged & kGroupTag) ? nullptr : reinterpret_cast<QSContact *>(lngTagged);
}

QSGroup *FindGroup(qint32 lngID)
{
    const quintptr lngTagged = TheRegistry().Find(lngID);
    return (lngTagged & kGroupTag) ? reinterpret_cast<QSGroup *>(lngTagged & ~kGroupTag) : nullptr;
}

qint32 FromKey(const QString &strKey)
{
    bool blnNumber = false;
    const qint32 lngID = strKey.toInt(&blnNumber);
    if (!blnNumber || lngID <= 0 || QString::number(lngID) != strKey)
        return 0;
    return lngID;
}

void Reserve(std::size_t lngMore)
{
    TheRegistry().Reserve(lngMore);
}

qint32 AcquireBlock(qint32 lngCount)
{
    return TheRegistry().AcquireBlock(lngCount);
}

void AcquireGiven(QSContact *objContact, qint32 lngID)
{
    TheRegistry().AcquireGiven(reinterpret_cast<quintptr>(objContact), lngID);
}

void AcquireGiven(QSGroup *objGroup, qint32 lngID)
{
    TheRegistry().AcquireGiven(reinterpret_cast<quintptr>(objGroup) | kGroupTag, lngID);
}

void Given(std::size_t lngCount)
{
    TheRegistry().Given(lngCount);
}

void SetNextForTesting(qint32 lngNext)
{
    TheRegistry().SetNext(lngNext);
}

} // namespace Identities
