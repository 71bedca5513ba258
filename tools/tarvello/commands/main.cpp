// tarvello: a command-line VST 2 host that cleans mains hum out of recordings with
// Tarvello.so (or runs any other VST 2 effect over a file).

#include "tools/tarvello/audio/InterruptCleanup.h"
#include "tools/tarvello/audio/Utf8Text.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/commands/Commands.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace
{
// One use of a command, as the overview lists it.
struct Use
{
    const char* synopsis;
    const char* summary; // lines after the first continue under it
};

// One entry serves both dispatch and help: main matches the name and calls run, while overview()
// prints the uses, one for each form of the command.
struct Command
{
    const char* name;
    // The returned value becomes the process's exit status unchanged; a thrown std::exception is
    // turned into a message and a status by main instead.
    int (*run)(const Arguments&);
    std::vector<Use> uses;
};

// Help lists the commands in this order, and main stops at the first match, so names must be
// distinct.
const Command commands[] = {
    {"process",
     runProcess,
     {{"process IN OUT", "clean a file (--frequency HZ|auto, --harmonics, --gain or --depth,\n"
                         "--sensitivity DB|auto for loud hum, --preset)"},
      {"process IN... -o FOLDER", "clean several files in parallel"}}},
    {"detect", runDetect, {{"detect IN...", "find the hum fundamental and its harmonics"}}},
    {"report", runReport, {{"report IN OUT -o P", "before/after spectrum picture and table"}}},
    {"info", runInfo, {{"info", "what a host's scanner sees of the plug-in"}}},
    {"preset",
     runPreset,
     {{"preset export|import FILE.fxp|FILE.fxb", "standard VST 2 preset files"}}},
    {"screenshot",
     runScreenshot,
     {{"screenshot OUT.png", "picture of the plug-in's editor (needs an X display)"}}},
};

// The commands' synopses in a column of this width; a longer one gets a line of its own.
constexpr std::size_t synopsisWidth = 18;

std::string overview()
{
    // Summaries start after 22 characters: two leading spaces, the 18 of the synopsis column and a
    // gap of two.
    const std::string indent(2 + synopsisWidth + 2, ' ');
    std::string text = "usage: tarvello COMMAND [options]\n"
                       "\n"
                       "Removes mains hum from recordings with the Tarvello plug-in, loaded as a "
                       "DAW loads it.\n"
                       "\n"
                       "commands:\n";
    for (const Command& command : commands)
        for (const Use& use : command.uses)
        {
            // 'process IN OUT' has 14 characters and gets 6 spaces; 'report IN OUT -o P' fills all
            // 18 and still keeps the gap of 2. 'process IN... -o FOLDER' has 23, so its summary
            // moves to the next line; padding it would wrap the unsigned subtraction.
            const std::string synopsis = use.synopsis;
            text += "  " + synopsis;
            if (synopsis.size() > synopsisWidth)
                text += "\n" + indent;
            else
                text += std::string(synopsisWidth - synopsis.size() + 2, ' ');
            for (const char* c = use.summary; *c; ++c)
                text += *c == '\n' ? "\n" + indent : std::string(1, *c);
            text += "\n";
        }
    return text + "\n"
                  "'tarvello COMMAND --help' describes each command, --version shows the "
                  "version.\n"
                  "Exit status: 0 done, 1 failed (in a batch: some file failed), 2 wrong command "
                  "line.\n";
}
} // namespace

int main(int argc, char** argv)
{
    InterruptCleanup::install();
    if (argc < 2)
    {
        // A bare call counts as a wrong command line, so the text goes to stderr and stdout stays
        // empty for a pipe.
        std::fputs(overview().c_str(), stderr);
        return ExitStatus::usage;
    }
    const char* name = argv[1];
    if (!std::strcmp(name, "--help") || !std::strcmp(name, "-h") || !std::strcmp(name, "help"))
    {
        std::fputs(overview().c_str(), stdout);
        return ExitStatus::success;
    }
    if (!std::strcmp(name, "--version"))
    {
        std::printf("%s\n", versionText().c_str());
        return ExitStatus::success;
    }
    try
    {
        // The command gets what follows its name; argc is at least 2 here, so the range is valid,
        // and empty when nothing follows.
        for (const Command& command : commands)
            if (!std::strcmp(name, command.name))
                return command.run(Arguments(argv + 2, argv + argc));
        // Thrown inside the try so that it reaches stderr and the exit status by the same path as
        // a command's own errors.
        throw UsageError(std::string("unknown command '") + name + "'; see 'tarvello --help'");
    }
    catch (const std::exception& error)
    {
        const Failure failure = failureOf(error);
        std::fprintf(stderr, "tarvello: %s\n", Utf8Text::printable(failure.message).c_str());
        return failure.exitStatus;
    }
}
