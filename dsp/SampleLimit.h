#pragma once
// Which samples are audio. Beyond the limit (about +400 dBFS) a sample is no audio but a
// fault of whatever made it, and NaN and the infinities are none either: every path that
// filters or measures audio takes such a sample as 0, a dropout. Below the limit every
// notch state stays finite through a chain of 16 notches.

#include <cmath>

inline constexpr float largestSample = 1e20f;

inline bool isAudioSample(float sample)
{
    return std::fabs(sample) <= largestSample; // false for NaN too
}
