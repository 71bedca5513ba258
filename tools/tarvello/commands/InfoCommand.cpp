#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/commands/Commands.h"
#include "tools/tarvello/commands/JsonWriter.h"
#include "tools/tarvello/commands/Utf8Text.h"
#include "tools/tarvello/hosting/HostingError.h"
#include "tools/tarvello/hosting/PluginSession.h"
#include "tools/tarvello/hosting/PresetFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
const char* categoryName(intptr_t category)
{
    static const char* const names[] = {"unknown",     "effect",      "instrument",  "analysis",
                                        "mastering",   "spatialiser", "room effect", "surround",
                                        "restoration", "offline",     "shell",       "generator"};
    return category >= 0 && category < 12 ? names[category] : "unknown";
}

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

// A plug-in's texts may hold any bytes: shown safe for a terminal.
std::string orNone(const std::string& text)
{
    return text.empty() ? "(none)" : Utf8Text::printable(text);
}

struct ParameterFacts
{
    std::string name;
    float value;
    std::string display;
    std::string label;
};

// What a scanner learns of a plug-in, gathered once for either form of output.
struct PluginFacts
{
    std::string path, name, vendor, product;
    long vendorVersion = 0;
    int32_t uniqueId = 0;
    int32_t version = 0;
    long vstVersion = 0;
    intptr_t category = 0;
    int32_t inputs = 0, outputs = 0;
    int32_t flags = 0;
    int32_t initialDelay = 0;
    long tailSize = 0;
    std::vector<ParameterFacts> parameters;
    int32_t currentProgram = 0;
    std::vector<std::string> programs;
};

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
    for (int32_t i = 0; i < effect.numParams; ++i)
        facts.parameters.push_back({session.parameterName(i), session.parameter(i),
                                    session.parameterDisplay(i), session.parameterLabel(i)});
    facts.currentProgram = session.program();
    for (int32_t p = 0; p < effect.numPrograms; ++p)
    {
        char name[512] = {};
        if (!host.dispatch(vst2::EffectOpcode::getProgramNameIndexed, p, 0, name))
        {
            // Many plug-ins only name the current program: visit each one, as scanners do.
            session.setProgram(p);
            const std::string visited = session.programName();
            visited.copy(name, sizeof(name) - 1);
        }
        name[sizeof(name) - 1] = '\0';
        facts.programs.emplace_back(name);
    }
    session.setProgram(facts.currentProgram);
    return facts;
}

void printText(const PluginFacts& facts)
{
    std::string flags;
    for (const std::string& name : flagNames(facts.flags))
        flags += (flags.empty() ? "" : ", ") + name;
    std::printf("Plug-in:        %s\n", Utf8Text::printable(facts.path).c_str());
    std::printf("Name:           %s\n", orNone(facts.name).c_str());
    std::printf("Vendor:         %s\n", orNone(facts.vendor).c_str());
    std::printf("Product:        %s\n", orNone(facts.product).c_str());
    std::printf("Vendor version: %ld\n", facts.vendorVersion);
    std::printf("Unique ID:      %s (0x%08X)\n", fourCharText(facts.uniqueId).c_str(),
                static_cast<uint32_t>(facts.uniqueId));
    std::printf("Version:        %d\n", facts.version);
    std::printf("VST version:    %ld\n", facts.vstVersion);
    std::printf("Category:       %s (%ld)\n", categoryName(facts.category),
                static_cast<long>(facts.category));
    std::printf("Channels:       %d in, %d out\n", facts.inputs, facts.outputs);
    std::printf("Flags:          0x%X: %s\n", static_cast<unsigned>(facts.flags),
                flags.empty() ? "none" : flags.c_str());
    std::printf("Initial delay:  %d samples\n", facts.initialDelay);
    std::printf("Tail size:      %ld samples\n", facts.tailSize);
    std::printf("Parameters:     %zu\n", facts.parameters.size());
    std::printf("  index  name                  value  display       label\n");
    for (std::size_t i = 0; i < facts.parameters.size(); ++i)
    {
        const ParameterFacts& parameter = facts.parameters[i];
        std::printf(
            "  %5zu  %-20s  %5.3f  %-12s  %s\n", i, Utf8Text::printable(parameter.name).c_str(),
            static_cast<double>(parameter.value), Utf8Text::printable(parameter.display).c_str(),
            Utf8Text::printable(parameter.label).c_str());
    }
    std::printf("Programs:       %zu (current %d)\n", facts.programs.size(), facts.currentProgram);
    for (std::size_t p = 0; p < facts.programs.size(); ++p)
        std::printf("  %5zu  %s\n", p, Utf8Text::printable(facts.programs[p]).c_str());
}

std::string json(const PluginFacts& facts)
{
    JsonWriter json;
    json.beginObject();
    json.key("plugin").value(facts.path);
    json.key("name").value(facts.name);
    json.key("vendor").value(facts.vendor);
    json.key("product").value(facts.product);
    json.key("vendorVersion").value(static_cast<int64_t>(facts.vendorVersion));
    json.key("uniqueId").value(fourCharText(facts.uniqueId));
    json.key("uniqueIdNumber").value(static_cast<int64_t>(static_cast<uint32_t>(facts.uniqueId)));
    json.key("version").value(facts.version);
    json.key("vstVersion").value(static_cast<int64_t>(facts.vstVersion));
    json.key("category").value(categoryName(facts.category));
    json.key("inputs").value(facts.inputs);
    json.key("outputs").value(facts.outputs);
    json.key("flags").value(facts.flags);
    json.key("flagNames").beginArray();
    for (const std::string& name : flagNames(facts.flags))
        json.value(name);
    json.endArray();
    json.key("initialDelay").value(facts.initialDelay);
    json.key("tailSize").value(static_cast<int64_t>(facts.tailSize));
    json.key("parameters").beginArray();
    for (std::size_t i = 0; i < facts.parameters.size(); ++i)
    {
        const ParameterFacts& parameter = facts.parameters[i];
        json.beginObject();
        json.key("index").value(static_cast<int64_t>(i));
        json.key("name").value(parameter.name);
        json.key("value").value(static_cast<double>(parameter.value));
        json.key("display").value(parameter.display);
        json.key("label").value(parameter.label);
        json.endObject();
    }
    json.endArray();
    json.key("currentProgram").value(facts.currentProgram);
    json.key("programs").beginArray();
    for (const std::string& name : facts.programs)
        json.value(name);
    json.endArray();
    json.endObject();
    return json.text();
}
} // namespace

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
    if (!line.has("json"))
    {
        PluginSession session(path);
        printText(gather(session));
        return ExitStatus::success;
    }
    try
    {
        PluginSession session(path);
        std::fputs(json(gather(session)).c_str(), stdout);
        return ExitStatus::success;
    }
    catch (const HostingError& error)
    {
        // A script reads the failure where it reads the facts.
        JsonWriter failure;
        failure.beginObject().key("plugin").value(path).key("error").value(error.what());
        std::fputs(failure.endObject().text().c_str(), stdout);
        throw;
    }
}
