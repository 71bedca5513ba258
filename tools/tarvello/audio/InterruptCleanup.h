#pragma once
// Temporary files that an interrupted or crashed run must not leave behind. Ctrl-C, a
// terminal hang-up or a kill, and a crash (a plug-in that aborts or touches memory it does not
// own) remove every registered temporary file before the process ends as the signal asks, so
// its exit status still shows the signal; a plug-in that calls exit() or quick_exit() has
// them removed as well. A reader that closes a pipe early makes the write fail (and its file
// be removed) instead of ending the process where it stands.

#include <string>

namespace InterruptCleanup
{
// Called once at start-up, before any file is written.
void install();

// Any thread. `path` must stay unchanged until forget(); the returned slot is for forget.
int remember(const std::string& path);
void forget(int slot);

// Held while a temporary file is made and remembered, so that a crash in another thread
// cannot end the process between the two and leave the file behind: a clean-up waits for
// the holders, and once one has begun, a new holder waits for the end of the process.
class MakingFile
{
public:
    MakingFile();
    ~MakingFile();
    MakingFile(const MakingFile&) = delete;
    MakingFile& operator=(const MakingFile&) = delete;
};

// Room for the clean-up on a crash that ran out of stack (a plug-in recursing without end):
// every thread that runs plug-in code holds one while it does; install() sets up the main
// thread's.
class CrashStack
{
public:
    CrashStack();
    ~CrashStack();
    CrashStack(const CrashStack&) = delete;
    CrashStack& operator=(const CrashStack&) = delete;

private:
    void* memory_;
};
} // namespace InterruptCleanup
