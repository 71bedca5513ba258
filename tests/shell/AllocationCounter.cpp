/*
 * Replaces the process's allocation and lock entry points with versions that record a call and
 * then pass it on to the C library. A thread-local switch, set through countThisThread, decides
 * whether a call is recorded, while the totals are atomics shared by all threads. The allocation
 * replacements record through note, and the lock replacements through lockThroughLibrary. A
 * measurement calls reset, switches counting on in the thread of interest, runs the work and then
 * reads counted.
 */
#include "tests/shell/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

// glibc's own allocator, which the replacements below forward to.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);

namespace
{
// Zero-initialised before any code runs, so allocations before main are safe to see.
thread_local bool countingHere = false;
std::atomic<uint64_t> allocations{0};
std::atomic<size_t> largestRequest{0};
std::atomic<uint64_t> locks{0};

// The C library's own lock call of that name, looked up on first use (a library's
// constructor may lock before ours run).
template <typename Lock> int lockThroughLibrary(const char* name, Lock* lock)
{
    // Counted before the call is made, so the total holds attempts, whatever the lock call
    // returns.
    if (countingHere)
        locks.fetch_add(1, std::memory_order_relaxed);
    using Function = int (*)(Lock*);
    static std::atomic<Function> function{nullptr};
    Function call = function.load(std::memory_order_acquire);
    if (!call)
    {
        call = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
        function.store(call, std::memory_order_release);
    }
    return call(lock);
}

void note(size_t bytes)
{
    // The flag belongs to the calling thread, so other threads' requests leave both totals
    // untouched.
    if (!countingHere)
        return;
    allocations.fetch_add(1, std::memory_order_relaxed);
    size_t largest = largestRequest.load(std::memory_order_relaxed);
    // A failed exchange reloads largest, so the maximum never shrinks: with 48 stored and 64 asked
    // for, another thread storing 96 first makes the exchange fail, and the loop ends because 64
    // is not above 96.
    while (bytes > largest &&
           !largestRequest.compare_exchange_weak(largest, bytes, std::memory_order_relaxed))
    {
    }
}

void* allocateOrThrow(size_t size)
{
    // malloc(0) may return null, which would read as failure here, while operator new must return
    // a non-null pointer; a zero size therefore asks for, and is recorded as, 1 byte.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void* allocateAlignedOrThrow(size_t size, std::align_val_t alignment)
{
    void* memory = std::aligned_alloc(static_cast<size_t>(alignment), size == 0 ? 1 : size);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}
} // namespace

namespace allocation_counter
{
void countThisThread(bool on)
{
    countingHere = on;
}

Counts counted()
{
    // Three separate loads, not one snapshot: the values belong together only while no counting
    // thread is running.
    return Counts{allocations.load(), largestRequest.load(), locks.load()};
}

void reset()
{
    // Clears the totals only; threads that were counting go on counting.
    allocations.store(0);
    largestRequest.store(0);
    locks.store(0);
}
} // namespace allocation_counter

extern "C"
{
    void* malloc(size_t size)
    {
        note(size);
        return __libc_malloc(size);
    }

    void* calloc(size_t count, size_t size)
    {
        note(count * size);
        return __libc_calloc(count, size);
    }

    void* realloc(void* pointer, size_t size)
    {
        // Records the whole new size, not the growth: going from 100 to 150 bytes counts as a
        // request for 150.
        note(size);
        return __libc_realloc(pointer, size);
    }

    void* aligned_alloc(size_t alignment, size_t size)
    {
        note(size);
        return __libc_memalign(alignment, size);
    }

    void* memalign(size_t alignment, size_t size)
    {
        note(size);
        return __libc_memalign(alignment, size);
    }

    int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
    {
        return lockThroughLibrary("pthread_mutex_lock", mutex);
    }

    int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept
    {
        return lockThroughLibrary("pthread_mutex_trylock", mutex);
    }

    int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept
    {
        return lockThroughLibrary("pthread_rwlock_rdlock", lock);
    }

    int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept
    {
        return lockThroughLibrary("pthread_rwlock_wrlock", lock);
    }

    int posix_memalign(void** result, size_t alignment, size_t size)
    {
        note(size);
        void* memory = __libc_memalign(alignment, size);
        if (!memory)
            return ENOMEM;
        *result = memory;
        // The caller's pointer is written only on success; a failed request leaves it as it was.
        return 0;
    }
}

// operator new goes through malloc above (counted there, once); the default operator delete
// frees it.
void* operator new(size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    // Reports failure as null, since an exception leaving a noexcept function would end the
    // program.
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow(size, alignment);
}
