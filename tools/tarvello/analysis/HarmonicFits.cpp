#include "tools/tarvello/analysis/HarmonicFits.h"

#include "tools/tarvello/analysis/CombScore.h"
#include "tools/tarvello/analysis/HarmonicDemodulator.h"
#include "tools/tarvello/analysis/ProgressReport.h"
#include "tools/tarvello/analysis/SampleSource.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

namespace
{
constexpr double searchStep = 0.02; // Hz: the fit's frequency is refined on this grid
constexpr double neighbours[] = {-1.5, -1.25, -1.0, -0.75, 0.75, 1.0, 1.25, 1.5}; // Hz off
constexpr double oneSided = 2.0;   // x: one side of the line this far above the other
constexpr double confidence = 2.0; // standard deviations for the bound
constexpr double quietest = 1e-14; // mean square: digital silence does not weigh without bound
constexpr double burstClear = 2.0; // x what the file before strays by: a burst of hum
constexpr double offClear = 4.0;   // x the floor after: a peak of its own beside the line before
constexpr double strayClear = 5.0; // x the typical stray of what was removed: a burst of hum
// What was removed holds still through a window where its halves' fits differ by no more than
// this share of the larger, beyond this many times their scatter.
constexpr double steadyShare = 0.1;
constexpr double steadyScatter = 10.0;
// A block sum keeps sin(x)/x of what lies off the line, x = pi f x its length; over the band
// the blocks resolve (f to a quarter of the fundamental), a spread that is flat there keeps
// this share of its power on average.
constexpr double blockResponse = 0.774;
constexpr double steadySeconds = 60.0; // the longest stretch fitted whole
// The fits a few hertz beside the line (this many times the neighbours' offsets): past the
// line's own spread, inside the notch widths of a notch.
constexpr double awaySpacing = 4.0;

using Complex = std::complex<double>;
using Leaks = std::array<Complex, std::size(neighbours)>;

struct Totals
{
    double before = 0.0, beforeFloor = 0.0, beforeFloorSquares = 0.0;
    double after = 0.0, afterFloor = 0.0, afterFloorSquares = 0.0;
    double afterUnsteady = 0.0;
    double removed = 0.0, removedFloor = 0.0, removedFloorSquares = 0.0;
    double beforeAway = 0.0, removedAway = 0.0;
    double mass = 0.0; // of the windows, each by how much of it lies in the file

    // `overlapping`: the windows overlap by half.
    FitEstimate estimate(bool overlapping = true) const
    {
        FitEstimate result;
        if (mass <= 0.0)
            return result;
        result.before = std::max(0.0, before - beforeFloor) / mass;
        result.beforeFloor = beforeFloor / mass;
        result.after = (after - afterFloor) / mass;
        // Each window's fit less its floor scatters by about the floor itself; windows that
        // overlap by half are not independent (twice the variance covers that).
        const double shared = overlapping ? 2.0 : 1.0;
        result.beforeSpread =
            std::sqrt(shared * (1.0 + 1.0 / std::size(neighbours)) * beforeFloorSquares) / mass;
        result.afterSpread =
            std::sqrt(shared * (1.0 + 1.0 / std::size(neighbours)) * afterFloorSquares) / mass;
        result.afterUnsteady = afterUnsteady / mass;
        result.removed = (removed - removedFloor) / mass;
        result.beforeAway = beforeAway / mass;
        result.removedAway = removedAway / mass;
        result.removedSpread =
            std::sqrt(shared * (1.0 + 1.0 / std::size(neighbours)) * removedFloorSquares) / mass;
        return result;
    }
};

// The rotation of block j of a window of `count` blocks at `offset` Hz from the track.
Complex rotationAt(std::size_t j, std::size_t count, double blockSeconds, double offset)
{
    const double middle = 0.5 * static_cast<double>(count);
    return std::polar(1.0, -2.0 * std::numbers::pi * offset * blockSeconds *
                               (static_cast<double>(j) + 0.5 - middle));
}

// The fit of one window's block sums at `offset` Hz from the track: the complex amplitude of
// the sinusoid there.
Complex fitAmplitude(const std::vector<std::vector<Complex>>& blocks, std::size_t column,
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
    // A sine of amplitude A gives |sum| = A / 2 x the weights.
    return 2.0 * sum / weight;
}

// The same as a mean-square power.
double fitPower(const std::vector<std::vector<Complex>>& blocks, std::size_t column,
                const std::vector<double>& taper, double blockSeconds, double samplesPerBlock,
                double offset)
{
    return 0.5 *
           std::norm(fitAmplitude(blocks, column, taper, blockSeconds, samplesPerBlock, offset));
}

// Hum after that comes and goes within a window, block by block. How far the file after
// strays from its fitted line beyond how far the file before strays from its own, where that
// is clearly more: the programme is the same samples in both and a cut only takes it away, so
// what the file after strays by beyond the file before is hum. That holds where the hum before
// comes and goes too, but the programme's scatter in the blocks adds to it by chance: a block
// sees a band wider than a notch, and a notch changes the programme in it. Where what was
// removed holds still through the window (the hum before is steady, and so is the cut), how
// far what was removed strays from its own line beyond its typical stray (the programme a cut
// took, which scatters alike in every block) is the sharper measure, the programme both files
// share cancelled; the smaller of the two holds then. Mean-square power over the window,
// lifted by what the block sums take off a spread.
double burstsAfter(const HarmonicDemodulator& before, const HarmonicDemodulator& after,
                   const HarmonicDemodulator& removed, std::size_t column,
                   const std::vector<double>& weights, double offset)
{
    const std::size_t count = weights.size();
    const auto samples = static_cast<double>(before.blockLength());
    const auto line = [&](const HarmonicDemodulator& d, const std::vector<double>& w)
    { return fitAmplitude(d.blocks(), column, w, d.blockSeconds(), samples, offset); };
    const auto stray = [&](const HarmonicDemodulator& d, std::size_t j, Complex fitted)
    {
        const Complex block = 2.0 * d.blocks()[j][column] / samples;
        return 0.5 * std::norm(block -
                               fitted * std::conj(rotationAt(j, count, d.blockSeconds(), offset)));
    };
    double weight = 0.0;
    for (const double w : weights)
        weight += w;
    if (weight <= 0.0)
        return 0.0;
    const Complex lineBefore = line(before, weights);
    const Complex lineAfter = line(after, weights);
    const Complex lineRemoved = line(removed, weights);
    std::vector<double> removedStrays(count, 0.0);
    std::vector<double> present;
    for (std::size_t j = 0; j < count; ++j)
        if (weights[j] > 0.0)
        {
            removedStrays[j] = stray(removed, j, lineRemoved);
            present.push_back(removedStrays[j]);
        }
    const auto middle = present.begin() + static_cast<std::ptrdiff_t>(present.size() / 2);
    std::nth_element(present.begin(), middle, present.end());
    const double typical = *middle / std::numbers::ln2; // an exponential's mean, from its median
    double beyondBefore = 0.0;
    double beyondTypical = 0.0;
    for (std::size_t j = 0; j < count; ++j)
    {
        if (weights[j] <= 0.0)
            continue;
        const double was = stray(before, j, lineBefore);
        const double is = stray(after, j, lineAfter);
        if (is > burstClear * was)
            beyondBefore += weights[j] * (is - was);
        if (removedStrays[j] > strayClear * typical)
            beyondTypical += weights[j] * (removedStrays[j] - typical);
    }
    // The window's halves by weight (the first and last windows reach past the file): what
    // was removed holds still where both fit alike, within their scatter.
    std::size_t split = 0;
    for (double sum = 0.0; split < count && sum < 0.5 * weight; ++split)
        sum += weights[split];
    std::vector<double> half(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(split));
    half.resize(count, 0.0);
    const Complex early = line(removed, half);
    std::fill(half.begin(), half.end(), 0.0);
    std::copy(weights.begin() + static_cast<std::ptrdiff_t>(split), weights.end(),
              half.begin() + static_cast<std::ptrdiff_t>(split));
    const Complex late = line(removed, half);
    const double apart = 0.5 * std::norm(early - late);
    const double held =
        steadyShare * steadyShare * 0.5 * std::max(std::norm(early), std::norm(late));
    const double scatter = steadyScatter * typical * 2.0 / static_cast<double>(present.size());
    const bool steady = apart <= held + scatter;
    return (steady ? std::min(beyondBefore, beyondTypical) : beyondBefore) / weight / blockResponse;
}

// What the programme adds to the line's fit, in both files, from the fits beside it, with the
// line itself taken out first: a window's weights leak its line into the fits beside it
// (the more, the more they vary), and that is hum, not programme. A note or partial close to
// one side of the line lifts the fits on that side far above what reaches the line itself:
// where one side is clearly above the other, the quieter side is the floor, in both files
// alike. `amplitude(file, offset)` is a fit's complex amplitude; `leaks` what of a line
// reaches each of the fits beside it.
template <typename Amplitude, typename Files>
std::pair<double, double> floorsBeside(const Amplitude& amplitude, const Leaks& leaks,
                                       const Files& before, const Files& after, double line,
                                       double spacing = 1.0)
{
    constexpr std::size_t perSide = std::size(neighbours) / 2;
    const Complex lines[2] = {amplitude(before, line), amplitude(after, line)};
    double below[2] = {0.0, 0.0}; // before, after
    double above[2] = {0.0, 0.0};
    for (std::size_t n = 0; n < std::size(neighbours); ++n)
    {
        double* side = n < perSide ? below : above;
        const Complex reach = leaks[n];
        side[0] += 0.5 *
                   std::norm(amplitude(before, line + spacing * neighbours[n]) - lines[0] * reach) /
                   perSide;
        side[1] += 0.5 *
                   std::norm(amplitude(after, line + spacing * neighbours[n]) - lines[1] * reach) /
                   perSide;
    }
    double floorBefore = 0.5 * (below[0] + above[0]);
    double floorAfter = 0.5 * (below[1] + above[1]);
    if (std::max(below[0], above[0]) > oneSided * std::min(below[0], above[0]))
    {
        const bool belowQuieter = below[0] < above[0];
        floorBefore = belowQuieter ? below[0] : above[0];
        floorAfter = belowQuieter ? below[1] : above[1];
    }
    // A notch takes programme away, never adds it: more beside the line after than before is
    // hum spread from it, not a floor to take off.
    return {floorBefore, std::min(floorAfter, floorBefore)};
}

// Where the hum holds still, one fit over a long stretch reaches far below what windows of a
// few seconds can: the line's power adds coherently, the programme's only in power. A second
// pass over both files fits each stretch of up to `steadySeconds` whole (a Hann taper over it),
// at the median of the offsets the windows in it found, with the floor from fits beside the
// line as many resolutions away as the windows' neighbours. Mean over the stretches, by length.
std::vector<Totals> steadyFits(SampleSource& before, SampleSource& after, const HumTrack& track,
                               const std::vector<int>& numbers,
                               const std::vector<std::vector<double>>& bests, double hopSeconds,
                               ProgressReport& progress)
{
    const int channels = std::min(before.channels(), after.channels());
    const std::size_t harmonics = numbers.size();
    const std::size_t columns = static_cast<std::size_t>(channels) * harmonics;
    HarmonicDemodulator files[2] = {{before.channels(), before.sampleRate(), track, numbers},
                                    {after.channels(), after.sampleRate(), track, numbers}};
    const double blockSeconds = files[0].blockSeconds();
    const auto samples = static_cast<double>(files[0].blockLength());
    const int64_t frames = std::min(before.frames(), after.frames());
    const auto total = static_cast<std::size_t>(std::max(
        1.0, std::floor(static_cast<double>(frames) / before.sampleRate() / blockSeconds)));
    const std::size_t stretches = static_cast<std::size_t>(
        std::ceil(static_cast<double>(total) * blockSeconds / steadySeconds));
    const std::size_t perStretch = (total + stretches - 1) / stretches;
    std::vector<Totals> totals(harmonics);

    constexpr std::size_t offsets = 1 + std::size(neighbours);
    std::vector<Complex> sums(2 * columns * offsets);
    std::vector<Complex> turns(columns * offsets);
    std::vector<Complex> steps(columns * offsets);
    std::vector<double> line(columns);
    std::vector<double> taper;
    double spacing = 1.0;
    double weight = 0.0;
    std::size_t stretch = 0;
    std::size_t inStretch = 0;
    std::size_t length = 0;
    const auto offsetOf = [&](std::size_t column, std::size_t k)
    { return line[column] + (k == 0 ? 0.0 : spacing * neighbours[k - 1]); };
    const auto startStretch = [&]
    {
        const std::size_t from = stretch * perStretch;
        length = std::min(perStretch, total - std::min(total, from));
        taper.assign(std::max<std::size_t>(length, 1), 0.0);
        for (std::size_t j = 0; j < length; ++j)
            taper[j] =
                0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(j) + 0.5) /
                                     static_cast<double>(length));
        spacing = HarmonicFits::windowSeconds /
                  (static_cast<double>(std::max<std::size_t>(length, 1)) * blockSeconds);
        // The median offset of the windows whose middle falls in the stretch.
        const double start = static_cast<double>(from) * blockSeconds;
        const double end = static_cast<double>(from + length) * blockSeconds;
        for (std::size_t column = 0; column < columns; ++column)
        {
            std::vector<double> found;
            for (std::size_t w = 0; w < bests.size(); ++w)
                if (const double middle = static_cast<double>(w) * hopSeconds;
                    middle >= start && middle < end)
                    found.push_back(bests[w][column]);
            line[column] = 0.0;
            if (!found.empty())
            {
                const auto middle = found.begin() + static_cast<std::ptrdiff_t>(found.size() / 2);
                std::nth_element(found.begin(), middle, found.end());
                line[column] = *middle;
            }
        }
        std::fill(sums.begin(), sums.end(), Complex(0.0, 0.0));
        // Each offset's rotation from the stretch's first block on, a step per block.
        for (std::size_t column = 0; column < columns; ++column)
            for (std::size_t k = 0; k < offsets; ++k)
            {
                const double offset = offsetOf(column, k);
                turns[column * offsets + k] = rotationAt(0, length, blockSeconds, offset);
                steps[column * offsets + k] =
                    std::polar(1.0, -2.0 * std::numbers::pi * offset * blockSeconds);
            }
        weight = 0.0;
        inStretch = 0;
    };
    const auto finishStretch = [&]
    {
        if (weight <= 0.0)
            return;
        Leaks leaks;
        for (std::size_t n = 0; n < std::size(neighbours); ++n)
        {
            Complex sum = 0.0;
            double taperSum = 0.0;
            for (std::size_t j = 0; j < length; ++j)
            {
                sum += taper[j] * rotationAt(j, length, blockSeconds, spacing * neighbours[n]);
                taperSum += taper[j];
            }
            leaks[n] = sum / taperSum;
        }
        const double mass = static_cast<double>(length) * blockSeconds;
        for (std::size_t column = 0; column < columns; ++column)
        {
            // The stretch's fits, by file and offset (one of those summed), as complex
            // amplitudes.
            const auto amplitude = [&](int file, double offset)
            {
                std::size_t nearest = 0;
                for (std::size_t k = 1; k < offsets; ++k)
                    if (std::abs(offset - offsetOf(column, k)) <
                        std::abs(offset - offsetOf(column, nearest)))
                        nearest = k;
                return 2.0 *
                       sums[(static_cast<std::size_t>(file) * columns + column) * offsets +
                            nearest] /
                       weight;
            };
            const auto [floorBefore, floorAfter] =
                floorsBeside(amplitude, leaks, 0, 1, line[column], spacing);
            Totals& t = totals[column % harmonics];
            t.before += mass * 0.5 * std::norm(amplitude(0, line[column]));
            t.beforeFloor += mass * floorBefore;
            t.beforeFloorSquares += mass * floorBefore * mass * floorBefore;
            t.after += mass * 0.5 * std::norm(amplitude(1, line[column]));
            t.afterFloor += mass * floorAfter;
            t.afterFloorSquares += mass * floorAfter * mass * floorAfter;
            t.mass += mass;
        }
    };
    const auto consume = [&]
    {
        const std::size_t ready = std::min(files[0].blocks().size(), files[1].blocks().size());
        for (std::size_t b = 0; b < ready; ++b)
        {
            if (stretch < stretches && inStretch == length)
            {
                finishStretch();
                if (++stretch < stretches)
                    startStretch();
            }
            if (stretch >= stretches || inStretch >= length)
                continue;
            const double w = taper[inStretch];
            for (std::size_t k = 0; k < offsets; ++k)
                for (std::size_t column = 0; column < columns; ++column)
                {
                    Complex& turn = turns[column * offsets + k];
                    for (int file = 0; file < 2; ++file)
                        sums[(static_cast<std::size_t>(file) * columns + column) * offsets + k] +=
                            w * files[file].blocks()[b][column] * turn;
                    turn *= steps[column * offsets + k];
                }
            weight += w * samples;
            ++inStretch;
        }
        for (HarmonicDemodulator& file : files)
            file.dropBlocks(ready);
    };

    startStretch();
    before.seek(0);
    after.seek(0);
    constexpr int64_t blockFrames = 16384;
    std::vector<float> a(static_cast<std::size_t>(blockFrames * before.channels()));
    std::vector<float> b(static_cast<std::size_t>(blockFrames * after.channels()));
    int64_t done = 0;
    while (done < frames)
    {
        const int64_t want = std::min(blockFrames, frames - done);
        const int64_t got = std::min(before.read(a.data(), want), after.read(b.data(), want));
        if (got <= 0)
            break;
        files[0].push(a.data(), got);
        files[1].push(b.data(), got);
        consume();
        done += got;
        progress.update(frames + done);
    }
    files[0].finish();
    files[1].finish();
    consume();
    if (stretch < stretches)
        finishStretch();
    return totals;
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
    HarmonicDemodulator first(before.channels(), before.sampleRate(), track, numbers);
    HarmonicDemodulator second(after.channels(), after.sampleRate(), track, numbers);
    // What was removed: the file before less the file after, sample by sample.
    HarmonicDemodulator third(channels, before.sampleRate(), track, numbers);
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
    // The line's offset from the track each window finds in the file before: [window][column].
    std::vector<std::vector<double>> bests;
    std::vector<double> windowBests(static_cast<std::size_t>(channels) * harmonics, 0.0);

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
        // What of a line reaches the fits beside it, under each weighting.
        const auto leaksOf = [&](const std::vector<double>& weights, double spacing = 1.0)
        {
            Leaks leaks;
            double weight = 0.0;
            for (const double w : weights)
                weight += w;
            for (std::size_t n = 0; n < std::size(neighbours); ++n)
            {
                Complex sum = 0.0;
                for (std::size_t j = 0; j < perWindow; ++j)
                    sum += weights[j] *
                           rotationAt(j, perWindow, first.blockSeconds(), spacing * neighbours[n]);
                leaks[n] = sum / weight;
            }
            return leaks;
        };
        const Leaks evenLeaks = leaksOf(evenWeights);
        const Leaks levelLeaks = leaksOf(levelWeights);
        const Leaks awayLeaks = leaksOf(evenWeights, awaySpacing);
        for (std::size_t h = 0; h < harmonics; ++h)
        {
            const std::size_t column = channel * harmonics + h;
            for (const bool byLevel : {false, true})
            {
                const std::vector<double>& weights = byLevel ? levelWeights : evenWeights;
                const auto fit = [&](const HarmonicDemodulator& d, double offset)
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
                const auto amplitude = [&](const HarmonicDemodulator& d, double offset)
                {
                    return fitAmplitude(d.blocks(), column, weights, d.blockSeconds(),
                                        static_cast<double>(d.blockLength()), offset);
                };
                const auto [floorBefore, floorAfter] =
                    floorsBeside(amplitude, byLevel ? levelLeaks : evenLeaks, first, second, best);
                Totals& total = byLevel ? weighted[h] : even[h];
                if (!byLevel)
                    windowBests[column] = best;
                // Hum after that does not follow the line's phase: passed in bursts, or
                // spread from it by a cut that varies.
                if (!byLevel)
                    total.afterUnsteady +=
                        mass * burstsAfter(first, second, third, column, weights, best);
                total.before += mass * power;
                total.beforeFloor += mass * floorBefore;
                total.beforeFloorSquares += mass * floorBefore * mass * floorBefore;
                // What is left may sit off the line before (a cut that lags a drift): where the
                // file after's own peak in the reach stands clearly above it at the line, that
                // peak is what is left.
                const double atLine = fit(second, best);
                double peak = atLine;
                for (double offset = -reach; offset <= reach + 1e-9; offset += searchStep)
                    peak = std::max(peak, fit(second, offset));
                total.after += mass * (peak > atLine + offClear * floorAfter ? peak : atLine);
                total.afterFloor += mass * floorAfter;
                total.afterFloorSquares += mass * floorAfter * mass * floorAfter;
                const double floorRemoved =
                    floorsBeside(amplitude, byLevel ? levelLeaks : evenLeaks, third, third, best)
                        .first;
                total.removed += mass * fit(third, best);
                if (!byLevel)
                {
                    const auto [beforeAway, removedAway] =
                        floorsBeside(amplitude, awayLeaks, first, third, best, awaySpacing);
                    total.beforeAway += mass * beforeAway;
                    total.removedAway += mass * removedAway;
                }
                total.removedFloor += mass * floorRemoved;
                total.removedFloorSquares += mass * floorRemoved * mass * floorRemoved;
                total.mass += mass;
            }
        }
    };
    const auto fitWindows = [&]
    {
        while (first.blocks().size() >= perWindow && second.blocks().size() >= perWindow)
        {
            std::fill(windowBests.begin(), windowBests.end(), 0.0);
            for (int c = 0; c < channels; ++c)
                fitWindow(c);
            bests.push_back(windowBests);
            first.dropBlocks(hop);
            second.dropBlocks(hop);
            third.dropBlocks(hop);
        }
    };

    before.seek(0);
    after.seek(0);
    progress.setTotal(2 * frames);
    first.pad(hop);
    second.pad(hop);
    third.pad(hop);
    constexpr int64_t blockFrames = 16384;
    std::vector<float> a(static_cast<std::size_t>(blockFrames * before.channels()));
    std::vector<float> b(static_cast<std::size_t>(blockFrames * after.channels()));
    std::vector<float> difference(static_cast<std::size_t>(blockFrames * channels));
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
        for (int64_t i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                difference[static_cast<std::size_t>(i * channels + c)] =
                    a[static_cast<std::size_t>(i * before.channels() + c)] -
                    b[static_cast<std::size_t>(i * after.channels() + c)];
        third.push(difference.data(), got);
        fitWindows();
        done += got;
        progress.update(done);
    }
    first.finish();
    second.finish();
    third.finish();
    // Both files end on the same block; the last windows reach past it.
    const std::size_t blocks = std::min(first.blocks().size(), second.blocks().size());
    first.dropTail(first.blocks().size() - blocks);
    second.dropTail(second.blocks().size() - blocks);
    third.dropTail(third.blocks().size() - blocks);
    first.pad(hop);
    second.pad(hop);
    third.pad(hop);
    fitWindows();
    const std::vector<Totals> steady =
        steadyFits(before, after, track, numbers, bests,
                   static_cast<double>(hop) * first.blockSeconds(), progress);
    progress.finish();

    std::vector<HarmonicFit> fits;
    for (std::size_t h = 0; h < harmonics; ++h)
        fits.push_back(
            {numbers[h], even[h].estimate(), weighted[h].estimate(), steady[h].estimate(false)});
    return fits;
}
