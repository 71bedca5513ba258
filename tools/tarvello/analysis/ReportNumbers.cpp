#include "tools/tarvello/analysis/ReportNumbers.h"

#include "dsp/HarmonicNotchBank.h"
#include "tools/tarvello/analysis/PowerSpectrum.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace
{
constexpr double humClearDb = 6.0;  // a fit this far above what its neighbours add is hum
constexpr double silence = 1e-20;   // mean square: below this a file is digital silence
constexpr double confidence = 2.0;  // standard deviations for a bound
constexpr double steadyClear = 4.0; // x its floor: hum before that the long stretches may scale by
constexpr double steadyKept = 0.5;  // of the hum before the long stretches must hold
// What was removed holds less than this share of the programme a few hertz beside the lines
// (the median over them): the processing took the hum and left the programme alone. A notch
// takes a tenth or more there.
constexpr double leftAloneShare = 0.02;
// Of the share of the hum before the long stretches keep: a line after that they keep less of
// does not follow the hum's phase.
constexpr double coherentKept = 0.5;

using Bands = std::vector<std::pair<double, double>>;

// Bands around the harmonics, `extra` Hz wider than the notch widths, as sorted,
// non-overlapping intervals.
Bands bandsAround(const std::vector<HarmonicComparison>& rows, double extra)
{
    Bands bands;
    for (const HarmonicComparison& row : rows)
    {
        const double half = ReportNumbers::notchHalfWidth(row.number) + extra;
        const double low = std::max(0.0, row.frequency - half);
        if (!bands.empty() && low <= bands.back().second)
            bands.back().second = std::max(bands.back().second, row.frequency + half);
        else
            bands.emplace_back(low, row.frequency + half);
    }
    return bands;
}

double within(const PowerSpectrum& spectrum, const Bands& bands, double low, double high)
{
    double total = 0.0;
    for (const auto& [from, to] : bands)
        if (to > low && from < high)
            total += spectrum.bandPower(std::max(from, low), std::min(to, high));
    return total;
}

// dBFS of a mean-square power as the level of a sine that has it.
double sineLevelDb(double meanSquare)
{
    return powerToDb(2.0 * meanSquare);
}

// What the fits say was there and is left. The level-weighted fits see less of the programme
// and so measure deeper; where they claim more than the even ones allow (a cut that follows
// the programme: deep in the pauses, shallow under the notes), the even ones hold.
struct Measured
{
    double before;
    double left;
    bool atMost;           // `left` is a bound
    bool programmeChanged; // and why: the processing changed the programme at the line
    bool programmeLine;    // or the line after is the programme's own
};

// Processing that only takes hum away leaves no more at a line than the file before held, and
// takes no more from it than was there. Where the file after, or what was removed (the
// difference of the files, in which the programme they share cancels), holds clearly more,
// the processing changed the programme at the line: what the file after holds there is not
// all hum left, so it is no measured figure, only a bound.
bool programmeChangedAtLine(const FitEstimate& fit)
{
    const auto clearlyAbove = [&](double level, double spread)
    { return level - fit.before > confidence * std::hypot(spread, fit.beforeSpread); };
    return clearlyAbove(fit.after, fit.afterSpread) || clearlyAbove(fit.removed, fit.removedSpread);
}

// What the stretches fitted whole bound the hum left by. They keep less of a line that moves
// or comes and goes than the windows do; the hum left follows the same track, so they keep as
// little of it: their figures count up by how much less of the hum before they hold. Where
// they hold under half of it, or the hum before does not stand clear of its floor, they say
// nothing and the windows' figures stand.
FitEstimate steadyOrWindows(const HarmonicFit& fit)
{
    const FitEstimate& even = fit.even;
    const FitEstimate& steady = fit.steady;
    if (even.before <= 0.0 || even.before < steadyClear * even.beforeFloor ||
        steady.before < steadyKept * even.before)
        return even;
    const double scale = std::max(1.0, even.before / steady.before);
    FitEstimate scaled = steady;
    scaled.after *= scale;
    scaled.afterSpread *= scale;
    return scaled;
}

// The processing took the hum and left the programme alone: what was removed holds next to
// nothing of the programme a few hertz beside the lines, where a notch takes some of it.
bool programmeLeftAlone(const std::vector<HarmonicFit>& fits)
{
    std::vector<double> shares;
    for (const HarmonicFit& fit : fits)
        if (fit.even.beforeAway > 0.0)
            shares.push_back(fit.even.removedAway / fit.even.beforeAway);
    if (shares.empty())
        return false;
    const auto middle = shares.begin() + static_cast<std::ptrdiff_t>(shares.size() / 2);
    std::nth_element(shares.begin(), middle, shares.end());
    return *middle < leftAloneShare;
}

// Processing that takes the hum and leaves the programme alone (what was removed holds
// nothing beside the line) leaves at the line the programme's own partials as well as the hum
// left. Hum left follows the hum's phase: the stretches fitted whole keep as much of it as of
// the hum before. A line after that they keep clearly less of (its phase wanders against the
// hum's, so it adds only in power over the stretch) is the programme's: what the file after
// holds there is no measured hum left, only a bound.
bool programmeLineAfter(const HarmonicFit& fit)
{
    const FitEstimate& even = fit.even;
    const FitEstimate& steady = fit.steady;
    if (even.before <= 0.0 || even.after <= 0.0)
        return false;
    const double keptBefore = steady.before / even.before;
    const double keptAfter = steady.after / even.after;
    return keptAfter < coherentKept * keptBefore;
}

Measured measuredLeft(const FitEstimate& even, const FitEstimate& weighted, double steadyBound,
                      bool programmeLine)
{
    const auto of = [&](const FitEstimate& fit)
    {
        const bool changed = programmeChangedAtLine(fit);
        const bool measurable = fit.afterMeasurable() && !changed && !programmeLine;
        return Measured{fit.before, measurable ? fit.after : fit.afterBound(), !measurable, changed,
                        programmeLine && !changed};
    };
    const Measured byLevel = of(weighted);
    const double evenLeast = even.after - confidence * even.afterSpread;
    const bool allowed = evenLeast <= 0.0 || byLevel.left <= 0.0 ||
                         byLevel.before / byLevel.left <= even.before / evenLeast;
    Measured result = allowed ? byLevel : of(even);
    if (result.atMost)
        result.left = std::min(result.left, steadyBound);
    // Hum the fits do not see (in bursts, or modulated by a cut that varies) is still there.
    result.left += even.afterUnsteady;
    return result;
}

} // namespace

bool BandLevels::silentBefore() const
{
    return ReportNumbers::isDigitalSilence(beforeDb);
}

bool BandLevels::silentAfter() const
{
    return ReportNumbers::isDigitalSilence(afterDb);
}

bool ReportNumbers::isDigitalSilence(double levelDb)
{
    return levelDb <= powerToDb(0.0);
}

bool ReportNumbers::beforeIsSilent() const
{
    return insideNotches.silentBefore() && nearNotches.silentBefore() && elsewhere.silentBefore() &&
           (humHarmonics == 0 || isDigitalSilence(humBeforeDb));
}

bool ReportNumbers::afterIsSilent() const
{
    return insideNotches.silentAfter() && nearNotches.silentAfter() && elsewhere.silentAfter() &&
           (humHarmonics == 0 || humAfterSilent);
}

double ReportNumbers::notchHalfWidth(int number)
{
    return 2.0 * HarmonicNotchBank::bandwidthOfHarmonic(number);
}

ReportNumbers ReportNumbers::compare(const PowerSpectrum& before, const PowerSpectrum& after,
                                     const HumTrack& track, const std::vector<HarmonicFit>& fits)
{
    ReportNumbers numbers;
    double sum = 0.0;
    std::size_t present = 0;
    for (std::size_t p = 0; p < track.points(); ++p)
        if (track.present.empty() || track.present[p])
        {
            sum += track.fundamental[p];
            ++present;
        }
    numbers.fundamental = present ? sum / static_cast<double>(present) : track.fundamentalAt(0.0);
    numbers.harmonics = static_cast<int>(fits.size());
    // Every row compared counts in the total: one whose line does not stand clear of the
    // programme before may still hold hum, and leaving it out would leave out whatever of it
    // is left after. The programme's bands take off the hum of the rows with a line only.
    FitEstimate evenTotal;
    FitEstimate weightedTotal;
    FitEstimate steadyTotal;
    double steadyVariance = 0.0;
    double evenVariance = 0.0;
    double weightedVariance = 0.0;
    double evenBeforeVariance = 0.0;
    double weightedBeforeVariance = 0.0;
    double evenRemovedVariance = 0.0;
    double weightedRemovedVariance = 0.0;
    double linesBefore = 0.0;
    double linesAfter = 0.0;
    double rowsLeft = 0.0;       // what the rows say is left, measured or bound
    bool programmeLines = false; // some line after is the programme's
    const bool leftAlone = programmeLeftAlone(fits);
    for (const HarmonicFit& fit : fits)
    {
        const FitEstimate& w = fit.weighted;
        const bool hum =
            w.before > 0.0 && sineLevelDb(w.before) >= sineLevelDb(w.beforeFloor) + humClearDb;
        const FitEstimate steady = steadyOrWindows(fit);
        const Measured measured = measuredLeft(fit.even, fit.weighted, steady.afterBound(),
                                               leftAlone && programmeLineAfter(fit));
        HarmonicComparison row{fit.number,
                               fit.number * numbers.fundamental,
                               hum,
                               sineLevelDb(measured.before),
                               sineLevelDb(measured.left),
                               measured.atMost && !measured.programmeChanged &&
                                   !measured.programmeLine,
                               measured.programmeChanged,
                               measured.programmeLine,
                               measured.left < silence};
        rowsLeft += measured.left;
        programmeLines = programmeLines || (hum && measured.programmeLine);
        if (row.hum)
        {
            ++numbers.humHarmonics;
            linesBefore += fit.even.before;
            linesAfter += fit.even.after;
        }
        steadyTotal.after += steady.after;
        steadyVariance += steady.afterSpread * steady.afterSpread;
        for (auto [total, one, variance, removedVariance, beforeVariance] :
             {std::tuple{&evenTotal, &fit.even, &evenVariance, &evenRemovedVariance,
                         &evenBeforeVariance},
              std::tuple{&weightedTotal, &fit.weighted, &weightedVariance, &weightedRemovedVariance,
                         &weightedBeforeVariance}})
        {
            *beforeVariance += one->beforeSpread * one->beforeSpread;
            total->before += one->before;
            total->beforeFloor += one->beforeFloor;
            total->after += one->after;
            total->afterUnsteady += one->afterUnsteady;
            total->removed += one->removed;
            *variance += one->afterSpread * one->afterSpread;
            *removedVariance += one->removedSpread * one->removedSpread;
        }
        numbers.rows.push_back(row);
    }
    // The harmonics' errors are independent: the total's bound is the sum's, not the sum of
    // the bounds.
    evenTotal.beforeSpread = std::sqrt(evenBeforeVariance);
    weightedTotal.beforeSpread = std::sqrt(weightedBeforeVariance);
    evenTotal.afterSpread = std::sqrt(evenVariance);
    weightedTotal.afterSpread = std::sqrt(weightedVariance);
    evenTotal.removedSpread = std::sqrt(evenRemovedVariance);
    weightedTotal.removedSpread = std::sqrt(weightedRemovedVariance);
    steadyTotal.afterSpread = std::sqrt(steadyVariance);
    Measured total = measuredLeft(evenTotal, weightedTotal, steadyTotal.afterBound(), false);
    // The total fits count the programme's own lines as hum left: the most it can be, and the
    // rows' figures together may bound it deeper.
    if (programmeLines)
    {
        total.atMost = true;
        total.left = std::min(total.left, rowsLeft);
    }
    numbers.humAfterAtMost = total.atMost;
    numbers.humBeforeDb = sineLevelDb(total.before);
    numbers.humAfterDb = sineLevelDb(total.left);
    numbers.humAfterSilent = numbers.humHarmonics > 0 && total.left < silence;
    // The programme's bands are long-term averages: the hum in them is its power over time.
    const double humBefore = linesBefore;
    linesAfter = std::max(linesAfter, 0.0);

    const Bands inside = bandsAround(numbers.rows, 0.0);
    const Bands inAndNear = bandsAround(numbers.rows, nearWidth);
    const double low = 20.0;
    const double high = std::min(20000.0, 0.45 * before.sampleRate());
    const auto levels = [&](const PowerSpectrum& spectrum, double hum, BandLevels& in,
                            BandLevels& near, BandLevels& rest, bool isBefore)
    {
        const double insidePower = within(spectrum, inside, 0.0, high);
        const double bothPower = within(spectrum, inAndNear, 0.0, high);
        const double all = spectrum.bandPower(low, high);
        const double inBand = std::max(insidePower - hum, 0.0);
        const double nearBand = std::max(bothPower - insidePower, 0.0);
        const double restBand = std::max(all - within(spectrum, inAndNear, low, high), 0.0);
        (isBefore ? in.beforeDb : in.afterDb) = inBand < silence ? -200.0 : sineLevelDb(inBand);
        (isBefore ? near.beforeDb : near.afterDb) =
            nearBand < silence ? -200.0 : sineLevelDb(nearBand);
        (isBefore ? rest.beforeDb : rest.afterDb) =
            restBand < silence ? -200.0 : sineLevelDb(restBand);
    };
    levels(before, humBefore, numbers.insideNotches, numbers.nearNotches, numbers.elsewhere, true);
    levels(after, linesAfter, numbers.insideNotches, numbers.nearNotches, numbers.elsewhere, false);
    return numbers;
}
