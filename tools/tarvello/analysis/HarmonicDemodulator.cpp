/*
 * Brings each channel down to a lower rate and multiplies it by a rotating phasor per harmonic,
 * adding up the products block by block. Both push() and finish() leave decimated samples in
 * decimated_, which consume() empties into the accumulators. A block may span several pushes,
 * because the phase, the sample count and the place in the block carry over between calls. Only
 * full blocks reach blocks_ and powers_, so a shorter remainder at the end of the file is not
 * stored.
 */
#include "tools/tarvello/analysis/HarmonicDemodulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace
{
// Two periods put the nulls of a block's response half a fundamental apart: at 50 Hz a block lasts
// 40 ms, its nulls lie every 25 Hz, and the other harmonics fall on every second one.
constexpr int periodsPerBlock = 2;
}

HarmonicDemodulator::HarmonicDemodulator(int channels, int sampleRate, const HumTrack& track,
                                         const std::vector<int>& numbers)
    : track_(track), numbers_(numbers), channels_(channels)
{
    for (int c = 0; c < channels; ++c)
        decimators_.emplace_back(sampleRate);
    rate_ = decimators_.front().outputRate();
    double sum = 0.0;
    for (const double f : track.fundamental)
        sum += f;
    // One length serves the whole file, from the mean over all the track's points; 50 Hz stands in
    // for a track without points.
    const double fundamental =
        track.fundamental.empty() ? 50.0 : sum / static_cast<double>(track.fundamental.size());
    blockLength_ = std::max<int64_t>(1, std::llround(periodsPerBlock * rate_ / fundamental));
    decimated_.resize(static_cast<std::size_t>(channels));
    re_.resize(numbers.size());
    im_.resize(numbers.size());
    stepRe_.resize(numbers.size());
    stepIm_.resize(numbers.size());
    // Channel by channel, harmonics side by side: harmonic h of channel c is at c x harmonics + h,
    // the column order of blocks_ too.
    accRe_.resize(static_cast<std::size_t>(channels) * numbers.size());
    accIm_.resize(accRe_.size());
    energy_.resize(static_cast<std::size_t>(channels));
}

void HarmonicDemodulator::push(const float* interleaved, int64_t frames)
{
    for (int c = 0; c < channels_; ++c)
        decimators_[static_cast<std::size_t>(c)].push(
            interleaved + c, static_cast<std::size_t>(frames), static_cast<std::size_t>(channels_),
            decimated_[static_cast<std::size_t>(c)]);
    consume();
}

void HarmonicDemodulator::finish()
{
    for (int c = 0; c < channels_; ++c)
        decimators_[static_cast<std::size_t>(c)].finish(decimated_[static_cast<std::size_t>(c)]);
    consume();
}

void HarmonicDemodulator::startBlock()
{
    // The phase at the block's start, exactly; within it the rotation of its middle.
    const double t = static_cast<double>(sample_) / rate_;
    // Where the frequency drifts evenly, its value mid-block is also its mean, so the phase
    // carried to the next block stays right.
    const double f = track_.fundamentalAt(t + 0.5 * blockSeconds());
    const double step = -2.0 * std::numbers::pi * f / rate_;
    for (std::size_t h = 0; h < numbers_.size(); ++h)
    {
        // Restarting each phasor from the double phase_ keeps the float rounding of the recurrence
        // within one block.
        const double angle =
            std::fmod(static_cast<double>(numbers_[h]) * phase_, 2.0 * std::numbers::pi);
        re_[h] = static_cast<float>(std::cos(-angle));
        im_[h] = static_cast<float>(std::sin(-angle));
        stepRe_[h] = static_cast<float>(std::cos(numbers_[h] * step));
        stepIm_[h] = static_cast<float>(std::sin(numbers_[h] * step));
    }
    std::fill(accRe_.begin(), accRe_.end(), 0.0f);
    std::fill(accIm_.begin(), accIm_.end(), 0.0f);
    blockPhaseStep_ = -step;
}

void HarmonicDemodulator::consume()
{
    const std::size_t available = decimated_.front().size();
    const std::size_t harmonics = numbers_.size();
    for (std::size_t i = 0; i < available; ++i)
    {
        if (inBlock_ == 0)
            startBlock();
        for (int c = 0; c < channels_; ++c)
        {
            const float x = decimated_[static_cast<std::size_t>(c)][i];
            energy_[static_cast<std::size_t>(c)] += static_cast<double>(x) * x;
            float* accRe = accRe_.data() + static_cast<std::size_t>(c) * harmonics;
            float* accIm = accIm_.data() + static_cast<std::size_t>(c) * harmonics;
            for (std::size_t h = 0; h < harmonics; ++h)
            {
                accRe[h] += x * re_[h];
                accIm[h] += x * im_[h];
            }
        }
        // Advance every harmonic's phasor by its rotation per sample, side by side.
        for (std::size_t h = 0; h < harmonics; ++h)
        {
            // Held aside because the next line still needs the old re_[h].
            const float re = re_[h] * stepRe_[h] - im_[h] * stepIm_[h];
            im_[h] = re_[h] * stepIm_[h] + im_[h] * stepRe_[h];
            re_[h] = re;
        }
        phase_ += blockPhaseStep_;
        ++sample_;
        if (++inBlock_ == blockLength_)
        {
            std::vector<Complex> sums(accRe_.size());
            for (std::size_t j = 0; j < sums.size(); ++j)
                sums[j] = Complex(accRe_[j], accIm_[j]);
            blocks_.push_back(std::move(sums));
            std::vector<double> power(energy_.size());
            for (std::size_t c = 0; c < power.size(); ++c)
                power[c] = energy_[c] / static_cast<double>(blockLength_);
            // Never negative, which tells a real block from those of pad(), marked -1.
            powers_.push_back(std::move(power));
            std::fill(energy_.begin(), energy_.end(), 0.0);
            inBlock_ = 0;
            // Taking off whole turns leaves every integer harmonic's angle unchanged and keeps
            // phase_ small enough to stay precise.
            phase_ = std::fmod(phase_, 2.0 * std::numbers::pi * 1e6);
        }
    }
    for (auto& channel : decimated_)
        channel.clear();
}
