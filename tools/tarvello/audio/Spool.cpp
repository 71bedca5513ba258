/*
 * Gives the audio code a temporary file that it can seek in, and fills it from a descriptor that
 * may not allow seeking. openSpool creates the file and hands its descriptor to the caller, who
 * must close it; copyAll then moves the data block by block through writeFully. All three turn a
 * failed system call into an AudioError.
 */
#include "tools/tarvello/audio/Spool.h"

#include "tools/tarvello/audio/AudioError.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

int openSpool(const std::string& purpose)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvello-XXXXXX").string();
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0)
        throw AudioError("no room for a temporary copy of " + purpose + " in " +
                         std::filesystem::temp_directory_path().string() + ": " +
                         std::strerror(errno));
    // Without a name the file is freed once its last descriptor closes, even if the process is
    // killed.
    unlink(pattern.c_str());
    return descriptor;
}

void writeFully(int to, const char* data, std::size_t size, const std::string& destination)
{
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t wrote = ::write(to, data + done, size - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            throw AudioError("cannot write " + destination + ": " +
                             std::strerror(wrote < 0 ? errno : ENOSPC));
        // A write may take part of the data: with 65536 bytes asked and 4096 taken, the next round
        // starts at byte 4096.
        done += static_cast<std::size_t>(wrote);
    }
}

void copyAll(int from, int to, const std::string& source, const std::string& destination)
{
    std::vector<char> block(1 << 16);
    for (;;)
    {
        const ssize_t got = ::read(from, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw AudioError("cannot read " + source + ": " + std::strerror(errno));
        if (got == 0)
            return;
        writeFully(to, block.data(), static_cast<std::size_t>(got), destination);
    }
}
