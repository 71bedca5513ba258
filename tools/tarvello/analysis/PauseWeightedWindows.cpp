/*
 * Turns streamed samples into one weighted power spectrum per point and hands each to a callback.
 * append() stores samples, then weighs the blocks that have become complete, then makes the
 * windows whose block weights are all there. finish() repeats the last two steps without waiting
 * for more input, so it must come last. Sample and block numbers count from the start of the
 * stream, while the sample buffers begin at base_, which moves forward as windows are done.
 */
#include "tools/tarvello/analysis/PauseWeightedWindows.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double quietest = 1e-14; // mean square: digital silence does not weigh without bound

// The smallest power of two, from 1024 up, that is at least 1.25 times the window: 4000 samples
// need 5000 and get 8192. The rest is zero padding, which sets the bins closer together.
std::size_t fftSizeFor(int64_t length)
{
    std::size_t size = 1024;
    while (static_cast<double>(size) < 1.25 * static_cast<double>(length))
        size *= 2;
    return size;
}
} // namespace

// half_ must stay declared before fft_ in the class, since the transform's size is computed from
// it.
PauseWeightedWindows::PauseWeightedWindows(int channels, double rate, double hopSeconds, Sink sink)
    : rate_(rate), hop_(hopSeconds), half_(std::llround(0.5 * spanSeconds * rate)),
      block_(std::max<int64_t>(1, std::llround(rate / blocksPerSecond))),
      channels_(static_cast<std::size_t>(channels)), fft_(fftSizeFor(2 * half_)),
      sink_(std::move(sink))
{
    // The half-sample offset keeps the taper symmetric and its ends above zero, so even a single
    // sample gives a block a nonzero weight sum.
    blockTaper_.resize(static_cast<std::size_t>(2 * block_));
    for (std::size_t i = 0; i < blockTaper_.size(); ++i)
        blockTaper_[i] = static_cast<float>(
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) /
                                 static_cast<double>(blockTaper_.size())));
    taper_.resize(static_cast<std::size_t>(2 * half_));
    for (std::size_t i = 0; i < taper_.size(); ++i)
        taper_[i] = static_cast<float>(
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) /
                                 static_cast<double>(taper_.size())));
}

// Points sit at 0, hop, 2 hop and so on up to the end: 10 s at a hop of 2 s give 6. No samples
// still give one point.
std::size_t PauseWeightedWindows::points(int64_t samples) const
{
    return static_cast<std::size_t>(std::floor(static_cast<double>(samples) / rate_ / hop_)) + 1;
}

double PauseWeightedWindows::centreSeconds(std::size_t point) const
{
    const int64_t centre = std::llround(static_cast<double>(point) * hop_ * rate_);
    // Comes to centre - 0.5 samples, as an even-length window is centred between two samples.
    return (static_cast<double>(centre - half_) + centreSample()) / rate_;
}

void PauseWeightedWindows::append(const std::vector<std::vector<float>>& channels,
                                  std::size_t count)
{
    for (std::size_t c = 0; c < channels_.size(); ++c)
    {
        Channel& channel = channels_[c];
        const std::vector<float>& in = channels[c];
        channel.samples.insert(channel.samples.end(), in.begin(),
                               in.begin() + static_cast<std::ptrdiff_t>(count));
    }
    received_ += static_cast<int64_t>(count);
    addBlockWeights(false);
    makeReady(false);
}

void PauseWeightedWindows::finish()
{
    addBlockWeights(true);
    makeReady(true);
}

void PauseWeightedWindows::addBlockWeights(bool atEnd)
{
    // A block's power is measured over twice its length under a Hann window, centred on it:
    // a tone's power then does not ripple from block to block, which would put sidebands
    // beside its line.
    for (Channel& channel : channels_)
        for (;;)
        {
            const auto block = static_cast<int64_t>(channel.blockWeight.size());
            const int64_t from = block * block_ - block_ / 2;
            const int64_t to = from + 2 * block_;
            // With block_ = 100 and 250 samples, blocks 0 and 1 (ending at 150 and 250) are ready;
            // block 2 would need 350. At the end, each block that has begun is measured on the
            // samples there are, and dividing by `weights` makes up for the missing part.
            if (atEnd ? block * block_ >= received_ : to > received_)
                break;
            double sum = 0.0;
            double weights = 0.0;
            for (int64_t n = std::max<int64_t>(from, 0); n < std::min(to, received_); ++n)
            {
                const double w = blockTaper_[static_cast<std::size_t>(n - from)];
                const double x = channel.samples[static_cast<std::size_t>(n - base_)];
                sum += w * x * x;
                weights += w;
            }
            channel.blockWeight.push_back(static_cast<float>(1.0 / (sum / weights + quietest)));
        }
}

void PauseWeightedWindows::sampleWeights(const Channel& channel, int64_t start)
{
    // The weight of a block is the least of its own and its neighbours', so that it has
    // fallen before a loud block begins; between block centres it changes linearly.
    const auto blocks = static_cast<int64_t>(channel.blockWeight.size());
    // One block more on either side, because interpolation reaches the neighbouring centres.
    // Numbers outside the input, such as -1, take the nearest block's weight.
    const int64_t first = std::max<int64_t>(0, start) / block_ - 1;
    const int64_t last = std::min(start + 2 * half_, received_) / block_ + 1;
    guarded_.resize(static_cast<std::size_t>(last - first + 1));
    for (int64_t b = first; b <= last; ++b)
    {
        const int64_t at = std::clamp<int64_t>(b, 0, blocks - 1);
        float w = channel.blockWeight[static_cast<std::size_t>(at)];
        if (at > 0)
            w = std::min(w, channel.blockWeight[static_cast<std::size_t>(at - 1)]);
        if (at + 1 < blocks)
            w = std::min(w, channel.blockWeight[static_cast<std::size_t>(at + 1)]);
        // Weights 100, 100, 1, 100 become 100, 1, 1, 1.
        guarded_[static_cast<std::size_t>(b - first)] = w;
    }
    const double perSample = 1.0 / static_cast<double>(block_);
    for (int64_t i = 0; i < 2 * half_; ++i)
    {
        const int64_t n = start + i;
        if (n < 0 || n >= received_)
        {
            weights_[static_cast<std::size_t>(i)] = 0.0;
            continue;
        }
        // Position in blocks, whole at block centres: with block_ = 100, sample 149 gives 0.995
        // and sample 150 gives 1.005.
        const double position = (static_cast<double>(n) + 0.5) * perSample - 0.5;
        const auto below = static_cast<int64_t>(std::floor(position));
        const double fraction = position - static_cast<double>(below);
        const std::size_t g = static_cast<std::size_t>(std::max(below, first) - first);
        weights_[static_cast<std::size_t>(i)] =
            taper_[static_cast<std::size_t>(i)] *
            ((1.0 - fraction) * guarded_[g] + fraction * guarded_[g + 1]);
    }
}

void PauseWeightedWindows::makeReady(bool atEnd)
{
    // A window needs the weights of the block after its end and of the one after that.
    const int64_t margin = half_ + 4 * block_;
    const std::size_t total = points(received_);
    while (nextPoint_ < total)
    {
        // Rounded from the point's number rather than summed hop by hop, so rounding errors do not
        // add up.
        const int64_t centre = std::llround(static_cast<double>(nextPoint_) * hop_ * rate_);
        if (!atEnd && centre + margin > received_)
            break;
        makePoint(nextPoint_++);
    }
    // Keep what the next window needs.
    const int64_t nextStart =
        std::llround(static_cast<double>(nextPoint_) * hop_ * rate_) - half_ - 3 * block_;
    const int64_t drop = std::clamp<int64_t>(nextStart - base_, 0, received_ - base_);
    if (drop > 0)
    {
        for (Channel& channel : channels_)
            channel.samples.erase(channel.samples.begin(),
                                  channel.samples.begin() + static_cast<std::ptrdiff_t>(drop));
        // Must move with the erase, so that sample n stays at index n - base_. Block weights are
        // kept whole, as their index is the block number.
        base_ += drop;
    }
}

void PauseWeightedWindows::makePoint(std::size_t point)
{
    const int64_t centre = std::llround(static_cast<double>(point) * hop_ * rate_);
    const int64_t start = centre - half_;
    const std::size_t bins = fft_.size() / 2 + 1;
    power_.assign(bins, 0.0f);
    weights_.resize(taper_.size());
    for (std::size_t c = 0; c < channels_.size(); ++c)
    {
        const Channel& channel = channels_[c];
        // Without input there are no blocks to weigh; the point is still delivered, with zero
        // power.
        if (channel.blockWeight.empty())
            continue;
        sampleWeights(channel, start);
        double weightSum = 0.0;
        for (const double w : weights_)
            weightSum += w;
        if (weightSum <= 0.0)
            continue;
        // Scaled so that a sine of amplitude A reads |X| = A at its frequency.
        float* in = fft_.input();
        // The loop below skips positions outside the input and the padding, which would otherwise
        // keep old values.
        std::fill(in, in + fft_.size(), 0.0f);
        const double scale = 2.0 / weightSum;
        for (int64_t i = std::max<int64_t>(0, -start); i < 2 * half_ && start + i < received_; ++i)
            in[i] =
                static_cast<float>(scale * weights_[static_cast<std::size_t>(i)] *
                                   channel.samples[static_cast<std::size_t>(start + i - base_)]);
        fft_.run();
        const std::complex<float>* out = fft_.output();
        if (channelSink_)
            channelSink_(point, static_cast<int>(c), out);
        const auto share = static_cast<float>(1.0 / static_cast<double>(channels_.size()));
        for (std::size_t b = 0; b < bins; ++b)
            power_[b] += share * std::norm(out[b]);
    }
    // power_ is reused for the next point, so a sink that needs the values later must copy them.
    sink_(point, power_);
}
