/*
 * Synthesises hum by summing sines that share one fundamental phase. The constructor draws uneven
 * levels and starting phases and scales the levels to the requested RMS. Each call of next() then
 * sums the harmonics, advances the phase and returns one sample.
 */
#include "tools/demo/MainsHum.h"

#include <cmath>
#include <numbers>

MainsHum::MainsHum(double nominal, int sampleRate, double rmsDb, SplitMix64& random)
    : nominal_(nominal), sampleRate_(sampleRate)
{
    double power = 0.0;
    for (int k = 1; k <= components; ++k)
    {
        const double shape = (k % 2 ? 1.0 : 0.55) / std::sqrt(static_cast<double>(k));
        amplitude_[k - 1] = shape * (0.75 + 0.5 * random.unit());
        offset_[k - 1] = random.unit();
        power += amplitude_[k - 1] * amplitude_[k - 1] / 2.0;
    }
    // A sine of peak a has mean square a*a/2, so dividing by the root of the sum gives an RMS of
    // 1; -20 dB then multiplies by 0.1.
    const double scale = std::pow(10.0, rmsDb / 20.0) / std::sqrt(power);
    for (double& a : amplitude_)
        a *= scale;
}

float MainsHum::next()
{
    // The grid wanders by a few hundredths of a hertz over seconds.
    const double frequency = nominal_ + 0.03 * std::sin(2.0 * std::numbers::pi * time_ / 11.0) +
                             0.015 * std::sin(2.0 * std::numbers::pi * time_ / 4.3 + 1.0);
    double sample = 0.0;
    for (int k = 1; k <= components; ++k)
        sample +=
            amplitude_[k - 1] * std::sin(2.0 * std::numbers::pi * (k * phase_ + offset_[k - 1]));
    phase_ += frequency / sampleRate_;
    // Dropping whole cycles changes no harmonic, as k is an integer, and keeps the phase precise.
    phase_ -= std::floor(phase_);
    time_ += 1.0 / sampleRate_;
    return static_cast<float>(sample);
}
