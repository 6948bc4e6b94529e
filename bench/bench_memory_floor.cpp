// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a fresh process pays for the memory of an opened phone book before it
// parses a byte: the page faults of the book's resident size, and the three
// allocations a contact needs (the contact, its name and number, its
// memberships), each touched once. Each run is a forked child, so every run
// starts from fresh pages as a newly started program does. These are floors:
// an open of the same number of contacts cannot be faster on this machine.
//
// bench_memory_floor [--runs 7]

#include "BenchFigures.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The resident size an opened book may have, per contact.
constexpr std::size_t kBytesPerContact = 300;
// A contact, its name and number in one block, its membership list.
constexpr std::size_t kContactSize = 88;
constexpr std::size_t kTextSize = 72;
constexpr std::size_t kMembershipSize = 40;

double TouchPages(std::size_t lngBytes)
{
    QElapsedTimer objTimer;
    objTimer.start();
    auto *bytPages = static_cast<volatile char *>(
        mmap(nullptr, lngBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (bytPages == MAP_FAILED)
        return -1;
    for (std::size_t i = 0; i < lngBytes; i += 4096)
        bytPages[i] = 1;
    return double(objTimer.nsecsElapsed()) / 1e6;
}

double AllocateContacts(std::size_t lngContacts)
{
    QElapsedTimer objTimer;
    objTimer.start();
    std::vector<void *> colBlocks;
    colBlocks.reserve(lngContacts * 3);
    for (std::size_t i = 0; i < lngContacts; ++i) {
        for (std::size_t lngSize : {kContactSize, kTextSize, kMembershipSize}) {
            void *objBlock = std::malloc(lngSize);
            if (!objBlock)
                return -1;
            std::memset(objBlock, 1, lngSize);
            colBlocks.push_back(objBlock);
        }
    }
    return double(objTimer.nsecsElapsed()) / 1e6;
}

// Runs fnMeasure in a child of its own and returns its milliseconds.
template <typename Measure> double InFreshProcess(Measure fnMeasure)
{
    int arrPipe[2];
    if (pipe(arrPipe) != 0)
        std::exit(1);
    const pid_t lngChild = fork();
    if (lngChild == 0) {
        const double dblMs = fnMeasure();
        const ssize_t lngWritten = write(arrPipe[1], &dblMs, sizeof dblMs);
        _exit(lngWritten == sizeof dblMs ? 0 : 1);
    }
    close(arrPipe[1]);
    double dblMs = -1;
    const ssize_t lngRead = read(arrPipe[0], &dblMs, sizeof dblMs);
    close(arrPipe[0]);
    int lngStatus = 0;
    waitpid(lngChild, &lngStatus, 0);
    if (lngRead != sizeof dblMs || dblMs < 0) {
        std::fprintf(stderr, "bench_memory_floor: a run failed\n");
        std::exit(1);
    }
    return dblMs;
}

} // namespace

int main(int argc, char *argv[])
{
    int lngRuns = 7;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0)
        lngRuns = std::atoi(argv[2]);
    if (lngRuns < 5 || (argc != 1 && argc != 3)) {
        std::fprintf(stderr, "Usage: bench_memory_floor [--runs N], N at least 5\n");
        return 2;
    }
    std::printf("Memory floor of an opened phone book in a fresh process, %d runs\n", lngRuns);
    for (std::size_t lngContacts : {std::size_t(100000), std::size_t(1000000)}) {
        BenchFigures objTouch;
        BenchFigures objAllocate;
        for (int i = 0; i < lngRuns; ++i) {
            objTouch.Add(InFreshProcess([lngContacts] { return TouchPages(lngContacts * kBytesPerContact); }));
            objAllocate.Add(InFreshProcess([lngContacts] { return AllocateContacts(lngContacts); }));
        }
        std::printf(" %zu contacts\n", lngContacts);
        objTouch.Print("  page faults of 300 B a contact", 0);
        objAllocate.Print("  3 allocations a contact, touched", 0);
    }
    std::printf("  (the open goal for 1,000,000 contacts is under 400 ms)\n");
    return 0;
}
