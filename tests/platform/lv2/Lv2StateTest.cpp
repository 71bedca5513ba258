// The LV2 state as hosts drive it: save and restore take the instance's own values, not the
// host's control-port buffers, and run beside the audio thread.

#include "Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{

constexpr const char* kStereo = "urn:norvane:tarvello";
constexpr double kRate = 48000.0;
constexpr uint32_t kFrames = 256;
constexpr size_t kProgramBytes = 76;

// The current program's three normalised values, as the saved bank holds them.
using Values = std::array<float, 3>;

// What the bank holds for these port values (dB, Hz, harmonic count).
::testing::AssertionResult holds(const Values& values, float gain, float frequency, int count)
{
    const float selector = count == 4 ? 0.0f : count == 8 ? 1.0f : 2.0f;
    const Values expected{gain / 74.0f, (frequency - 40.0f) / 30.0f, selector / 2.0f};
    for (size_t i = 0; i < values.size(); ++i)
        if (!(std::fabs(values[i] - expected[i]) < 1e-6f))
            return ::testing::AssertionFailure()
                   << "value " << i << " is " << values[i] << ", not " << expected[i];
    return ::testing::AssertionSuccess();
}

class Lv2State : public ::testing::Test
{
protected:
    StateStore save(Lv2Instance& instance)
    {
        StateStore saved;
        EXPECT_EQ(instance.state()->save(instance.handle(), &StateStore::store, &saved, 0, nullptr),
                  LV2_STATE_SUCCESS);
        return saved;
    }
    void restore(Lv2Instance& instance, StateStore& state)
    {
        ASSERT_EQ(
            instance.state()->restore(instance.handle(), &StateStore::retrieve, &state, 0, nullptr),
            LV2_STATE_SUCCESS);
    }
    Values valuesIn(StateStore& state)
    {
        const LV2_URID chunkType = map.map(LV2_ATOM__Chunk);
        const LV2_URID intType = map.map(LV2_ATOM__Int);
        const std::vector<uint8_t>* bank = nullptr;
        int32_t program = 0;
        for (const auto& [key, property] : state.properties)
        {
            if (property.type == chunkType)
                bank = &property.value;
            else if (property.type == intType && property.value.size() == sizeof program)
                std::memcpy(&program, property.value.data(), sizeof program);
        }
        Values values{NAN, NAN, NAN};
        if (!bank || bank->size() < (static_cast<size_t>(program) + 1) * kProgramBytes)
            return values;
        for (size_t i = 0; i < values.size(); ++i)
        {
            uint32_t word = 0;
            std::memcpy(&word, bank->data() + program * kProgramBytes + 4 * i, sizeof word);
            values[i] = std::bit_cast<float>(__builtin_bswap32(word));
        }
        return values;
    }
    Values saved(Lv2Instance& instance)
    {
        StateStore state = save(instance);
        return valuesIn(state);
    }
    static void run(Lv2Instance& instance)
    {
        instance.run(std::vector<float>(2 * kFrames, 0.0f), kFrames);
    }

    Lv2Library library{TARVELLO_LV2_BINARY};
    UridMap map;
};

TEST_F(Lv2State, IsWhatTheLastRunTookFromThePorts)
{
    Lv2Instance instance(library.find(kStereo), map, kRate, 512, 2);
    ASSERT_TRUE(instance.valid()) << library.error();
    const Values defaults = saved(instance);
    // Port values no run has taken yet are not the instance's: a save before any run (or
    // after the buffers were released) holds the instance's own values.
    instance.setControl(0, 12.5f);
    instance.setControl(1, 41.0f);
    instance.setControl(2, 16.0f);
    EXPECT_EQ(saved(instance), defaults);
    run(instance);
    EXPECT_TRUE(holds(saved(instance), 12.5f, 41.0f, 16));
    // What the buffers hold after the last run (a host reusing released memory) is not read.
    instance.setControl(0, 70.0f);
    instance.setControl(2, 8.0f);
    EXPECT_TRUE(holds(saved(instance), 12.5f, 41.0f, 16));
}

// A host that deactivates the instance and releases its port buffers before it saves (the
// AddressSanitizer pass catches a read of them).
TEST_F(Lv2State, ASaveAfterTheHostReleasedItsBuffersReadsNone)
{
    const LV2_Descriptor* descriptor = library.find(kStereo);
    ASSERT_NE(descriptor, nullptr) << library.error();
    const LV2_Feature mapFeature = {LV2_URID__map, map.feature()};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    LV2_Handle handle = descriptor->instantiate(descriptor, kRate, "", features);
    ASSERT_NE(handle, nullptr);
    auto* audio = new float[4 * kFrames]();
    auto* controls = new float[3]{12.5f, 41.0f, 16.0f};
    for (uint32_t p = 0; p < 4; ++p)
        descriptor->connect_port(handle, p, audio + p * kFrames);
    for (uint32_t p = 0; p < 3; ++p)
        descriptor->connect_port(handle, 4 + p, controls + p);
    descriptor->activate(handle);
    descriptor->run(handle, kFrames);
    descriptor->deactivate(handle);
    delete[] controls;
    delete[] audio;

    const auto* state =
        static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE__interface));
    StateStore saved;
    EXPECT_EQ(state->save(handle, &StateStore::store, &saved, 0, nullptr), LV2_STATE_SUCCESS);
    EXPECT_TRUE(holds(valuesIn(saved), 12.5f, 41.0f, 16));
    descriptor->cleanup(handle);
}

TEST_F(Lv2State, ARestoreStaysUntilTheHostChangesAPort)
{
    Lv2Instance source(library.find(kStereo), map, kRate, 512, 2);
    source.setControl(0, 61.5f);
    source.setControl(1, 59.87f);
    source.setControl(2, 8.0f);
    run(source);
    StateStore state = save(source);

    // The host restores the state alone and keeps its ports as they were.
    Lv2Instance instance(library.find(kStereo), map, kRate, 512, 2);
    run(instance);
    restore(instance, state);
    EXPECT_TRUE(holds(saved(instance), 61.5f, 59.87f, 8));
    run(instance);
    EXPECT_TRUE(holds(saved(instance), 61.5f, 59.87f, 8))
        << "the unchanged ports overwrote the restored state";
    instance.setControl(0, 20.0f);
    run(instance);
    EXPECT_TRUE(holds(saved(instance), 20.0f, 59.87f, 8));
}

TEST_F(Lv2State, PortValuesThatAreNoNumberAreIgnored)
{
    Lv2Instance instance(library.find(kStereo), map, kRate, 512, 2);
    instance.setControl(0, 61.5f);
    instance.setControl(1, 59.87f);
    instance.setControl(2, 8.0f);
    run(instance);
    const Values before = saved(instance);
    for (uint32_t port = 0; port < 3; ++port)
        for (const float value : {NAN, INFINITY, -INFINITY})
        {
            const float kept = port == 0 ? 61.5f : port == 1 ? 59.87f : 8.0f;
            instance.setControl(port, value);
            run(instance);
            EXPECT_EQ(saved(instance), before) << "port " << port << " at " << value;
            instance.setControl(port, kept);
            run(instance);
        }
}

// The state calls come from a host's other threads while run goes on (hosts save sessions
// with the engine running); ThreadSanitizer checks the two sides share nothing unguarded.
TEST_F(Lv2State, SaveAndRestoreRunBesideRun)
{
    Lv2Instance instance(library.find(kStereo), map, kRate, 512, 2);
    run(instance);
    StateStore other;
    {
        Lv2Instance source(library.find(kStereo), map, kRate, 512, 2);
        source.setControl(0, 50.0f);
        source.setControl(1, 60.0f);
        source.setControl(2, 16.0f);
        run(source);
        other = save(source);
    }
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            for (int block = 0; !done.load(); ++block)
            {
                instance.setControl(0, static_cast<float>(block % 74));
                run(instance);
            }
        });
    for (int round = 0; round < 1000; ++round)
    {
        StateStore state = save(instance);
        const Values values = valuesIn(state);
        for (const float value : values)
            EXPECT_TRUE(std::isfinite(value));
        restore(instance, round % 2 ? other : state);
    }
    done = true;
    audio.join();
}

} // namespace
