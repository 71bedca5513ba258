/*
 * Generates sine signals and measures sample buffers by their RMS level and by whether every value
 * is finite.
 */
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace dsptest
{

inline std::vector<float> sine(double frequency, double sampleRate, float amplitude, size_t length)
{
    std::vector<float> samples(length);
    for (size_t i = 0; i < length; ++i)
    {
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency *
                                                             static_cast<double>(i) / sampleRate));
    }
    return samples;
}

// RMS of samples [from, end).
inline double rms(const std::vector<float>& samples, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < samples.size(); ++i)
    {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    // The start index must be below the sample count: at the count this is 0/0, NaN, and beyond it
    // the unsigned subtraction wraps.
    return std::sqrt(sum / static_cast<double>(samples.size() - from));
}

// Stops at the first NaN or infinity; an empty buffer counts as finite.
inline bool allFinite(const std::vector<float>& samples)
{
    for (float s : samples)
    {
        if (!std::isfinite(s))
        {
            return false;
        }
    }
    return true;
}

} // namespace dsptest
