#include "tools/tarvello/audio/InterruptCleanup.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>

namespace
{
// A batch writes an output and a residual per job, with up to 256 jobs.
constexpr int slotCount = 1024;
std::atomic<const char*> slots[slotCount];

std::atomic<bool> cleaning{false};
std::atomic<int> making{0}; // threads between making a temporary file and remembering it

static_assert(std::atomic<const char*>::is_always_lock_free, "read from a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

// Long enough for a thread to finish making its file, short enough not to hold up a crash
// whose own thread was making one.
constexpr int waitForMakersMs = 200;

constexpr int interruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int crashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};

// Only async-signal-safe calls. The signal is raised again with its default action: it is
// delivered when the handler returns (a crash's faulting instruction would fault again anyway).
void removeRemembered()
{
    // Set before the makers are counted, as a maker counts itself before it reads this: one
    // of the two sees the other (both in one sequentially consistent order).
    cleaning.store(true);
    const timespec millisecond{0, 1000000};
    for (int waited = 0; making.load() > 0 && waited < waitForMakersMs; ++waited)
        nanosleep(&millisecond, nullptr);
    for (std::atomic<const char*>& slot : slots)
        if (const char* path = slot.load())
            unlink(path);
}

extern "C" void removeAndEnd(int signal)
{
    removeRemembered();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A plug-in that calls exit() in the middle of a file ends the process without a signal.
// Every file is committed or removed before the program itself ends, so nothing is left
// to remove then.
extern "C" void removeAtExit()
{
    removeRemembered();
}

std::size_t crashStackSize()
{
    return std::max<std::size_t>(SIGSTKSZ, 64 * 1024);
}
} // namespace

void InterruptCleanup::install()
{
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action
    {
    };
    action.sa_handler = removeAndEnd;
    action.sa_flags = SA_ONSTACK;
    sigfillset(&action.sa_mask); // one clean-up at a time
    for (const int signal : interruptions)
        sigaction(signal, &action, nullptr);
    for (const int signal : crashes)
        sigaction(signal, &action, nullptr);
    static CrashStack mainThread;
    std::atexit(removeAtExit);
    std::at_quick_exit(removeAtExit);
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

InterruptCleanup::MakingFile::MakingFile()
{
    making.fetch_add(1);
    if (!cleaning.load())
        return;
    making.fetch_sub(1);
    for (;;) // the clean-up ends the process
        pause();
}

InterruptCleanup::MakingFile::~MakingFile()
{
    making.fetch_sub(1);
}

void InterruptCleanup::forget(int slot)
{
    if (slot >= 0)
        slots[slot].store(nullptr);
}

InterruptCleanup::CrashStack::CrashStack() : memory_(std::malloc(crashStackSize()))
{
    if (!memory_)
        return; // without it, only a stack overflow goes uncleaned
    stack_t stack{};
    stack.ss_sp = memory_;
    stack.ss_size = crashStackSize();
    sigaltstack(&stack, nullptr);
}

InterruptCleanup::CrashStack::~CrashStack()
{
    if (!memory_)
        return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    std::free(memory_);
}
