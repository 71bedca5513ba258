#pragma once
// A Tarvello.so instance loaded the way a host loads it, with the product's three parameter
// descriptors installed into its store (as the UI description loader installs them) and its
// programs built from them. Also: stereo blocks and an in-process algorithm to compare with.

#include "dsp/APTarvelloAlgo.h"
#include "params/APTarvelloOpcodes.h"
#include "shell/CPluginBasis.h"
#include "tests/shell/productDescriptors.h"
#include "tools/host/PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

#ifndef TARVELLO_PLUGIN_PATH
#error "TARVELLO_PLUGIN_PATH must name the built plug-in"
#endif

namespace testing_plugin
{
inline constexpr const char* kPluginPath = TARVELLO_PLUGIN_PATH;

struct LoadedPlugin
{
    PluginHost host;
    vst2::EffectRecord* effect = nullptr;
    CPluginBasis* plugin = nullptr;
    COpcodesBasis* store = nullptr;

    // Loads the library and sends open; the instance comes with its declared parameters.
    void load()
    {
        ASSERT_TRUE(host.load(kPluginPath)) << host.error();
        effect = host.effect();
        plugin = static_cast<CPluginBasis*>(static_cast<AudioEffect*>(effect->object));
        store = plugin->getParameterStore();
        ASSERT_NE(store, nullptr);
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
    {
        return host.dispatch(opcode, index, value, ptr, opt);
    }
    void resume() { dispatch(vst2::EffectOpcode::mainsChanged, 0, 1); }
    void suspend() { dispatch(vst2::EffectOpcode::mainsChanged, 0, 0); }
    void setSampleRate(float rate)
    {
        dispatch(vst2::EffectOpcode::setSampleRate, 0, 0, nullptr, rate);
    }
    void setBlockSize(int32_t size) { dispatch(vst2::EffectOpcode::setBlockSize, 0, size); }
    void setParameter(int32_t index, float value) { effect->setParameter(effect, index, value); }
    float getParameter(int32_t index) { return effect->getParameter(effect, index); }
    std::string text(int32_t opcode, int32_t index = 0)
    {
        char buffer[256];
        std::memset(buffer, 'x', sizeof buffer);
        buffer[255] = '\0';
        dispatch(opcode, index, 0, buffer);
        return buffer;
    }
};

// Two channels of samples and the pointer arrays a host passes.
struct StereoBlock
{
    std::vector<float> samples[2];
    float* pointers[2];

    explicit StereoBlock(int32_t frames, float fill = 0.0f)
    {
        for (int c = 0; c < 2; ++c)
        {
            samples[c].assign(static_cast<size_t>(frames), fill);
            pointers[c] = samples[c].data();
        }
    }
    int32_t frames() const { return static_cast<int32_t>(samples[0].size()); }
    bool operator==(const StereoBlock& other) const
    {
        return samples[0] == other.samples[0] && samples[1] == other.samples[1];
    }
};

// Quiet mains hum (-60 dBFS per harmonic) at `fundamental` with its first eight harmonics,
// plus a loud 997 Hz tone that must survive; samples from `start` on of a continuous signal.
inline StereoBlock humSignal(int32_t frames, int64_t start = 0, float fundamental = 50.0f,
                             double rate = 44100.0)
{
    StereoBlock block(frames);
    for (int32_t n = 0; n < frames; ++n)
    {
        const double t = static_cast<double>(start + n) / rate;
        double hum = 0.0;
        for (int h = 1; h <= 8; ++h)
            hum += 0.001 * std::sin(2.0 * M_PI * fundamental * h * t + h);
        const double tone = 0.3 * std::sin(2.0 * M_PI * 997.0 * t);
        block.samples[0][static_cast<size_t>(n)] = static_cast<float>(hum + tone);
        block.samples[1][static_cast<size_t>(n)] = static_cast<float>(0.7 * hum - tone);
    }
    return block;
}

inline StereoBlock process(LoadedPlugin& p, StereoBlock& input, float outputFill = 0.0f)
{
    StereoBlock output(input.frames(), outputFill);
    p.effect->processReplacing(p.effect, input.pointers, output.pointers, input.frames());
    return output;
}

// Parameter values in their own units, as the store holds them.
struct Values
{
    float gain = 37.0f;
    float frequency = 50.0f;
    float harmonics = 0.0f;
};

// The algorithm as the plug-in builds and feeds it, run in this process: built, given every
// parameter at the rebuild and again before its first block.
struct ReferenceAlgo
{
    APTarvelloAlgo algo;

    ReferenceAlgo(Values v, int32_t rate = 44100, int32_t maxBlock = 1024, int32_t channels = 2)
        : algo(channels, rate, channels, maxBlock)
    {
        deliver(v);
        deliver(v);
    }
    void deliver(Values v)
    {
        APTarvelloOpcodes units;
        const auto descriptors = testing_descriptors::productDescriptors();
        units.setDescriptors(descriptors.data(), 3, false);
        algo.setGain(units.normalise(0, v.gain));
        algo.setFrequency(v.frequency);
        algo.setHarmonics(v.harmonics);
    }
    StereoBlock process(StereoBlock& input)
    {
        StereoBlock output(input.frames());
        algo.process(input.pointers, output.pointers, input.frames(), 0);
        return output;
    }
};

// Failures name the first differing sample instead of dumping the object.
inline void PrintTo(const StereoBlock& block, std::ostream* os)
{
    *os << block.frames() << " frames, first samples "
        << (block.frames() ? block.samples[0][0] : 0.0f) << " / "
        << (block.frames() ? block.samples[1][0] : 0.0f);
}

inline bool allFinite(const StereoBlock& block)
{
    for (const auto& channel : block.samples)
        for (float s : channel)
            if (!std::isfinite(s))
                return false;
    return true;
}
} // namespace testing_plugin
