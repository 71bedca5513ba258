#pragma once
// Counts heap allocations and lock calls of chosen threads in the whole process: the test
// executable that links this replaces malloc, calloc, realloc, the aligned forms, operator new
// and the pthread mutex and read-write lock calls for every library loaded into it (a
// dlopened plug-in included). Not for sanitizer builds, which replace these themselves.

#include <cstddef>
#include <cstdint>

namespace allocation_counter
{
// From now on, allocations of the calling thread are counted (or no longer).
void countThisThread(bool on);

struct Counts
{
    uint64_t allocations = 0;  // calls that asked for memory, on counting threads
    size_t largestRequest = 0; // bytes of the largest of them
    uint64_t locks = 0;        // mutex and read-write lock calls (try-locks too)
};

// What the counting threads asked for since the last reset.
Counts counted();
void reset();
} // namespace allocation_counter
