#include "tools/tarvello/analysis/HumDetector.h"

#include "dsp/HarmonicCount.h"
#include "tools/tarvello/analysis/PowerSpectrum.h"
#include "tools/tarvello/analysis/TarvelloParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double floorHalfWidth = 10.0;     // Hz either side for the median noise floor
constexpr double drift = 0.002;             // mains frequency wander the bands allow for
constexpr double gainMarginDb = 6.0;        // cut this far below the noise floor
constexpr double clearFundamentalDb = 24.0; // a fundamental this clear is hum on its own
constexpr double candidateFloorDb = 12.0;   // lines that make a candidate series
constexpr int minimumLines = 3;             // steady lines that make hum
// A steady line in the fine view is as wide as the window makes a sine: at most this much
// wider, plus what a mains frequency wandering by 0.01 % adds at its frequency, and not much
// narrower, which only the interference of several tones of one pitch makes.
constexpr double widestLine = 1.4;
constexpr double narrowestLine = 0.8;
constexpr double lineWander = 0.0001;
// How far off its multiple a hum line may lie: a share of the line's width, and what a mains
// frequency wandering by 0.005 % moves it.
constexpr double lineOffset = 0.12;
constexpr double offsetWander = 0.00005;

int harmonicsBelowNyquist(const PowerSpectrum& spectrum, double fundamental)
{
    const double top =
        std::min(0.45 * spectrum.sampleRate(), PowerSpectrum::steadyCeiling) - floorHalfWidth;
    return std::min(HumDetector::harmonicsExamined, static_cast<int>(top / fundamental));
}

// Whether a line keeps its level from segment to segment, as hum does: in most segments
// within a few dB of its usual level, more above it (where the programme adds to it) than
// below (hum never goes away).
bool keepsItsLevel(const PowerSpectrum& measured, std::size_t bin)
{
    constexpr double belowDb = 3.0;
    constexpr double aboveDb = 6.0;
    constexpr double share = 0.75;
    const auto segments = static_cast<std::size_t>(measured.plan().count);
    std::vector<double> levels(segments);
    for (std::size_t s = 0; s < segments; ++s)
    {
        double top = 0.0;
        for (std::size_t b = bin > 0 ? bin - 1 : 0; b <= bin + 1; ++b)
            top = std::max(top, measured.segmentPower(s, b));
        levels[s] = powerToDb(top);
    }
    std::vector<double> sorted = levels;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(segments / 2),
                     sorted.end());
    const double usual = sorted[segments / 2];
    const auto kept = std::count_if(
        levels.begin(), levels.end(),
        [&](double level) { return level >= usual - belowDb && level <= usual + aboveDb; });
    return static_cast<double>(kept) >= share * static_cast<double>(segments);
}

// The views of one file's spectrum that the search looks at (see PowerSpectrum).
struct Views
{
    const PowerSpectrum& measured;
    PowerSpectrum steady;
    PowerSpectrum fine;
    PowerSpectrum pauses;
};

// Once the fundamental is known: whether the pauses of the programme show a line at
// `frequency` clear of the floor beside it (its main lobe left out). Speech leaves no segment
// quiet enough for the other views, but it pauses between words, and hum does not.
bool lineInThePauses(const PowerSpectrum& pauses, double frequency)
{
    constexpr double ringInner = 12.0; // Hz: beyond the frames' main lobe
    constexpr double ringOuter = 24.0;
    const long peak = pauses.strongestPeak(frequency - 2.0 * pauses.binWidth(),
                                           frequency + 2.0 * pauses.binWidth());
    if (peak < 0)
        return false;
    const double floor = std::max(
        pauses.floorPower(frequency - 0.5 * (ringInner + ringOuter), 0.5 * (ringOuter - ringInner)),
        pauses.floorPower(frequency + 0.5 * (ringInner + ringOuter),
                          0.5 * (ringOuter - ringInner)));
    return powerToDb(pauses.peakPower(static_cast<std::size_t>(peak))) - powerToDb(floor) >=
           HumDetector::aboveFloorDb;
}

// Whether the fine view has a line as narrow as a steady sine near `frequency`; when `exact`,
// it must also lie right on `frequency` (hum sits on the multiples of its fundamental, while
// the lines that repeated notes leave in a long transform fall anywhere around theirs).
bool steadyLine(const PowerSpectrum& fine, double frequency, bool exact)
{
    const double steady = fine.steadyLineWidth();
    const long peak = fine.strongestPeak(frequency - steady, frequency + steady);
    if (peak < 0)
        return false;
    const double width = fine.peakWidth(static_cast<std::size_t>(peak));
    if (width < narrowestLine * steady || width > widestLine * steady + lineWander * frequency)
        return false;
    return !exact || std::fabs(fine.peakFrequency(frequency, steady) - frequency) <=
                         lineOffset * steady + offsetWander * frequency;
}

// How far the strongest peak of the steady view near `frequency` stands above the local noise
// floor (0 without a peak); `bin` is set to the peak's bin.
double peakProminenceDb(const PowerSpectrum& spectrum, double frequency, double halfWidth,
                        std::size_t& bin)
{
    const long peak = spectrum.strongestPeak(frequency - halfWidth, frequency + halfWidth);
    if (peak < 0)
        return 0.0;
    bin = static_cast<std::size_t>(peak);
    const double floor = spectrum.floorPower(frequency, floorHalfWidth);
    return std::max(0.0, powerToDb(spectrum.peakPower(bin)) - powerToDb(floor));
}

// The prominence of a clear steady line near `frequency`, or 0 when there is none: no peak,
// one too close to the floor, or one that is not a steady line. `strict` asks for the line
// right on `frequency` and for its level to stay through the file.
double prominenceDb(const Views& views, double frequency, double halfWidth, bool strict)
{
    std::size_t bin = 0;
    const double prominence = peakProminenceDb(views.steady, frequency, halfWidth, bin);
    if (prominence < (strict ? HumDetector::aboveFloorDb : candidateFloorDb))
        return 0.0;
    const bool steady =
        strict ? steadyLine(views.fine, frequency, true) && keepsItsLevel(views.measured, bin)
               : steadyLine(views.fine, views.steady.frequencyOf(bin), false);
    return steady ? prominence : 0.0;
}

// Whether the steady lines at the multiples of `fundamental` are only some of a finer comb's:
// a sample repeated on a tempo grid (a drum machine's kick at 120 bpm) leaves steady lines
// at every multiple of the beat rate (2 Hz), so 46 Hz has a series of them although no hum
// is there. Hum's harmonics have nothing steady at the same fractions between them, or
// only lines much weaker than their own.
bool partOfAFinerComb(const Views& views, double fundamental)
{
    constexpr double slowestRate = 1.0; // Hz: beats slower than 60 bpm are left alone
    constexpr int harmonicsChecked = 8;
    constexpr double filledShare = 0.1; // hum leaves a few percent by chance
    constexpr double weakerDb = 6.0;    // hum standing this far above the finer comb wins
    const int count = std::min(harmonicsBelowNyquist(views.steady, fundamental), harmonicsChecked);
    const double halfWidth = 2.0 * views.steady.binWidth();
    double harmonicsDb = 0.0;
    int harmonicLines = 0;
    for (int k = 1; k < count; ++k)
        if (const double prominence = prominenceDb(views, k * fundamental, halfWidth, true);
            prominence > 0.0)
        {
            harmonicsDb += prominence;
            ++harmonicLines;
        }
    if (harmonicLines == 0)
        return false;
    harmonicsDb /= harmonicLines;
    for (int divisor = 2; fundamental / divisor >= slowestRate; ++divisor)
    {
        int filled = 0;
        int positions = 0;
        double filledDb = 0.0;
        for (int k = 1; k < count; ++k)
            for (int j = 1; j < divisor; ++j, ++positions)
                if (const double prominence =
                        prominenceDb(views, (k + static_cast<double>(j) / divisor) * fundamental,
                                     halfWidth, true);
                    prominence > 0.0)
                {
                    filledDb += prominence;
                    ++filled;
                }
        if (filled >= filledShare * positions && filledDb / filled >= harmonicsDb - weakerDb)
            return true;
    }
    return false;
}

// How well the harmonic series of `fundamental` stands out. Each harmonic counts at most
// `cappedDb`, so one loud line that happens to sit on a multiple cannot outweigh a series;
// higher multiples count slightly less, so a lone fundamental beats a line on a multiple.
double score(const Views& views, double fundamental, double halfWidth, bool strict)
{
    constexpr double cappedDb = 30.0;
    double total = 0.0;
    const int count = harmonicsBelowNyquist(views.steady, fundamental);
    for (int k = 1; k <= count; ++k)
    {
        const double prominence = prominenceDb(views, k * fundamental, halfWidth, strict);
        total += std::min(prominence, cappedDb) / (1.0 + 0.05 * (k - 1));
    }
    return total;
}

// Least-squares fundamental through the refined peaks of the clear harmonics, harmonic by
// harmonic: each fitted peak pins the fundamental down further, so the search window for
// the next one can stay narrow even where the multiples spread far apart.
double refine(const Views& views, double coarse)
{
    const PowerSpectrum& spectrum = views.steady;
    // The coarse grid only sees peaks within two bins of a multiple.
    double uncertainty = 2.0 * spectrum.binWidth();
    double estimate = coarse;
    double weighted = 0.0;
    double norm = 0.0;
    const int count = harmonicsBelowNyquist(spectrum, coarse);
    for (int k = 1; k <= count; ++k)
    {
        const double halfWidth = k * uncertainty + spectrum.binWidth();
        if (prominenceDb(views, k * estimate, halfWidth, false) < HumDetector::aboveFloorDb)
            continue;
        weighted += k * spectrum.peakFrequency(k * estimate, halfWidth);
        norm += static_cast<double>(k) * k;
        estimate = weighted / norm;
        uncertainty = std::min(uncertainty, std::max(spectrum.binWidth() / k, 0.005));
    }
    // The same fit through the fine view's lines, which pin each harmonic down further.
    const double reach = views.fine.steadyLineWidth();
    weighted = norm = 0.0;
    for (int k = 1; k <= count; ++k)
    {
        if (prominenceDb(views, k * estimate, 2.0 * spectrum.binWidth() + k * 0.005, false) <
            HumDetector::aboveFloorDb)
            continue;
        weighted += k * views.fine.peakFrequency(k * estimate, reach);
        norm += static_cast<double>(k) * k;
    }
    return norm > 0.0 ? weighted / norm : estimate;
}

// The fundamentals on the 0.01 Hz grid whose series score best, at most `count` of them and
// each a local best, so that a series of notes cannot crowd out the hum.
std::vector<double> candidates(const Views& views, const SearchRange& range, std::size_t count)
{
    constexpr double distinct = 0.2; // Hz between candidates
    const int steps = static_cast<int>(std::lround((range.high - range.low) / 0.01));
    std::vector<double> scores(static_cast<std::size_t>(steps + 1));
    const double halfWidth = 2.0 * views.steady.binWidth();
    for (int step = 0; step <= steps; ++step)
        scores[static_cast<std::size_t>(step)] =
            score(views, range.low + step * 0.01, halfWidth, false);
    std::vector<std::pair<double, double>> peaks; // score, fundamental
    for (std::size_t i = 0; i < scores.size(); ++i)
    {
        const bool localBest = (i == 0 || scores[i] >= scores[i - 1]) &&
                               (i + 1 == scores.size() || scores[i] > scores[i + 1]);
        if (localBest && scores[i] > 0.0)
            peaks.emplace_back(scores[i], range.low + static_cast<double>(i) * 0.01);
    }
    std::sort(peaks.begin(), peaks.end(), std::greater<>());
    std::vector<double> chosen;
    for (std::size_t i = 0; i < peaks.size() && chosen.size() < count; ++i)
        if (std::none_of(chosen.begin(), chosen.end(),
                         [&](double taken)
                         { return std::fabs(taken - peaks[i].second) < distinct; }))
            chosen.push_back(peaks[i].second);
    return chosen;
}
} // namespace

double HumDetector::bandHalfWidth(const PowerSpectrum& spectrum, int number, double fundamental)
{
    return spectrum.mainLobeHalfWidth() + drift * number * fundamental;
}

HumEstimate HumDetector::detect(const PowerSpectrum& measured, const SearchRange& range)
{
    const Views views{measured, measured.steady(), measured.fine(), measured.pauses()};
    const PowerSpectrum& spectrum = views.steady;
    // The best few series by their lines alone, then the one whose lines also keep their
    // level through the file.
    double best = 0.0;
    double fundamental = 0.0;
    for (const double coarse : candidates(views, range, 12))
    {
        const double refined = refine(views, coarse);
        if (refined < range.low - 0.005 || refined > range.high + 0.005)
            continue;
        const double value = score(views, refined, 2.0 * spectrum.binWidth(), true);
        if (value > best)
        {
            best = value;
            fundamental = refined;
        }
    }
    HumEstimate estimate;
    if (best <= 0.0)
        return estimate;
    estimate.fundamental =
        std::clamp(std::round(fundamental * 100.0) / 100.0, range.low, range.high);

    int highest = 0;
    double strongest = 0.0;
    const int count = harmonicsBelowNyquist(spectrum, fundamental);
    for (int k = 1; k <= count; ++k)
    {
        const double f = k * fundamental;
        const double halfWidth = bandHalfWidth(spectrum, k, fundamental);
        std::size_t bin = 0;
        HarmonicReading reading{k, k * estimate.fundamental,
                                powerToDb(2.0 * spectrum.bandPower(f - halfWidth, f + halfWidth)),
                                peakProminenceDb(spectrum, f, halfWidth, bin), false};
        reading.aboveFloor = prominenceDb(views, f, halfWidth, true) > 0.0;
        if (reading.aboveFloor)
        {
            ++estimate.harmonicsAboveFloor;
            highest = k;
            strongest = std::max(strongest, reading.prominenceDb);
        }
        estimate.harmonics.push_back(reading);
    }
    // A line or two could be held notes; hum shows as a series, or as a strong fundamental.
    const bool fundamentalClear = !estimate.harmonics.empty() &&
                                  estimate.harmonics.front().aboveFloor &&
                                  estimate.harmonics.front().prominenceDb >= clearFundamentalDb;
    // A series that a tempo grid explains as well is no evidence of hum, and the next best
    // series under such a grid is mostly the grid's too: then there is no answer.
    estimate.found = (estimate.harmonicsAboveFloor >= minimumLines || fundamentalClear) &&
                     !partOfAFinerComb(views, fundamental);
    // With the hum found, the pauses may show the harmonics that programme hides.
    for (HarmonicReading& reading : estimate.harmonics)
        if (!reading.aboveFloor && estimate.found &&
            lineInThePauses(views.pauses, reading.number * fundamental))
        {
            reading.aboveFloor = true;
            ++estimate.harmonicsAboveFloor;
            highest = std::max(highest, reading.number);
        }
    estimate.recommendedHarmonics = harmonicCountCovering(highest);

    // The cut is linear in the position on the parameter's range: position p leaves 1 - p of
    // a quiet hum component. Take the hum gainMarginDb under the floor.
    using namespace TarvelloParameter;
    const double position = 1.0 - std::pow(10.0, -(strongest + gainMarginDb) / 20.0);
    const double gainDb = gainMin + position * (gainMax - gainMin);
    estimate.recommendedGainDb = std::clamp(std::ceil(gainDb * 10.0) / 10.0, gainMin, gainMax);
    return estimate;
}
