/*
 * Chooses the plug-in to load: the --plugin path if given, else the default one located.
 */
#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/commands/Commands.h"
#include "tools/tarvello/hosting/PluginLocator.h"

std::string pluginPathFrom(const CommandLine& line)
{
    if (const auto given = line.value("plugin"))
        return *given;
    return locateDefaultPlugin();
}
