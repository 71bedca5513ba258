// Throughput of the algorithm object on a stereo 48 kHz stream: harmonics x block length.

#include "dsp/APTarvelloAlgo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

constexpr int32_t sampleRate = 48000;

// Hum with a little noise, so every branch of the notches' mix law stays in play.
std::vector<float> makeSignal(size_t length, uint32_t seed)
{
    std::vector<float> samples(length);
    uint32_t state = seed;
    for (size_t i = 0; i < length; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const float noise = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 0.01f;
        const double phase = 2.0 * M_PI * 50.0 * static_cast<double>(i) / sampleRate;
        samples[i] = 0.002f * static_cast<float>(std::sin(phase)) + noise;
    }
    return samples;
}

void processStereo(benchmark::State& state)
{
    const auto harmonics = static_cast<int32_t>(state.range(0));
    const auto frames = static_cast<int32_t>(state.range(1));
    const float selector = harmonics == 4 ? 0.0f : (harmonics == 8 ? 1.0f : 2.0f);

    APTarvelloAlgo algo(2, sampleRate, 2, frames);
    algo.setHarmonics(selector);
    std::vector<float> left = makeSignal(static_cast<size_t>(frames), 1u);
    std::vector<float> right = makeSignal(static_cast<size_t>(frames), 2u);
    std::vector<float> outLeft(left.size()), outRight(right.size());
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};

    for (auto _ : state)
    {
        algo.process(in, out, frames, 0);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
        benchmark::ClobberMemory();
    }

    const double totalFrames = static_cast<double>(state.iterations()) * frames;
    state.counters["frames_per_second"] =
        benchmark::Counter(totalFrames, benchmark::Counter::kIsRate);
    state.counters["realtime_factor"] =
        benchmark::Counter(totalFrames / sampleRate, benchmark::Counter::kIsRate);
}

BENCHMARK(processStereo)
    ->ArgNames({"harmonics", "frames"})
    ->ArgsProduct({{4, 8, 16}, {64, 512, 4096}});

} // namespace

BENCHMARK_MAIN();
