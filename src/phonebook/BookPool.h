// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <new>

// Memory for the contacts of a phone book being read. A read makes three
// small blocks a contact (the contact, its memberships, its text), hundreds
// of thousands of them: handed out one after another from large chunks they
// cost no allocator call, no lock shared between threads reading at once,
// and almost no page faults, and a chunk goes back to the system in one call
// once the last of its blocks is freed, on whatever thread that happens.
namespace BookPool {

// The blocks made on one thread while it reads: set it with Scope, and the
// contacts and memberships that thread makes come from it. Each chunk is
// given back when the pool is done with it and its last block is freed.
class Pool
{
public:
    Pool() = default;
    ~Pool();
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;

    void *Allocate(std::size_t lngBytes);

private:
    void Retire();

    char *m_pChunk = nullptr;
    char *m_pNext = nullptr;
    char *m_pEnd = nullptr;
    qint64 m_lngMade = 0;
};

// While it lives, Allocate on this thread takes from objPool.
class Scope
{
public:
    explicit Scope(Pool &objPool);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    Pool *m_objOuter;
};

// While it lives, pools take their chunks from one mapping of about
// lngBytes made at once: a thread that maps memory holds up every other
// thread's first touch of new memory, so a read on many threads maps once.
// What no pool took is given back when it ends.
class Reservation
{
public:
    explicit Reservation(qint64 lngBytes);
    ~Reservation();
    Reservation(const Reservation &) = delete;
    Reservation &operator=(const Reservation &) = delete;

private:
    bool m_blnOwner = false;
};

// From the thread's pool when one is set, else from operator new.
void *Allocate(std::size_t lngBytes);
// Any block Allocate gave, on any thread.
void Free(void *pBlock) noexcept;

// std::allocator's stand-in for the containers a contact holds.
template <class T> struct Allocator
{
    using value_type = T;
    using is_always_equal = std::true_type;
    Allocator() = default;
    template <class U> Allocator(const Allocator<U> &) noexcept {}
    // The items are pointers (a membership's groups), which the sizes are of.
    static constexpr std::size_t kItemBytes = sizeof(T); // NOLINT(bugprone-sizeof-expression)
    T *allocate(std::size_t lngCount)
    {
        if (lngCount > std::size_t(-1) / kItemBytes)
            throw std::bad_alloc();
        return static_cast<T *>(Allocate(lngCount * kItemBytes));
    }
    void deallocate(T *pBlock, std::size_t) noexcept { Free(pBlock); }
    template <class U> bool operator==(const Allocator<U> &) const noexcept { return true; }
};

// The names and numbers of many contacts in one string block, each text a
// counted view of its part as Qt's own strings may be of theirs: copying or
// changing one works as for any string, and the block goes when the last
// string that views it does.
class TextBlocks
{
public:
    TextBlocks() = default;
    ~TextBlocks();
    TextBlocks(const TextBlocks &) = delete;
    TextBlocks &operator=(const TextBlocks &) = delete;

    // strFirst and strSecond copied into the block, each ended by a NUL as
    // every Qt string is.
    void Put(QStringView strFirst, QStringView strSecond, QString &strFirstOut, QString &strSecondOut);
    // Makes the first block hold about lngChars (a reader that knows what
    // is coming allocates it before its threads start).
    void Reserve(qsizetype lngChars);

private:
    void Retire();

    QString::DataPointer m_objBlock;
    qsizetype m_lngUsed = 0;
    qint32 m_lngViews = 0;
    qsizetype m_lngNextChars = qsizetype{32} * 1024;
};

} // namespace BookPool
