#pragma once
// Generated hum, known exactly, for the subtraction engine's tests: a comb of harmonics whose
// fundamental, level and per-harmonic frequency follow given functions of time, with its own
// phase in each channel, and the hum track that describes it.

#include "tools/tarvello/analysis/HumTrack.h"

#include <functional>
#include <vector>

struct HumShape
{
    double fundamental = 50.0;
    int harmonics = 8;
    double levelDb = -40.0; // the whole comb, as humSeries reads it
    // Hz added to the fundamental at a time (drift); none by default.
    std::function<double(double)> drift;
    // Gain (linear) at a time: steps, fades, hum for part of the file; 1 by default.
    std::function<double(double)> gain;
    // Hz that harmonic k sits beside k x fundamental (transformer hum); none by default.
    std::function<double(int)> beside;
    double channelPhase = 0.0; // radians between the channels' combs
};

// Planar: one vector per channel.
std::vector<std::vector<double>> makeHum(const HumShape& shape, int sampleRate, double seconds,
                                         int channels, unsigned seed);

// The track of the hum's fundamental (its drift included, every 0.1 s) and of where it is,
// with harmonics k.
HumTrack trackOf(const HumShape& shape, int sampleRate, double seconds);
// The track with points `hop` seconds apart, as the analysis makes them, and no hum found
// from `missedFrom` seconds on.
void coarsen(HumTrack& track, double hop, double missedFrom);

// The track the analysis finds in `channels` (planar), as `--frequency auto` takes it.
HumTrack analysedTrack(const std::vector<std::vector<double>>& channels, int sampleRate);

// A random walk of the fundamental within +-bound Hz, moving no faster than 0.05 Hz/s.
std::function<double(double)> randomWalk(double bound, unsigned seed);
