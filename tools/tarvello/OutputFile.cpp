/*
 * Builds a file under a hidden temporary name and moves it into place with POSIX calls.
 * descriptor_ is -1 once it has been closed or handed over, and committed_ becomes true only after
 * the rename, so the destructor can tell what is left to clean up. A caller either uses writeAll,
 * which commits by itself, or writes through the descriptor and then calls commit.
 */
#include "tools/tarvello/OutputFile.h"

#include "tools/tarvello/CliError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Gives "out" for "out/a.wav", "/" for "/a.wav" and "." for "a.wav".
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string cannotWrite(const std::string& path, int error)
{
    std::string message = "cannot write " + path + ": " + std::strerror(error);
    if (error == ENOENT)
        message += " (the folder " + folderOf(path) + " does not exist)";
    return message;
}
} // namespace

OutputFile::OutputFile(const std::string& path) : path_(path)
{
    struct stat status
    {
    };
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        throw RunError("cannot write " + path + ": it is a folder; give a file name");
    const std::size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Keeps the trailing slash, so "out/a.wav" becomes "out/.a.wav.partial-XXXXXX". The same
    // folder matters because rename cannot move a file across file systems.
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    temporary_ = folder + "." + base + ".partial-XXXXXX";
    // mkstemp replaces the X characters in place and needs a writable, terminated buffer.
    std::vector<char> name(temporary_.begin(), temporary_.end());
    name.push_back('\0');
    descriptor_ = mkstemp(name.data());
    if (descriptor_ < 0)
        throw RunError(cannotWrite(path, errno));
    // Takes over the name really created, which commit and the destructor need.
    temporary_ = name.data();
    // mkstemp creates 0600; give the result the permissions of any new file.
    const mode_t mask = umask(0);
    umask(mask);
    // With a mask of 022 this gives 0644.
    fchmod(descriptor_, 0666 & ~mask);
}

OutputFile::~OutputFile()
{
    if (committed_)
        return;
    if (descriptor_ >= 0)
        close(descriptor_);
    unlink(temporary_.c_str());
}

int OutputFile::releaseDescriptor()
{
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
}

void OutputFile::commit()
{
    if (descriptor_ >= 0)
    {
        // Closing can report a delayed write error, so it comes before the rename, while the old
        // target is still intact.
        const int closed = close(descriptor_);
        descriptor_ = -1;
        if (closed != 0)
            throw RunError(cannotWrite(path_, errno));
    }
    if (rename(temporary_.c_str(), path_.c_str()) != 0)
        throw RunError(cannotWrite(path_, errno));
    committed_ = true;
}

void OutputFile::writeAll(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t wrote = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        // A zero result sets no errno, so it is reported as a full disk.
        if (wrote <= 0)
            throw RunError(cannotWrite(path_, wrote < 0 ? errno : ENOSPC));
        // write may accept only part of the bytes; the loop continues after them.
        done += static_cast<std::size_t>(wrote);
    }
    commit();
}
