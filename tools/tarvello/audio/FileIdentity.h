#pragma once
// Which file a path names, however it is written: through symbolic links, another spelling
// of the folder or a hard link. Two paths name one file when their identities are equal.

#include <sys/types.h>

#include <optional>
#include <string>

struct FileIdentity
{
    dev_t device = 0; // of the file; for one not written yet, of the folder it goes into
    ino_t inode = 0;
    std::string name; // empty for an existing file; else the name it will get in that folder

    auto operator<=>(const FileIdentity&) const = default;

    // An existing file (links followed); nothing for "-" or a path that names no file.
    static std::optional<FileIdentity> ofExisting(const std::string& path);
    // The file that writing to `path` replaces or creates: for a link, the file at its end,
    // which need not exist yet. Nothing for "-" (standard output).
    static std::optional<FileIdentity> ofOutput(const std::string& path);
};

// The path a chain of symbolic links ends at (which need not exist yet); nothing when the
// links go round in a loop.
std::optional<std::string> followLinks(const std::string& path);

// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string& path);
