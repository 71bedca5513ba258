#include "tools/tarvello/engine/FrequencyRefinement.h"
#include "tools/tarvello/engine/Median.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace
{
// A harmonic keeps its own offset beside the fundamental's correction by d^2 / (d^2 + k s^2),
// d its distance from the correction and s the standard error of its own measure: one that
// stands out from its scatter is kept, one within it follows the fundamental. The standard
// error takes the programme for steady noise, which it is not: k is large.
constexpr double keepOwn = 100.0;
// A line this far above the programme's scatter in its fits measures its frequency.
constexpr double measurableSnr = 10.0;
// The analysed track's fundamental against the hum's, as either of two standard errors (Hz):
// where it follows the hum it is this close, but on steady hum it is often 5-20 mHz off. Which
// holds is weighed by how far the lines say it is off, under prior odds that make them show it
// off by several of their standard errors before it moves far: a strong line well away from
// the track moves the fundamental all the way, a little scatter beside it moves it little.
constexpr double trackPrecision = 2e-4;
constexpr double trackError = 0.02;
constexpr double trackOffOdds = 1e-3;
// How far (Hz) the hum's own line can lie from ratio x the track: the track's fundamental off
// by trackFarthest at most, and a transformer's or a tape's harmonic ownFarthest beside its
// multiple.
constexpr double trackFarthest = 0.05;
constexpr double ownFarthest = 0.1;
double farthestOffset(double ratio)
{
    return trackFarthest * ratio + ownFarthest;
}
// The harmonics that stand out weigh less in the correction, measured again this often.
constexpr int correctionRounds = 4;
// An offset that turns the harmonic by far less than this over a long window is left to the
// knots, which follow so slow a turn themselves.
constexpr double leastTurn = 0.003; // cycles
// The search around the offset the long fits advance by a window apart: within 1 / the span
// of the fits (the peak's width) or searchHz, on a grid of a quarter of that width, then by
// golden sections.
constexpr double searchHz = 0.002;
constexpr double gridStep = 0.25;
constexpr int goldenSteps = 40;
// A window's weight is 1 / (the programme's power in it + this share of its median).
constexpr double quietFloor = 1e-3;
// The phasor that turns the fits back is computed afresh this often, not only rotated.
constexpr std::size_t resync = 64;

constexpr double turn = 2.0 * std::numbers::pi;

// The short fits, each weighed by how quiet the programme is in its window: in the pauses
// the hum alone turns the fits.
struct QuietFits
{
    const FitSeries& fits;
    std::vector<double> weight; // [w * channels + c]
    double hop;

    std::complex<double> at(std::size_t w, int c, int h) const
    {
        return std::complex<double>(fits.fit(w, c, h));
    }
    double weightAt(std::size_t w, int c) const { return weight[w * fits.channels + c]; }

    // Per channel, the weighted sum of the fits turned back by e.
    template <typename Each> void turnedBack(int h, double e, Each each) const
    {
        const std::complex<double> step = std::polar(1.0, -turn * e * hop);
        for (int c = 0; c < fits.channels; ++c)
        {
            std::complex<double> sum, phasor;
            for (std::size_t w = 0; w < fits.windows(); ++w)
            {
                if (w % resync == 0)
                    phasor = std::polar(1.0, -turn * e * hop * static_cast<double>(w));
                sum += weightAt(w, c) * at(w, c, h) * phasor;
                phasor *= step;
            }
            each(c, sum);
        }
    }
    double power(int h, double e) const
    {
        double total = 0.0;
        turnedBack(h, e, [&](int, std::complex<double> sum) { total += std::norm(sum); });
        return total;
    }
};

QuietFits quietFits(const FitSeries& shortFits, const FitGeometry& geometry,
                    const FitSeries& longFits, int longest)
{
    QuietFits quiet{shortFits, {}, geometry.hopSeconds(0)};
    const std::size_t windows = shortFits.windows();
    std::vector<double> programme(windows * shortFits.channels);
    std::vector<double> residual(static_cast<std::size_t>(shortFits.harmonics));
    for (std::size_t w = 0; w < windows; ++w)
    {
        // The long window nearest in time holds the hum with little of the programme; what
        // the short fit has beside it is the programme's, a median over the harmonics.
        const double index = std::round((geometry.centre(0, w) - geometry.centre(longest, 0)) /
                                        geometry.hopSeconds(longest));
        const auto v = static_cast<std::size_t>(
            std::clamp(index, 0.0, static_cast<double>(longFits.windows() - 1)));
        for (int c = 0; c < shortFits.channels; ++c)
        {
            for (int h = 0; h < shortFits.harmonics; ++h)
            {
                const std::complex<double> fit(shortFits.fit(w, c, h));
                residual[h] = std::min(std::norm(fit - std::complex<double>(longFits.fit(v, c, h))),
                                       std::norm(fit));
            }
            programme[w * shortFits.channels + c] = median(residual);
        }
    }
    const double floor = quietFloor * median(programme) + 1e-300;
    for (const double p : programme)
        quiet.weight.push_back(1.0 / (p + floor));
    return quiet;
}

// The offset the long fits advance by `lag` windows apart.
double advance(const FitSeries& fits, int h, std::size_t lag, double hop)
{
    std::complex<double> sum;
    for (int c = 0; c < fits.channels; ++c)
        for (std::size_t w = lag; w < fits.windows(); ++w)
            sum += std::complex<double>(fits.fit(w, c, h)) *
                   std::conj(std::complex<double>(fits.fit(w - lag, c, h)));
    return sum == std::complex<double>() ? 0.0
                                         : std::arg(sum) / (turn * hop * static_cast<double>(lag));
}

// The offset of the highest peak of the quiet fits' power within `span` of `centre`.
double peakNear(const QuietFits& quiet, int h, double centre, double span, double step)
{
    double best = centre, bestPower = -1.0;
    for (double e = centre - span; e <= centre + span + 0.5 * step; e += step)
        if (const double p = quiet.power(h, e); p > bestPower)
        {
            best = e;
            bestPower = p;
        }
    // Within a grid step of the best point the peak is the only maximum.
    const double ratio = 0.5 * (std::sqrt(5.0) - 1.0);
    double low = best - step, high = best + step;
    double a = high - ratio * (high - low), b = low + ratio * (high - low);
    double pa = quiet.power(h, a), pb = quiet.power(h, b);
    for (int i = 0; i < goldenSteps; ++i)
    {
        if (pa > pb)
        {
            high = b;
            b = a;
            pb = pa;
            a = high - ratio * (high - low);
            pa = quiet.power(h, a);
        }
        else
        {
            low = a;
            a = b;
            pa = pb;
            b = low + ratio * (high - low);
            pb = quiet.power(h, b);
        }
    }
    return 0.5 * (low + high);
}

struct OwnMeasure
{
    double offset = 0.0;
    double variance = 1e300; // Hz^2
    double snr = 0.0;        // the line's power over the programme's scatter, per fit
    double line = 0.0;       // the power of the peak found
};

// Harmonic h's own offset near `coarse`, and its variance: a line's frequency measured by
// samples of SNR s spread over times of variance V has the variance 1 / (2 (2 pi)^2 s N V),
// N the independent samples among them.
OwnMeasure measureOwn(const QuietFits& quiet, int h, double coarse, double span,
                      double independentShare)
{
    OwnMeasure own;
    const double search = std::max(1.0 / span, searchHz);
    own.offset = peakNear(quiet, h, coarse, search, gridStep / span);
    const FitSeries& fits = quiet.fits;
    double line = 0.0, scatter = 0.0, weights = 0.0, squares = 0.0, moment = 0.0, spread = 0.0;
    std::vector<std::complex<double>> amplitude(static_cast<std::size_t>(fits.channels));
    // Each channel's hum has a phase of its own: its amplitude is its own fits' mean.
    std::vector<double> channelTotal(static_cast<std::size_t>(fits.channels), 0.0);
    double total = 0.0;
    for (std::size_t w = 0; w < fits.windows(); ++w)
        for (int c = 0; c < fits.channels; ++c)
        {
            const double v = quiet.weightAt(w, c);
            const double t = quiet.hop * static_cast<double>(w);
            total += v;
            channelTotal[static_cast<std::size_t>(c)] += v;
            squares += v * v;
            moment += v * t;
            spread += v * t * t;
        }
    quiet.turnedBack(h, own.offset,
                     [&](int c, std::complex<double> sum)
                     { amplitude[c] = sum / channelTotal[static_cast<std::size_t>(c)]; });
    for (const std::complex<double>& a : amplitude)
        line += std::norm(a);
    const std::complex<double> step = std::polar(1.0, turn * own.offset * quiet.hop);
    for (int c = 0; c < fits.channels; ++c)
    {
        std::complex<double> phasor = amplitude[c];
        for (std::size_t w = 0; w < fits.windows(); ++w)
        {
            if (w % resync == 0)
                phasor = amplitude[c] *
                         std::polar(1.0, turn * own.offset * quiet.hop * static_cast<double>(w));
            const double v = quiet.weightAt(w, c);
            scatter += v * std::norm(quiet.at(w, c, h) - phasor);
            weights += v;
            phasor *= step;
        }
    }
    scatter /= weights;
    line /= fits.channels;
    if (line <= 0.0)
        return own;
    const double snr = line / std::max(scatter, 1e-30 * line);
    const double mean = moment / total;
    const double timeVariance = std::max(spread / total - mean * mean, 1e-12);
    const double independent = total * total / squares * independentShare;
    // Below measurableSnr the peak found is as likely the programme's: it counts for ever
    // less.
    const double above = std::pow(snr / measurableSnr, 4.0);
    own.snr = snr;
    own.line = line;
    own.variance = (1.0 + 1.0 / above) / (2.0 * turn * turn * snr * independent * timeVariance);
    return own;
}

// The share of its own offset a harmonic keeps beside ratio x `correction`.
double ownShare(const OwnMeasure& own, double ratio, double correction)
{
    const double distance = own.offset - ratio * correction;
    return distance * distance / (distance * distance + keepOwn * own.variance);
}

struct Correction
{
    double value = 0.0;
    double trackOff = 0.0; // how likely the lines make it that the track is well off
};

// The fundamental's correction: own ~ ratio x correction, each harmonic weighed by its
// precision, and less the further it stands out (a transformer's own offset).
Correction commonCorrection(const std::vector<OwnMeasure>& own, const std::vector<double>& ratios)
{
    Correction correction;
    for (int round = 0; round < correctionRounds; ++round)
    {
        double weighted = 0.0, weights = 0.0;
        for (std::size_t h = 0; h < own.size(); ++h)
        {
            const double kept = round == 0 ? 0.0 : ownShare(own[h], ratios[h], correction.value);
            const double weight = (1.0 - kept) / own[h].variance;
            weighted += weight * ratios[h] * own[h].offset;
            weights += weight * ratios[h] * ratios[h];
        }
        // The lines' measure m, of variance 1 / weights, under either standard error s of the
        // track: the correction m / (1 + 1 / (weights s^2)), each weighed by how likely m is.
        if (!(weights > 0.0))
            return {};
        const double measured = weighted / weights;
        const double tracks[] = {trackPrecision, trackError};
        const double odds[] = {1.0, trackOffOdds};
        double logLikelihood[2];
        for (int t = 0; t < 2; ++t)
        {
            const double variance = 1.0 / weights + tracks[t] * tracks[t];
            logLikelihood[t] =
                std::log(odds[t]) - 0.5 * (measured * measured / variance + std::log(variance));
        }
        const double most = std::max(logLikelihood[0], logLikelihood[1]);
        double total = 0.0, likelihoods = 0.0, off = 0.0;
        for (int t = 0; t < 2; ++t)
        {
            const double likelihood = std::exp(logLikelihood[t] - most);
            total += likelihood * weighted / (weights + 1.0 / (tracks[t] * tracks[t]));
            likelihoods += likelihood;
            off = likelihood;
        }
        correction = {total / likelihoods, off / likelihoods};
    }
    return correction;
}
} // namespace

std::vector<double> refineFrequencies(const std::vector<FitSeries>& series,
                                      const FitGeometry& geometry,
                                      const std::vector<double>& ratios,
                                      const std::vector<bool>& tracked)
{
    const int harmonics = static_cast<int>(ratios.size());
    std::vector<double> offsets(ratios.size(), 0.0);
    const int longest = static_cast<int>(series.size()) - 1;
    const FitSeries& longFits = series[longest];
    const FitSeries& shortFits = series[0];
    const double span = static_cast<double>(shortFits.windows()) * geometry.hopSeconds(0);
    // Too short a file for its fits to turn measurably: the track's frequency stands.
    if (longFits.windows() < 2 || span < 2.0 * geometry.seconds(longest))
        return offsets;
    const QuietFits quiet = quietFits(shortFits, geometry, longFits, longest);
    // Windows a whole length apart, so that their programme is independent. The long fits'
    // advance is the finer, but aliases beyond half a turn over their lag (an eighth of a hertz);
    // the short fits', ten times coarser, tell which of its aliases is the line's.
    const auto lagOf = [&](int length)
    { return geometry.lengths[length].blocks / geometry.lengths[length].hop; };
    const auto coarse = [&](int h)
    {
        const double wide =
            advance(shortFits, h, static_cast<std::size_t>(lagOf(0)), geometry.hopSeconds(0));
        const double fine = advance(longFits, h, static_cast<std::size_t>(lagOf(longest)),
                                    geometry.hopSeconds(longest));
        const double alias = 1.0 / geometry.seconds(longest);
        // Only aliases where the hum's own line can be: a steady tone further beside the
        // harmonic (a drone, a held note) is the programme's, however loud.
        const double farthest = std::floor(farthestOffset(ratios[h]) / alias);
        return fine + alias * std::clamp(std::round((wide - fine) / alias), -farthest, farthest);
    };
    const double shortOverlap = geometry.hopSeconds(0) / geometry.seconds(0);
    const auto measure = [&](int h, double near)
    { return measureOwn(quiet, h, near, span, shortOverlap); };
    std::vector<OwnMeasure> own(ratios.size());
    for (int h = 0; h < harmonics; ++h)
        own[h] = measure(h, coarse(h));
    Correction correction = commonCorrection(own, ratios);
    // A weak harmonic's advance is mostly the programme's: each is searched again beside ratio x
    // the correction the strong ones measured, and the higher of the two peaks is its line.
    for (int h = 0; h < harmonics; ++h)
        if (const OwnMeasure near = measure(h, ratios[h] * correction.value);
            near.line > own[h].line)
            own[h] = near;
    correction = commonCorrection(own, ratios);
    for (int h = 0; h < harmonics; ++h)
    {
        // A harmonic the track did not find follows the correction only as far as it has a
        // line: without one its fits are the programme's, whose model must not turn with the
        // hum. A line a few times above the programme's scatter follows it all the way.
        const double line = std::pow(own[h].snr, 4.0);
        const double presence = tracked[h] ? 1.0 : line / (line + 1.0);
        const double common = presence * ratios[h] * correction.value;
        const double offset =
            common + ownShare(own[h], ratios[h], correction.value) * (own[h].offset - common);
        // Where the track is well off, the slow turn of a harmonic is its offset's, not the
        // scatter's: it is kept whole.
        const double turns = offset * geometry.seconds(longest);
        const double slow = turns * turns / (turns * turns + leastTurn * leastTurn);
        offsets[h] = offset * (correction.trackOff + (1.0 - correction.trackOff) * slow);
    }
    return offsets;
}
