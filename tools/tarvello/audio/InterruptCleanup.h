#pragma once
// Temporary files that an interrupted run must not leave behind. Ctrl-C, a terminal hang-up
// or a kill remove every registered temporary file before the process ends as the signal
// asks; a reader that closes a pipe early makes the write fail (and its file be removed)
// instead of ending the process where it stands.

#include <string>

namespace InterruptCleanup
{
// Called once at start-up, before any file is written.
void install();

// Any thread. `path` must stay unchanged until forget(); the returned slot is for forget.
int remember(const std::string& path);
void forget(int slot);
} // namespace InterruptCleanup
