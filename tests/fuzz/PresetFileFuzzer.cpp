// The command line's .fxp/.fxb reader on any bytes. A file it reads is written back to the
// same bytes' meaning (reading what it writes gives the same file again), and one it lets
// through to the plug-in leaves every parameter a value within 0..1 and the audio finite.

#include "tests/fuzz/FuzzedPlugin.h"
#include "tools/tarvello/hosting/HostingError.h"
#include "tools/tarvello/hosting/PluginSession.h"
#include "tools/tarvello/hosting/PresetFile.h"
#include "tools/tarvello/hosting/PresetTransfer.h"

using namespace fuzzing;

namespace
{
// A name field holds 28 bytes with a terminating zero: a name read without one is written with
// its first 27 bytes.
std::string writtenName(const std::string& name)
{
    return name.substr(0, 27);
}

bool samePreset(const PresetFile& a, const PresetFile& b)
{
    if (a.kind != b.kind || a.pluginId != b.pluginId || a.pluginVersion != b.pluginVersion ||
        a.count != b.count || writtenName(a.programName) != b.programName || a.chunk != b.chunk ||
        a.programs.size() != b.programs.size())
        return false;
    for (size_t p = 0; p < a.programs.size(); ++p)
    {
        const auto& x = a.programs[p].parameters;
        const auto& y = b.programs[p].parameters;
        // Compared as bits: a NaN read must be written as the same NaN.
        if (writtenName(a.programs[p].name) != b.programs[p].name || x.size() != y.size() ||
            (!x.empty() && std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) != 0))
            return false;
    }
    return true;
}

void applyToPlugin(const PresetFile& preset)
{
    PluginSession session(TARVELLO_PLUGIN_PATH);
    try
    {
        PresetTransfer::checkFits(preset, session, "fuzzed.fxp");
    }
    catch (const HostingError&)
    {
        return; // refused with a reason: nothing reached the plug-in
    }
    PresetTransfer::applyTo(preset, session);
    for (int32_t i = 0; i < kParameters; ++i)
    {
        const float value = session.parameter(i);
        check(std::isfinite(value) && value >= 0.0f && value <= 1.0f,
              "a preset that is let through leaves every parameter within 0..1");
    }
    constexpr int32_t kFrames = 256;
    check(session.start(44100.0f, kFrames, 2), "the plug-in plays stereo");
    std::vector<float> in[2] = {humBlock(kFrames), humBlock(kFrames)};
    std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    session.process(inputs, outputs, kFrames);
    for (const auto& channel : out)
        for (float sample : channel)
            check(std::isfinite(sample), "a preset that is let through keeps the audio finite");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    keepPluginLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    PresetFile preset;
    try
    {
        preset = PresetFile::parse(bytes);
    }
    catch (const HostingError&)
    {
        return 0;
    }
    const std::vector<uint8_t> written = preset.serialise();
    PresetFile reread;
    try
    {
        reread = PresetFile::parse(written);
    }
    catch (const HostingError& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        check(false, "a preset file the reader wrote can be read again");
    }
    check(samePreset(preset, reread), "writing a preset file keeps everything that was read");
    applyToPlugin(preset);
    return 0;
}
