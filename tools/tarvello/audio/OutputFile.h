#pragma once
// A file that appears under its name only when complete: it is created under a temporary
// name in the same folder and renamed over the target by commit(). Destroying an
// uncommitted OutputFile removes the temporary file.
//
// A symbolic link is followed first, so the file it points to is replaced and the link
// stays. A FIFO, a device or "-" (standard output) cannot be replaced by a rename: the data
// is collected in an unnamed temporary file and copied there on commit, so a reader still
// never sees a half-written file.

#include <cstdint>
#include <string>

class OutputFile
{
public:
    explicit OutputFile(const std::string& path); // creates the temporary; throws AudioError

    // Throws AudioError, in plain words, when a name in `path` is longer than its folder
    // takes or the path is longer than the system takes.
    static void requireNameFits(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return path_; } // as given, or "standard output"
    int descriptor() const { return descriptor_; }

    void commit(); // closes if still open, puts the data in place; throws AudioError

    // After a write: when the file replaces one, starts putting what was written since the
    // last call on the disk, once there is enough of it. A rename over a file makes the file
    // system allocate and write out the whole new file there and then (so that a crash
    // leaves one or the other); started as the data comes, that is done beside the writing
    // instead of all at the end.
    void writeBehind();

    // Writes the whole of `bytes` and commits.
    void writeAll(const std::string& bytes);

private:
    void copySpoolToTarget();

    std::string path_;
    std::string target_;    // the file finally written, symbolic links followed
    std::string temporary_; // next to target_; empty when the data goes through a spool
    int spool_ = -1;        // our own handle on the unnamed temporary file
    int descriptor_ = -1;
    int cleanupSlot_ = -1; // the temporary's place in InterruptCleanup
    bool committed_ = false;
    bool replaces_ = false;  // the rename will replace a file
    int64_t writtenOut_ = 0; // bytes from the start whose writing out has been started
};
