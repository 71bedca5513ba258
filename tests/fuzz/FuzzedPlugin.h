#pragma once
// What the plug-in fuzz targets share: Tarvello.so loaded as a host loads it, instances
// driven through the effect record, and the state a host can see from outside.

#include "tests/fuzz/Promise.h"
#include "tools/host/PluginHost.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <vector>

#ifndef TARVELLO_PLUGIN_PATH
#error "TARVELLO_PLUGIN_PATH must name the built plug-in"
#endif

namespace fuzzing
{
namespace op = vst2::EffectOpcode;

// Keeps the library mapped for the whole run, so an input pays for an instance only, and its
// coverage counters are known to libFuzzer before the first input.
inline void keepPluginLoaded()
{
    static void* library = dlopen(TARVELLO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::fprintf(stderr, "cannot load %s: %s\n", TARVELLO_PLUGIN_PATH, dlerror());
        std::exit(1);
    }
}

constexpr int32_t kParameters = 3;
constexpr int32_t kPrograms = 10;

// One instance, opened and closed as a host does.
class Instance
{
public:
    Instance()
    {
        check(host.load(TARVELLO_PLUGIN_PATH), "the plug-in loads");
        effect = host.effect();
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
    {
        return host.dispatch(opcode, index, value, ptr, opt);
    }
    float parameter(int32_t index) { return effect->getParameter(effect, index); }
    void setParameter(int32_t index, float value) { effect->setParameter(effect, index, value); }

    // The chunk as the host receives it, copied out of the plug-in's memory.
    std::vector<uint8_t> chunk(bool programOnly)
    {
        void* data = nullptr;
        const intptr_t size = dispatch(op::getChunk, programOnly ? 1 : 0, 0, &data);
        check(size == (programOnly ? 76 : 760),
              "a chunk is 76 bytes for a program, 760 for the bank");
        check(data != nullptr, "a chunk has data");
        const auto* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }

    void startAudio(float sampleRate, int32_t blockSize)
    {
        dispatch(op::setSampleRate, 0, 0, nullptr, sampleRate);
        dispatch(op::setBlockSize, 0, blockSize);
        dispatch(op::mainsChanged, 0, 1);
    }

    // Processes one stereo block of `frames` samples of input and answers whether every
    // output sample is finite. Both buffers are exactly as long as the block.
    bool processIsFinite(const std::vector<float>& input)
    {
        const size_t frames = input.size();
        std::vector<float> in[2] = {input, input};
        std::vector<float> out[2] = {std::vector<float>(frames, NAN),
                                     std::vector<float>(frames, NAN)};
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        effect->processReplacing(effect, inputs, outputs, static_cast<int32_t>(frames));
        for (const auto& channel : out)
            for (float sample : channel)
                if (!std::isfinite(sample))
                    return false;
        return true;
    }

    // Every host parameter is a finite normalised value.
    void checkParameters()
    {
        for (int32_t i = 0; i < kParameters; ++i)
        {
            const float value = parameter(i);
            check(std::isfinite(value) && value >= 0.0f && value <= 1.0f,
                  "every parameter reads as a value within 0..1");
        }
    }

    PluginHost host;
    vst2::EffectRecord* effect = nullptr;
};

// Everything of an instance's state that a host can see: the bank, the live values and the
// current program.
struct VisibleState
{
    std::vector<uint8_t> bank;
    float parameters[kParameters];
    intptr_t program;

    explicit VisibleState(Instance& instance)
        : bank(instance.chunk(false)), program(instance.dispatch(op::getProgram))
    {
        for (int32_t i = 0; i < kParameters; ++i)
            parameters[i] = instance.parameter(i);
    }
    bool operator==(const VisibleState& other) const
    {
        return bank == other.bank && program == other.program &&
               std::memcmp(parameters, other.parameters, sizeof parameters) == 0;
    }
};

// A quiet 50 Hz hum under a louder tone: what the plug-in is made for.
inline std::vector<float> humBlock(size_t frames, size_t start = 0)
{
    std::vector<float> block(frames);
    for (size_t n = 0; n < frames; ++n)
    {
        const double t = static_cast<double>(start + n) / 44100.0;
        block[n] = static_cast<float>(0.01 * std::sin(2.0 * M_PI * 50.0 * t) +
                                      0.3 * std::sin(2.0 * M_PI * 997.0 * t));
    }
    return block;
}
} // namespace fuzzing
