/*
 * Collects what a plug-in reports about itself into one PluginFacts, and turns its category and
 * flag bits into words. gather reads the fixed fields from the effect record, asks the dispatcher
 * for the rest, then lists parameters and programs. Naming the programs may switch the session's
 * current program, so gather notes it first and sets it again at the end.
 */
#include "tools/tarvello/commands/PluginFacts.h"

#include "tools/tarvello/hosting/PluginSession.h"

// The range check guards the table's 12 entries: 2 gives "instrument", while 12 or -1 gives
// "unknown".
const char* categoryName(intptr_t category)
{
    static const char* const names[] = {"unknown",     "effect",      "instrument",  "analysis",
                                        "mastering",   "spatialiser", "room effect", "surround",
                                        "restoration", "offline",     "shell",       "generator"};
    return category >= 0 && category < 12 ? names[category] : "unknown";
}

// Names come in the order of the table; a set bit that the table does not list is left out.
std::vector<std::string> flagNames(int32_t flags)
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
    std::vector<std::string> names;
    for (const Flag& flag : known)
        if (flags & flag.bit)
            names.emplace_back(flag.name);
    return names;
}

PluginFacts gather(PluginSession& session)
{
    const vst2::EffectRecord& effect = session.effect();
    PluginHost& host = session.host();
    PluginFacts facts;
    facts.path = session.path();
    facts.name = session.effectName();
    facts.vendor = session.vendor();
    facts.product = session.product();
    facts.vendorVersion = static_cast<long>(host.dispatch(vst2::EffectOpcode::getVendorVersion));
    facts.uniqueId = effect.uniqueID;
    facts.version = effect.version;
    facts.vstVersion = static_cast<long>(host.dispatch(vst2::EffectOpcode::getVstVersion));
    facts.category = host.dispatch(vst2::EffectOpcode::getPlugCategory);
    facts.inputs = effect.numInputs;
    facts.outputs = effect.numOutputs;
    facts.flags = effect.flags;
    facts.initialDelay = effect.initialDelay;
    facts.tailSize = static_cast<long>(host.dispatch(vst2::EffectOpcode::getTailSize));
    // Read before any program is visited below, so the values belong to the program that was
    // current on entry.
    for (int32_t i = 0; i < effect.numParams; ++i)
        facts.parameters.push_back({session.parameterName(i), session.parameter(i),
                                    session.parameterDisplay(i), session.parameterLabel(i)});
    facts.currentProgram = session.program();
    for (int32_t p = 0; p < effect.numPrograms; ++p)
    {
        // Cleared for each program, so a name that is not filled in comes out empty instead of
        // repeating the previous one.
        char name[512] = {};
        if (!host.dispatch(vst2::EffectOpcode::getProgramNameIndexed, p, 0, name))
        {
            // Many plug-ins only name the current program: visit each one, as scanners do.
            session.setProgram(p);
            const std::string visited = session.programName();
            // copy() writes no terminator; stopping at 511 characters leaves the last zero of the
            // cleared buffer in place.
            visited.copy(name, sizeof(name) - 1);
        }
        // Ends the string even if the plug-in filled all 512 bytes.
        name[sizeof(name) - 1] = '\0';
        facts.programs.emplace_back(name);
    }
    session.setProgram(facts.currentProgram);
    return facts;
}
