/*
 * Copies a plug-in's state into a PresetFile and puts one back. capture() takes the chunk when the
 * effect supports chunks and otherwise reads parameter values program by program. Loading has a
 * fixed order: checkFits() compares the preset with the session before anything is set, applyTo()
 * clamps the values and sends them, and loadInto() then reads the parameters back. applyTo() does
 * not repeat the checks, so it relies on that order. Chunks are examined value by value only for
 * Tarvello; those of other plug-ins are compared by ID and size.
 */
#include "tools/tarvello/hosting/PresetTransfer.h"

#include "tools/tarvello/analysis/TarvelloParameters.h"
#include "tools/tarvello/hosting/HostingError.h"
#include "tools/tarvello/hosting/PluginSession.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace
{
// The shortest text that reads back as `value`: 1.0000001, not 1.
std::string numberText(float value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof(text), value).ptr;
    return std::string(text, end);
}

// A value a host hands a plug-in lies within 0..1. One computed in single precision may land a
// few rounding steps outside (1.0000001): that is taken as the end of the range, not as damage.
constexpr float roundingSlack = 8 * std::numeric_limits<float>::epsilon();

bool isNormalised(float value)
{
    // NaN and the infinities fail first. The slack is about 0.00000095, so 1.0000001 passes and
    // 1.00001 does not. Values that pass within the slack are pulled to 0 or 1 by applyTo().
    return std::isfinite(value) && value >= -roundingSlack && value <= 1.0f + roundingSlack;
}

float clampedToRange(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

void requireNormalised(float value, PluginSession& session, int32_t parameter, std::size_t program,
                       bool bank, const std::string& path)
{
    if (isNormalised(value))
        return;
    // The plug-in is asked for the name only once a value has failed. Programs are counted from 1
    // in the message and mentioned only for banks.
    std::string name = session.parameterName(parameter);
    if (name.empty())
        name = "parameter " + std::to_string(parameter);
    throw HostingError(path + ": damaged: it sets " + name + " to " + numberText(value) +
                       (bank ? " in program " + std::to_string(program + 1) : std::string()) +
                       "; preset values lie between 0 and 1");
}

float bigEndianFloat(const std::vector<uint8_t>& bytes, std::size_t offset)
{
    uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i)
        bits = (bits << 8) | bytes[offset + i];
    return std::bit_cast<float>(bits);
}

void setBigEndianFloat(std::vector<uint8_t>& bytes, std::size_t offset, float value)
{
    const auto bits = std::bit_cast<uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
}

// Tarvello's chunks hold its normalised values; calls visit(program, parameter, offset) for
// each of them. Other plug-ins' chunks are opaque.
template <typename Visit>
void forEachTarvelloValue(const PresetFile& preset, PluginSession& session, Visit visit)
{
    // The chunk is taken as programs of programSize bytes laid end to end, each beginning with its
    // values as 4-byte floats: value 3 of program 1 lies at programSize + 12. If the size is not a
    // whole multiple, nothing is visited.
    constexpr std::size_t programSize = TarvelloParameter::programChunkSize;
    if (!session.isTarvello() || preset.chunk.size() % programSize != 0)
        return;
    for (std::size_t p = 0; p < preset.chunk.size() / programSize; ++p)
        for (int32_t i = 0; i < TarvelloParameter::count; ++i)
            visit(p, i, p * programSize + 4 * static_cast<std::size_t>(i));
}
} // namespace

PresetFile PresetTransfer::capture(PluginSession& session, bool bank)
{
    const vst2::EffectRecord& effect = session.effect();
    PresetFile preset;
    preset.pluginId = effect.uniqueID;
    preset.pluginVersion = effect.version;
    // Reads whichever program is selected at the moment, so the bank loop below has to select each
    // one first.
    const auto currentProgram = [&]
    {
        PresetFile::Program program{session.programName(), {}};
        for (int32_t i = 0; i < effect.numParams; ++i)
            program.parameters.push_back(session.parameter(i));
        return program;
    };
    if (session.hasChunks())
    {
        preset.kind = bank ? PresetFile::Kind::bankChunk : PresetFile::Kind::programChunk;
        preset.count = bank ? effect.numPrograms : effect.numParams;
        preset.programName = session.programName();
        // The argument means "program only", the opposite of bank.
        preset.chunk = session.chunk(!bank);
        if (preset.chunk.empty())
            throw HostingError(session.path() + " handed out an empty chunk; nothing to save");
        return preset;
    }
    if (!bank)
    {
        preset.kind = PresetFile::Kind::programParameters;
        preset.count = effect.numParams;
        preset.programs.push_back(currentProgram());
        preset.programName = preset.programs.front().name;
        return preset;
    }
    preset.kind = PresetFile::Kind::bankParameters;
    preset.count = effect.numPrograms;
    // Values can be read only from the selected program, so the loop switches through them all and
    // the selection is put back afterwards.
    const int32_t current = session.program();
    for (int32_t p = 0; p < effect.numPrograms; ++p)
    {
        session.setProgram(p);
        preset.programs.push_back(currentProgram());
    }
    session.setProgram(current);
    return preset;
}

void PresetTransfer::checkFits(const PresetFile& preset, PluginSession& session,
                               const std::string& path)
{
    const vst2::EffectRecord& effect = session.effect();
    std::string plugin = session.effectName();
    plugin.insert(0, 1, '\'');
    plugin += "' (" + fourCharText(effect.uniqueID) + ")";
    if (preset.pluginId != effect.uniqueID)
        throw HostingError(path + ": the preset belongs to another plug-in (ID " +
                           fourCharText(preset.pluginId) + "), not to " + plugin);
    if (preset.isChunk())
    {
        if (!session.hasChunks())
            throw HostingError(path + ": holds a chunk, but " + plugin +
                               " keeps its programs as parameters");
        // The plug-in's own present chunk supplies the expected size. If it hands out none, the
        // size goes unchecked.
        const std::size_t expected = session.chunk(!preset.isBank()).size();
        if (expected != 0 && preset.chunk.size() != expected)
            throw HostingError(path + ": holds a " + std::to_string(preset.chunk.size()) +
                               "-byte " + (preset.isBank() ? "bank" : "program") + "; " + plugin +
                               " uses " + std::to_string(expected) + " bytes");
        forEachTarvelloValue(preset, session,
                             [&](std::size_t p, int32_t i, std::size_t offset) {
                                 requireNormalised(bigEndianFloat(preset.chunk, offset), session, i,
                                                   p, preset.isBank(), path);
                             });
        return;
    }
    // A bank may hold fewer programs than the plug-in has; applyTo() then leaves the remaining
    // ones as they are.
    if (preset.isBank() && static_cast<int32_t>(preset.programs.size()) > effect.numPrograms)
        throw HostingError(path + ": holds " + std::to_string(preset.programs.size()) +
                           " programs; " + plugin + " has " + std::to_string(effect.numPrograms));
    for (std::size_t p = 0; p < preset.programs.size(); ++p)
    {
        const std::vector<float>& values = preset.programs[p].parameters;
        // Unlike programs, parameters must match in number exactly, since they are assigned by
        // index alone.
        if (static_cast<int32_t>(values.size()) != effect.numParams)
            throw HostingError(path + ": holds " + std::to_string(values.size()) +
                               " parameters per program; " + plugin + " has " +
                               std::to_string(effect.numParams));
        for (std::size_t i = 0; i < values.size(); ++i)
            requireNormalised(values[i], session, static_cast<int32_t>(i), p, preset.isBank(),
                              path);
    }
}

void PresetTransfer::applyTo(const PresetFile& preset, PluginSession& session)
{
    if (preset.isChunk())
    {
        // The preset is const, so values are read from it and written clamped to the same offsets
        // of a copy. Where nothing is visited, the bytes go to the plug-in unchanged.
        std::vector<uint8_t> clamped = preset.chunk;
        forEachTarvelloValue(preset, session,
                             [&](std::size_t, int32_t, std::size_t offset) {
                                 setBigEndianFloat(
                                     clamped, offset,
                                     clampedToRange(bigEndianFloat(preset.chunk, offset)));
                             });
        session.setChunk(clamped, !preset.isBank()); // the chunk carries its own program names
        return;
    }
    // Names and parameters are set on the selected program. A single program therefore replaces
    // the current one, and the bank loop selects each target before calling this.
    const auto load = [&](const PresetFile::Program& program)
    {
        session.setProgramName(program.name);
        for (std::size_t i = 0; i < program.parameters.size(); ++i)
            session.setParameter(static_cast<int32_t>(i), clampedToRange(program.parameters[i]));
    };
    if (!preset.isBank())
    {
        load(preset.programs.front());
        return;
    }
    // Filling the bank moves the selection, so it is noted here and restored at the end.
    const int32_t current = session.program();
    for (std::size_t p = 0; p < preset.programs.size(); ++p)
    {
        session.setProgram(static_cast<int32_t>(p));
        load(preset.programs[p]);
    }
    session.setProgram(current);
}

void PresetTransfer::loadInto(const PresetFile& preset, PluginSession& session,
                              const std::string& path)
{
    checkFits(preset, session, path);
    applyTo(preset, session);
    // Reads back what the plug-in itself now reports, which can reveal a bad value in an opaque
    // chunk that checkFits() could not look into. The preset has been applied by then and is not
    // rolled back when this throws.
    for (int32_t i = 0; i < session.effect().numParams; ++i)
        if (!std::isfinite(session.parameter(i)))
            throw HostingError(path + ": after loading it, " + session.effectName() + " reads " +
                               session.parameterName(i) + " as " +
                               numberText(session.parameter(i)) + "; the preset is not usable");
}
