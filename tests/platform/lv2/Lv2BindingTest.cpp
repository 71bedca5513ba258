// The LV2 library loaded as LV2 hosts load it: its two plug-ins, their ports reaching the
// same instance the VST 2 entry builds, long runs, the mono variant and the saved state.

#include "Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{

constexpr const char* kStereo = "urn:norvane:tarvello";
constexpr const char* kMono = "urn:norvane:tarvello#mono";
constexpr double kRate = 48000.0;

// Interleaved quiet hum (-60 dBFS) at 50 Hz and its 13th harmonic, and a quieter tone
// between the harmonics.
std::vector<float> humSignal(uint32_t frames, uint32_t channels)
{
    // All test signals and measurements use kRate, so a frequency here means the same frequency in
    // levelAt.
    std::vector<float> signal(static_cast<size_t>(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f)
    {
        const double t = f / kRate;
        // The f % 7 term shifts the phase by 0 to 6 radians in a seven-sample cycle, so the third
        // part is not a pure sine. No test measures its level.
        const double value = 0.001 * std::sin(2 * std::numbers::pi * 50.0 * t) +
                             0.001 * std::sin(2 * std::numbers::pi * 650.0 * t) +
                             0.0001 * std::sin(2 * std::numbers::pi * 3217.0 * t + f % 7);
        // Each channel is scaled by its number plus one, so the right channel is twice the left
        // and swapped or mixed channels change the samples.
        for (uint32_t c = 0; c < channels; ++c)
            signal[f * channels + c] = static_cast<float>(value * (c + 1));
    }
    return signal;
}

// Level of `frequency` in the second half of channel 0 (after the notches have settled).
double levelAt(const std::vector<float>& signal, uint32_t channels, double frequency)
{
    const size_t frames = signal.size() / channels;
    double re = 0;
    double im = 0;
    for (size_t f = frames / 2; f < frames; ++f)
    {
        const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(f) / kRate;
        // Correlating with both cosine and sine makes the result independent of the phase a filter
        // adds. A sine of amplitude A comes out as about A / 2, 0.001 as 0.0005, so callers
        // compare ratios, where the factor cancels. With 48000 frames the measured half holds 25
        // periods of 50 Hz and 325 of 650 Hz, whole numbers, so neither leaks into the other.
        re += signal[f * channels] * std::cos(phase);
        im += signal[f * channels] * std::sin(phase);
    }
    return std::hypot(re, im) / static_cast<double>(frames / 2);
}

// Stricter than comparing values: 0.0 and -0.0 count as different. The size test comes first so
// that memcmp never reads past the shorter vector.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// GoogleTest builds a new fixture for each test, so each starts with its own library handle and an
// empty URI map. Instances are locals of the test body and so are gone before the library is
// unloaded.
class Lv2Binding : public ::testing::Test
{
protected:
    Lv2Library library{TARVELLO_LV2_BINARY};
    UridMap map;
};

TEST_F(Lv2Binding, OffersTheStereoPlugInAndItsMonoVariant)
{
    ASSERT_TRUE(library.error().empty()) << library.error();
    EXPECT_NE(library.find(kStereo), nullptr);
    EXPECT_NE(library.find(kMono), nullptr);
    EXPECT_EQ(library.find("urn:norvane:nothing"), nullptr);
}

TEST_F(Lv2Binding, RefusesSampleRatesTheFiltersCannotWorkAt)
{
    // NaN compares false with everything, so a simple lower or upper limit would not catch it. 8
    // and 50 are positive and finite, yet still have to be refused.
    for (const double rate : {0.0, -48000.0, std::nan(""), 1e300, 8.0, 50.0})
    {
        Lv2Instance instance(library.find(kStereo), map, rate, 512, 2);
        EXPECT_FALSE(instance.valid()) << rate;
    }
    for (const double rate : {8000.0, 22050.0, 192000.0})
        EXPECT_TRUE(Lv2Instance(library.find(kStereo), map, rate, 512, 2).valid()) << rate;
}

TEST_F(Lv2Binding, ControlPortsInTheirOwnUnitsSetTheCutAndTheHarmonics)
{
    const uint32_t frames = 48000;
    const auto input = humSignal(frames, 2);
    struct Case
    {
        float gain;
        float harmonics;
        bool fundamentalCut;
        bool thirteenthCut;
    };
    // The 13th harmonic may only disappear when the harmonics control reaches it: 4 and 8 stay
    // below 13, 16 covers it. A gain of 0 has to leave both tones alone even with 16 harmonics.
    for (const Case c : {Case{0.0f, 16.0f, false, false}, Case{74.0f, 4.0f, true, false},
                         Case{74.0f, 16.0f, true, true}, Case{74.0f, 8.0f, true, false}})
    {
        // A new instance for each case keeps filter state and control values of the previous one
        // out of the measurement.
        Lv2Instance instance(library.find(kStereo), map, kRate, 512, 2);
        ASSERT_TRUE(instance.valid());
        instance.setControl(0, c.gain);
        instance.setControl(1, 50.0f);
        instance.setControl(2, c.harmonics);
        const auto output = instance.run(input, frames);
        const double fundamental = levelAt(output, 2, 50.0) / levelAt(input, 2, 50.0);
        const double thirteenth = levelAt(output, 2, 650.0) / levelAt(input, 2, 650.0);
        // A ratio of 0.1 is 20 dB down, well short of the 74 dB asked for, so the check tells cut
        // from uncut without depending on the exact depth.
        EXPECT_EQ(fundamental < 0.1, c.fundamentalCut) << c.gain << " dB, " << c.harmonics;
        EXPECT_EQ(thirteenth < 0.1, c.thirteenthCut) << c.gain << " dB, " << c.harmonics;
    }
}

TEST_F(Lv2Binding, RunsLongerThanTheHostsBlockGiveTheSameSamples)
{
    const uint32_t frames = 20000;
    const auto input = humSignal(frames, 2);
    // Reference: the host's own block length, in one-block runs.
    Lv2Instance blocks(library.find(kStereo), map, kRate, 256, 2);
    std::vector<float> expected;
    for (uint32_t done = 0; done < frames; done += 256)
    {
        // 20000 frames make 78 blocks of 256 and a last one of 32. Offsets are doubled because the
        // samples are interleaved stereo. The same instance takes all the blocks, so its filter
        // state carries across the seams.
        const uint32_t part = std::min(256u, frames - done);
        const std::vector<float> in(input.begin() + done * 2, input.begin() + (done + part) * 2);
        const auto out = blocks.run(in, part);
        expected.insert(expected.end(), out.begin(), out.end());
    }
    for (const uint32_t maxBlock : {256u, Lv2Instance::kNoOptions})
    {
        Lv2Instance whole(library.find(kStereo), map, kRate, maxBlock, 2);
        // The whole signal goes into a single run call, far beyond the 256 frames announced in the
        // first case. Equality is bit for bit, so even a rounding difference at a block seam would
        // fail.
        EXPECT_TRUE(sameBits(whole.run(input, frames), expected)) << maxBlock;
    }
}

TEST_F(Lv2Binding, TheMonoVariantGivesTheStereoLeftChannel)
{
    const uint32_t frames = 9000;
    const auto stereoInput = humSignal(frames, 2);
    std::vector<float> monoInput(frames);
    for (uint32_t f = 0; f < frames; ++f)
        monoInput[f] = stereoInput[2 * f];
    Lv2Instance stereo(library.find(kStereo), map, kRate, 512, 2);
    Lv2Instance mono(library.find(kMono), map, kRate, 512, 1);
    ASSERT_TRUE(mono.valid());
    for (Lv2Instance* i : {&stereo, &mono})
    {
        // Port 1 is left at the same starting value in both instances. The controls have to match,
        // or the outputs could not be bit-identical.
        i->setControl(0, 70.0f);
        i->setControl(2, 16.0f);
    }
    const auto stereoOut = stereo.run(stereoInput, frames);
    const auto monoOut = mono.run(monoInput, frames);
    std::vector<float> left(frames);
    for (uint32_t f = 0; f < frames; ++f)
        left[f] = stereoOut[2 * f];
    EXPECT_TRUE(sameBits(monoOut, left));
}

// Hosts outside the standard: a feature without a URI, a query for no extension, an audio
// input left unconnected (the outputs still get written, as silence).
TEST_F(Lv2Binding, HostInputOutsideTheStandardDoesNoHarm)
{
    for (const char* uri : {kStereo, kMono})
    {
        // Uses the descriptor directly, because Lv2Instance always passes well-formed features and
        // connects each port.
        const LV2_Descriptor* descriptor = library.find(uri);
        ASSERT_NE(descriptor, nullptr) << library.error();
        EXPECT_EQ(descriptor->extension_data(nullptr), nullptr);
        // Placed before the map feature, so the plug-in has to get past the null URI to find the
        // one it can use.
        const LV2_Feature nameless = {nullptr, nullptr};
        const LV2_Feature mapFeature = {LV2_URID__map, map.feature()};
        const LV2_Feature* features[] = {&nameless, &mapFeature, nullptr};
        LV2_Handle handle = descriptor->instantiate(descriptor, kRate, "", features);
        ASSERT_NE(handle, nullptr) << uri;

        // Compares pointers, not text, which works because the loop takes its values from these
        // same constants.
        const uint32_t channels = uri == kMono ? 1 : 2;
        const uint32_t frames = 1000;
        const auto hum = humSignal(frames, 1);
        std::vector<std::vector<float>> in(channels, hum);
        std::vector<std::vector<float>> out(channels, std::vector<float>(frames));
        float controls[3] = {74.0f, 50.0f, 16.0f};
        // Controls follow the audio ports: numbers 4 to 6 for stereo, 2 to 4 for mono.
        for (uint32_t p = 0; p < 3; ++p)
            descriptor->connect_port(handle, 2 * channels + p, &controls[p]);
        for (uint32_t c = 0; c < channels; ++c)
        {
            descriptor->connect_port(handle, c, in[c].data());
            descriptor->connect_port(handle, channels + c, out[c].data());
        }
        descriptor->activate(handle);
        descriptor->run(handle, frames); // the filters now hold a signal
        for (uint32_t missing = 0; missing < channels; ++missing)
        {
            descriptor->connect_port(handle, missing, nullptr);
            // Filling the outputs with 0.5 shows whether they are written at all; a buffer left
            // alone would otherwise keep old samples. One missing input has to silence every
            // output, not just its own channel.
            for (auto& channel : out)
                std::fill(channel.begin(), channel.end(), 0.5f);
            descriptor->run(handle, frames);
            for (uint32_t c = 0; c < channels; ++c)
                EXPECT_EQ(out[c], std::vector<float>(frames, 0.0f))
                    << uri << ": input " << missing << " missing, output " << c;
            // Reconnected before the next round, so exactly one input is missing at a time.
            descriptor->connect_port(handle, missing, in[missing].data());
        }
        descriptor->deactivate(handle);
        descriptor->cleanup(handle);
    }
}

TEST_F(Lv2Binding, StateCarriesTheChunkAndARefusedOneChangesNothing)
{
    Lv2Instance first(library.find(kStereo), map, kRate, 512, 2);
    first.setControl(0, 61.5f);
    first.setControl(1, 59.87f);
    first.setControl(2, 8.0f);
    // A plug-in reads its control ports during run, so without this call the values set above
    // would not have reached it before the save.
    first.run(humSignal(512, 2), 512);
    StateStore saved;
    ASSERT_EQ(first.state()->save(first.handle(), &StateStore::store, &saved, 0, nullptr),
              LV2_STATE_SUCCESS);
    // The map returns the number it already gave for this URI, so the value matches the type the
    // plug-in stored.
    const LV2_URID chunkType = map.map(LV2_ATOM__Chunk);
    bool hasChunk = false;
    for (const auto& [key, property] : saved.properties)
        if (property.type == chunkType)
        {
            hasChunk = true;
            EXPECT_EQ(property.value.size(), 760u); // the bank of ten programs
            EXPECT_TRUE(property.flags & LV2_STATE_IS_PORTABLE);
        }
    EXPECT_TRUE(hasChunk);

    // A host restores the ports' values and the state together.
    Lv2Instance second(library.find(kStereo), map, kRate, 512, 2);
    second.setControl(0, 61.5f);
    second.setControl(1, 59.87f);
    second.setControl(2, 8.0f);
    ASSERT_EQ(second.state()->restore(second.handle(), &StateStore::retrieve, &saved, 0, nullptr),
              LV2_STATE_SUCCESS);
    StateStore again;
    second.state()->save(second.handle(), &StateStore::store, &again, 0, nullptr);
    // The lookup with [] adds an empty value for a missing key, so a non-empty property that was
    // not saved again fails here as a mismatch.
    for (const auto& [key, property] : saved.properties)
        EXPECT_EQ(again.properties[key].value, property.value);

    StateStore damaged = saved;
    // Cuts the chunk from 760 to 100 bytes but keeps its key and type, so only its length can give
    // it away.
    for (auto& [key, property] : damaged.properties)
        if (property.type == chunkType)
            property.value.resize(100);
    Lv2Instance third(library.find(kStereo), map, kRate, 512, 2);
    StateStore before;
    // The state is saved before and after the refused restore, so a partly applied chunk would
    // show up as a difference.
    third.state()->save(third.handle(), &StateStore::store, &before, 0, nullptr);
    EXPECT_NE(third.state()->restore(third.handle(), &StateStore::retrieve, &damaged, 0, nullptr),
              LV2_STATE_SUCCESS);
    StateStore after;
    third.state()->save(third.handle(), &StateStore::store, &after, 0, nullptr);
    for (const auto& [key, property] : before.properties)
        EXPECT_EQ(after.properties[key].value, property.value);
}

} // namespace
