// Throughput of the algorithm object on a 48 kHz stream, for every notch path this CPU runs
// (the plain reference beside the vector kernels): harmonics x channels x block length.

#include "dsp/APTarvelloAlgo.h"
#include "dsp/HarmonicCount.h"
#include "dsp/NotchPath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

constexpr int32_t sampleRate = 48000;

// Hum of the given amplitude with a little noise. At 0.002 the notches mostly cut to their
// depth; at 0.02 their envelopes mostly lie between the thresholds, where the mix law needs
// its double-precision ramp (the vector paths' slowest case).
std::vector<float> makeSignal(size_t length, uint32_t seed, float humAmplitude)
{
    std::vector<float> samples(length);
    uint32_t state = seed;
    for (size_t i = 0; i < length; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const float noise = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 0.01f;
        const double phase = 2.0 * M_PI * 50.0 * static_cast<double>(i) / sampleRate;
        samples[i] = humAmplitude * static_cast<float>(std::sin(phase)) + noise;
    }
    return samples;
}

void processBlocks(benchmark::State& state)
{
    const auto path = static_cast<NotchPath>(state.range(0));
    const auto harmonics = static_cast<int32_t>(state.range(1));
    const auto channels = static_cast<int32_t>(state.range(2));
    const auto frames = static_cast<int32_t>(state.range(3));
    const float humAmplitude = static_cast<float>(state.range(4)) / 1000.0f;
    float selector = 0.0f;
    for (const float candidate : harmonicSelectors)
    {
        if (harmonicCountOf(candidate) == harmonics)
            selector = candidate;
    }

    APTarvelloAlgo algo(channels, sampleRate, channels, frames);
    if (!algo.useNotchPath(path))
    {
        state.SkipWithError("this CPU lacks the instruction set");
        return;
    }
    state.SetLabel(notchPathName(path));
    algo.setHarmonics(selector);
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<float*> in, out;
    for (int32_t c = 0; c < channels; ++c)
    {
        inputs.push_back(
            makeSignal(static_cast<size_t>(frames), 1u + static_cast<uint32_t>(c), humAmplitude));
        outputs.emplace_back(static_cast<size_t>(frames));
    }
    for (int32_t c = 0; c < channels; ++c)
    {
        in.push_back(inputs[c].data());
        out.push_back(outputs[c].data());
    }

    for (auto _ : state)
    {
        algo.process(in.data(), out.data(), frames, 0);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }

    const double totalFrames = static_cast<double>(state.iterations()) * frames;
    state.counters["frames_per_second"] =
        benchmark::Counter(totalFrames, benchmark::Counter::kIsRate);
    state.counters["realtime_factor"] =
        benchmark::Counter(totalFrames / sampleRate, benchmark::Counter::kIsRate);
    state.counters["ns_per_frame"] = benchmark::Counter(
        totalFrames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const std::vector<int64_t> everyPath = {
    static_cast<int64_t>(NotchPath::reference), static_cast<int64_t>(NotchPath::sse2),
    static_cast<int64_t>(NotchPath::avx2), static_cast<int64_t>(NotchPath::avx512)};

BENCHMARK(processBlocks)
    ->ArgNames({"path", "harmonics", "channels", "frames", "hum_milli"})
    ->ArgsProduct({everyPath, {4, 8, 16}, {1, 2}, {32, 64, 512, 4096}, {2}});
BENCHMARK(processBlocks)
    ->ArgNames({"path", "harmonics", "channels", "frames", "hum_milli"})
    ->ArgsProduct({everyPath, {16}, {2}, {512, 4096}, {20}});

} // namespace

BENCHMARK_MAIN();
