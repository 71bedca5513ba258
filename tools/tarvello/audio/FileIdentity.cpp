/*
 * Reduces a path to a device, an inode and a name, so that different spellings of one file compare
 * equal. An existing file is known by its own inode and an empty name. An output not there yet is
 * known by its folder's inode and its future name, after the links are followed by hand, as stat()
 * fails on a link whose target is missing.
 */
#include "tools/tarvello/audio/FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <vector>

namespace
{
constexpr const char* standardStream = "-";

std::optional<FileIdentity> identityOf(const std::string& path, const std::string& name)
{
    struct stat status
    {
    };
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino, name};
}
} // namespace

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // The root keeps its slash: "/a" gives "/", while "a/b" gives "a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> followLinks(const std::string& path)
{
    constexpr int maxLinks = 40; // the kernel's own limit
    std::string current = path;
    for (int links = 0; links < maxLinks; ++links)
    {
        struct stat status
        {
        };
        // A path that does not exist also ends the chain, which lets a dangling link yield the
        // name it would create.
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        std::vector<char> target(PATH_MAX);
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length <= 0)
            return current;
        const std::string link(target.data(), static_cast<std::size_t>(length));
        // A relative target counts from the link's own folder, not the working directory: /a/b
        // pointing to c gives /a/c.
        current = link[0] == '/' ? link : folderOf(current) + "/" + link;
    }
    return std::nullopt;
}

std::optional<FileIdentity> FileIdentity::ofExisting(const std::string& path)
{
    if (path == standardStream)
        return std::nullopt;
    return identityOf(path, "");
}

std::optional<FileIdentity> FileIdentity::ofOutput(const std::string& path)
{
    if (path == standardStream)
        return std::nullopt;
    if (auto existing = identityOf(path, ""))
        return existing;
    const std::optional<std::string> target = followLinks(path);
    if (!target)
        return std::nullopt; // a loop of links: writing it fails, it replaces nothing
    // The name comes from the end of the chain, as writing through a link creates the target, not
    // the link.
    const std::string name = std::filesystem::path(*target).filename().string();
    if (auto inFolder = identityOf(folderOf(*target), name))
        return inFolder;
    // No folder to go into (yet): the path itself, as plainly as it can be written.
    std::error_code error;
    // Resolves the part of the path that exists and tidies the rest as text.
    const std::filesystem::path plain = std::filesystem::weakly_canonical(*target, error);
    return FileIdentity{0, 0, error ? *target : plain.string()};
}
