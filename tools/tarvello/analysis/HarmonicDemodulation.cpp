#include "tools/tarvello/analysis/HarmonicDemodulation.h"

#include "tools/tarvello/analysis/Decimator.h"
#include "tools/tarvello/analysis/HumTrack.h"
#include "tools/tarvello/analysis/SampleSource.h"
#include "tools/tarvello/analysis/TrackCycles.h"

#include <cmath>
#include <deque>
#include <limits>
#include <numbers>

namespace
{
constexpr double turn = 2.0 * std::numbers::pi;

constexpr double leastFreedom = 0.1; // of a window's weight that lies outside any one block

// The Hann windows that blocks are still arriving for, and the blocks they span.
class WindowSums
{
public:
    WindowSums(std::size_t components, std::size_t channels, HarmonicWindows& out)
        : components_(components), channels_(channels), out_(out)
    {
    }

    // One block value per component and the block's power in each channel, the block centred
    // at `seconds`.
    void add(double seconds, const std::complex<double>* values, const double* powers)
    {
        while (HarmonicWindows::centreSeconds(closed_) + halfSpan <= seconds)
            close();
        blocks_.push_back({seconds, std::vector<std::complex<double>>(values, values + components_),
                           std::vector<double>(powers, powers + channels_)});
    }

    // Closes every window up to the one centred at or before `seconds`.
    void finish(double seconds)
    {
        while (HarmonicWindows::centreSeconds(closed_) <= seconds)
            close();
    }

private:
    static constexpr double halfSpan = 0.5 * HarmonicWindows::spanSeconds;

    struct Block
    {
        double seconds;
        std::vector<std::complex<double>> values; // per component
        std::vector<double> powers;               // per channel
    };

    // Within a window a block weighs its Hann weight over its power: the hum keeps its level,
    // so the programme's pauses carry the measurement. The mean's variance comes from the
    // blocks' scatter about it, each block's share of it made good for the pull that block
    // had on the mean, so that a window that rests on one quiet block claims no precision.
    void close()
    {
        const double centre = HarmonicWindows::centreSeconds(closed_);
        std::vector<double> weights;
        for (std::size_t j = 0; j < components_; ++j)
        {
            weights.clear();
            double total = 0.0, moment = 0.0;
            std::complex<double> sum = 0.0;
            for (const Block& block : blocks_)
            {
                const double offset = block.seconds - centre;
                double weight = 0.0;
                if (std::fabs(offset) < halfSpan)
                {
                    const double c = std::cos(0.5 * std::numbers::pi * offset / halfSpan);
                    weight = c * c / (block.powers[j % channels_] + 1e-30);
                }
                weights.push_back(weight);
                total += weight;
                moment += weight * offset;
                sum += weight * block.values[j];
            }
            if (j < channels_)
                out_.lean.push_back(total > 0.0 ? static_cast<float>(moment / total) : 0.0f);
            if (total <= 0.0)
            {
                out_.mean.emplace_back(0.0f, 0.0f);
                out_.variance.push_back(std::numeric_limits<float>::infinity());
                continue;
            }
            const std::complex<double> mean = sum / total;
            double variance = 0.0;
            for (std::size_t b = 0; b < blocks_.size(); ++b)
            {
                const double share = weights[b] / total;
                const double freedom = std::max(leastFreedom, 1.0 - share);
                variance +=
                    share * share * std::norm(blocks_[b].values[j] - mean) / (freedom * freedom);
            }
            out_.mean.emplace_back(static_cast<float>(mean.real()),
                                   static_cast<float>(mean.imag()));
            out_.variance.push_back(static_cast<float>(variance));
        }
        ++closed_;
        const double keepFrom = HarmonicWindows::centreSeconds(closed_) - halfSpan;
        while (!blocks_.empty() && blocks_.front().seconds <= keepFrom)
            blocks_.pop_front();
    }

    std::size_t components_;
    std::size_t channels_;
    HarmonicWindows& out_;
    std::deque<Block> blocks_; // those the windows from closed_ on may span
    std::size_t closed_ = 0;
};

double meanFundamental(const HumTrack& track)
{
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t p = 0; p < track.points(); ++p)
        if (track.present[p])
        {
            sum += track.fundamental[p];
            ++count;
        }
    return count ? sum / static_cast<double>(count) : track.fundamental.front();
}

// Turns every harmonic of every channel down along the track's phase, a period at a time.
class Demodulator
{
public:
    Demodulator(const HumTrack& track, HarmonicWindows& out, double rate)
        : track_(track), cycles_(track), out_(out), rate_(rate),
          period_(std::max<std::size_t>(
              2, static_cast<std::size_t>(std::lround(rate / meanFundamental(track))))),
          carry_(out.components()), blocks_(out.components()), phaseRe_(period_), phaseIm_(period_),
          powers_(static_cast<std::size_t>(out.channels)),
          powerCarry_(static_cast<std::size_t>(out.channels)),
          sums_(out.components(), static_cast<std::size_t>(out.channels), out)
    {
    }

    // Every period that the channels' pending samples complete.
    void run(std::vector<std::vector<float>>& pending)
    {
        std::size_t used = 0;
        while (pending.front().size() - used >= period_)
        {
            runPeriod(pending, used);
            used += period_;
        }
        for (auto& channel : pending)
            channel.erase(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(used));
    }

    void finish(double seconds) { sums_.finish(seconds); }

private:
    void runPeriod(const std::vector<std::vector<float>>& pending, std::size_t from)
    {
        const double length = static_cast<double>(period_);
        const double startSample = static_cast<double>(periods_) * length;
        const double start = startSample / rate_;
        const double frequency = track_.fundamentalAt((startSample + 0.5 * (length - 1.0)) / rate_);
        const double cycles = cycles_.at(start);
        const auto channels = static_cast<std::size_t>(out_.channels);
        for (std::size_t c = 0; c < channels; ++c)
        {
            const float* x = pending[c].data() + from;
            double flat = 0.0, ramp = 0.0;
            for (std::size_t d = 0; d < period_; ++d)
            {
                const double square = static_cast<double>(x[d]) * x[d];
                flat += square;
                ramp += square * static_cast<double>(d);
            }
            powers_[c] = (flat - ramp / length + powerCarry_[c]) / length;
            powerCarry_[c] = ramp / length;
        }
        for (std::size_t h = 0; h < out_.harmonics.size(); ++h)
        {
            const double k = out_.harmonics[h];
            double phase = k * cycles;
            phase -= std::floor(phase);
            double re = std::cos(turn * phase), im = -std::sin(turn * phase);
            const double stepRe = std::cos(turn * k * frequency / rate_);
            const double stepIm = -std::sin(turn * k * frequency / rate_);
            for (std::size_t d = 0; d < period_; ++d)
            {
                phaseRe_[d] = re;
                phaseIm_[d] = im;
                const double nextRe = re * stepRe - im * stepIm;
                im = re * stepIm + im * stepRe;
                re = nextRe;
            }
            for (std::size_t c = 0; c < channels; ++c)
            {
                const float* x = pending[c].data() + from;
                double flatRe = 0.0, flatIm = 0.0, rampRe = 0.0, rampIm = 0.0;
                for (std::size_t d = 0; d < period_; ++d)
                {
                    const double xr = x[d] * phaseRe_[d];
                    const double xi = x[d] * phaseIm_[d];
                    flatRe += xr;
                    flatIm += xi;
                    rampRe += xr * static_cast<double>(d);
                    rampIm += xi * static_cast<double>(d);
                }
                // Under the triangles: 1 - d/L towards this block, d/L towards the next.
                const std::complex<double> rising(rampRe / length, rampIm / length);
                const std::complex<double> falling = std::complex<double>(flatRe, flatIm) - rising;
                const std::size_t j = h * channels + c;
                blocks_[j] = (2.0 / length) * (falling + carry_[j]);
                carry_[j] = rising;
            }
        }
        // The first block would reach before the file's start.
        if (periods_ > 0)
            sums_.add(start, blocks_.data(), powers_.data());
        ++periods_;
    }

    const HumTrack& track_;
    TrackCycles cycles_;
    HarmonicWindows& out_;
    double rate_;
    std::size_t period_; // samples in a block's hop, about one period of the fundamental
    std::vector<std::complex<double>> carry_; // the rising half of each component's next block
    std::vector<std::complex<double>> blocks_;
    std::vector<double> phaseRe_, phaseIm_; // e^{-i 2 pi k cycles} over a period
    std::vector<double> powers_;            // each channel's mean square over the block
    std::vector<double> powerCarry_;        // its rising half for the next block
    WindowSums sums_;
    int64_t periods_ = 0;
};
} // namespace

HarmonicWindows HarmonicWindows::measure(SampleSource& source, const HumTrack& track,
                                         std::vector<int> harmonics)
{
    HarmonicWindows out;
    out.channels = source.channels();
    out.harmonics = std::move(harmonics);
    const auto channels = static_cast<std::size_t>(out.channels);
    std::vector<Decimator> decimators;
    for (std::size_t c = 0; c < channels; ++c)
        decimators.emplace_back(source.sampleRate());
    Demodulator demodulator(track, out, decimators.front().outputRate());

    source.seek(0);
    constexpr int64_t blockFrames = 16384;
    std::vector<float> block(static_cast<std::size_t>(blockFrames) * channels);
    std::vector<std::vector<float>> pending(channels);
    while (const int64_t got = source.read(block.data(), blockFrames))
    {
        for (std::size_t c = 0; c < channels; ++c)
            decimators[c].push(block.data() + c, static_cast<std::size_t>(got), channels,
                               pending[c]);
        demodulator.run(pending);
    }
    demodulator.finish(static_cast<double>(source.frames()) / source.sampleRate());
    return out;
}
