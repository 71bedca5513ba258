/*
 * Turns interleaved samples into per-window harmonic amplitudes without keeping the samples. add()
 * fills one planar block; once it is full, analyseBlock() reduces it to a few sums per harmonic
 * and channel, files them in a ring, and calls fitWindow() for each window length that ends on
 * that block. fitWindow() combines the stored sums with that length's weights and appends the
 * result to its series. Blocks must therefore arrive in file order, and blocks_ ties together the
 * phase, the ring slot and the window starts.
 */
#include "tools/tarvello/engine/WindowFits.h"

#include "dsp/SampleLimit.h"

WindowFits::WindowFits(const HarmonicPhase& phase, const FitGeometry& geometry, int channels,
                       OscillatorKernels kernels)
    : phase_(phase), geometry_(geometry), channels_(channels), kernels_(kernels),
      block_(static_cast<std::size_t>(channels),
             std::vector<double>(static_cast<std::size_t>(geometry.blockFrames))),
      ramp_(static_cast<std::size_t>(geometry.blockFrames)),
      oscillators_(static_cast<std::size_t>(phase.harmonics())),
      ringBlocks_(geometry.lengths.back().blocks)
{
    // Frame centres, so the ramp averages exactly 0.5 over a block: with 4 frames it is 0.125,
    // 0.375, 0.625, 0.875.
    for (int n = 0; n < geometry.blockFrames; ++n)
        ramp_[n] = (n + 0.5) / geometry.blockFrames;
    ring_.resize(static_cast<std::size_t>(ringBlocks_) * 4 * channels * phase.harmonics());
    moments_.resize(static_cast<std::size_t>(channels * phase.harmonics()));
    sumsRe_.resize(moments_.size());
    sumsIm_.resize(moments_.size());
    for (const WindowLength& length : geometry.lengths)
    {
        weights_.push_back(FitGeometry::weights(length.blocks));
        // The sum of the window's weights over all its frames. Because the ramp averages 0.5, a
        // block whose ends weigh w0 and w1 adds exactly blockFrames * (w0 + w1) / 2.
        double norm = 0.0;
        for (int j = 0; j < length.blocks; ++j)
            norm += 0.5 * (weights_.back()[j] + weights_.back()[j + 1]) * geometry.blockFrames;
        norms_.push_back(norm);
        series_.push_back({channels, phase.harmonics(), {}});
    }
}

void WindowFits::add(const float* interleaved, int64_t frames)
{
    for (int64_t i = 0; i < frames; ++i)
    {
        for (int c = 0; c < channels_; ++c)
        {
            // One sample far beyond any audio would outweigh every window it falls in.
            const float sample = interleaved[i * channels_ + c];
            block_[c][filled_] = isAudioSample(sample) ? sample : 0.0f;
        }
        // A part-filled block carries over to the next call; frames left in it at the end of the
        // stream count in frames_ but enter no fit.
        if (++filled_ == geometry_.blockFrames)
        {
            analyseBlock();
            filled_ = 0;
        }
    }
    frames_ += frames;
}

void WindowFits::analyseBlock()
{
    // blocks_ still counts the earlier blocks here, which makes it this block's index; it goes up
    // only after the ring is written.
    const int64_t start = blocks_ * geometry_.blockFrames;
    const int64_t end = start + geometry_.blockFrames;
    phase_.oscillators(start, end, start, nullptr, nullptr, oscillators_.data());
    // With one channel both entries point at the same block.
    const double* channels[2] = {block_[0].data(), block_[channels_ - 1].data()};
    const std::size_t perBlock = static_cast<std::size_t>(channels_) * phase_.harmonics();
    kernels_.demodulate(oscillators_.data(), phase_.harmonics(), channels, channels_, ramp_.data(),
                        geometry_.blockFrames / oscillatorLanes, moments_.data());
    // Into the ring as four planes (the sums, their imaginary parts, the ramp sums), which
    // the window sums run through as plain arrays.
    double* plane = ring_.data() + (blocks_ % ringBlocks_) * 4 * perBlock;
    for (std::size_t i = 0; i < perBlock; ++i)
    {
        plane[i] = moments_[i].re;
        plane[perBlock + i] = moments_[i].im;
        plane[2 * perBlock + i] = moments_[i].rampRe;
        plane[3 * perBlock + i] = moments_[i].rampIm;
    }
    ++blocks_;
    for (int l = 0; l < static_cast<int>(geometry_.lengths.size()); ++l)
    {
        const WindowLength& length = geometry_.lengths[l];
        // With 8 blocks and a hop of 4, windows are fitted once 8 blocks are in (first = 0) and
        // again at 12 (first = 4); at 10, first = 2 is no multiple of the hop.
        const int64_t first = blocks_ - length.blocks;
        if (first >= 0 && first % length.hop == 0)
            fitWindow(l, first);
    }
}

void WindowFits::fitWindow(int lengthIndex, int64_t firstBlock)
{
    // A weight linear across each block, between the window's values at the block's ends:
    // w0 * sum + (w1 - w0) * ramp sum.
    const std::vector<double>& w = weights_[lengthIndex];
    const std::size_t perBlock = moments_.size();
    std::fill(sumsRe_.begin(), sumsRe_.end(), 0.0);
    std::fill(sumsIm_.begin(), sumsIm_.end(), 0.0);
    for (std::size_t j = 0; j + 1 < w.size(); ++j)
    {
        // The window ends at the newest block, so its blocks are still held as long as it is no
        // longer than the ring. In a ring of 8, blocks 4 to 11 lie in slots 4 to 7, then 0 to 3.
        const double* re = ring_.data() + ((firstBlock + j) % ringBlocks_) * 4 * perBlock;
        const double* im = re + perBlock;
        const double* rampRe = im + perBlock;
        const double* rampIm = rampRe + perBlock;
        const double w0 = w[j];
        const double slope = w[j + 1] - w[j];
        for (std::size_t i = 0; i < perBlock; ++i)
        {
            sumsRe_[i] += w0 * re[i] + slope * rampRe[i];
            sumsIm_[i] += w0 * im[i] + slope * rampIm[i];
        }
    }
    FitSeries& series = series_[lengthIndex];
    // A real signal Re(fit * phasor) has half its amplitude at the phasor and half at the
    // conjugate, so the weighted mean is doubled.
    const double scale = 2.0 / norms_[lengthIndex];
    // Moments are harmonic-major; fits are channel-major.
    const int harmonics = phase_.harmonics();
    // Values are only appended, so this order has to match FitSeries::fit(): with 2 channels and 3
    // harmonics, fit(1, 1, 2) reads index (1 * 2 + 1) * 3 + 2 = 11, the last value of the second
    // window.
    for (int c = 0; c < channels_; ++c)
        for (int h = 0; h < harmonics; ++h)
        {
            const std::complex<double> value(scale * sumsRe_[h * channels_ + c],
                                             scale * sumsIm_[h * channels_ + c]);
            series.values.emplace_back(static_cast<float>(value.real()),
                                       static_cast<float>(value.imag()));
        }
}
