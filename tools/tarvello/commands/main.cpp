// tarvello: a command-line VST 2 host that cleans mains hum out of recordings with
// Tarvello.so (or runs any other VST 2 effect over a file).

#include "tools/tarvello/audio/InterruptCleanup.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/commands/Commands.h"
#include "tools/tarvello/commands/Utf8Text.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace
{
const char* const overview =
    "usage: tarvello COMMAND [options]\n"
    "\n"
    "Removes mains hum from recordings with the Tarvello plug-in, loaded as a DAW loads it.\n"
    "\n"
    "commands:\n"
    "  process IN OUT      clean a file (--frequency HZ|auto, --harmonics, --gain or --depth,\n"
    "                      --sensitivity DB|auto for loud hum, --preset)\n"
    "  process IN... -o FOLDER\n"
    "                      clean several files in parallel\n"
    "  detect IN...        find the hum fundamental and its harmonics\n"
    "  report IN OUT -o P  before/after spectrum picture and table\n"
    "  info                what a host's scanner sees of the plug-in\n"
    "  preset export|import FILE.fxp|FILE.fxb\n"
    "                      standard VST 2 preset files\n"
    "  screenshot OUT.png  picture of the plug-in's editor (needs an X display)\n"
    "\n"
    "'tarvello COMMAND --help' describes each command, --version shows the version.\n"
    "Exit status: 0 done, 1 failed (in a batch: some file failed), 2 wrong command line.\n";

struct Command
{
    const char* name;
    int (*run)(const Arguments&);
};

const Command commands[] = {
    {"process", runProcess}, {"detect", runDetect}, {"report", runReport},
    {"info", runInfo},       {"preset", runPreset}, {"screenshot", runScreenshot},
};
} // namespace

int main(int argc, char** argv)
{
    InterruptCleanup::install();
    if (argc < 2)
    {
        std::fputs(overview, stderr);
        return ExitStatus::usage;
    }
    const char* name = argv[1];
    if (!std::strcmp(name, "--help") || !std::strcmp(name, "-h") || !std::strcmp(name, "help"))
    {
        std::fputs(overview, stdout);
        return ExitStatus::success;
    }
    if (!std::strcmp(name, "--version"))
    {
        std::printf("%s\n", versionText().c_str());
        return ExitStatus::success;
    }
    try
    {
        for (const Command& command : commands)
            if (!std::strcmp(name, command.name))
                return command.run(Arguments(argv + 2, argv + argc));
        throw UsageError(std::string("unknown command '") + name + "'; see 'tarvello --help'");
    }
    catch (const std::exception& error)
    {
        const Failure failure = failureOf(error);
        std::fprintf(stderr, "tarvello: %s\n", Utf8Text::printable(failure.message).c_str());
        return failure.exitStatus;
    }
}
