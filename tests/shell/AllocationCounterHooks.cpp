// The allocation counter of AllocationCounter.h for sanitizer builds: AddressSanitizer and
// ThreadSanitizer own the allocation functions, and report every allocation to a hook instead.
// They own the lock calls too, which are not counted here (the build without a sanitizer
// counts them).

#include "tests/shell/AllocationCounter.h"

#include <atomic>

// The sanitizers' common interface (gcc ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onAllocation)(const volatile void* memory, size_t size),
    void (*onRelease)(const volatile void* memory));

namespace
{
thread_local bool countingHere = false;
std::atomic<uint64_t> allocations{0};
std::atomic<size_t> largestRequest{0};

void onAllocation(const volatile void*, size_t bytes)
{
    if (!countingHere)
        return;
    allocations.fetch_add(1, std::memory_order_relaxed);
    size_t largest = largestRequest.load(std::memory_order_relaxed);
    while (bytes > largest &&
           !largestRequest.compare_exchange_weak(largest, bytes, std::memory_order_relaxed))
    {
    }
}

void onRelease(const volatile void*) {}

const bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) != 0;
} // namespace

namespace allocation_counter
{
void countThisThread(bool on)
{
    countingHere = on && installed;
}

Counts counted()
{
    return Counts{allocations.load(), largestRequest.load()};
}

void reset()
{
    allocations.store(0);
    largestRequest.store(0);
}
} // namespace allocation_counter
