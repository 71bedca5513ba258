#pragma once
// Long recordings generated as they are read (no audio is held): 48 kHz, hum drifting by
// 0.1 Hz over noise with bursts of programme 40 dB louder, as speech or music would come and
// go; the hum scaled as processing would leave it. And the peak memory of the process.

#include "tools/tarvello/analysis/SampleSource.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

namespace bench
{
constexpr int rate = 48000;

// The hum's fundamental at `seconds`.
inline double humFundamentalAt(double seconds)
{
    return 50.0 + 0.1 * std::sin(2.0 * std::numbers::pi * seconds / 40.0);
}

class GeneratedRecording : public SampleSource
{
public:
    GeneratedRecording(double seconds, int channels, double humScale = 1.0)
        : frames_(static_cast<int64_t>(seconds * rate)), channels_(channels), humScale_(humScale)
    {
    }

    int channels() const override { return channels_; }
    int sampleRate() const override { return rate; }
    int64_t frames() const override { return frames_; }
    // The position only: the hum and the noise go on from where they were, which is all a
    // measure of time needs.
    void seek(int64_t frame) override { position_ = frame; }

    int64_t read(float* interleaved, int64_t maxFrames) override
    {
        const int64_t count = std::min(maxFrames, frames_ - position_);
        for (int64_t i = 0; i < count; ++i, ++position_)
        {
            const double t = static_cast<double>(position_) / rate;
            if (position_ % 480 == 0) // the drift, every 10 ms
                step_ = std::polar(1.0, 2.0 * std::numbers::pi * humFundamentalAt(t) / rate);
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
                    static_cast<float>(humScale_ * hum + noise * (loud ? 0.1 : 0.001));
            }
        }
        return count;
    }

private:
    int64_t frames_;
    int channels_;
    double humScale_;
    int64_t position_ = 0;
    std::complex<double> rotor_ = 1.0;
    std::complex<double> step_ = 1.0;
    uint32_t state_ = 1;
};

inline double peakMemoryMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}
} // namespace bench
