/*
 * Turns the fundamental's cycle count into one eight-lane oscillator per harmonic. The count is
 * read at a block's two ends only, and each harmonic scales that chord by its ratio into a
 * starting phase and an advance per frame. The advance becomes a cached rotation, from which the
 * lanes are filled by multiplication instead of a sine and cosine for each.
 */
#include "tools/tarvello/engine/HarmonicPhase.h"

#include <cmath>
#include <numbers>

// The size is read from ratios_, not the moved-from parameter, so ratios_ must stay declared
// before rotations_.
HarmonicPhase::HarmonicPhase(const HumTrack& track, std::vector<double> ratios)
    : ratios_(std::move(ratios)), rotations_(ratios_.size(), Rotation::of(0.0)), cycles_(track),
      sampleRate_(static_cast<double>(track.sampleRate))
{
}

double HarmonicPhase::fundamentalCycles(int64_t frame) const
{
    return cycles_.at(static_cast<double>(frame) / sampleRate_);
}

void HarmonicPhase::oscillators(int64_t blockStart, int64_t blockEnd, int64_t frame,
                                const double* offsets, const double* offsetSteps,
                                LaneOscillator* out) const
{
    const double start = fundamentalCycles(blockStart);
    // The block must not be empty, or this divides by zero.
    const double perFrame =
        (fundamentalCycles(blockEnd) - start) / static_cast<double>(blockEnd - blockStart);
    const double into = static_cast<double>(frame - blockStart);
    for (int h = 0; h < harmonics(); ++h)
    {
        // Whole cycles go first, so the phase keeps its precision for files of hours.
        const double cycles = ratios_[h] * start;
        double phase = (cycles - std::floor(cycles)) + ratios_[h] * perFrame * into;
        double step = ratios_[h] * perFrame;
        if (offsets)
            phase += offsets[h];
        if (offsetSteps)
            step += offsetSteps[h];
        // A steady fundamental turns every block alike: its rotation is kept.
        if (step != rotations_[h].cyclesPerFrame)
            rotations_[h] = Rotation::of(step);
        out[h] = laneOscillator(phase, rotations_[h]);
    }
}

Rotation Rotation::of(double cyclesPerFrame)
{
    constexpr double turn = 2.0 * std::numbers::pi;
    Rotation rotation{cyclesPerFrame, std::cos(turn * cyclesPerFrame),
                      std::sin(turn * cyclesPerFrame), 0.0, 0.0};
    // Over eight frames: the rotation over a frame squared three times.
    double re = rotation.re, im = rotation.im;
    // Squaring a unit phasor doubles its angle, so three passes go from one frame to 2, 4 and 8.
    for (int i = 0; i < 3; ++i)
    {
        const double squaredRe = re * re - im * im;
        im = 2.0 * re * im;
        re = squaredRe;
    }
    rotation.eightRe = re;
    rotation.eightIm = im;
    return rotation;
}

LaneOscillator laneOscillator(double cycles, const Rotation& step)
{
    constexpr double turn = 2.0 * std::numbers::pi;
    LaneOscillator lanes;
    // Taking the floor also wraps negative phases: -0.25 cycles becomes 0.75.
    const double phase = turn * (cycles - std::floor(cycles));
    lanes.re[0] = std::cos(phase);
    lanes.im[0] = std::sin(phase);
    for (int i = 1; i < oscillatorLanes; ++i)
    {
        lanes.re[i] = lanes.re[i - 1] * step.re - lanes.im[i - 1] * step.im;
        lanes.im[i] = lanes.re[i - 1] * step.im + lanes.im[i - 1] * step.re;
    }
    // Lane i starts i frames in, so a step of eight frames fits only while oscillatorLanes is
    // eight.
    lanes.stepRe = step.eightRe;
    lanes.stepIm = step.eightIm;
    return lanes;
}
