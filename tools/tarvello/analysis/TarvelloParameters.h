#pragma once
// Tarvello's three parameters as the tools model them: their indices, the ranges of their
// values, the layout of the state chunk, and the cut a gain setting gives.

#include <cstddef>

namespace TarvelloParameter
{
constexpr int gain = 0;
constexpr int frequency = 1;
constexpr int harmonics = 2;

constexpr double gainMin = 0.0; // "Hum cut" in dB: 0 no cut, 74 the deepest
constexpr double gainMax = 74.0;
constexpr double frequencyMin = 40.0;
constexpr double frequencyMax = 70.0;
constexpr double gainStep = 0.1;

// The plug-in's state chunk: per program the three normalised values as big-endian floats,
// then a 64-byte name; a bank is ten such programs.
constexpr int count = 3;
constexpr std::size_t programChunkSize = count * 4 + 64;

// The cut in dB that a gain setting gives a quiet component right on a notch: the notch keeps
// 1 - gain/74 of it, and never less than 0.0002 (-74 dB).
double cutForGain(double gainDb);
// The gain setting (on its 0.1 dB steps) whose cut comes nearest to `cutDb`.
double gainForCut(double cutDb);
} // namespace TarvelloParameter
