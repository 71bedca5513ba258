// Time and memory of the report's coherent fits of every harmonic in a long recording and in
// the same recording with its hum 40 dB down, both generated as they are read.

#include "GeneratedRecording.h"

#include "tools/tarvello/analysis/HarmonicFits.h"
#include "tools/tarvello/analysis/ProgressReport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
void fitHarmonics(benchmark::State& state)
{
    const double seconds = 60.0 * static_cast<double>(state.range(0));
    const auto channels = static_cast<int>(state.range(1));
    HumTrack track;
    track.found = true;
    track.sampleRate = bench::rate;
    for (double t = 0.0; t <= seconds; t += track.hopSeconds)
    {
        track.fundamental.push_back(bench::humFundamentalAt(t));
        track.present.push_back(1);
    }
    std::vector<int> numbers;
    for (int k = 1; k <= 16; ++k)
        numbers.push_back(k);
    for (auto _ : state)
    {
        bench::GeneratedRecording before(seconds, channels);
        bench::GeneratedRecording after(seconds, channels, 0.01);
        NoProgress progress;
        const std::vector<HarmonicFit> fits =
            HarmonicFits::measure(before, after, track, numbers, progress);
        benchmark::DoNotOptimize(fits.front().even.after);
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MB"] = bench::peakMemoryMegabytes();
}
} // namespace

// Minutes, channels. The generation of both files (read twice) is part of the time.
BENCHMARK(fitHarmonics)->Args({30, 2})->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
