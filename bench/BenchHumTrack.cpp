// Time and memory of following the hum through long recordings, generated as they are read
// (no audio is held): 48 kHz, hum drifting by 0.1 Hz over noise with bursts of programme
// 40 dB louder, as speech or music would come and go.

#include "tools/tarvello/analysis/HumTracker.h"
#include "tools/tarvello/analysis/ProgressReport.h"
#include "tools/tarvello/analysis/SampleSource.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

namespace
{
constexpr int rate = 48000;

class GeneratedRecording : public SampleSource
{
public:
    GeneratedRecording(double seconds, int channels)
        : frames_(static_cast<int64_t>(seconds * rate)), channels_(channels)
    {
    }

    int channels() const override { return channels_; }
    int sampleRate() const override { return rate; }
    int64_t frames() const override { return frames_; }
    void seek(int64_t frame) override { position_ = frame; }

    int64_t read(float* interleaved, int64_t maxFrames) override
    {
        const int64_t count = std::min(maxFrames, frames_ - position_);
        for (int64_t i = 0; i < count; ++i, ++position_)
        {
            const double t = static_cast<double>(position_) / rate;
            if (position_ % 480 == 0) // the drift, every 10 ms
                step_ = std::polar(
                    1.0, 2.0 * std::numbers::pi *
                             (50.0 + 0.1 * std::sin(2.0 * std::numbers::pi * t / 40.0)) / rate);
            rotor_ *= step_;
            if (position_ % 480 == 0)
                rotor_ /= std::abs(rotor_);
            double hum = 0.0;
            std::complex<double> harmonic = rotor_;
            for (int k = 1; k <= 8; ++k, harmonic *= rotor_)
                hum += 0.001 / k * harmonic.imag();
            // Programme in bursts: on for 0.3 s of every 0.5 s.
            const bool loud = position_ % (rate / 2) < rate * 3 / 10;
            for (int c = 0; c < channels_; ++c)
            {
                state_ = state_ * 1664525u + 1013904223u;
                const double noise = (static_cast<double>(state_ >> 8) / 16777216.0 - 0.5);
                interleaved[i * channels_ + c] =
                    static_cast<float>(hum + noise * (loud ? 0.1 : 0.001));
            }
        }
        return count;
    }

private:
    int64_t frames_;
    int channels_;
    int64_t position_ = 0;
    std::complex<double> rotor_ = 1.0;
    std::complex<double> step_ = 1.0;
    uint32_t state_ = 1;
};

double peakMemoryMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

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
