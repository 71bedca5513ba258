/*
 * Prints what a VST 2 plug-in reports about itself, taken partly from the fields of its effect
 * record and partly from opcodes dispatched through the host. Helpers turn the category, flag bits
 * and empty strings into readable text. Listing the programs may switch the current one, so it is
 * saved before the loop and selected again afterwards.
 */
#include "tools/tarvello/CliError.h"
#include "tools/tarvello/CommandLine.h"
#include "tools/tarvello/Commands.h"
#include "tools/tarvello/PluginSession.h"
#include "tools/tarvello/PresetFile.h"

#include <cstdio>
#include <iostream>

namespace
{
const char* categoryName(intptr_t category)
{
    static const char* const names[] = {"unknown",     "effect",      "instrument",  "analysis",
                                        "mastering",   "spatialiser", "room effect", "surround",
                                        "restoration", "offline",     "shell",       "generator"};
    // The bound must equal the number of names above. Negative and larger values, which a plug-in
    // is free to return, read as "unknown".
    return category >= 0 && category < 12 ? names[category] : "unknown";
}

std::string flagNames(int32_t flags)
{
    struct Flag
    {
        int32_t bit;
        const char* name;
    };
    static const Flag known[] = {
        {vst2::EffectFlags::hasEditor, "editor"},
        {vst2::EffectFlags::canReplacing, "processReplacing"},
        {vst2::EffectFlags::programChunks, "programs as chunks"},
        {vst2::EffectFlags::isSynth, "instrument"},
        {vst2::EffectFlags::noSoundInStop, "silent when stopped"},
        {vst2::EffectFlags::canDoubleReplacing, "64-bit processing"},
    };
    std::string names;
    // Names follow the order of the table, so an effect with an editor and processReplacing gives
    // "editor, processReplacing". Bits without an entry are skipped here, but the caller also
    // prints the whole value in hex.
    for (const Flag& flag : known)
        if (flags & flag.bit)
            names += (names.empty() ? "" : ", ") + std::string(flag.name);
    return names.empty() ? "none" : names;
}

std::string orNone(const std::string& text)
{
    return text.empty() ? "(none)" : text;
}
} // namespace

int runInfo(const Arguments& args)
{
    CommandLine line("info [--plugin PATH]",
                     "Shows what a host's plug-in scanner sees: name, vendor, unique ID,\n"
                     "channels, flags, parameters with names, labels and display texts, and\n"
                     "programs.",
                     {{"plugin", 0, "PATH", "query this VST 2 plug-in instead of Tarvello.so"}}, 0,
                     0);
    line.parse(args);
    if (line.helpRequested())
    {
        std::cout << line.helpText();
        return ExitStatus::success;
    }
    // Constructed after the help check, so asking for help needs no plug-in.
    PluginSession session(pluginPathFrom(line));
    const vst2::EffectRecord& effect = session.effect();
    PluginHost& host = session.host();
    std::printf("Plug-in:        %s\n", session.path().c_str());
    std::printf("Name:           %s\n", orNone(session.effectName()).c_str());
    std::printf("Vendor:         %s\n", orNone(session.vendor()).c_str());
    std::printf("Product:        %s\n", orNone(session.product()).c_str());
    std::printf("Vendor version: %ld\n",
                static_cast<long>(host.dispatch(vst2::EffectOpcode::getVendorVersion)));
    // The ID is shown as text and as hex; the cast gives %X the unsigned value it expects, even
    // when the top bit is set.
    std::printf("Unique ID:      %s (0x%08X)\n", fourCharText(effect.uniqueID).c_str(),
                static_cast<uint32_t>(effect.uniqueID));
    std::printf("Version:        %d\n", effect.version);
    std::printf("VST version:    %ld\n",
                static_cast<long>(host.dispatch(vst2::EffectOpcode::getVstVersion)));
    const intptr_t category = host.dispatch(vst2::EffectOpcode::getPlugCategory);
    // The raw number stands beside the name so that a category outside the table can still be
    // identified.
    std::printf("Category:       %s (%ld)\n", categoryName(category), static_cast<long>(category));
    std::printf("Channels:       %d in, %d out\n", effect.numInputs, effect.numOutputs);
    std::printf("Flags:          0x%X: %s\n", static_cast<unsigned>(effect.flags),
                flagNames(effect.flags).c_str());
    std::printf("Initial delay:  %d samples\n", effect.initialDelay);
    std::printf("Tail size:      %ld samples\n",
                static_cast<long>(host.dispatch(vst2::EffectOpcode::getTailSize)));

    std::printf("Parameters:     %d\n", effect.numParams);
    std::printf("  index  name                  value  display       label\n");
    // The temporary strings behind c_str() live until the end of the whole printf statement, so
    // the pointers stay valid while it formats.
    for (int32_t i = 0; i < effect.numParams; ++i)
        std::printf("  %5d  %-20s  %5.3f  %-12s  %s\n", i, session.parameterName(i).c_str(),
                    static_cast<double>(session.parameter(i)), session.parameterDisplay(i).c_str(),
                    session.parameterLabel(i).c_str());

    // Must be read before the loop, whose fallback changes the current program.
    const int32_t current = session.program();
    std::printf("Programs:       %d (current %d)\n", effect.numPrograms, current);
    for (int32_t p = 0; p < effect.numPrograms; ++p)
    {
        // Starts zeroed because the fallback below copies characters without adding a terminator.
        char name[512] = {};
        // A zero result means the plug-in gave no name for this index.
        if (!host.dispatch(vst2::EffectOpcode::getProgramNameIndexed, p, 0, name))
        {
            // Many plug-ins only name the current program: visit each one, as scanners do.
            session.setProgram(p);
            const std::string visited = session.programName();
            // Copies at most 511 characters, so the last byte of the buffer stays zero.
            visited.copy(name, sizeof(name) - 1);
        }
        // Ends the text within the buffer even if the plug-in filled it to the last byte.
        name[sizeof(name) - 1] = '\0';
        std::printf("  %5d  %s\n", p, name);
    }
    // Runs even if no program was visited, in which case it selects the program that is already
    // current.
    session.setProgram(current);
    return ExitStatus::success;
}
