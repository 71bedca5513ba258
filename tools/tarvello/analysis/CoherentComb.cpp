#include "tools/tarvello/analysis/CoherentComb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr double bandMargin = 3.5; // Hz kept beside a harmonic's range, for the checks beside it
constexpr int aliasReach = 3;      // whole hertz beside a harmonic that a line may alias from
// Hz beside a harmonic searched for a repetition's lines: outside the windows' main lobe, where
// the harmonic itself puts little.
constexpr double gridInner = 0.6;
constexpr double gridReach = 2.8;
constexpr double gridStep = 0.02;         // Hz
constexpr double gridClearOfAlias = 0.12; // Hz off whole hertz, where aliases do not reach
constexpr int gridLines = 2; // coherent frequencies beside a harmonic that make it a repetition's
constexpr double countedFromDb = 3.0;
constexpr double cappedDb = 20.0;
constexpr double humScore = 22.0;
constexpr double hintScore = 24.0;
constexpr double fundamentalAloneDb = 15.0;
constexpr double edgeMargin =
    0.01; // Hz: a best candidate on a window's edge follows a tone beside it
constexpr double lostDb = -99.0;
constexpr double neighbourReach = 2.0; // Hz: the bins beside a bin that give the programme's level
constexpr double neighbourGap = 0.6;   // Hz: a line's own main lobe is not the programme's
constexpr double quietest = 1e-24;
constexpr double aliasRatio = 100.0;
constexpr std::size_t coarseHarmonics = 4; // that choose a short segment's slopes
constexpr std::size_t slopesKept = 3;      // swept again with every harmonic
constexpr double persistShare = 0.1;       // of a harmonic's hum that each half of a segment holds
} // namespace

CoherentComb::CoherentComb(const SearchRange& range, int channels, double binWidth,
                           std::size_t fftSize, double centreSample, double hopSeconds, double top)
    : range_(range), channels_(channels), binWidth_(binWidth), fftSize_(fftSize),
      centreSample_(centreSample), hopSeconds_(hopSeconds)
{
    const long lastBin = static_cast<long>(fftSize / 2);
    for (std::size_t w = 0; w < range_.windows.size(); ++w)
        for (int k = 1; k <= harmonics; ++k)
        {
            const SearchRange::Window& window = range_.windows[w];
            const long first =
                static_cast<long>(std::floor((k * window.low - bandMargin) / binWidth));
            const long last =
                static_cast<long>(std::ceil((k * window.high + bandMargin) / binWidth));
            if (first < 0 || last > lastBin || k * window.high + bandMargin > top)
                break;
            bands_.push_back(
                {w, k, first, channelSlot_, static_cast<std::size_t>(last - first + 1)});
            channelSlot_ += bands_.back().bins;
        }
    held_.assign(segmentPoints * static_cast<std::size_t>(channels_) * channelSlot_, {});
    weights_.assign(held_.size(), 0.0f);
    centres_.assign(segmentPoints, 0.0);
}

void CoherentComb::startPoint(std::size_t point)
{
    if (started_ && point == current_)
        return;
    started_ = true;
    current_ = point;
    const std::size_t size = static_cast<std::size_t>(channels_) * channelSlot_;
    std::fill_n(held_.begin() + static_cast<std::ptrdiff_t>(slotOf(point) * size), size,
                std::complex<float>{});
    std::fill_n(weights_.begin() + static_cast<std::ptrdiff_t>(slotOf(point) * size), size, 0.0f);
}

void CoherentComb::store(std::size_t point, int channel, const std::complex<float>* bins)
{
    startPoint(point);
    const std::size_t at =
        (slotOf(point) * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)) *
        channelSlot_;
    std::complex<float>* weighted = held_.data() + at;
    float* weights = weights_.data() + at;
    const auto reach = static_cast<long>(std::lround(neighbourReach / binWidth_));
    const auto gap = static_cast<long>(std::lround(neighbourGap / binWidth_));
    for (const Band& band : bands_)
    {
        // The programme's power beside each bin at this point: its sum weighs the bin by the
        // inverse, so that the points where the programme is quiet there carry the sum.
        const auto n = static_cast<long>(band.bins);
        power_.assign(band.bins + 1, 0.0);
        for (long i = 0; i < n; ++i)
            power_[static_cast<std::size_t>(i + 1)] =
                power_[static_cast<std::size_t>(i)] + std::norm(bins[band.firstBin + i]);
        const auto sumOver = [&](long from, long to)
        {
            from = std::clamp(from, 0L, n);
            to = std::clamp(to, 0L, n);
            return std::make_pair(power_[static_cast<std::size_t>(to)] -
                                      power_[static_cast<std::size_t>(from)],
                                  static_cast<double>(to - from));
        };
        // Referred to the window's centre, so that a steady sine keeps its phase.
        const double turn =
            static_cast<double>(band.firstBin) * centreSample_ / static_cast<double>(fftSize_);
        std::complex<double> toCentre = std::polar(1.0, twoPi * (turn - std::floor(turn)));
        const std::complex<double> perBin =
            std::polar(1.0, twoPi * centreSample_ / static_cast<double>(fftSize_));
        for (long i = 0; i < n; ++i, toCentre *= perBin)
        {
            const auto [below, belowCount] = sumOver(i - reach, i - gap);
            const auto [above, aboveCount] = sumOver(i + gap + 1, i + reach + 1);
            const double count = belowCount + aboveCount;
            const double programme = count > 0.0 ? (below + above) / count : 0.0;
            const double weight = 1.0 / (programme + quietest);
            const std::complex<double> x = std::complex<double>(bins[band.firstBin + i]) * toCentre;
            weighted[band.offset + static_cast<std::size_t>(i)] = std::complex<float>(weight * x);
            weights[band.offset + static_cast<std::size_t>(i)] = static_cast<float>(weight);
        }
    }
}

void CoherentComb::pointDone(std::size_t point, double centreSeconds)
{
    startPoint(point);
    centres_[slotOf(point)] = centreSeconds;
    done_ = point + 1;
    if (done_ >= segmentPoints && (done_ - segmentPoints) % segmentHop == 0)
    {
        measure(done_ - segmentPoints, segmentPoints, false);
        measuredTo_ = done_;
    }
    if (done_ >= shortPoints && (done_ - shortPoints) % shortHop == 0)
    {
        measure(done_ - shortPoints, shortPoints, true);
        shortMeasuredTo_ = done_;
    }
}

void CoherentComb::finish()
{
    if (done_ > measuredTo_ && done_ >= fewestPoints)
    {
        const std::size_t count = std::min(done_, segmentPoints);
        measure(done_ - count, count, false);
        measuredTo_ = done_;
    }
    if (done_ > shortMeasuredTo_ && done_ >= shortPoints)
    {
        measure(done_ - shortPoints, shortPoints, true);
        shortMeasuredTo_ = done_;
    }
}

std::size_t CoherentComb::at(std::size_t point, int channel, const Band& band) const
{
    return (slotOf(point) * static_cast<std::size_t>(channels_) +
            static_cast<std::size_t>(channel)) *
               channelSlot_ +
           band.offset;
}

void CoherentComb::measure(std::size_t first, std::size_t count, bool followDrift)
{
    for (std::size_t w = 0; w < range_.windows.size(); ++w)
        measureWindow(w, first, count, followDrift);
}

void CoherentComb::measureWindow(std::size_t window, std::size_t first, std::size_t count,
                                 bool followDrift)
{
    std::vector<const Band*> bands;
    for (const Band& band : bands_)
        if (band.window == window)
            bands.push_back(&band);
    if (bands.empty())
        return;
    const SearchRange::Window& range = range_.windows[window];
    double middle = 0.0;
    for (std::size_t p = first; p < first + count; ++p)
        middle += centres_[slotOf(p)];
    middle /= static_cast<double>(count);
    const double span = centres_[slotOf(first + count - 1)] - centres_[slotOf(first)] + 1.0;
    const std::size_t used = bands.size();

    std::vector<double> dt(count);
    for (std::size_t p = 0; p < count; ++p)
        dt[p] = centres_[slotOf(first + p)] - middle;
    // e^{-2 pi i (f dt + r dt^2 / 2)} at each point, for a frequency f moving at r Hz/s.
    const auto phasorsOf = [&](double frequency, double rate)
    {
        std::vector<std::complex<double>> phasors(count);
        for (std::size_t p = 0; p < count; ++p)
            phasors[p] = std::polar(1.0, -twoPi * (frequency * dt[p] + 0.5 * rate * dt[p] * dt[p]));
        return phasors;
    };
    // A bin's weighted sum at the phasors' frequency, over the segment and the channels: its
    // power, the weights' sum (what that power would be on average without hum, within the
    // windows' overlap), and the hum's power that the sum measures.
    struct Sum
    {
        double power = 0.0;
        double weights = 0.0;
        double hum = 0.0;
    };
    const auto sumAt = [&](const Band& band, long bin,
                           const std::vector<std::complex<double>>& phasors, std::size_t from = 0,
                           std::size_t to = 0)
    {
        Sum result;
        if (bin < 0 || bin >= static_cast<long>(band.bins))
            return result;
        to = to ? to : count;
        for (int c = 0; c < channels_; ++c)
        {
            std::complex<double> sum = 0.0;
            double weights = 0.0;
            for (std::size_t p = from; p < to; ++p)
            {
                const std::size_t i = at(first + p, c, band) + static_cast<std::size_t>(bin);
                sum += std::complex<double>(held_[i]) * phasors[p];
                weights += weights_[i];
            }
            result.power += std::norm(sum);
            result.weights += weights;
            if (weights > 0.0)
                result.hum += std::norm(sum) / (weights * weights * channels_);
        }
        return result;
    };
    const auto binOf = [&](const Band& band, double frequency)
    { return std::lround(frequency / binWidth_) - band.firstBin; };

    // A candidate's harmonic k follows k (f dt + slope dt^2 / 2): along a straight line through
    // the segment when it follows drift, held still otherwise. The slopes are fine enough that
    // the highest harmonic swept phase strays little at the segment's ends.

    // coherence[j * used + h]: harmonic h's sum at candidate j over the weights' sum.
    std::vector<float> coherence;
    std::vector<std::complex<double>> phasor(count);
    std::vector<std::complex<double>> advance(count);
    std::vector<float> phasorRe(count);
    std::vector<float> phasorIm(count);
    std::vector<std::size_t> offsets(static_cast<std::size_t>(channels_) * count);
    std::vector<float> binRe(offsets.size());
    std::vector<float> binIm(offsets.size());
    std::vector<double> spread(used);
    std::vector<float> values;
    struct Best
    {
        double score = -1.0;
        double raw = 0.0;
        double fundamental = 0.0;
        double slope = 0.0;
        std::vector<double> coherenceDb;
        std::vector<double> spread;
    } found;
    // Each harmonic's weights summed over the segment and the channels, bin by bin.
    std::vector<std::vector<double>> weightSums(used);
    for (std::size_t h = 0; h < used; ++h)
    {
        const Band& band = *bands[h];
        weightSums[h].assign(band.bins, 0.0);
        for (std::size_t p = first; p < first + count; ++p)
            for (int c = 0; c < channels_; ++c)
            {
                const float* w = weights_.data() + at(p, c, band);
                for (std::size_t i = 0; i < band.bins; ++i)
                    weightSums[h][i] += w[i];
            }
    }
    // Sweeps the candidates along one slope with the first `swept` harmonics, keeping the best.
    const auto sweep = [&](double slope, std::size_t swept, Best& into)
    {
        // Fine enough that the highest harmonic's phase strays little over the segment.
        const double step = 1.0 / (2.0 * static_cast<double>(swept) * span);
        const auto candidates =
            static_cast<std::size_t>(std::floor((range.high - range.low) / step)) + 1;
        coherence.assign(candidates * swept, 0.0f);
        values.resize(candidates);
        for (std::size_t h = 0; h < swept; ++h)
        {
            const Band& band = *bands[h];
            const int k = band.number;
            for (int c = 0; c < channels_; ++c)
                for (std::size_t p = 0; p < count; ++p)
                    offsets[static_cast<std::size_t>(c) * count + p] = at(first + p, c, band);
            for (std::size_t p = 0; p < count; ++p)
            {
                phasor[p] =
                    std::polar(1.0, -twoPi * k * (range.low * dt[p] + 0.5 * slope * dt[p] * dt[p]));
                advance[p] = std::polar(1.0, -twoPi * k * step * dt[p]);
            }
            std::size_t gathered = band.bins;
            for (std::size_t j = 0; j < candidates; ++j)
            {
                const double f = range.low + static_cast<double>(j) * step;
                const auto i = static_cast<std::size_t>(
                    std::clamp(std::lround(k * f / binWidth_) - band.firstBin, 0L,
                               static_cast<long>(band.bins) - 1));
                for (std::size_t p = 0; p < count; ++p)
                {
                    phasorRe[p] = static_cast<float>(phasor[p].real());
                    phasorIm[p] = static_cast<float>(phasor[p].imag());
                }
                // Neighbouring candidates share a bin: its values, gathered once, lie in a row.
                if (i != gathered)
                {
                    gathered = i;
                    for (std::size_t q = 0; q < offsets.size(); ++q)
                    {
                        binRe[q] = held_[offsets[q] + i].real();
                        binIm[q] = held_[offsets[q] + i].imag();
                    }
                }
                double power = 0.0;
                for (int c = 0; c < channels_; ++c)
                {
                    const float* xRe = binRe.data() + static_cast<std::size_t>(c) * count;
                    const float* xIm = binIm.data() + static_cast<std::size_t>(c) * count;
                    float re = 0.0f;
                    float im = 0.0f;
                    for (std::size_t p = 0; p < count; ++p)
                    {
                        re += xRe[p] * phasorRe[p] - xIm[p] * phasorIm[p];
                        im += xRe[p] * phasorIm[p] + xIm[p] * phasorRe[p];
                    }
                    power += static_cast<double>(re) * re + static_cast<double>(im) * im;
                }
                coherence[j * swept + h] =
                    weightSums[h][i] > 0.0 ? static_cast<float>(power / weightSums[h][i]) : 0.0f;
                for (std::size_t p = 0; p < count; ++p)
                {
                    // By hand: std::complex's product checks for infinities.
                    const double re =
                        phasor[p].real() * advance[p].real() - phasor[p].imag() * advance[p].imag();
                    const double im =
                        phasor[p].real() * advance[p].imag() + phasor[p].imag() * advance[p].real();
                    phasor[p] = {re, im};
                }
            }
        }

        // What the programme gives at random: most candidates hold no hum, so the median over
        // them (over ln 2: the spread is nearly exponential) is the mean of no hum.
        for (std::size_t h = 0; h < swept; ++h)
        {
            for (std::size_t j = 0; j < candidates; ++j)
                values[j] = coherence[j * swept + h];
            std::nth_element(values.begin(),
                             values.begin() + static_cast<std::ptrdiff_t>(candidates / 2),
                             values.end());
            spread[h] = std::max(1e-30, values[candidates / 2] / std::numbers::ln2);
        }
        const auto coherenceDb = [&](std::size_t j, std::size_t h)
        {
            const double g = coherence[j * swept + h];
            return g > 0.0 ? 10.0 * std::log10(g / spread[h]) : lostDb;
        };
        const auto rawAt = [&](std::size_t j)
        {
            double raw = 0.0;
            for (std::size_t h = 0; h < swept; ++h)
                raw += coherence[j * swept + h] / spread[h];
            return raw;
        };
        // Between candidates: a parabola through the peak of the uncapped sum.
        const auto peakOffset = [&](std::size_t j)
        {
            if (j == 0 || j + 1 >= candidates)
                return 0.0;
            const double left = rawAt(j - 1);
            const double centre = rawAt(j);
            const double right = rawAt(j + 1);
            const double curvature = left - 2.0 * centre + right;
            return curvature < 0.0 ? std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5) : 0.0;
        };
        const double countedFrom = std::pow(10.0, countedFromDb / 10.0);
        std::size_t best = candidates; // this sweep's, where it beats the others
        for (std::size_t j = 0; j < candidates; ++j)
        {
            double score = 0.0;
            for (std::size_t h = 0; h < swept; ++h)
                if (coherence[j * swept + h] > countedFrom * spread[h]) // most are not: no log
                    score += std::min(coherenceDb(j, h) - countedFromDb, cappedDb);
            // Uncapped, where strong hum fills every harmonic: its peak.
            const double raw = rawAt(j);
            if (score > into.score || (score == into.score && raw > into.raw))
            {
                into.score = score;
                into.raw = raw;
                into.fundamental = range.low + (static_cast<double>(j) + peakOffset(j)) * step;
                into.slope = slope;
                into.coherenceDb.resize(swept);
                for (std::size_t h = 0; h < swept; ++h)
                    into.coherenceDb[h] = coherenceDb(j, h);
                into.spread = spread;
                best = j;
            }
        }
        // Where the hum's harmonics all stand at the cap, the capped score is flat over a
        // plateau as wide as the fundamental's own lobe and the harmonics without hum pick the
        // best in it; the uncapped sum's peak within that lobe is where the hum is.
        if (best == candidates)
            return;
        std::size_t peak = best;
        const std::size_t lobe = 2 * swept; // the fundamental's main lobe, in candidates
        for (std::size_t j = best > lobe ? best - lobe : 0;
             j <= std::min(candidates - 1, best + lobe); ++j)
            if (rawAt(j) > rawAt(peak))
                peak = j;
        into.fundamental = range.low + (static_cast<double>(peak) + peakOffset(peak)) * step;
    };
    if (!followDrift)
        sweep(0.0, used, found);
    else
    {
        // The lowest harmonics, whose phase strays least along a wrong slope, choose the
        // slopes worth a sweep with every harmonic.
        const std::size_t few = std::min<std::size_t>(used, coarseHarmonics);
        const double slopeStep = 4.0 / (static_cast<double>(few) * span * span);
        const int slopes = static_cast<int>(std::ceil(steepestSlope / slopeStep));
        std::vector<Best> coarse;
        for (int n = -slopes; n <= slopes; ++n)
        {
            coarse.emplace_back();
            sweep(n * slopeStep, few, coarse.back());
        }
        const auto better = [](const Best& a, const Best& b)
        { return a.score > b.score || (a.score == b.score && a.raw > b.raw); };
        const auto kept = std::min<std::size_t>(slopesKept, coarse.size());
        std::partial_sort(coarse.begin(), coarse.begin() + static_cast<std::ptrdiff_t>(kept),
                          coarse.end(), better);
        for (std::size_t n = 0; n < kept; ++n)
            sweep(coarse[n].slope, used, found);
    }
    spread = found.spread;

    Segment segment;
    segment.first = first;
    segment.last = first + count - 1;
    segment.window = window;
    segment.fundamental = found.fundamental;
    segment.slope = found.slope;
    segment.middle = middle;
    segment.followsDrift = followDrift;
    segment.score = found.score;
    segment.coherenceDb.fill(static_cast<float>(lostDb));
    segment.levelDb.fill(static_cast<float>(lostDb));
    segment.inside = segment.fundamental >= range.low + edgeMargin &&
                     segment.fundamental <= range.high - edgeMargin;
    const std::vector<std::complex<double>> perHertz = phasorsOf(1.0 / hopSeconds_, 0.0);
    std::vector<Sum> own(used);
    for (std::size_t h = 0; h < used; ++h)
    {
        const Band& band = *bands[h];
        const double frequency = band.number * segment.fundamental;
        const std::vector<std::complex<double>> phasors =
            phasorsOf(frequency, band.number * segment.slope);
        own[h] = sumAt(band, binOf(band, frequency), phasors);
        // A steady line a whole number of hertz beside the harmonic leaks into its bin far
        // below its own level and keeps its phase from point to point as the harmonic would:
        // the sum is that line's when the line's own sum is far larger.
        bool alias = false;
        std::vector<std::complex<double>> above = phasors;
        std::vector<std::complex<double>> below = phasors;
        for (int m = 1; m <= aliasReach && !alias; ++m)
        {
            for (std::size_t p = 0; p < count; ++p)
            {
                above[p] *= perHertz[p];
                below[p] *= std::conj(perHertz[p]);
            }
            alias = sumAt(band, binOf(band, frequency + m / hopSeconds_), above).hum >
                        aliasRatio * own[h].hum ||
                    sumAt(band, binOf(band, frequency - m / hopSeconds_), below).hum >
                        aliasRatio * own[h].hum;
        }
        // Hum lasts: a note held for a few seconds fills only part of a segment, and leaves
        // one half without it.
        const long bin = binOf(band, frequency);
        if (alias ||
            (std::min(sumAt(band, bin, phasors, 0, count / 2).hum,
                      sumAt(band, bin, phasors, count / 2, count).hum) < persistShare * own[h].hum))
            continue;
        segment.coherenceDb[static_cast<std::size_t>(band.number - 1)] =
            static_cast<float>(found.coherenceDb[h]);
        segment.levelDb[static_cast<std::size_t>(band.number - 1)] =
            static_cast<float>(own[h].hum > 1e-20 ? 10.0 * std::log10(own[h].hum) : lostDb);
    }
    // A repetition (a loop, drums on a tempo grid) puts steady lines everywhere on a fine
    // grid; hum has none between its harmonics. Only a segment that would show hum is
    // searched for them.
    if (segment.showsHum() || segment.hintsHum())
        for (std::size_t h = 0; h < used; ++h)
        {
            const Band& band = *bands[h];
            if (!segment.clear(band.number))
                continue;
            const double frequency = band.number * segment.fundamental;
            std::vector<std::complex<double>> phasors =
                phasorsOf(frequency - gridReach, band.number * segment.slope);
            const std::vector<std::complex<double>> advanceBeside = phasorsOf(gridStep, 0.0);
            int coherentBeside = 0;
            const auto steps = static_cast<int>(std::lround(2.0 * gridReach / gridStep));
            for (int n = 0; n <= steps; ++n)
            {
                const double d = -gridReach + n * gridStep;
                // Near whole hertz only the whole hertz itself: a line there is as strong as
                // the harmonic, far above the harmonic's own alias.
                const double fromWhole = std::fabs(d * hopSeconds_ - std::round(d * hopSeconds_));
                if (std::fabs(d) >= gridInner &&
                    (fromWhole >= gridClearOfAlias || fromWhole < 0.5 * gridStep))
                {
                    const Sum sum = sumAt(band, binOf(band, frequency + d), phasors);
                    coherentBeside +=
                        sum.weights > 0.0 && sum.hum * aliasRatio >= own[h].hum &&
                        10.0 * std::log10(sum.power / sum.weights / spread[h] + 1e-30) >= clearDb;
                }
                for (std::size_t p = 0; p < count; ++p)
                    phasors[p] *= advanceBeside[p];
            }
            if (coherentBeside >= gridLines)
                segment.coherenceDb[static_cast<std::size_t>(band.number - 1)] =
                    static_cast<float>(lostDb);
        }
    segments_.push_back(segment);
}

bool CoherentComb::Segment::showsHum() const
{
    int clearOnes = 0;
    for (int k = 1; k <= harmonics; ++k)
        clearOnes += clear(k);
    return inside && ((clearOnes >= 2 && score >= humScore) || clearOnes >= 3 ||
                      coherenceDb[0] >= fundamentalAloneDb);
}

bool CoherentComb::Segment::hintsHum() const
{
    double checked = 0.0;
    for (const float coherence : coherenceDb)
        checked += std::clamp(coherence - countedFromDb, 0.0, cappedDb);
    return inside && checked >= hintScore;
}
