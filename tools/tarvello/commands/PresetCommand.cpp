/*
 * Moves presets between a VST 2 plug-in and .fxp or .fxb files. runPreset parses the command line
 * and hands over to one of two paths. Export applies the given settings to a fresh plug-in
 * session, captures its state and writes the file; import loads a file into such a session. Both
 * finish by printing the current program as the plug-in itself displays it, so the user sees the
 * resulting state and not the values requested.
 */
#include "tools/tarvello/audio/OutputFile.h"
#include "tools/tarvello/audio/Utf8Text.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/commands/Commands.h"
#include "tools/tarvello/commands/TarvelloSettings.h"
#include "tools/tarvello/hosting/PluginSession.h"
#include "tools/tarvello/hosting/PresetFile.h"
#include "tools/tarvello/hosting/PresetTransfer.h"

#include <cstdio>

namespace
{
// The length is compared first because the unsigned subtraction would wrap for a text shorter than
// the tail. Case counts: "A.FXP" does not end with ".fxp".
bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void printProgram(PluginSession& session)
{
    std::printf("Program '%s':\n", Utf8Text::printable(session.programName()).c_str());
    for (int32_t i = 0; i < session.effect().numParams; ++i)
        std::printf("  %-20s %s %s\n", Utf8Text::printable(session.parameterName(i)).c_str(),
                    Utf8Text::printable(session.parameterDisplay(i)).c_str(),
                    Utf8Text::printable(session.parameterLabel(i)).c_str());
}

// The file name and the settings are checked before the plug-in is loaded, so a usage error costs
// nothing. The extension alone decides between one program and the whole bank.
int exportPreset(const CommandLine& line, const std::string& path)
{
    const bool bank = endsWith(path, ".fxb");
    if (!bank && !endsWith(path, ".fxp"))
        throw UsageError(path + ": name the file .fxp (one program) or .fxb (the bank)");
    const TarvelloSettings settings = TarvelloSettings::fromCommandLine(line);
    // Automatic settings are worked out from a recording, and an export has none to read.
    if (settings.needsDetection())
        throw UsageError("'auto' needs audio; use it with 'tarvello process'");
    PluginSession session(pluginPathFrom(line));
    // Settings and name go in before the capture, since the preset holds whatever state the
    // session has at that moment.
    settings.apply(session);
    if (const auto name = line.value("name"))
        session.setProgramName(*name);
    const PresetFile preset = PresetTransfer::capture(session, bank);
    const std::vector<uint8_t> bytes = preset.serialise();
    // Opened only after capture and serialising have succeeded, so a failure there does not
    // involve the output file.
    OutputFile output(path);
    output.writeAll(std::string(bytes.begin(), bytes.end()));
    // The temporary strings behind the c_str() calls live until the end of this statement, long
    // enough for printf.
    std::printf("Wrote %s: %s of '%s' (%s)\n", Utf8Text::printable(path).c_str(),
                bank ? "the bank" : "one program",
                Utf8Text::printable(session.effectName()).c_str(),
                preset.isChunk() ? (std::to_string(preset.chunk.size()) + "-byte chunk").c_str()
                                 : "parameter values");
    printProgram(session);
    return ExitStatus::success;
}

// Opens no output file: the preset goes into a session that ends with this call, and the listing
// shows what the plug-in made of it.
int importPreset(const CommandLine& line, const std::string& path)
{
    PluginSession session(pluginPathFrom(line));
    const PresetFile preset = PresetFile::load(path);
    PresetTransfer::loadInto(preset, session, path);
    std::printf("%s: %s for '%s' loaded\n", Utf8Text::printable(path).c_str(),
                preset.isBank() ? "bank" : "program",
                Utf8Text::printable(session.effectName()).c_str());
    printProgram(session);
    return ExitStatus::success;
}
} // namespace

int runPreset(const Arguments& args)
{
    std::vector<OptionSpec> options = TarvelloSettings::options(false);
    options.push_back({"name", 0, "NAME", "program name to store (export)"});
    options.push_back({"plugin", 0, "PATH", "use this VST 2 plug-in instead of Tarvello.so"});
    // The last two arguments ask for exactly two positional words, the action and the file, which
    // are read by index below once help and version have been dealt with.
    CommandLine line("preset export|import FILE.fxp|FILE.fxb [options]",
                     "export: writes the plug-in's program (.fxp) or bank (.fxb), after the\n"
                     "settings given, as a standard VST 2 preset file that DAWs load.\n"
                     "import: checks a preset file from a DAW, loads it into the plug-in and\n"
                     "shows the settings it holds; --program FILE.fxp uses it with 'process'.",
                     options, 2, 2);
    line.parse(args);
    if (line.answerHelpOrVersion())
        return ExitStatus::success;
    const std::string& action = line.positional()[0];
    const std::string& path = line.positional()[1];
    if (action == "export")
        return exportPreset(line, path);
    if (action == "import")
        return importPreset(line, path);
    throw UsageError("preset: unknown action '" + action + "'; use export or import");
}
