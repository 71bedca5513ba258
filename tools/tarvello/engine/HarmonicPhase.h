#pragma once
// The phase of every harmonic through a file, in cycles and double precision: harmonic h turns
// ratio_h times as fast as the tracked fundamental, whose cycles are its frequency integrated
// over time (TrackCycles). Over a block the phase advances along the chord between its exact
// values at the block's two ends, the same in the analysis and in the subtraction.

#include "tools/tarvello/analysis/HumTrack.h"
#include "tools/tarvello/analysis/TrackCycles.h"
#include "tools/tarvello/engine/OscillatorKernels.h"

#include <cstdint>
#include <vector>

// A phasor's rotation over a frame and over eight, for an advance of `cyclesPerFrame`.
struct Rotation
{
    double cyclesPerFrame;
    double re, im;
    double eightRe, eightIm;

    static Rotation of(double cyclesPerFrame);
};

class HarmonicPhase
{
public:
    HarmonicPhase(const HumTrack& track, std::vector<double> ratios);

    int harmonics() const { return static_cast<int>(ratios_.size()); }
    double ratio(int h) const { return ratios_[h]; }
    // Cycles of the fundamental from the file's start to `frame`.
    double fundamentalCycles(int64_t frame) const;

    // Every harmonic's oscillator from `frame` on, for a run inside the block [blockStart,
    // blockEnd); `offsets` (cycles, per harmonic) and `offsetSteps` (cycles per frame) add a
    // phase of the caller's, or are null.
    void oscillators(int64_t blockStart, int64_t blockEnd, int64_t frame, const double* offsets,
                     const double* offsetSteps, LaneOscillator* out) const;

private:
    std::vector<double> ratios_;
    // The last rotation of each harmonic: a cache, so the calls that share one object must
    // come from one thread.
    mutable std::vector<Rotation> rotations_;
    TrackCycles cycles_;
    double sampleRate_;
};

// A phasor's eight lanes and its rotation, from its phase (cycles) and its rotation.
LaneOscillator laneOscillator(double cycles, const Rotation& step);
