// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "phonebook/BookPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include <sys/mman.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QS_BOOKPOOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QS_BOOKPOOL_ASAN 1
#endif
#ifdef QS_BOOKPOOL_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace BookPool {
namespace {

// A chunk is aligned to its size, so a block's chunk is its address rounded
// down, and its first bytes count the blocks still in use.
constexpr std::uintptr_t kChunkBytes = std::uintptr_t{2} * 1024 * 1024;
constexpr std::size_t kHeadBytes = 64;
constexpr std::size_t kAlign = 8;
// Added to a chunk's count while its pool still makes blocks in it, so
// blocks freed meanwhile never bring it to zero; taken off when it retires.
constexpr qint64 kBias = qint64{1} << 40;
// A user address of this machine is below 2^47.
constexpr std::uintptr_t kAddressBits = 47;
constexpr std::size_t kChunkSlots = std::size_t{1} << (kAddressBits - 21);

struct ChunkHead
{
    std::atomic<qint64> lngLive;
};
static_assert(sizeof(ChunkHead) <= kHeadBytes);

// One bit for each chunk-sized stretch of the address space: set while it
// is a chunk of ours. Zero-filled, so it costs memory only where set.
std::atomic<quint64> gChunks[kChunkSlots / 64];

thread_local Pool *tPool = nullptr;

// The chunks of the Reservation alive, handed out from the front.
std::atomic<std::uintptr_t> gReservedNext{0};
std::atomic<std::uintptr_t> gReservedEnd{0};
// Whether a Reservation is in force; one at a time, any other does nothing.
std::atomic<bool> gReserving{false};

bool IsChunk(std::uintptr_t lngChunk)
{
    const std::uintptr_t lngSlot = lngChunk >> 21;
    if (lngSlot >= kChunkSlots)
        return false;
    return (gChunks[lngSlot / 64].load(std::memory_order_acquire) >> (lngSlot % 64)) & 1;
}

void MarkChunk(std::uintptr_t lngChunk, bool blnOurs)
{
    const std::uintptr_t lngSlot = lngChunk >> 21;
    const quint64 lngBit = quint64{1} << (lngSlot % 64);
    if (blnOurs)
        gChunks[lngSlot / 64].fetch_or(lngBit, std::memory_order_release);
    else
        gChunks[lngSlot / 64].fetch_and(~lngBit, std::memory_order_release);
}

void StartChunk(std::uintptr_t lngChunk)
{
    new (reinterpret_cast<char *>(lngChunk)) ChunkHead{kBias};
#ifdef QS_BOOKPOOL_ASAN
    // What the blocks point at (their strings) is reachable through them.
    __lsan_register_root_region(reinterpret_cast<char *>(lngChunk), kChunkBytes);
#endif
    MarkChunk(lngChunk, true);
}

// lngChunks chunks in one mapping aligned to a chunk, or 0.
std::uintptr_t MapChunks(std::uintptr_t lngChunks)
{
    const std::uintptr_t lngBytes = lngChunks * kChunkBytes;
    void *pMap = ::mmap(nullptr, lngBytes + kChunkBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pMap == MAP_FAILED)
        return 0;
    const auto lngMap = reinterpret_cast<std::uintptr_t>(pMap);
    const std::uintptr_t lngFirst = (lngMap + kChunkBytes - 1) & ~(kChunkBytes - 1);
    if (lngFirst > lngMap)
        ::munmap(pMap, lngFirst - lngMap);
    if (lngMap + kChunkBytes > lngFirst)
        ::munmap(reinterpret_cast<void *>(lngFirst + lngBytes), lngMap + kChunkBytes - lngFirst);
    if (((lngFirst + lngBytes - 1) >> 21) >= kChunkSlots) {
        ::munmap(reinterpret_cast<void *>(lngFirst), lngBytes);
        return 0;
    }
    return lngFirst;
}

// A fresh chunk, or nullptr when the system gives none where this scheme
// can tell it (the caller then uses operator new).
char *MapChunk()
{
    for (std::uintptr_t lngAt = gReservedNext.load(std::memory_order_relaxed);
         lngAt != 0 && lngAt < gReservedEnd.load(std::memory_order_relaxed);) {
        if (gReservedNext.compare_exchange_weak(lngAt, lngAt + kChunkBytes, std::memory_order_relaxed)) {
            StartChunk(lngAt);
            return reinterpret_cast<char *>(lngAt);
        }
    }
    const std::uintptr_t lngChunk = MapChunks(1);
    if (lngChunk == 0)
        return nullptr;
    StartChunk(lngChunk);
    return reinterpret_cast<char *>(lngChunk);
}

void UnmapChunk(char *pChunk)
{
    MarkChunk(reinterpret_cast<std::uintptr_t>(pChunk), false);
#ifdef QS_BOOKPOOL_ASAN
    __lsan_unregister_root_region(pChunk, kChunkBytes);
    ASAN_UNPOISON_MEMORY_REGION(pChunk, kChunkBytes);
#endif
    ::munmap(pChunk, kChunkBytes);
}

void Release(char *pChunk, qint64 lngBlocks)
{
    auto *objHead = reinterpret_cast<ChunkHead *>(pChunk);
    if (objHead->lngLive.fetch_sub(lngBlocks, std::memory_order_acq_rel) == lngBlocks)
        UnmapChunk(pChunk);
}

} // namespace

Reservation::Reservation(qint64 lngBytes)
{
    if (gReserving.exchange(true))
        return;
    m_blnOwner = true;
    const std::uintptr_t lngChunks = static_cast<std::uintptr_t>(std::max<qint64>(lngBytes, 0)) / kChunkBytes + 1;
    const std::uintptr_t lngFirst = MapChunks(lngChunks);
    gReservedEnd.store(lngFirst ? lngFirst + lngChunks * kChunkBytes : 0, std::memory_order_relaxed);
    gReservedNext.store(lngFirst, std::memory_order_release);
}

Reservation::~Reservation()
{
    if (!m_blnOwner)
        return;
    const std::uintptr_t lngAt = gReservedNext.exchange(0);
    const std::uintptr_t lngEnd = gReservedEnd.exchange(0);
    if (lngAt != 0 && lngAt < lngEnd)
        ::munmap(reinterpret_cast<void *>(lngAt), lngEnd - lngAt);
    gReserving.store(false);
}

Pool::~Pool()
{
    Retire();
}

void Pool::Retire()
{
    if (!m_pChunk)
        return;
    // The bias off, the blocks made on: what is left counts the live ones.
    Release(m_pChunk, kBias - m_lngMade);
    m_pChunk = m_pNext = m_pEnd = nullptr;
    m_lngMade = 0;
}

void *Pool::Allocate(std::size_t lngBytes)
{
    lngBytes = std::max<std::size_t>(kAlign, (lngBytes + kAlign - 1) & ~(kAlign - 1));
    if (lngBytes > kChunkBytes - kHeadBytes)
        return ::operator new(lngBytes);
    if (static_cast<std::size_t>(m_pEnd - m_pNext) < lngBytes) {
        Retire();
        m_pChunk = MapChunk();
        if (!m_pChunk)
            return ::operator new(lngBytes);
        m_pNext = m_pChunk + kHeadBytes;
        m_pEnd = m_pChunk + kChunkBytes;
    }
    void *pBlock = m_pNext;
    m_pNext += lngBytes;
    ++m_lngMade;
    return pBlock;
}

Scope::Scope(Pool &objPool) : m_objOuter(tPool)
{
    tPool = &objPool;
}

Scope::~Scope()
{
    tPool = m_objOuter;
}

void *Allocate(std::size_t lngBytes)
{
    return tPool ? tPool->Allocate(lngBytes) : ::operator new(lngBytes);
}

void Free(void *pBlock) noexcept
{
    if (!pBlock)
        return;
    const std::uintptr_t lngChunk = reinterpret_cast<std::uintptr_t>(pBlock) & ~(kChunkBytes - 1);
    if (IsChunk(lngChunk))
        Release(reinterpret_cast<char *>(lngChunk), 1);
    else
        ::operator delete(pBlock);
}

namespace {
// Each block of a reader twice as large as the one before, up to this, so
// that a large book takes few allocations, each of which waits for any other
// thread's.
constexpr qsizetype kMostBlockChars = qsizetype{1024} * 1024;
// As for chunks: the block's views are counted once, when it retires.
constexpr int kViewBias = 1 << 30;
} // namespace

TextBlocks::~TextBlocks()
{
    Retire();
}

void TextBlocks::Retire()
{
    if (!m_objBlock.d_ptr())
        return;
    m_objBlock.d_ptr()->ref_.fetchAndAddRelaxed(m_lngViews - kViewBias);
    m_objBlock = QString::DataPointer();
    m_lngUsed = 0;
    m_lngViews = 0;
}

void TextBlocks::Reserve(qsizetype lngChars)
{
    if (m_objBlock.d_ptr() || lngChars <= 0)
        return;
    QString strNew(std::min<qsizetype>(lngChars, kViewBias), Qt::Uninitialized);
    m_objBlock = std::move(strNew.data_ptr());
    m_objBlock.d_ptr()->ref_.fetchAndAddRelaxed(kViewBias);
}

void TextBlocks::Put(QStringView strFirst, QStringView strSecond, QString &strFirstOut, QString &strSecondOut)
{
    const qsizetype lngNeed = strFirst.size() + strSecond.size() + 2;
    if (!m_objBlock.d_ptr() || m_lngUsed + lngNeed > m_objBlock.size || m_lngViews > kViewBias - 2) {
        Retire();
        m_lngNextChars = std::min(kMostBlockChars, m_lngNextChars * 2);
        QString strNew(std::max(m_lngNextChars, lngNeed), Qt::Uninitialized);
        m_objBlock = std::move(strNew.data_ptr());
        m_objBlock.d_ptr()->ref_.fetchAndAddRelaxed(kViewBias);
    }
    char16_t *pFirst = m_objBlock.data() + m_lngUsed;
    std::copy(strFirst.utf16(), strFirst.utf16() + strFirst.size(), pFirst);
    pFirst[strFirst.size()] = u'\0';
    char16_t *pSecond = pFirst + strFirst.size() + 1;
    std::copy(strSecond.utf16(), strSecond.utf16() + strSecond.size(), pSecond);
    pSecond[strSecond.size()] = u'\0';
    m_lngUsed += lngNeed;
    m_lngViews += 2;
    strFirstOut = QString(QString::DataPointer(m_objBlock.d_ptr(), pFirst, strFirst.size()));
    strSecondOut = QString(QString::DataPointer(m_objBlock.d_ptr(), pSecond, strSecond.size()));
}

} // namespace BookPool
