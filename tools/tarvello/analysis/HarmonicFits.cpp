#include "tools/tarvello/analysis/HarmonicFits.h"

#include "tools/tarvello/analysis/CombScore.h"
#include "tools/tarvello/analysis/Decimator.h"
#include "tools/tarvello/analysis/ProgressReport.h"
#include "tools/tarvello/analysis/SampleSource.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace
{
constexpr int blocksPerSecond = 25; // the demodulated harmonics are summed in blocks this long
constexpr double searchStep = 0.02; // Hz: the fit's frequency is refined on this grid
constexpr double neighbours[] = {-1.5, -1.25, -1.0, -0.75, 0.75, 1.0, 1.25, 1.5}; // Hz off
constexpr double confidence = 2.0;     // standard deviations for the bound
constexpr double quietest = 1e-14;     // mean square: digital silence does not weigh without bound
constexpr double sidebandReach = 10.0; // Hz to either side: the block sums reach 12.5 Hz
constexpr double sidebandClear = 1.1;  // x the power before: a difference beyond chance
constexpr double clearOfLine = 0.9;    // Hz: the line's own fit and its leak
// A Hann window's fits on a grid of its own resolution add up to 1.5 times the power.
constexpr double hannBinsPerPower = 1.5;

using Complex = std::complex<double>;

// One file's harmonics demodulated along the track: per channel and harmonic, the sums of
// x(t) e^{-i k phi(t)} over each block.
class Demodulator
{
public:
    Demodulator(int channels, int sampleRate, const HumTrack& track,
                const std::vector<int>& numbers)
        : track_(track), numbers_(numbers), channels_(channels)
    {
        for (int c = 0; c < channels; ++c)
            decimators_.emplace_back(sampleRate);
        rate_ = decimators_.front().outputRate();
        blockLength_ = std::max<int64_t>(1, std::llround(rate_ / blocksPerSecond));
        decimated_.resize(static_cast<std::size_t>(channels));
        re_.resize(numbers.size());
        im_.resize(numbers.size());
        stepRe_.resize(numbers.size());
        stepIm_.resize(numbers.size());
        accRe_.resize(static_cast<std::size_t>(channels) * numbers.size());
        accIm_.resize(accRe_.size());
        energy_.resize(static_cast<std::size_t>(channels));
    }

    void push(const float* interleaved, int64_t frames)
    {
        for (int c = 0; c < channels_; ++c)
            decimators_[static_cast<std::size_t>(c)].push(
                interleaved + c, static_cast<std::size_t>(frames),
                static_cast<std::size_t>(channels_), decimated_[static_cast<std::size_t>(c)]);
        consume();
    }
    void finish()
    {
        for (int c = 0; c < channels_; ++c)
            decimators_[static_cast<std::size_t>(c)].finish(
                decimated_[static_cast<std::size_t>(c)]);
        consume();
    }

    // Block sums so far: [block][channel x harmonic].
    const std::vector<std::vector<Complex>>& blocks() const { return blocks_; }
    // Each block's mean square: [block][channel].
    const std::vector<std::vector<double>>& powers() const { return powers_; }
    // Blocks of nothing before the start and after the end, so that the first and last
    // windows reach past them; they weigh nothing.
    void pad(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            blocks_.emplace_back(accRe_.size(), Complex(0.0, 0.0));
            powers_.emplace_back(static_cast<std::size_t>(channels_), -1.0);
        }
    }
    void dropTail(std::size_t count)
    {
        blocks_.resize(blocks_.size() - count);
        powers_.resize(powers_.size() - count);
    }
    void dropBlocks(std::size_t count)
    {
        blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(count));
        powers_.erase(powers_.begin(), powers_.begin() + static_cast<std::ptrdiff_t>(count));
    }
    int64_t blockLength() const { return blockLength_; }
    double blockSeconds() const { return static_cast<double>(blockLength_) / rate_; }

private:
    void startBlock()
    {
        // The phase at the block's start, exactly; within it the rotation of its middle.
        const double t = static_cast<double>(sample_) / rate_;
        const double f = track_.fundamentalAt(t + 0.5 * blockSeconds());
        const double step = -2.0 * std::numbers::pi * f / rate_;
        for (std::size_t h = 0; h < numbers_.size(); ++h)
        {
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

    void consume()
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
                powers_.push_back(std::move(power));
                std::fill(energy_.begin(), energy_.end(), 0.0);
                inBlock_ = 0;
                phase_ = std::fmod(phase_, 2.0 * std::numbers::pi * 1e6);
            }
        }
        for (auto& channel : decimated_)
            channel.clear();
    }

    const HumTrack& track_;
    std::vector<int> numbers_;
    int channels_;
    std::vector<Decimator> decimators_;
    double rate_ = 0.0;
    int64_t blockLength_ = 1;
    std::vector<std::vector<float>> decimated_;
    std::vector<float> re_, im_, stepRe_, stepIm_, accRe_, accIm_;
    std::vector<std::vector<Complex>> blocks_;
    std::vector<std::vector<double>> powers_;
    std::vector<double> energy_;
    double phase_ = 0.0; // of the fundamental, radians
    double blockPhaseStep_ = 0.0;
    int64_t sample_ = 0;
    int64_t inBlock_ = 0;
};

struct Totals
{
    double before = 0.0, beforeFloor = 0.0, after = 0.0, afterFloor = 0.0, afterFloorSquares = 0.0;
    double afterSidebands = 0.0;
    double mass = 0.0; // of the windows, each by how much of it lies in the file

    FitEstimate estimate() const
    {
        FitEstimate result;
        if (mass <= 0.0)
            return result;
        result.before = std::max(0.0, before - beforeFloor) / mass;
        result.beforeFloor = beforeFloor / mass;
        result.after = (after - afterFloor) / mass;
        // Each window's fit less its floor scatters by about the floor itself; windows that
        // overlap by half are not independent (twice the variance covers that).
        result.afterSpread =
            std::sqrt(2.0 * (1.0 + 1.0 / std::size(neighbours)) * afterFloorSquares) / mass;
        result.afterSidebands = afterSidebands / mass;
        return result;
    }
};

// The fit of one window's block sums at `offset` Hz from the track: mean-square power.
double fitPower(const std::vector<std::vector<Complex>>& blocks, std::size_t column,
                const std::vector<double>& taper, double blockSeconds, double samplesPerBlock,
                double offset)
{
    Complex sum = 0.0;
    double weight = 0.0;
    const double middle = 0.5 * static_cast<double>(taper.size());
    const double turn = -2.0 * std::numbers::pi * offset * blockSeconds;
    Complex rotation = std::polar(1.0, turn * (0.5 - middle));
    const Complex step = std::polar(1.0, turn);
    for (std::size_t j = 0; j < taper.size(); ++j)
    {
        sum += taper[j] * blocks[j][column] * rotation;
        rotation *= step;
        weight += taper[j] * samplesPerBlock;
    }
    // A sine of amplitude A gives |sum| = A / 2 x the weights: A^2 / 2 is its mean square.
    const Complex amplitude = 2.0 * sum / weight;
    return 0.5 * std::norm(amplitude);
}
} // namespace

bool FitEstimate::afterMeasurable() const
{
    return afterSpread > 0.0 && after >= confidence * afterSpread;
}

double FitEstimate::afterBound() const
{
    return std::max(after, 0.0) + confidence * afterSpread;
}

std::vector<HarmonicFit> HarmonicFits::measure(SampleSource& before, SampleSource& after,
                                               const HumTrack& track,
                                               const std::vector<int>& numbers,
                                               ProgressReport& progress)
{
    const int channels = std::min(before.channels(), after.channels());
    Demodulator first(before.channels(), before.sampleRate(), track, numbers);
    Demodulator second(after.channels(), after.sampleRate(), track, numbers);
    // Four seconds, or the whole of a shorter file; an even number of blocks.
    const int64_t frames = std::min(before.frames(), after.frames());
    const double seconds = static_cast<double>(frames) / before.sampleRate();
    const std::size_t perWindow =
        2 * static_cast<std::size_t>(std::max<long>(
                1, std::lround(0.5 * std::min(windowSeconds, seconds) / first.blockSeconds())));
    const std::size_t hop = perWindow / 2;
    std::vector<double> taper(perWindow);
    double taperSum = 0.0;
    for (std::size_t j = 0; j < perWindow; ++j)
    {
        taper[j] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(j) + 0.5) /
                                        static_cast<double>(perWindow));
        taperSum += taper[j];
    }
    const auto harmonics = numbers.size();
    std::vector<Totals> even(harmonics);
    std::vector<Totals> weighted(harmonics);
    std::vector<double> evenWeights(perWindow);
    std::vector<double> levelWeights(perWindow);

    // Sidebands after: in the band around the line, away from the line itself, the power the
    // file after has beyond the file before's, offset by offset on the window's own grid
    // (each lifted by what the block sums take off there). The programme is the same samples
    // in both, so what the file after has more of is hum spread from the line, or a burst.
    const double resolution = 1.0 / (static_cast<double>(perWindow) * first.blockSeconds());
    const auto sidebandOffsets = static_cast<int>(sidebandReach / resolution);
    const auto addSidebands = [&](const auto& fit, double centre, double mass, Totals& total)
    {
        for (int j = -sidebandOffsets; j <= sidebandOffsets; ++j)
        {
            const double offset = j * resolution;
            if (std::fabs(offset) <= clearOfLine)
                continue;
            // Where the notch took more programme than it left hum, or the difference is
            // within what chance gives two files of the same programme, nothing counts.
            const double was = fit(first, centre + offset);
            const double is = fit(second, centre + offset);
            if (is <= sidebandClear * was)
                continue;
            const double x = std::numbers::pi * offset * first.blockSeconds();
            const double blockGain = std::pow(std::sin(x) / x, 2.0);
            total.afterSidebands += mass * (is - was) / (blockGain * hannBinsPerPower);
        }
    };

    const auto fitWindow = [&](int c)
    {
        const auto& powers = first.powers();
        const auto channel = static_cast<std::size_t>(c);
        double inFile = 0.0;
        for (std::size_t j = 0; j < perWindow; ++j)
        {
            const bool present = powers[j][channel] >= 0.0;
            evenWeights[j] = present ? taper[j] : 0.0;
            inFile += evenWeights[j];
            // Falling before a loud block begins.
            double loudest = powers[j][channel];
            if (j > 0)
                loudest = std::max(loudest, powers[j - 1][channel]);
            if (j + 1 < perWindow)
                loudest = std::max(loudest, powers[j + 1][channel]);
            levelWeights[j] = present ? taper[j] / std::sqrt(loudest + quietest) : 0.0;
        }
        const double mass = inFile / taperSum;
        if (mass <= 0.0)
            return;
        for (std::size_t h = 0; h < harmonics; ++h)
        {
            const std::size_t column = channel * harmonics + h;
            for (const bool byLevel : {false, true})
            {
                const std::vector<double>& weights = byLevel ? levelWeights : evenWeights;
                const auto fit = [&](const Demodulator& d, double offset)
                {
                    return fitPower(d.blocks(), column, weights, d.blockSeconds(),
                                    static_cast<double>(d.blockLength()), offset);
                };
                // The line's own frequency in this window, from the file before.
                const double reach = CombScore::tolerance(numbers[h]);
                double best = 0.0;
                double power = -1.0;
                for (double offset = -reach; offset <= reach + 1e-9; offset += searchStep)
                    if (const double p = fit(first, offset); p > power)
                    {
                        power = p;
                        best = offset;
                    }
                double floorBefore = 0.0;
                double floorAfter = 0.0;
                for (const double n : neighbours)
                {
                    floorBefore += fit(first, best + n) / std::size(neighbours);
                    floorAfter += fit(second, best + n) / std::size(neighbours);
                }
                Totals& total = byLevel ? weighted[h] : even[h];
                // The windows at the ends are cut short: the line's own leak there is not hum
                // spread from it.
                if (!byLevel && mass == 1.0)
                    addSidebands(fit, best, mass, total);
                total.before += mass * power;
                total.beforeFloor += mass * floorBefore;
                // A notch takes programme away, never adds it: more beside the line after
                // than before is hum spread from it, not a floor to take off.
                floorAfter = std::min(floorAfter, floorBefore);
                total.after += mass * fit(second, best);
                total.afterFloor += mass * floorAfter;
                total.afterFloorSquares += mass * floorAfter * mass * floorAfter;
                total.mass += mass;
            }
        }
    };
    const auto fitWindows = [&]
    {
        while (first.blocks().size() >= perWindow && second.blocks().size() >= perWindow)
        {
            for (int c = 0; c < channels; ++c)
                fitWindow(c);
            first.dropBlocks(hop);
            second.dropBlocks(hop);
        }
    };

    before.seek(0);
    after.seek(0);
    progress.setTotal(frames);
    first.pad(hop);
    second.pad(hop);
    constexpr int64_t blockFrames = 16384;
    std::vector<float> a(static_cast<std::size_t>(blockFrames * before.channels()));
    std::vector<float> b(static_cast<std::size_t>(blockFrames * after.channels()));
    int64_t done = 0;
    while (done < frames)
    {
        const int64_t want = std::min(blockFrames, frames - done);
        const int64_t gotBefore = before.read(a.data(), want);
        const int64_t gotAfter = after.read(b.data(), want);
        const int64_t got = std::min(gotBefore, gotAfter);
        if (got <= 0)
            break;
        first.push(a.data(), got);
        second.push(b.data(), got);
        fitWindows();
        done += got;
        progress.update(done);
    }
    first.finish();
    second.finish();
    // Both files end on the same block; the last windows reach past it.
    const std::size_t blocks = std::min(first.blocks().size(), second.blocks().size());
    first.dropTail(first.blocks().size() - blocks);
    second.dropTail(second.blocks().size() - blocks);
    first.pad(hop);
    second.pad(hop);
    fitWindows();
    progress.finish();

    std::vector<HarmonicFit> fits;
    for (std::size_t h = 0; h < harmonics; ++h)
        fits.push_back({numbers[h], even[h].estimate(), weighted[h].estimate()});
    return fits;
}
