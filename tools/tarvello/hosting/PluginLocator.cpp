/*
 * Builds an ordered list of full paths where the plug-in binary may lie and returns the first one
 * the process can read. The list is computed afresh on each call from the executable's own folder,
 * two environment variables and two fixed folders, and its order is the precedence. Nothing is
 * loaded here; when no path is readable, the error lists them all.
 */
#include "tools/tarvello/hosting/PluginLocator.h"

#include "tools/tarvello/hosting/HostingError.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace
{
const char* const pluginFile = "Tarvello.so";

std::string executableFolder()
{
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length. On
    // failure the folder is empty and the paths relative to it are left out.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    std::string exe(path, static_cast<std::size_t>(length));
    return exe.substr(0, exe.find_last_of('/'));
}
} // namespace

std::vector<std::string> defaultPluginCandidates()
{
    std::vector<std::string> candidates;
    const std::string folder = executableFolder();
    if (!folder.empty())
    {
        candidates.push_back(folder + "/" + pluginFile);
        candidates.push_back(folder + "/../lib/vst/" + pluginFile);
    }
    if (const char* vstPath = std::getenv("VST_PATH"))
    {
        std::string paths = vstPath;
        std::size_t start = 0;
        // Empty entries are skipped: "/a::/b" gives only /a and /b. With no colon left, min turns
        // npos into the size, so start becomes size + 1 and the loop ends.
        while (start <= paths.size())
        {
            const std::size_t colon = std::min(paths.find(':', start), paths.size());
            if (colon > start)
                candidates.push_back(paths.substr(start, colon - start) + "/" + pluginFile);
            start = colon + 1;
        }
    }
    if (const char* home = std::getenv("HOME"))
        candidates.push_back(std::string(home) + "/.vst/" + pluginFile);
    candidates.push_back(std::string("/usr/local/lib/vst/") + pluginFile);
    candidates.push_back(std::string("/usr/lib/vst/") + pluginFile);
    return candidates;
}

std::string locateDefaultPlugin()
{
    std::string tried;
    for (const std::string& candidate : defaultPluginCandidates())
    {
        if (access(candidate.c_str(), R_OK) == 0)
        {
            char resolved[PATH_MAX];
            // If resolving fails, the candidate is returned as built, possibly with ".." in it.
            return realpath(candidate.c_str(), resolved) ? std::string(resolved) : candidate;
        }
        tried += (tried.empty() ? "" : ", ") + candidate;
    }
    throw HostingError("cannot find " + std::string(pluginFile) + " (looked in " + tried +
                       "); build it with 'cmake --build build' or give --plugin PATH");
}
