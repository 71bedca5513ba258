// Time and memory of following the hum through long recordings, generated as they are read.

#include "GeneratedRecording.h"

#include "tools/tarvello/analysis/HumTracker.h"
#include "tools/tarvello/analysis/ProgressReport.h"

#include <benchmark/benchmark.h>

namespace
{
using bench::GeneratedRecording;
using bench::peakMemoryMegabytes;

void trackHum(benchmark::State& state)
{
    const double minutes = static_cast<double>(state.range(0));
    const auto channels = static_cast<int>(state.range(1));
    for (auto _ : state)
    {
        GeneratedRecording recording(60.0 * minutes, channels);
        NoProgress progress;
        const HumAnalysis analysis = HumTracker::analyse(recording, SearchRange{}, progress);
        benchmark::DoNotOptimize(analysis.meanFundamental);
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(
        60.0 * minutes * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MB"] = peakMemoryMegabytes();
}
} // namespace

// Minutes, channels. The generation itself is part of the time.
BENCHMARK(trackHum)
    ->Args({30, 2})
    ->Args({120, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK_MAIN();
