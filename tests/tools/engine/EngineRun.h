#pragma once
// Runs the subtraction engine over planar test signals, and the measures its tests read.

#include "tools/tarvello/analysis/HumTrack.h"
#include "tools/tarvello/engine/OscillatorPath.h"

#include <cstdint>
#include <vector>

using Planar = std::vector<std::vector<double>>;

// Both passes in chunks of `chunk` frames; returns the output, planar.
Planar runEngine(const Planar& input, const HumTrack& track, int harmonics = 0,
                 OscillatorPath path = fastestOscillatorPath(), int64_t chunk = 4096);

Planar sum(const Planar& a, const Planar& b, double scaleB);

// The polarity trick: the engine over programme + hum and programme - hum.
struct PolarityResult
{
    Planar humLeft;   // half the difference
    Planar programme; // half the sum
};
PolarityResult polarity(const Planar& programme, const Planar& hum, const HumTrack& track,
                        int harmonics = 0);

// 10 log10 of the energy ratio a / b over frames [from, to) of every channel.
double ratioDb(const Planar& a, const Planar& b, std::size_t from = 0, std::size_t to = SIZE_MAX);

// Magnitude of `frequency` in one channel over [from, to), under a Kaiser window whose side
// lobes lie below -150 dB, scaled so a full-scale sine reads 1.
double lineLevel(const std::vector<double>& x, int sampleRate, double frequency,
                 std::size_t from = 0, std::size_t to = SIZE_MAX);
