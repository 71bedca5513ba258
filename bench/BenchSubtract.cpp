// Throughput of the hum-subtraction engine on stereo 48 kHz audio with 40 harmonics, for every
// oscillator path this CPU runs: the analysis pass, the subtraction pass, and both with the
// model between them. "realtime" is seconds of audio per second.

#include "tools/tarvello/engine/HumSubtractor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace
{
constexpr int sampleRate = 48000;
constexpr int channels = 2;
constexpr double seconds = 60.0;

// A hand-made track with a single 50 Hz entry, so no hum tracking enters the time. Its frequency
// and rate must match what audio() generates.
HumTrack track()
{
    HumTrack t;
    t.found = true;
    t.sampleRate = sampleRate;
    t.fundamental = {50.0};
    t.present = {1};
    return t;
}

// Hum at 40 harmonics with a little noise, interleaved stereo.
const std::vector<float>& audio()
{
    // Built once and shared by all benchmarks. The 2,880,000 frames need 40 sines each, so callers
    // fetch the reference before their timing loop.
    static const std::vector<float> samples = []
    {
        const auto frames = static_cast<std::size_t>(seconds * sampleRate);
        std::vector<float> out(frames * channels);
        uint32_t state = 1;
        for (std::size_t n = 0; n < frames; ++n)
        {
            double hum = 0.0;
            for (int k = 1; k <= 40; ++k)
                hum += 0.001 / k *
                       std::sin(2.0 * std::numbers::pi * 50.0 * k * static_cast<double>(n) /
                                    sampleRate +
                                k);
            for (int c = 0; c < channels; ++c)
            {
                // One generator state runs through both channels, so left and right get different
                // noise. The upper 24 bits divided by 2^24 lie in 0..1, which makes the noise
                // range from -0.005 to 0.005.
                state = state * 1664525u + 1013904223u;
                const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.01;
                out[n * channels + c] = static_cast<float>(hum + noise);
            }
        }
        return out;
    }();
    return samples;
}

// Frames per engine call. The 60 s of audio take 44 calls: 43 full chunks and a last one of 61952
// frames.
constexpr int64_t chunk = 1 << 16;

// Feeds the whole signal in order. Positions count frames, so the pointer advances by n * channels
// samples, and the min keeps the last call inside the buffer.
void analyse(HumSubtractor& engine, const std::vector<float>& in)
{
    const auto frames = static_cast<int64_t>(in.size() / channels);
    for (int64_t n = 0; n < frames; n += chunk)
        engine.analyse(in.data() + n * channels, std::min(chunk, frames - n));
}

// Walks the signal in the same chunks as the analysis. The output must be at least as long as the
// input, since both use the same offsets.
void subtract(HumSubtractor& engine, const std::vector<float>& in, std::vector<float>& out)
{
    const auto frames = static_cast<int64_t>(in.size() / channels);
    for (int64_t n = 0; n < frames; n += chunk)
        engine.subtract(in.data() + n * channels, out.data() + n * channels,
                        std::min(chunk, frames - n));
}

// True means the benchmark is already marked as skipped, and the caller must return without
// entering its timing loop.
bool skipUnavailable(benchmark::State& state, OscillatorPath path)
{
    if (oscillatorPathAvailable(path))
        return false;
    state.SkipWithError("this CPU does not run the path");
    return true;
}

// Call it after the timing loop, when the iteration count is final: 10 iterations in 2 s give 60 *
// 10 / 2 = 300.
void setRealtime(benchmark::State& state)
{
    state.counters["realtime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void analysisPass(benchmark::State& state)
{
    const auto path = static_cast<OscillatorPath>(state.range(0));
    if (skipUnavailable(state, path))
        return;
    const std::vector<float>& in = audio();
    for (auto _ : state)
    {
        // A new engine for each iteration, so no analysis starts from the results of the one
        // before. Its construction is part of the time; finishAnalysis is not called here.
        HumSubtractor engine(track(), channels, 40, path);
        analyse(engine, in);
        benchmark::DoNotOptimize(engine);
    }
    setRealtime(state);
    state.SetLabel(oscillatorPathName(path));
}

// Both passes; with `timeAnalysis` false the analysis is left out of the time (the subtraction
// pass alone).
void runEngine(benchmark::State& state, bool timeAnalysis)
{
    const auto path = static_cast<OscillatorPath>(state.range(0));
    if (skipUnavailable(state, path))
        return;
    const std::vector<float>& in = audio();
    std::vector<float> out(in.size());
    for (auto _ : state)
    {
        // Construction, analysis and finishAnalysis run in every iteration, because the
        // subtraction needs their result. Pausing only takes them off the clock, so a run lasts
        // longer than its reported time.
        if (!timeAnalysis)
            state.PauseTiming();
        HumSubtractor engine(track(), channels, 40, path);
        analyse(engine, in);
        engine.finishAnalysis();
        if (!timeAnalysis)
            state.ResumeTiming();
        subtract(engine, in, out);
        benchmark::DoNotOptimize(out.data());
    }
    setRealtime(state);
    state.SetLabel(oscillatorPathName(path));
}

void subtractionPass(benchmark::State& state)
{
    runEngine(state, false);
}

void wholeEngine(benchmark::State& state)
{
    runEngine(state, true);
}

// Registers every listed path whatever the CPU; one it cannot run is reported as skipped when its
// turn comes.
void paths(benchmark::internal::Benchmark* b)
{
    for (const OscillatorPath path :
         {OscillatorPath::sse2, OscillatorPath::avx2, OscillatorPath::avx512})
        b->Arg(static_cast<int>(path));
    b->Unit(benchmark::kMillisecond);
}
} // namespace

BENCHMARK(analysisPass)->Apply(paths);
BENCHMARK(subtractionPass)->Apply(paths);
BENCHMARK(wholeEngine)->Apply(paths);

BENCHMARK_MAIN();
