// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

// How the program asks glibc's allocator to behave, set first thing in main
// and by the benchmarks that time what main's program does. Header only, so
// a benchmark takes the very same settings without linking the program.
namespace MallocSettings {

inline void Apply()
{
#ifdef __GLIBC__
    // Start-up reads the phone book on a second thread. glibc would give that
    // thread a heap of its own, grown a little at a time, which makes reading
    // a large phone book an eighth slower; the program's few threads share one.
    mallopt(M_ARENA_MAX, 1);
    // A phone book's contacts are small blocks, hundreds of thousands of them.
    // Kept in glibc's fast bins when freed, they are merged later in one long
    // walk that made closing a 100,000-contact book twice as slow; freed
    // without those bins, each merges with its neighbour at once, and a book
    // is freed in the order it was made, so the neighbour is in cache.
    mallopt(M_MXFAST, 0);
#endif
}

} // namespace MallocSettings
