#include "tools/tarvello/engine/HumModel.h"

#include "tools/tarvello/engine/FrequencyRefinement.h"
#include "tools/tarvello/engine/Median.h"
#include "tools/tarvello/engine/ModelBound.h"
#include "tools/tarvello/engine/ProgrammeLevel.h"
#include "tools/tarvello/engine/QuietFit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace
{
// A level step: the comb changes by this much between the short windows either side.
constexpr double stepDb = 6.0;
constexpr double steadyAfterStep = 0.3; // |change| / |value| between the next two windows
// A harmonic takes part in a step when it changes by this much and keeps its new value; a
// step needs this share of the comb's weight.
constexpr double harmonicStepDb = 3.0;
constexpr double stepVotes = 0.5;
// A harmonic moves with a change of the comb's level when its own level changes by this share
// of the comb's (in dB), and holds still when its fit changes by this share of the fit at most
// (programme does not hold so still).
constexpr double movingShare = 0.5;
constexpr double holdingChange = 0.2;
// A step found on the fits of every length is placed within this (seconds) on the short ones.
constexpr double fineReach = 0.02;
// Windows stay this far from a step, so one placed a little off does not reach across.
constexpr double stepMarginSeconds = 0.06;
// The fastest change of the comb's level (dB/s) each window length follows, shortest first.
constexpr double toleratedRate[] = {1e9, 6.0, 2.5};
// Slower changes of the comb are not taken for a fade (dB/s), measured between short windows
// this far apart: far enough that the level's scatter does not hide a slow fade the long
// windows cannot follow.
constexpr double fadeRate = 2.0;
constexpr double fadeSpan = 1.0; // seconds
constexpr std::size_t fadeWindows = 10;
constexpr double fadeTotalDb = 6.0;
constexpr double fadeTurn = 0.05; // cycles
// Half the span each knot's amplitude is smoothed over, per window length; a fit further
// from the span's median than this many times the spread is a note, not hum. Far enough out
// that bursts of programme over a quiet stretch are averaged in, not dropped: a fit dropped in
// one file and kept in the same file with the hum inverted makes the model nonlinear.
constexpr double medianSpan[] = {0.15, 0.5, 2.0};
constexpr double outlierSpread = 15.0;
// The guard: a harmonic louder than its usual level (its median over guardSpan seconds either
// side, the comb's fades followed) by guardDb for guardSeconds or more is a note sitting on
// it, not hum.
constexpr double guardDb = 12.0;
constexpr double guardSpan = 10.0;
constexpr double guardSeconds = 2.0;
constexpr double floorDb = -300.0;
// A gap of the track counts where the comb is this far below its level over this many seconds
// beside it.
constexpr double gapDb = 10.0;
constexpr double gapSpan = 3.0;
// The quiet short windows replace a long fit that differs from their line by this many times
// the line's uncertainty (the replacement half made there).
constexpr double pullTrust = 2.0;
// A step the fits show within this many times a gap edge's uncertainty is that edge.
constexpr double gapReach = 3.0;

// |z| without hypot's care for overflow, which fits of audio never come near.
double magnitude(std::complex<double> z)
{
    return std::sqrt(std::norm(z));
}

double decibels(double amplitude)
{
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : floorDb;
}

// One channel's fits of one window length, corrected for the frequency offsets: their values
// and levels in dB.
struct ChannelFits
{
    int harmonics = 0;
    std::size_t windows = 0;
    std::vector<double> levelDb;             // [w * harmonics + h]
    std::vector<std::complex<double>> value; // derotated
    double level(std::size_t w, int h) const { return levelDb[w * harmonics + h]; }
    std::complex<double> at(std::size_t w, int h) const { return value[w * harmonics + h]; }
};

ChannelFits channelFits(const FitSeries& fits, const FitGeometry& geometry, int lengthIndex,
                        int channel, const std::vector<double>& offsets)
{
    ChannelFits out;
    out.harmonics = fits.harmonics;
    out.windows = fits.windows();
    const std::size_t size = out.windows * fits.harmonics;
    out.levelDb.resize(size);
    out.value.resize(size);
    for (int h = 0; h < fits.harmonics; ++h)
    {
        // A fit off the window's centre frequency reads low by the window's response there.
        const double response =
            std::max(FitGeometry::response(geometry.seconds(lengthIndex), offsets[h]), 0.1);
        for (std::size_t w = 0; w < out.windows; ++w)
        {
            const double t = geometry.centre(lengthIndex, w);
            const std::complex<double> raw(fits.fit(w, channel, h));
            const std::complex<double> value =
                raw / response * std::polar(1.0, -2.0 * std::numbers::pi * offsets[h] * t);
            const std::size_t i = w * fits.harmonics + h;
            out.value[i] = value;
            out.levelDb[i] = decibels(magnitude(value));
        }
    }
    return out;
}

// The comb as a whole in each window, against the hum's own comb (the part of each harmonic
// that keeps its phase through the file, which the programme does not): every fit projected
// on it (one complex gain, whose phase a fade keeps), the harmonics' levels relative to it
// (their median, weighted by their power in the comb, in dB) and a running median of that.
struct CommonLevel
{
    std::vector<std::complex<double>> gain;
    std::vector<double> raw;
    std::vector<double> smooth;
    std::vector<double> weight; // per harmonic: its power in the comb
};

CommonLevel commonLevel(const ChannelFits& fits, const ChannelFits& longest)
{
    CommonLevel level;
    std::vector<std::complex<double>> comb(static_cast<std::size_t>(fits.harmonics));
    double power = 0.0;
    for (int h = 0; h < fits.harmonics; ++h)
    {
        for (std::size_t w = 0; w < longest.windows; ++w)
            comb[h] += longest.at(w, h);
        if (longest.windows)
            comb[h] /= static_cast<double>(longest.windows);
        level.weight.push_back(std::norm(comb[h]));
        power += std::norm(comb[h]);
    }
    std::vector<Weighted> items;
    for (std::size_t w = 0; w < fits.windows; ++w)
    {
        std::complex<double> projection;
        items.clear();
        for (int h = 0; h < fits.harmonics; ++h)
        {
            projection += std::conj(comb[h]) * fits.at(w, h);
            items.push_back({fits.level(w, h) - decibels(magnitude(comb[h])), level.weight[h]});
        }
        level.gain.push_back(power > 0.0 ? projection / power : std::complex<double>());
        // A median over the harmonics, so that a note on a few does not move it.
        level.raw.push_back(weightedMedian(items));
    }
    constexpr std::size_t span = 5;
    for (std::size_t w = 0; w < fits.windows; ++w)
    {
        const std::size_t from = w >= span ? w - span : 0;
        const std::size_t to = std::min(fits.windows, w + span + 1);
        level.smooth.push_back(
            median(std::vector<double>(level.raw.begin() + static_cast<std::ptrdiff_t>(from),
                                       level.raw.begin() + static_cast<std::ptrdiff_t>(to))));
    }
    return level;
}

// Weighted share of the comb whose harmonics changed by `sign` between windows `before` and
// `after` and kept the new value in the windows beyond, a short window and two further on.
double stepShare(const ChannelFits& fits, const CommonLevel& level, std::size_t before,
                 std::size_t after, std::size_t lag, double sign)
{
    double agreeing = 0.0, total = 0.0;
    const std::size_t settled = sign > 0 ? after : before;
    for (int h = 0; h < fits.harmonics; ++h)
    {
        total += level.weight[h];
        const double change = sign * (fits.level(after, h) - fits.level(before, h));
        if (change < harmonicStepDb)
            continue;
        bool steady = true;
        for (std::size_t apart : {2 * lag, 4 * lag})
        {
            if (sign < 0 && settled < apart)
                continue;
            const std::size_t beyond = sign > 0 ? settled + apart : settled - apart;
            if (beyond < fits.windows && magnitude(fits.at(beyond, h) - fits.at(settled, h)) >
                                             steadyAfterStep * magnitude(fits.at(settled, h)))
                steady = false;
        }
        if (steady)
            agreeing += level.weight[h];
    }
    return total > 0.0 ? agreeing / total : 0.0;
}

// Whether the comb's change of `changeDb` between windows `before` and `after` is one of a few
// harmonics alone: those that held still outweigh those that moved with it. A note held
// exactly on a harmonic keeps its phase as the hum does and can outweigh the whole comb in the
// file, so that the comb's level would seem to step or fade wherever the note starts and
// stops; the hum steps and fades as a whole. Each harmonic weighs by the lowest of its power
// in the comb and its levels either side, which is the hum's own where a note starts or stops.
bool heldByTheOthers(const ChannelFits& fits, const CommonLevel& level, std::size_t before,
                     std::size_t after, double changeDb)
{
    double moving = 0.0, holding = 0.0;
    for (int h = 0; h < fits.harmonics; ++h)
    {
        const double weight = std::min(
            {level.weight[h], std::norm(fits.at(before, h)), std::norm(fits.at(after, h))});
        const double change = fits.level(after, h) - fits.level(before, h);
        if (change * changeDb > 0.0 && std::fabs(change) >= movingShare * std::fabs(changeDb))
            moving += weight;
        else if (magnitude(fits.at(after, h) - fits.at(before, h)) <=
                 holdingChange * magnitude(fits.at(before, h)))
            holding += weight;
    }
    return holding > moving;
}

// The comb's median level over short windows [from, to).
double levelOver(const CommonLevel& level, std::size_t from, std::size_t to)
{
    to = std::min(to, level.raw.size());
    if (from >= to)
        return 0.0;
    return median(std::vector<double>(level.raw.begin() + static_cast<std::ptrdiff_t>(from),
                                      level.raw.begin() + static_cast<std::ptrdiff_t>(to)));
}

// Where the comb steps within `reach` of `near`: the time at which every harmonic's fits of
// the first `lengths` window lengths are best explained as one level before and another after,
// each fit weighing them by how much of its window lies on either side.
double fitStep(const std::vector<ChannelFits>& fits, int lengths, const std::vector<double>& weight,
               const FitGeometry& geometry, double near, double reach)
{
    // A window's weight lying before a point, by where the point lies in it.
    constexpr int steps = 4096;
    const std::vector<double> w = FitGeometry::weights(steps);
    std::vector<double> before(steps + 1, 0.0);
    for (int j = 0; j < steps; ++j)
        before[j + 1] = before[j] + 0.5 * (w[j] + w[j + 1]);
    for (double& b : before)
        b /= before.back();
    const auto fractionAfter = [&](double u)
    {
        if (u <= 0.0)
            return 1.0;
        if (u >= 1.0)
            return 0.0;
        const double at = u * steps;
        const auto j = static_cast<std::size_t>(at);
        return 1.0 - (before[j] + (at - static_cast<double>(j)) * (before[j + 1] - before[j]));
    };
    double heaviest = 0.0;
    for (double share : weight)
        heaviest = std::max(heaviest, share);
    const auto cost = [&](double t)
    {
        double total = 0.0;
        for (int h = 0; h < fits[0].harmonics; ++h)
        {
            if (weight[h] < 0.01 * heaviest)
                continue;
            double aa = 0.0, ab = 0.0, bb = 0.0, yy = 0.0;
            std::complex<double> ay, by;
            for (int l = 0; l < lengths; ++l)
            {
                const double length = geometry.seconds(l);
                const double hop = geometry.hopSeconds(l);
                const auto first = static_cast<std::size_t>(std::max(
                    0.0, std::ceil((near - reach - length - geometry.centre(l, 0)) / hop)));
                for (std::size_t v = first;
                     v < fits[l].windows && geometry.centre(l, v) <= near + reach + length; ++v)
                {
                    const double centre = geometry.centre(l, v);
                    const double f = fractionAfter((t - (centre - 0.5 * length)) / length);
                    const std::complex<double> y = fits[l].at(v, h);
                    aa += (1.0 - f) * (1.0 - f);
                    ab += (1.0 - f) * f;
                    bb += f * f;
                    ay += (1.0 - f) * y;
                    by += f * y;
                    yy += std::norm(y);
                }
            }
            const double det = aa * bb - ab * ab;
            if (det <= 0.0 || yy <= 0.0)
                continue;
            const std::complex<double> a = (bb * ay - ab * by) / det;
            const std::complex<double> b = (aa * by - ab * ay) / det;
            // Each harmonic's share of what the step does not explain, by its weight.
            total += weight[h] * (yy - (std::conj(a) * ay + std::conj(b) * by).real()) / yy;
        }
        return total;
    };
    double best = near;
    for (const double step : {1e-3, 2e-5})
    {
        const double from = best - (step == 1e-3 ? reach : 1e-3);
        const double to = best + (step == 1e-3 ? reach : 1e-3);
        double bestCost = cost(from);
        best = from;
        for (double t = from + step; t <= to; t += step)
            if (const double c = cost(t); c < bestCost)
            {
                best = t;
                bestCost = c;
            }
    }
    return best;
}

// Where exactly the comb steps near `near`: found on the fits of every length, which the
// programme moves least, then placed on the short ones alone, which tell best where in a
// window it lies.
double placeStep(const std::vector<ChannelFits>& fits, const std::vector<double>& weight,
                 const FitGeometry& geometry, double near, double reach)
{
    const double found =
        fitStep(fits, static_cast<int>(fits.size()), weight, geometry, near, reach);
    return fitStep(fits, 1, weight, geometry, found, std::min(reach, fineReach));
}

// Steps seen on the fits of window length `series`, placed on the short fits.
std::vector<double> findSteps(const ChannelFits& fits, const CommonLevel& level, int series,
                              const std::vector<ChannelFits>& all, const FitGeometry& geometry)
{
    const double hop = geometry.hopSeconds(series);
    const std::size_t lag = std::max<std::size_t>(
        1, static_cast<std::size_t>(std::lround(0.5 * geometry.seconds(series) / hop)));
    std::vector<double> steps;
    if (fits.windows < 2 * lag + 1)
        return steps;
    std::vector<double> change(fits.windows, 0.0);
    for (std::size_t w = lag; w + lag < fits.windows; ++w)
        change[w] = level.raw[w + lag] - level.raw[w - lag];
    for (std::size_t w = lag; w + lag < fits.windows; ++w)
    {
        const double size = std::fabs(change[w]);
        if (size < stepDb)
            continue;
        bool peak = true;
        for (std::size_t v = w >= 2 * lag ? w - 2 * lag : 0;
             v < std::min(fits.windows, w + 2 * lag + 1) && peak; ++v)
            if (std::fabs(change[v]) > size || (v < w && std::fabs(change[v]) == size))
                peak = false;
        if (!peak)
            continue;
        const double sign = change[w] > 0 ? 1.0 : -1.0;
        if (stepShare(fits, level, w - lag, w + lag, lag, sign) < stepVotes ||
            heldByTheOthers(fits, level, w - lag, w + lag, change[w]))
            continue;
        // A step stays: the comb's level over a second either side differs as much (so none
        // is found within a second of the ends, where the short windows serve anyway).
        if (w < 5 * lag || w + 5 * lag > fits.windows)
            continue;
        const double lasting =
            levelOver(level, w + lag, w + 5 * lag) - levelOver(level, w - 5 * lag, w - lag + 1);
        if (sign * lasting < stepDb)
            continue;
        steps.push_back(
            placeStep(all, level.weight, geometry, geometry.centre(series, w), 3.0 * hop));
    }
    return steps;
}

// Rate of the comb's common change (dB/s) at each short window where the harmonics change
// together and keep their phase (a fade); zero elsewhere and beside steps.
std::vector<double> fadeRates(const ChannelFits& fits, const CommonLevel& level,
                              const FitGeometry& geometry, const std::vector<double>& steps)
{
    const double hop = geometry.hopSeconds(0);
    const std::size_t lag =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(0.5 * fadeSpan / hop)));
    std::vector<double> rates(fits.windows, 0.0);
    for (std::size_t w = lag; w + lag < fits.windows; ++w)
    {
        const double t = geometry.centre(0, w);
        bool nearStep = false;
        for (double step : steps)
            nearStep = nearStep || std::fabs(step - t) < 0.5 * fadeSpan + geometry.seconds(0);
        if (nearStep)
            continue;
        const double change = level.smooth[w + lag] - level.smooth[w - lag];
        // The comb keeps its phase through a fade.
        const double turn =
            std::fabs(std::arg(level.gain[w + lag] * std::conj(level.gain[w - lag]))) /
            (2.0 * std::numbers::pi);
        const double rate = change / (2.0 * static_cast<double>(lag) * hop);
        if (turn < fadeTurn && std::fabs(rate) >= fadeRate &&
            !heldByTheOthers(fits, level, w - lag, w + lag, change))
            rates[w] = rate;
    }
    // A fade runs on: a change of one sign over fadeWindows short windows in a row,
    std::vector<double> lasting(fits.windows, 0.0);
    for (std::size_t from = 0; from < fits.windows;)
    {
        std::size_t to = from;
        while (to < fits.windows && rates[to] != 0.0 && (rates[to] > 0) == (rates[from] > 0))
            ++to;
        // and far: the programme coming and going moves the comb's level by a few dB.
        const double across =
            to - from >= fadeWindows
                ? level.smooth[std::min(to - 1 + lag, fits.windows - 1)] - level.smooth[from - lag]
                : 0.0;
        if (std::fabs(across) >= fadeTotalDb)
            for (std::size_t w = from; w < to; ++w)
                lasting[w] = std::fabs(rates[w]);
        from = std::max(to, from + 1);
    }
    return lasting;
}

struct Knot
{
    double seconds;
    int length; // window length index
    std::size_t window;
};

// The knots of one segment [from, to): the longest windows that fit in it where the comb's
// level changes slowly enough for them, shorter ones in the gaps they leave.
std::vector<Knot> segmentKnots(const FitGeometry& geometry, const std::vector<FitSeries>& series,
                               const std::vector<double>& rates, double from, double to)
{
    std::vector<Knot> knots;
    const double shortHop = geometry.hopSeconds(0);
    for (int l = static_cast<int>(series.size()) - 1; l >= 0; --l)
    {
        const double half = 0.5 * geometry.seconds(l);
        std::vector<Knot> added;
        for (std::size_t w = 0; w < series[l].windows(); ++w)
        {
            const double t = geometry.centre(l, w);
            if (t - half < from - 1e-9 || t + half > to + 1e-9)
                continue;
            const auto first = static_cast<std::size_t>(
                std::max(0.0, std::ceil((t - half - geometry.centre(0, 0)) / shortHop)));
            bool tooFast = false;
            for (std::size_t s = first; s < rates.size() && geometry.centre(0, s) <= t + half; ++s)
                tooFast = tooFast || rates[s] > toleratedRate[l];
            if (tooFast)
                continue;
            // Clear of the longer windows' knots (sorted by time) by their hop.
            const auto next =
                std::lower_bound(knots.begin(), knots.end(), t,
                                 [](const Knot& k, double seconds) { return k.seconds < seconds; });
            const bool clear =
                (next == knots.end() ||
                 next->seconds - t >= geometry.hopSeconds(next->length) - 1e-9) &&
                (next == knots.begin() || t - std::prev(next)->seconds >=
                                              geometry.hopSeconds(std::prev(next)->length) - 1e-9);
            if (clear)
                added.push_back({t, l, w});
        }
        knots.insert(knots.end(), added.begin(), added.end());
        std::sort(knots.begin(), knots.end(),
                  [](const Knot& a, const Knot& b) { return a.seconds < b.seconds; });
    }
    if (knots.empty() && !series.empty() && series[0].windows() > 0)
    {
        // A segment shorter than every window: the short window nearest its middle.
        const double middle = 0.5 * (from + to);
        const double index = std::round((middle - geometry.centre(0, 0)) / shortHop);
        const auto w = static_cast<std::size_t>(
            std::clamp(index, 0.0, static_cast<double>(series[0].windows() - 1)));
        knots.push_back({geometry.centre(0, w), 0, w});
    }
    std::sort(knots.begin(), knots.end(),
              [](const Knot& a, const Knot& b) { return a.seconds < b.seconds; });
    return knots;
}

double componentMedian(std::vector<double>& values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Each knot's amplitude from its neighbours within its span: the fits that lie far from the
// span's median (a note passing through the harmonic) are left out, the others averaged under
// a triangular weight. Linear in the fits wherever no fit is left out.
std::vector<std::complex<double>> robustSmooth(const std::vector<std::complex<double>>& values,
                                               const std::vector<Knot>& knots)
{
    const std::size_t count = values.size();
    std::vector<std::complex<double>> centre(count);
    std::vector<double> spread(count);
    std::vector<double> re, im, deviation;
    const auto within = [&](std::size_t i, std::size_t j)
    { return std::fabs(knots[j].seconds - knots[i].seconds) <= medianSpan[knots[i].length]; };
    std::size_t low = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        while (!within(i, low))
            ++low;
        re.clear();
        im.clear();
        for (std::size_t j = low; j < count && within(i, j); ++j)
        {
            re.push_back(values[j].real());
            im.push_back(values[j].imag());
        }
        centre[i] = {componentMedian(re), componentMedian(im)};
    }
    low = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        while (!within(i, low))
            ++low;
        deviation.clear();
        for (std::size_t j = low; j < count && within(i, j); ++j)
            deviation.push_back(magnitude(values[j] - centre[j]));
        spread[i] = componentMedian(deviation);
    }
    std::vector<std::complex<double>> out(count);
    low = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        while (!within(i, low))
            ++low;
        const double span = medianSpan[knots[i].length];
        std::complex<double> total;
        double weights = 0.0;
        for (std::size_t j = low; j < count && within(i, j); ++j)
        {
            double weight = 1.0 - std::fabs(knots[j].seconds - knots[i].seconds) / (span * 1.0001);
            // The short windows' few neighbours tell a note from their own scatter too poorly.
            // The weight falls smoothly to nothing past outlierSpread: a fit just beside the
            // limit counts alike in both polarities of a file.
            if (knots[j].length > 0)
            {
                const double far = magnitude(values[j] - centre[j]) /
                                   (outlierSpread * spread[j] + 1e-12 * magnitude(centre[j]));
                weight /= 1.0 + far * far;
            }
            total += weight * values[j];
            weights += weight;
        }
        out[i] = weights > 0.0 ? total / weights : centre[i];
    }
    return out;
}

// Where a note sits on harmonic h: its short fits louder than their usual level by guardDb
// for guardSeconds or more.
std::vector<bool> notesOn(const ChannelFits& fits, const FitGeometry& geometry, int h, double from,
                          double to)
{
    const double factor = std::pow(10.0, guardDb / 20.0);
    const double half = 0.5 * geometry.seconds(0);
    const auto span = static_cast<std::size_t>(guardSpan / geometry.hopSeconds(0));
    // The usual level moves slowly: measured once a second.
    const auto every = static_cast<std::size_t>(std::max(1.0, 1.0 / geometry.hopSeconds(0)));
    const auto inside = [&](std::size_t w)
    {
        const double t = geometry.centre(0, w);
        return t - half >= from - 1e-9 && t + half <= to + 1e-9;
    };
    const auto size = [&](std::size_t w) { return magnitude(fits.at(w, h)); };
    std::vector<bool> loud(fits.windows, false);
    std::vector<double> near;
    double usual = 0.0;
    for (std::size_t w = 0; w < fits.windows; ++w)
    {
        if (!inside(w))
            continue;
        if (w % every == 0 || near.empty())
        {
            near.clear();
            for (std::size_t v = w >= span ? w - span : 0; v < std::min(fits.windows, w + span + 1);
                 ++v)
                if (inside(v))
                    near.push_back(size(v));
            usual = median(near);
        }
        loud[w] = size(w) > factor * usual;
    }
    const auto shortest = static_cast<std::size_t>(guardSeconds / geometry.hopSeconds(0));
    for (std::size_t first = 0; first < fits.windows;)
    {
        std::size_t last = first;
        while (last < fits.windows && loud[last])
            ++last;
        if (last - first < shortest)
            std::fill(loud.begin() + static_cast<std::ptrdiff_t>(first),
                      loud.begin() + static_cast<std::ptrdiff_t>(last), false);
        first = std::max(last, first + 1);
    }
    return loud;
}

// The programme's power in the short windows of one segment, from window `first` on.
struct SegmentProgramme
{
    std::size_t first = 0;
    std::vector<double> power;
};

SegmentProgramme segmentProgramme(const ChannelFits& shortFits, const FitGeometry& geometry,
                                  double from, double to)
{
    const double half = 0.5 * geometry.seconds(0);
    const double hop = geometry.hopSeconds(0);
    SegmentProgramme out;
    out.first = static_cast<std::size_t>(
        std::max(0.0, std::ceil((from + half - geometry.centre(0, 0)) / hop - 1e-9)));
    std::size_t last = out.first;
    while (last < shortFits.windows && geometry.centre(0, last) + half <= to + 1e-9)
        ++last;
    if (last > out.first)
        out.power = programmePower(shortFits.value, shortFits.harmonics, geometry, out.first, last);
    return out;
}

// The long window's own fit resolves the hum from the programme far better than any short
// one, so it stays the knot unless the quiet short windows show it was pulled (a partial of
// speech, a note passing through): their line differs from it by several times their own
// uncertainty. The change is smooth and depends only on the difference, which hum of either
// sign leaves as it is.
std::complex<double> longOrQuiet(std::complex<double> longFit, const QuietEstimate& quiet)
{
    const std::complex<double> pull = quiet.level - longFit;
    const double x = std::norm(pull) / (pullTrust * pullTrust * quiet.variance + 1e-300);
    // Written so that a line without any scatter (x beyond double range) takes the quiet line.
    return longFit + pull * (1.0 - 1.0 / (1.0 + x * x));
}

// Every harmonic at a knot, from the short windows of its segment within the knot's window,
// the quiet ones weighing most; a short knot is its own fit. `out`: one value per harmonic.
void knotValues(const std::vector<ChannelFits>& fits, const SegmentProgramme& programme,
                const FitGeometry& geometry, const Knot& knot, std::vector<ShortFit>& inside,
                std::complex<double>* out)
{
    const int harmonics = fits[0].harmonics;
    if (knot.length == 0)
    {
        for (int h = 0; h < harmonics; ++h)
            out[h] = fits[0].at(knot.window, h);
        return;
    }
    const double half = 0.5 * (geometry.seconds(knot.length) - geometry.seconds(0));
    const double hop = geometry.hopSeconds(0);
    const double first = std::ceil((knot.seconds - half - geometry.centre(0, 0)) / hop - 1e-9);
    inside.clear();
    const std::size_t end = programme.first + programme.power.size();
    const auto from = std::max(programme.first, static_cast<std::size_t>(std::max(0.0, first)));
    for (std::size_t w = from; w < end; ++w)
    {
        const double offset = geometry.centre(0, w) - knot.seconds;
        if (offset > half + 1e-9)
            break;
        const double power = programme.power[w - programme.first];
        inside.push_back({offset, {}, power, quietWeight(offset, power, half)});
    }
    const double overlap = geometry.seconds(0) / hop;
    for (int h = 0; h < harmonics; ++h)
    {
        for (std::size_t j = 0; j < inside.size(); ++j)
            inside[j].value = fits[0].at(from + j, h);
        const QuietEstimate quiet = quietFit(inside, half, overlap);
        out[h] = longOrQuiet(fits[knot.length].at(knot.window, h), quiet);
    }
}

// The comb's gain from knot `from` to knot `to` as it fades (`faded`, dB), never beyond what
// its level (`common`, dB) changed between them: fades are told from the programme's coming
// and going by their rate alone, and a rise taken for a fade with no fall taken for one after
// it must not carry the hum under a note far above where it is.
double fadeBetween(const std::vector<double>& faded, const std::vector<double>& common,
                   std::size_t from, std::size_t to)
{
    const double change = common[to] - common[from];
    const double db =
        std::clamp(faded[to] - faded[from], std::min(0.0, change), std::max(0.0, change));
    return std::pow(10.0, db / 20.0);
}

void addSegment(ChannelModel& model, const std::vector<ChannelFits>& fits, const CommonLevel& level,
                const InputLevels& input, const std::vector<double>& rates,
                const FitGeometry& geometry, const std::vector<Knot>& knots, double from, double to,
                int64_t firstFrame, int64_t lastFrame)
{
    const int harmonics = fits[0].harmonics;
    const std::size_t count = knots.size();
    if (count == 0)
        return;
    std::vector<double> common(count, 0.0);
    std::vector<bool> fading(count, false);
    for (std::size_t i = 0; i < count && !level.smooth.empty(); ++i)
    {
        const double index =
            std::round((knots[i].seconds - geometry.centre(0, 0)) / geometry.hopSeconds(0));
        const auto w = static_cast<std::size_t>(
            std::clamp(index, 0.0, static_cast<double>(level.smooth.size() - 1)));
        common[i] = level.smooth[w];
        fading[i] = rates[w] > 0.0;
    }
    // The comb's level where it fades (dB), relative to the segment's start.
    std::vector<double> faded(count, 0.0);
    for (std::size_t i = 1; i < count; ++i)
        faded[i] = faded[i - 1] + (fading[i] ? common[i] - common[i - 1] : 0.0);
    std::vector<std::complex<double>> out(count * harmonics);
    std::vector<std::complex<double>> values(count);
    std::vector<ShortFit> inside;
    const SegmentProgramme programme = segmentProgramme(fits[0], geometry, from, to);
    std::vector<std::complex<double>> measured(count * harmonics);
    for (std::size_t i = 0; i < count; ++i)
        knotValues(fits, programme, geometry, knots[i], inside, &measured[i * harmonics]);
    for (int h = 0; h < harmonics; ++h)
    {
        for (std::size_t i = 0; i < count; ++i)
            values[i] = measured[i * harmonics + h];
        const std::vector<std::complex<double>> smooth = robustSmooth(values, knots);
        // A note: the harmonic's short fits louder than their usual level by guardDb for
        // guardSeconds or more; every knot whose window reaches into it is under the note.
        const std::vector<bool> heldNote = notesOn(fits[0], geometry, h, from, to);
        std::vector<bool> note(count, false);
        for (std::size_t i = 0; i < count; ++i)
        {
            const double half = 0.5 * geometry.seconds(knots[i].length);
            const double first = std::ceil((knots[i].seconds - half - geometry.centre(0, 0)) /
                                           geometry.hopSeconds(0));
            for (auto w = static_cast<std::size_t>(std::max(0.0, first));
                 w < heldNote.size() && geometry.centre(0, w) <= knots[i].seconds + half &&
                 !note[i];
                 ++w)
                note[i] = heldNote[w];
        }
        std::size_t low = 0;
        // Under a note, the hum is what the knots around it without the note hold.
        std::vector<double> re, im;
        low = 0;
        for (std::size_t i = 0; i < count; ++i)
        {
            while (knots[low].seconds < knots[i].seconds - guardSpan)
                ++low;
            out[i * harmonics + h] = smooth[i];
            if (!note[i])
                continue;
            re.clear();
            im.clear();
            for (std::size_t j = low; j < count && knots[j].seconds <= knots[i].seconds + guardSpan;
                 ++j)
                if (!note[j])
                {
                    const double gain = fadeBetween(faded, common, j, i);
                    re.push_back(gain * smooth[j].real());
                    im.push_back(gain * smooth[j].imag());
                }
            if (!re.empty())
                out[i * harmonics + h] = {componentMedian(re), componentMedian(im)};
        }
    }
    std::vector<KnotSpan> spans;
    for (const Knot& knot : knots)
    {
        const double half = 0.5 * geometry.seconds(knot.length);
        spans.push_back({knot.seconds - half, knot.seconds + half});
    }
    boundByInput(out, spans, input);
    const auto push = [&](int64_t frame, std::size_t knot)
    {
        model.frames.push_back(frame);
        model.amplitude.insert(model.amplitude.end(), out.begin() + knot * harmonics,
                               out.begin() + (knot + 1) * harmonics);
    };
    push(firstFrame, 0);
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto frame =
            static_cast<int64_t>(std::llround(knots[i].seconds * geometry.sampleRate));
        if (frame > firstFrame && frame < lastFrame)
            push(frame, i);
    }
    push(lastFrame, count - 1);
}
// Whether the short fits show the comb at least gapDb below its level in the gapSpan seconds
// either side of `gap` (a point the track misses at the file's end, say, is not a gap).
bool bearsOut(const CommonLevel& level, const FitGeometry& geometry, const HumGap& gap)
{
    std::vector<double> inside, beside;
    for (std::size_t w = 0; w < level.smooth.size(); ++w)
    {
        const double t = geometry.centre(0, w);
        if (t > gap.from + gap.uncertainty && t < gap.to - gap.uncertainty)
            inside.push_back(level.smooth[w]);
        else if ((t < gap.from - gap.uncertainty && t > gap.from - gap.uncertainty - gapSpan) ||
                 (t > gap.to + gap.uncertainty && t < gap.to + gap.uncertainty + gapSpan))
            beside.push_back(level.smooth[w]);
    }
    return !inside.empty() && !beside.empty() && median(inside) <= median(beside) - gapDb;
}
} // namespace

HumModel HumModel::build(const std::vector<FitSeries>& series, const FitGeometry& geometry,
                         const std::vector<double>& ratios, const std::vector<bool>& tracked,
                         int64_t frames, const std::vector<HumGap>& gaps)
{
    HumModel model;
    model.harmonics = series.front().harmonics;
    model.frequencyOffsets = refineFrequencies(series, geometry, ratios, tracked);
    const double end = static_cast<double>(frames) / geometry.sampleRate;
    for (int c = 0; c < series.front().channels; ++c)
    {
        ChannelModel channel;
        std::vector<ChannelFits> fits;
        for (int l = 0; l < static_cast<int>(series.size()); ++l)
            fits.push_back(channelFits(series[l], geometry, l, c, model.frequencyOffsets));
        const CommonLevel level = commonLevel(fits[0], fits.back());
        const InputLevels input{fits[0].harmonics, fits[0].windows, geometry.centre(0, 0),
                                geometry.hopSeconds(0), fits[0].value.data()};
        channel.steps = findSteps(fits[1], commonLevel(fits[1], fits.back()), 1, fits, geometry);
        // Where the track says the hum starts or stops, placed exactly on the fits.
        // The gaps the fits bear out: the comb there well below its level beside them.
        std::vector<HumGap> quiet;
        for (const HumGap& gap : gaps)
            if (bearsOut(level, geometry, gap))
                quiet.push_back(gap);
        const std::vector<double> seen = channel.steps;
        for (HumGap& gap : quiet)
            for (double* edge : {&gap.from, &gap.to})
            {
                if (*edge <= 0.0 || *edge >= end)
                    continue;
                // A step the fits show near the edge is the edge, wherever the track's
                // coarser points put it.
                double nearest = 1e300;
                for (const double step : seen)
                    if (std::fabs(step - *edge) < std::fabs(nearest - *edge))
                        nearest = step;
                if (std::fabs(nearest - *edge) <= gapReach * gap.uncertainty)
                {
                    *edge = nearest;
                    continue;
                }
                channel.steps.push_back(
                    placeStep(fits, level.weight, geometry, *edge, gap.uncertainty));
            }
        std::sort(channel.steps.begin(), channel.steps.end());
        const std::vector<double> rates = fadeRates(fits[0], level, geometry, channel.steps);
        std::vector<double> bounds = {0.0};
        bounds.insert(bounds.end(), channel.steps.begin(), channel.steps.end());
        bounds.push_back(end);
        for (std::size_t s = 0; s + 1 < bounds.size(); ++s)
        {
            const double from = bounds[s] + (s > 0 ? stepMarginSeconds : 0.0);
            const double to = bounds[s + 1] - (s + 2 < bounds.size() ? stepMarginSeconds : 0.0);
            const auto first = static_cast<int64_t>(std::llround(bounds[s] * geometry.sampleRate));
            const int64_t last =
                s + 2 < bounds.size()
                    ? static_cast<int64_t>(std::llround(bounds[s + 1] * geometry.sampleRate))
                    : frames;
            const double middle = 0.5 * (bounds[s] + bounds[s + 1]);
            bool hum = true;
            for (const HumGap& gap : quiet)
                hum = hum && !(middle > gap.from && middle < gap.to);
            if (!hum)
            {
                // No hum here: silent knots at both ends.
                for (const int64_t frame : {first, last})
                {
                    channel.frames.push_back(frame);
                    channel.amplitude.insert(channel.amplitude.end(),
                                             static_cast<std::size_t>(model.harmonics),
                                             std::complex<double>());
                }
                continue;
            }
            addSegment(channel, fits, level, input, rates, geometry,
                       segmentKnots(geometry, series, rates, from, to), from, to, first, last);
        }
        model.channels.push_back(std::move(channel));
    }
    return model;
}
