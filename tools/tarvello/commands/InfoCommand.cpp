/*
 * Loads one plug-in, gathers its facts and prints them as the chosen writer formats them. The
 * arguments are parsed and the path is settled before the try block, so errors there leave
 * standard output without a result.
 */
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/commands/Commands.h"
#include "tools/tarvello/commands/PluginFacts.h"
#include "tools/tarvello/commands/ResultWriter.h"
#include "tools/tarvello/hosting/HostingError.h"
#include "tools/tarvello/hosting/PluginSession.h"

#include <cstdio>

int runInfo(const Arguments& args)
{
    CommandLine line("info [--plugin PATH] [--json]",
                     "Shows what a host's plug-in scanner sees: name, vendor, unique ID,\n"
                     "channels, flags, parameters with names, labels and display texts, and\n"
                     "programs.",
                     {{"plugin", 0, "PATH", "query this VST 2 plug-in instead of Tarvello.so"},
                      {"json", 0, "", "the same as one JSON object"}},
                     0, 0);
    line.parse(args);
    if (line.answerHelpOrVersion())
        return ExitStatus::success;
    const std::string path = pluginPathFrom(line);
    const auto writer = ResultWriter::chosenBy(line);
    try
    {
        PluginSession session(path);
        std::fputs(writer->plugin(gather(session)).c_str(), stdout);
        return ExitStatus::success;
    }
    catch (const HostingError& error)
    {
        // The failure goes to standard output as a result, so a script reading JSON still gets an
        // object. Rethrowing then gives the user the error line and exit status 1 through
        // failureOf().
        std::fputs(writer->pluginFailure(path, error.what()).c_str(), stdout);
        throw;
    }
}
