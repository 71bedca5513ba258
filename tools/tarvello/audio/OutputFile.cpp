#include "tools/tarvello/audio/OutputFile.h"

#include "tools/tarvello/audio/AudioError.h"
#include "tools/tarvello/audio/FileIdentity.h"
#include "tools/tarvello/audio/InterruptCleanup.h"
#include "tools/tarvello/audio/Spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char* standardOutput = "-";
// Enough for one request to the disk to be worth its call, little beside a file of minutes.
constexpr int64_t writeBehindBytes = int64_t{32} << 20;

// `written` is where the file goes when `path` is a link: the end of the links it names.
std::string cannotWrite(const std::string& path, int error, const std::string& written = {})
{
    std::string message = "cannot write " + path + ": " + std::strerror(error);
    if (error == ENOENT)
        message +=
            " (the folder " + folderOf(written.empty() ? path : written) + " does not exist)";
    return message;
}

// The longest name the folder of `path` takes (NAME_MAX on every usual file system).
std::size_t longestName(const std::string& path)
{
    std::string folder = folderOf(path);
    while (true)
    {
        errno = 0;
        const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
        if (longest > 0)
            return static_cast<std::size_t>(longest);
        if (folder == "/" || folder == "." || errno != ENOENT)
            return NAME_MAX;
        folder = folderOf(folder);
    }
}

// A hidden name for the temporary beside `base` that its folder takes: the target's name cut
// short when needed (at a character's start); mkstemp makes it unique.
std::string temporaryName(const std::string& base, std::size_t longest)
{
    const std::string suffix = ".partial-XXXXXX";
    const std::size_t room = longest - 1 - suffix.size(); // and the leading dot
    std::size_t kept = std::min(base.size(), room);
    while (kept > 0 && kept < base.size() &&
           (static_cast<unsigned char>(base[kept]) & 0xC0) == 0x80)
        --kept;
    std::string name = ".";
    name.append(base, 0, kept);
    name += suffix;
    return name;
}
} // namespace

void OutputFile::requireNameFits(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        throw AudioError("cannot write a path of " + std::to_string(path.size()) +
                         " bytes; at most " + std::to_string(PATH_MAX - 1) + " fit");
    std::size_t start = 0;
    while (start < path.size())
    {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::size_t length = end - start;
        const std::size_t longest = longestName(path.substr(0, end));
        if (length > longest)
            throw AudioError("cannot write " + path + ": " +
                             (end == path.size() ? "its name" : "the folder name in it") + " is " +
                             std::to_string(length) + " bytes long; at most " +
                             std::to_string(longest) + " fit");
        start = end + 1;
    }
}

OutputFile::OutputFile(const std::string& path) : path_(path)
{
    if (path == standardOutput)
    {
        path_ = "standard output";
        if (isatty(STDOUT_FILENO))
            throw AudioError("will not write audio to a terminal; redirect standard output to a "
                             "file or a pipe");
        spool_ = openSpool(path_);
        descriptor_ = dup(spool_);
        return;
    }
    requireNameFits(path);
    const std::optional<std::string> target = followLinks(path);
    if (!target)
        throw AudioError(cannotWrite(path, ELOOP));
    target_ = *target;
    requireNameFits(target_);
    struct stat status
    {
    };
    const bool exists = stat(target_.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode))
        throw AudioError("cannot write " + path + ": it is a folder; give a file name");
    if (exists && S_ISSOCK(status.st_mode))
        throw AudioError("cannot write " + path + ": it is a socket; give a file name");
    if (exists && !S_ISREG(status.st_mode))
    {
        // A FIFO or a device. Not opened yet: a FIFO's reader would see its end at once.
        if (access(target_.c_str(), W_OK) != 0)
            throw AudioError(cannotWrite(path, errno));
        spool_ = openSpool(path);
        descriptor_ = dup(spool_);
        return;
    }
    const std::size_t slash = target_.find_last_of('/');
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    temporary_ = folder + temporaryName(base, longestName(target_));
    replaces_ = exists;
    {
        const InterruptCleanup::MakingFile making;
        descriptor_ = mkstemp(temporary_.data());
        if (descriptor_ >= 0)
            cleanupSlot_ = InterruptCleanup::remember(temporary_);
    }
    if (descriptor_ < 0)
        throw AudioError(cannotWrite(path, errno, target_));
    // mkstemp creates 0600: a replaced file keeps its permissions, a new one gets those of
    // any new file.
    mode_t mode = 0;
    if (exists)
        mode = status.st_mode & 07777;
    else
    {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(descriptor_, mode);
}

OutputFile::~OutputFile()
{
    if (descriptor_ >= 0)
        close(descriptor_);
    if (spool_ >= 0)
        close(spool_);
    InterruptCleanup::forget(cleanupSlot_);
    if (!committed_ && !temporary_.empty())
        unlink(temporary_.c_str());
}

void OutputFile::commit()
{
    if (descriptor_ >= 0)
    {
        const int closed = close(descriptor_);
        descriptor_ = -1;
        if (closed != 0)
            throw AudioError(cannotWrite(path_, errno));
    }
    if (spool_ >= 0)
        copySpoolToTarget();
    else if (rename(temporary_.c_str(), target_.c_str()) != 0)
        throw AudioError(cannotWrite(path_, errno, target_));
    committed_ = true;
}

void OutputFile::writeBehind()
{
    if (!replaces_)
        return;
    const off_t end = lseek(descriptor_, 0, SEEK_CUR);
    if (end - writtenOut_ < writeBehindBytes)
        return;
    // Only a head start: should it fail, the rename still writes everything out.
    sync_file_range(descriptor_, writtenOut_, end - writtenOut_, SYNC_FILE_RANGE_WRITE);
    writtenOut_ = end;
}

void OutputFile::copySpoolToTarget()
{
    const int target =
        target_.empty() ? dup(STDOUT_FILENO) : open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (target < 0)
        throw AudioError(cannotWrite(path_, errno));
    try
    {
        if (lseek(spool_, 0, SEEK_SET) != 0)
            throw AudioError(cannotWrite(path_, errno));
        copyAll(spool_, target, "the temporary copy of " + path_, path_);
    }
    catch (...)
    {
        close(target);
        throw;
    }
    if (close(target) != 0)
        throw AudioError(cannotWrite(path_, errno));
}

void OutputFile::writeAll(const std::string& bytes)
{
    writeFully(descriptor_, bytes.data(), bytes.size(), path_);
    commit();
}
