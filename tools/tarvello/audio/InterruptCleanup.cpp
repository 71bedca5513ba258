#include "tools/tarvello/audio/InterruptCleanup.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

namespace
{
// A batch writes an output and a residual per job, with up to 256 jobs.
constexpr int slotCount = 1024;
std::atomic<const char*> slots[slotCount];

static_assert(std::atomic<const char*>::is_always_lock_free, "read from a signal handler");

extern "C" void removeAndEnd(int signal)
{
    for (std::atomic<const char*>& slot : slots)
        if (const char* path = slot.load())
            unlink(path);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
} // namespace

void InterruptCleanup::install()
{
    std::signal(SIGPIPE, SIG_IGN);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, removeAndEnd);
}

int InterruptCleanup::remember(const std::string& path)
{
    for (int i = 0; i < slotCount; ++i)
    {
        const char* empty = nullptr;
        if (slots[i].compare_exchange_strong(empty, path.c_str()))
            return i;
    }
    return -1; // beyond any real batch: that file is then only removed on errors
}

void InterruptCleanup::forget(int slot)
{
    if (slot >= 0)
        slots[slot].store(nullptr);
}
