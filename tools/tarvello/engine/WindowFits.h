#pragma once
// The analysis pass: every harmonic's complex amplitude in every channel, fitted by weighted
// least squares over overlapping Kaiser windows of each length of the geometry. The audio goes
// through once, block by block; only the block sums of the longest window are held, and the
// fits themselves (a few kilobytes per second of audio), never the audio.

#include "tools/tarvello/engine/FitGeometry.h"
#include "tools/tarvello/engine/HarmonicPhase.h"
#include "tools/tarvello/engine/OscillatorPath.h"

#include <complex>
#include <cstdint>
#include <vector>

// The fits of one window length: fit(w, c, h) is harmonic h's amplitude in channel c over
// window w, so that the channel holds Re(fit * phasor) of it.
struct FitSeries
{
    int channels = 0;
    int harmonics = 0;
    std::vector<std::complex<float>> values;

    std::size_t windows() const
    {
        return values.size() / static_cast<std::size_t>(channels * harmonics);
    }
    std::complex<float> fit(std::size_t w, int c, int h) const
    {
        return values[(w * channels + c) * harmonics + h];
    }
};

class WindowFits
{
public:
    WindowFits(const HarmonicPhase& phase, const FitGeometry& geometry, int channels,
               OscillatorKernels kernels);

    // The next `frames` interleaved frames of the file.
    void add(const float* interleaved, int64_t frames);

    int64_t frames() const { return frames_; }
    const std::vector<FitSeries>& series() const { return series_; }

private:
    void analyseBlock();
    void fitWindow(int lengthIndex, int64_t firstBlock);

    const HarmonicPhase& phase_;
    const FitGeometry& geometry_;
    int channels_;
    OscillatorKernels kernels_;
    int64_t frames_ = 0;
    int64_t blocks_ = 0;
    int filled_ = 0; // frames in the current block
    std::vector<std::vector<double>> block_;
    std::vector<double> ramp_;
    std::vector<LaneOscillator> oscillators_;
    std::vector<BlockMoments> moments_; // the current block's
    std::vector<double> ring_;          // the last ringBlocks_ blocks' moments, in planes
    int ringBlocks_;
    std::vector<std::vector<double>> weights_;
    std::vector<double> norms_;
    std::vector<FitSeries> series_;
    std::vector<double> sumsRe_, sumsIm_;
};
