#include "tools/tarvello/analysis/HumTracker.h"

#include "tools/tarvello/analysis/AnalysisError.h"
#include "tools/tarvello/analysis/CoherentComb.h"
#include "tools/tarvello/analysis/CombScore.h"
#include "tools/tarvello/analysis/Decimator.h"
#include "tools/tarvello/analysis/HumPhaseFollower.h"
#include "tools/tarvello/analysis/LineSpectrum.h"
#include "tools/tarvello/analysis/PauseWeightedWindows.h"
#include "tools/tarvello/analysis/PowerSpectrum.h"
#include "tools/tarvello/analysis/ProgressReport.h"
#include "tools/tarvello/analysis/SampleSource.h"
#include "tools/tarvello/analysis/TrackPath.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace
{
constexpr double gridStep = 0.01;           // Hz between candidate fundamentals
constexpr double fastestDrift = 0.05;       // Hz a second that mains moves at most
constexpr int longestGap = 8;               // points of loud programme a run of hum bridges
constexpr double fundamentalAloneDb = 20.0; // a fundamental this clear is hum on its own
constexpr double fundamentalOffset = 0.04;  // Hz off the path a fundamental's line may lie
constexpr std::size_t shownAtLeast = 3;     // points of a run whose lines show hum themselves
constexpr double countedShare = 0.5;  // of a run's points that show a harmonic for it to count
constexpr double harmonicShare = 0.3; // of the hum's points that show a harmonic for it to count
constexpr double toneClearDb = 15.0;
constexpr double toneSpread = 0.1; // Hz
constexpr double toneLow = 40.0;
constexpr double toneHigh = 70.0;
constexpr double edgeMargin = 0.01;      // Hz inside a window's edges the lines must put hum
constexpr double runEdgeMargin = 0.02;   // ... and where a run of hum has them in the middle
constexpr double ratioDeviation = 0.05;  // Hz off k x fundamental before a ratio is refined
constexpr double stillSpread = 0.02;     // Hz a path may move through a segment held still
constexpr double alignedAtMost = 0.05;   // Hz between the lines' and the sums' fundamental ...
constexpr double alignedAtLeast = 0.004; // ... beyond what the sums themselves may be off
constexpr double stillAgrees = 0.015;    // Hz between a still sum and a moving one on one hum
constexpr double movingAgrees = 0.03;    // Hz between two moving sums on one hum

// The spectra of every point, read from the source.
struct Measured
{
    std::vector<LineSpectrum> spectra;
    std::vector<double> centres; // seconds, of each point's window
    std::vector<CoherentComb::Segment> coherent;
    double top = 0.0;
    double seconds = 0.0;
};

Measured measure(SampleSource& source, const SearchRange& range, ProgressReport& progress)
{
    const int channels = source.channels();
    if (channels <= 0 || source.sampleRate() <= 0)
        throw AnalysisError("has no channels or no sample rate");
    PowerSpectrum::requireLength(source);
    std::vector<Decimator> decimators;
    for (int c = 0; c < channels; ++c)
        decimators.emplace_back(source.sampleRate());
    Measured measured;
    measured.top = std::min(Decimator::bandTop, 0.45 * source.sampleRate());
    measured.seconds = static_cast<double>(source.frames()) / source.sampleRate();
    std::optional<CoherentComb> comb;
    const PauseWeightedWindows* measuring = nullptr;
    PauseWeightedWindows windows(channels, decimators.front().outputRate(), HumTracker::hopSeconds,
                                 [&](std::size_t point, const std::vector<float>& power)
                                 {
                                     if (measured.spectra.size() <= point)
                                     {
                                         measured.spectra.resize(point + 1);
                                         measured.centres.resize(point + 1);
                                     }
                                     measured.centres[point] = measuring->centreSeconds(point);
                                     measured.spectra[point] = LineSpectrum::fromPower(
                                         power, measuring->binWidth(), measured.top);
                                     comb->pointDone(point, measuring->centreSeconds(point));
                                 });
    measuring = &windows;
    comb.emplace(range, channels, windows.binWidth(), windows.fftSize(), windows.centreSample(),
                 HumTracker::hopSeconds, measured.top);
    windows.onChannelSpectrum([&](std::size_t point, int channel, const std::complex<float>* bins)
                              { comb->store(point, channel, bins); });

    source.seek(0);
    progress.setTotal(source.frames());
    constexpr int64_t blockFrames = 16384;
    std::vector<float> block(static_cast<std::size_t>(blockFrames * channels));
    std::vector<std::vector<float>> decimated(static_cast<std::size_t>(channels));
    int64_t done = 0;
    const auto deliver = [&]
    {
        windows.append(decimated, decimated.front().size());
        for (auto& channel : decimated)
            channel.clear();
    };
    while (const int64_t got = source.read(block.data(), blockFrames))
    {
        for (int c = 0; c < channels; ++c)
            decimators[static_cast<std::size_t>(c)].push(
                block.data() + c, static_cast<std::size_t>(got), static_cast<std::size_t>(channels),
                decimated[static_cast<std::size_t>(c)]);
        deliver();
        done += got;
        progress.update(done);
    }
    for (int c = 0; c < channels; ++c)
        decimators[static_cast<std::size_t>(c)].finish(decimated[static_cast<std::size_t>(c)]);
    deliver();
    windows.finish();
    comb->finish();
    measured.coherent = comb->segments();
    progress.finish();
    return measured;
}

// A short segment that follows drift counts where another beside it finds the same hum where
// they overlap, and one of the two shows it plainly: hum lasts beyond one segment, a note held
// for a few seconds fills only the one around it, and the programme's chance sums rarely agree.
bool confirmed(const Measured& measured, const CoherentComb::Segment& segment)
{
    if (!segment.showsHum() && !segment.hintsHum())
        return false;
    return std::any_of(
        measured.coherent.begin(), measured.coherent.end(),
        [&](const CoherentComb::Segment& other)
        {
            if (&other == &segment || !other.followsDrift || other.window != segment.window ||
                other.first > segment.last || other.last < segment.first ||
                !(other.showsHum() || other.hintsHum()) ||
                !(segment.showsHum() || other.showsHum()))
                return false;
            const std::size_t middle =
                (std::max(segment.first, other.first) + std::min(segment.last, other.last)) / 2;
            const double t = measured.centres[std::min(middle, measured.centres.size() - 1)];
            return std::fabs(segment.fundamentalAt(t) - other.fundamentalAt(t)) <= movingAgrees;
        });
}

// Loud programme can hide the hum for a few points; it is still there.
void bridgeGaps(std::vector<uint8_t>& present)
{
    const std::size_t points = present.size();
    for (std::size_t p = 0; p < points;)
    {
        if (present[p])
        {
            ++p;
            continue;
        }
        std::size_t end = p;
        while (end < points && !present[end])
            ++end;
        if (p > 0 && end < points && end - p <= static_cast<std::size_t>(longestGap))
            std::fill(present.begin() + static_cast<std::ptrdiff_t>(p),
                      present.begin() + static_cast<std::ptrdiff_t>(end), 2);
        p = end;
    }
}

// A track whose points all lie within this (Hz) is one still fundamental: what moves them is
// the programme's pull on the lines, and a subtraction that followed it would turn every
// harmonic's phase by as much. Their mean holds, and the subtraction measures the rest.
constexpr double stillRange = 0.005;

bool holdStill(HumTrack& track)
{
    double sum = 0.0, lowest = 1e300, highest = -1e300;
    std::size_t count = 0;
    for (std::size_t p = 0; p < track.points(); ++p)
        if (track.present[p])
        {
            sum += track.fundamental[p];
            lowest = std::min(lowest, track.fundamental[p]);
            highest = std::max(highest, track.fundamental[p]);
            ++count;
        }
    if (count == 0 || highest - lowest > stillRange || highest == lowest)
        return false;
    std::fill(track.fundamental.begin(), track.fundamental.end(), sum / static_cast<double>(count));
    return true;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
    return values[at];
}

// One window of candidates followed through the file.
struct Path
{
    std::vector<double> candidate;   // Hz at each point
    std::vector<uint8_t> present;    // 1: the lines show hum; 2: a short gap between such points
    std::vector<double> fundamental; // refined, at present points
    std::vector<double> weight;
    std::size_t presentPoints = 0;
    double total = 0.0;
    std::size_t window = 0;
};

Path follow(const Measured& measured, const SearchRange::Window& window, std::size_t windowIndex)
{
    const auto candidates =
        static_cast<std::size_t>(std::lround((window.high - window.low) / gridStep)) + 1;
    const std::size_t points = measured.spectra.size();
    std::vector<float> scores(points * candidates);
    for (std::size_t p = 0; p < points; ++p)
        for (std::size_t c = 0; c < candidates; ++c)
            scores[p * candidates + c] = static_cast<float>(CombScore::score(
                measured.spectra[p], window.low + static_cast<double>(c) * gridStep));
    Path path;
    path.window = windowIndex;
    const int maxStep = std::max(
        1, static_cast<int>(std::lround(fastestDrift * HumTracker::hopSeconds / gridStep)));
    const std::vector<int> best = bestPath(scores, candidates, maxStep, &path.total);

    path.candidate.resize(points);
    path.present.assign(points, 0);
    path.fundamental.assign(points, 0.0);
    path.weight.assign(points, 0.0);
    std::vector<std::vector<CombScore::Match>> clear(points);
    std::vector<double> linesFundamental(points, 0.0);
    for (std::size_t p = 0; p < points; ++p)
    {
        path.candidate[p] = window.low + static_cast<double>(best[p]) * gridStep;
        clear[p] = CombScore::matches(measured.spectra[p], path.candidate[p], CombScore::clearDb);
        const CombScore::Refined refined = CombScore::refine(clear[p]);
        linesFundamental[p] = refined.fundamental;
        // Lines whose own frequencies put the fundamental outside the window, or on its very
        // edge (where a path leans that follows something beside the window), belong to a
        // tone beside it.
        const bool inside = refined.weight > 0.0 &&
                            refined.fundamental >= window.low + edgeMargin &&
                            refined.fundamental <= window.high - edgeMargin;
        // A fundamental's line alone is hum when it lies right on the path or stands very
        // clear; one that the higher lines had to pull the path away from is a note's.
        const bool onPath =
            !clear[p].empty() && clear[p].front().number == 1 &&
            std::fabs(clear[p].front().line.frequency - path.candidate[p]) <= fundamentalOffset;
        path.present[p] = inside && CombScore::looksLikeHum(clear[p], onPath ? CombScore::clearDb
                                                                             : fundamentalAloneDb)
                              ? 1
                              : 0;
    }
    bridgeGaps(path.present);
    // A run counts when it lasts and keeps the same harmonics through most of it.
    const std::size_t shortest = std::min<std::size_t>(HumTracker::shortestRun, points);
    for (std::size_t p = 0; p < points;)
    {
        if (!path.present[p])
        {
            ++p;
            continue;
        }
        std::size_t end = p;
        while (end < points && path.present[end])
            ++end;
        bool hum = end - p >= shortest;
        if (hum)
        {
            std::vector<int> seen(CombScore::mostHarmonics + 1, 0);
            std::vector<double> fundamentals;
            for (std::size_t q = p; q < end; ++q)
                if (path.present[q] == 1)
                {
                    fundamentals.push_back(linesFundamental[q]);
                    for (const CombScore::Match& m : clear[q])
                        ++seen[static_cast<std::size_t>(m.number)];
                }
            const std::size_t shown = fundamentals.size();
            // A run whose lines sit on the window's edge through most of it follows a
            // tone or a loop's line beside the window, now and then pulled inside.
            const double middle = percentile(fundamentals, 0.5);
            const bool inside =
                middle >= window.low + runEdgeMargin && middle <= window.high - runEdgeMargin;
            std::vector<CombScore::Match> steady;
            for (int k = 1; k <= CombScore::mostHarmonics; ++k)
                if (seen[static_cast<std::size_t>(k)] >= countedShare * static_cast<double>(shown))
                    steady.push_back({k, {}});
            // Bridged gaps join stretches of hum; they do not make one.
            const std::size_t needed = std::max<std::size_t>(
                std::min<std::size_t>(shownAtLeast, points), (end - p + 1) / 2);
            hum = inside && shown >= needed && CombScore::looksLikeHum(steady, 0.0);
        }
        for (std::size_t q = p; q < end; ++q)
            path.present[q] = hum ? path.present[q] : 0;
        p = end;
    }
    // Where the long sums show hum that no single window shows (loud programme without
    // pauses), the hum is there too, at the fundamental the sums found. The longest sums hold
    // the fundamental still; where the short ones, which follow a slope, put it elsewhere, the
    // hum drifts and they follow it.
    std::vector<double> stillSum(points, 0.0);
    std::vector<double> stillWeight(points, 0.0);
    std::vector<double> movingSum(points, 0.0);
    std::vector<double> movingWeight(points, 0.0);
    // Moving sums first: a still one that they put elsewhere somewhere in its span averaged
    // a drift, and its fundamental holds nowhere.
    for (const bool followsDrift : {true, false})
        for (const CoherentComb::Segment& segment : measured.coherent)
        {
            if (segment.window != windowIndex || segment.followsDrift != followsDrift ||
                !(followsDrift ? confirmed(measured, segment) : segment.showsHum()))
                continue;
            // Where the lines show the hum themselves, they pin it down finer.
            const auto last = std::min(segment.last, points - 1);
            if (std::any_of(path.present.begin() + static_cast<std::ptrdiff_t>(segment.first),
                            path.present.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                            [](uint8_t present) { return present == 1 || present == 2; }))
                continue;
            bool averagedADrift = false;
            for (std::size_t p = segment.first; p <= last && !followsDrift; ++p)
                averagedADrift = averagedADrift || (movingWeight[p] > 0.0 &&
                                                    std::fabs(movingSum[p] / movingWeight[p] -
                                                              segment.fundamental) > movingAgrees);
            if (averagedADrift)
                continue;
            for (std::size_t p = segment.first; p <= last; ++p)
            {
                // A straight line follows a curving drift best near its middle.
                const double t = measured.centres[p];
                const double weight =
                    followsDrift
                        ? 1.0 - std::fabs(t - segment.middle) /
                                    (0.5 * static_cast<double>(segment.last - segment.first + 2))
                        : 1.0;
                (followsDrift ? movingSum : stillSum)[p] += weight * segment.fundamentalAt(t);
                (followsDrift ? movingWeight : stillWeight)[p] += weight;
            }
        }
    std::vector<double> coherentFundamental(points, 0.0);
    for (std::size_t p = 0; p < points; ++p)
    {
        const bool held = stillWeight[p] > 0.0;
        const bool moves = movingWeight[p] > 0.0;
        if (!held && !moves)
            continue;
        const double still = held ? stillSum[p] / stillWeight[p] : 0.0;
        const double moving = moves ? movingSum[p] / movingWeight[p] : 0.0;
        path.present[p] = 3;
        coherentFundamental[p] =
            held && (!moves || std::fabs(still - moving) <= stillAgrees) ? still : moving;
    }
    bridgeGaps(path.present);
    for (std::size_t p = 0; p < points; ++p)
        if (path.present[p])
        {
            ++path.presentPoints;
            if (path.present[p] == 3)
            {
                path.fundamental[p] = coherentFundamental[p];
                path.weight[p] = 1.0;
                continue;
            }
            if (path.present[p] != 1)
                continue; // filled in from the points either side
            const CombScore::Refined refined = CombScore::refine(clear[p]);
            if (refined.weight > 0.0 && std::fabs(refined.fundamental - path.candidate[p]) < 0.05)
            {
                path.fundamental[p] = refined.fundamental;
                path.weight[p] = refined.weight;
            }
        }
    return path;
}

// The fundamental at every point: the refined values smoothed over their neighbours, the
// points where programme hid the lines filled in from either side, and held beyond.
std::vector<double> smoothedFundamental(const Path& path)
{
    const std::size_t points = path.candidate.size();
    std::vector<double> known(points, 0.0);
    std::vector<uint8_t> has(points, 0);
    for (std::size_t p = 0; p < points; ++p)
    {
        double sum = 0.0;
        double weight = 0.0;
        for (std::size_t q = p > 0 ? p - 1 : 0; q <= std::min(points - 1, p + 1); ++q)
            if (path.present[q] && path.weight[q] > 0.0)
            {
                sum += path.weight[q] * path.fundamental[q];
                weight += path.weight[q];
            }
        if (path.present[p] && weight > 0.0)
        {
            known[p] = sum / weight;
            has[p] = 1;
        }
    }
    std::vector<double> result(points, 0.0);
    std::ptrdiff_t last = -1;
    for (std::size_t p = 0; p < points; ++p)
    {
        if (!has[p])
            continue;
        if (last < 0)
            std::fill(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(p), known[p]);
        else
            for (std::size_t q = static_cast<std::size_t>(last) + 1; q < p; ++q)
            {
                const double t = static_cast<double>(q - static_cast<std::size_t>(last)) /
                                 static_cast<double>(p - static_cast<std::size_t>(last));
                result[q] = known[static_cast<std::size_t>(last)] +
                            t * (known[p] - known[static_cast<std::size_t>(last)]);
            }
        result[p] = known[p];
        last = static_cast<std::ptrdiff_t>(p);
    }
    if (last < 0)
        return path.candidate;
    std::fill(result.begin() + last + 1, result.end(), known[static_cast<std::size_t>(last)]);
    return result;
}

// Where the hum holds still through a segment of the long sums, their fundamental is the finer
// one: a line's frequency is pulled by a partial beside it (an organ's pedal note), a sum that
// follows the hum's phase is not. The lines' path keeps its shape and is moved to it.
void alignWithCoherentSums(const Measured& measured, const Path& path,
                           std::vector<double>& fundamental)
{
    const std::size_t points = fundamental.size();
    std::vector<double> shift(points, 0.0);
    std::vector<int> shifts(points, 0);
    for (const CoherentComb::Segment& segment : measured.coherent)
    {
        if (segment.window != path.window || !segment.showsHum() || segment.followsDrift)
            continue;
        double sum = 0.0;
        double lowest = 1e9;
        double highest = 0.0;
        std::size_t count = 0;
        for (std::size_t p = segment.first; p <= segment.last && p < points; ++p)
            if (path.present[p])
            {
                sum += fundamental[p];
                lowest = std::min(lowest, fundamental[p]);
                highest = std::max(highest, fundamental[p]);
                ++count;
            }
        if (count == 0 || highest - lowest > stillSpread)
            continue;
        const double offset = segment.fundamental - sum / static_cast<double>(count);
        if (std::fabs(offset) > alignedAtMost || std::fabs(offset) < alignedAtLeast)
            continue;
        for (std::size_t p = segment.first; p <= segment.last && p < points; ++p)
        {
            shift[p] += offset;
            ++shifts[p];
        }
    }
    for (std::size_t p = 0; p < points; ++p)
        if (shifts[p])
            fundamental[p] += shift[p] / shifts[p];
}

// The mean, lowest and highest fundamental where the hum is present.
void summariseFundamental(HumAnalysis& analysis)
{
    const HumTrack& track = analysis.track;
    double sum = 0.0;
    std::size_t count = 0;
    analysis.lowestFundamental = 1e9;
    analysis.highestFundamental = 0.0;
    for (std::size_t p = 0; p < track.points(); ++p)
        if (track.present[p])
        {
            sum += track.fundamental[p];
            ++count;
            analysis.lowestFundamental = std::min(analysis.lowestFundamental, track.fundamental[p]);
            analysis.highestFundamental =
                std::max(analysis.highestFundamental, track.fundamental[p]);
        }
    analysis.meanFundamental = sum / static_cast<double>(count);
}

// Each harmonic's level at every point, and the harmonics that are part of the hum.
void readHarmonics(const Measured& measured, std::size_t window, bool linesShowHum,
                   HumAnalysis& analysis)
{
    // The long sums' view: the segments that show this hum, and what each harmonic has there.
    // The still sums integrate longest; the ones that follow drift count where none show it.
    const auto showing = [&](bool followsDrift)
    {
        std::vector<const CoherentComb::Segment*> segments;
        for (const CoherentComb::Segment& segment : measured.coherent)
            if (segment.window == window && segment.followsDrift == followsDrift &&
                (followsDrift ? confirmed(measured, segment) : segment.showsHum()))
                segments.push_back(&segment);
        return segments;
    };
    std::vector<const CoherentComb::Segment*> coherent = showing(false);
    if (coherent.empty())
        coherent = showing(true);
    HumTrack& track = analysis.track;
    const std::size_t points = track.points();
    std::size_t presentPoints = 0;
    for (const uint8_t p : track.present)
        presentPoints += p;
    const int count = CombScore::harmonicsBelow(analysis.highestFundamental, measured.top);
    // A held note's partials on multiples of the fundamental are no hum harmonics.
    std::vector<uint64_t> notes(points);
    for (std::size_t p = 0; p < points; ++p)
        notes[p] = CombScore::notePartials(measured.spectra[p], track.fundamental[p]);
    for (int k = 1; k <= count; ++k)
    {
        HumTrack::Harmonic harmonic;
        harmonic.number = k;
        harmonic.ratio = k;
        harmonic.levelDb.resize(points);
        std::vector<double> prominence;
        std::vector<double> ratios;
        std::size_t clearPoints = 0;
        for (std::size_t p = 0; p < points; ++p)
        {
            const double f = k * track.fundamental[p];
            const SpectralLine* line = measured.spectra[p].lineNear(f, CombScore::tolerance(k));
            const bool usable = line && !line->onFineGrid && !(notes[p] >> k & 1);
            harmonic.levelDb[p] =
                static_cast<float>(usable ? line->levelDb : measured.spectra[p].floorDb(f));
            if (!track.present[p])
                continue;
            prominence.push_back(usable ? line->prominenceDb : 0.0);
            if (usable && line->prominenceDb >= CombScore::clearDb)
            {
                ++clearPoints;
                ratios.push_back(line->frequency / track.fundamental[p]);
            }
        }
        std::vector<double> coherence;
        for (const CoherentComb::Segment* segment : coherent)
            if (segment->clear(k))
                coherence.push_back(segment->coherenceDb[static_cast<std::size_t>(k - 1)]);
        const bool followsPhase = !coherent.empty() && 2 * coherence.size() >= coherent.size();
        if (followsPhase &&
            (!linesShowHum ||
             static_cast<double>(clearPoints) < harmonicShare * static_cast<double>(presentPoints)))
        {
            // Programme hides the line in every window, or hides the series so that the
            // lines never show the hum; its level is the sums'.
            for (const CoherentComb::Segment* segment : coherent)
                for (std::size_t p = segment->first; p <= segment->last && p < points; ++p)
                    harmonic.levelDb[p] = segment->levelDb[static_cast<std::size_t>(k - 1)];
            harmonic.aboveFloorDb = percentile(coherence, 0.5);
            track.harmonics.push_back(std::move(harmonic));
            continue;
        }
        // Where no window shows the hum's lines, lines that stand clear are the programme's.
        if (!linesShowHum ||
            static_cast<double>(clearPoints) < harmonicShare * static_cast<double>(presentPoints))
            continue;
        harmonic.aboveFloorDb = percentile(prominence, 0.75);
        const double ratio = percentile(ratios, 0.5);
        if (std::fabs(ratio - k) * analysis.meanFundamental > ratioDeviation)
            harmonic.ratio = ratio;
        track.harmonics.push_back(std::move(harmonic));
    }
}

// A line beside a stronger one (the hum's own, say) is its sideband or side lobe, not a tone.
bool besideAStrongerLine(const LineSpectrum& spectrum, const SpectralLine& line)
{
    constexpr double reach = 3.0; // Hz
    return std::any_of(spectrum.lines().begin(), spectrum.lines().end(),
                       [&](const SpectralLine& other) {
                           return std::fabs(other.frequency - line.frequency) <= reach &&
                                  other.levelDb > line.levelDb;
                       });
}

// A line outside the search that stands clear at the same frequency through much of the file.
double steadyToneOutside(const Measured& measured, const SearchRange& range)
{
    std::vector<double> tones;
    for (const LineSpectrum& spectrum : measured.spectra)
    {
        const SpectralLine* strongest = nullptr;
        for (const SpectralLine& line : spectrum.lines())
            if (line.frequency >= toneLow && line.frequency <= toneHigh && !line.onFineGrid &&
                line.prominenceDb >= toneClearDb && !range.contains(line.frequency) &&
                (!strongest || line.levelDb > strongest->levelDb))
                strongest = &line;
        if (strongest && !besideAStrongerLine(spectrum, *strongest))
            tones.push_back(strongest->frequency);
    }
    const std::size_t needed = std::max<std::size_t>(
        std::min<std::size_t>(HumTracker::shortestRun, measured.spectra.size()),
        measured.spectra.size() / 2);
    double best = 0.0;
    std::size_t bestCount = 0;
    for (const double tone : tones)
    {
        std::vector<double> near;
        for (const double other : tones)
            if (std::fabs(other - tone) <= toneSpread)
                near.push_back(other);
        if (near.size() > bestCount)
        {
            bestCount = near.size();
            best = percentile(near, 0.5);
        }
    }
    return bestCount >= needed && bestCount > 0 ? best : 0.0;
}
} // namespace

int HumAnalysis::notchHarmonics() const
{
    int highest = 0;
    for (const HumTrack::Harmonic& harmonic : track.harmonics)
        if (harmonic.number <= 16)
            highest = harmonic.number;
    return highest <= 4 ? 4 : highest <= 8 ? 8 : 16;
}

int HumAnalysis::highestHarmonic() const
{
    return track.harmonics.empty() ? 0 : track.harmonics.back().number;
}

double HumAnalysis::levelDb(const HumTrack::Harmonic& harmonic) const
{
    double power = 0.0;
    std::size_t count = 0;
    for (std::size_t p = 0; p < harmonic.levelDb.size(); ++p)
        if (track.present[p])
        {
            power += std::pow(10.0, harmonic.levelDb[p] / 10.0);
            ++count;
        }
    return count ? 10.0 * std::log10(std::max(power / static_cast<double>(count), 1e-20)) : -200.0;
}

double HumAnalysis::strongestAboveFloorDb() const
{
    double strongest = 0.0;
    for (const HumTrack::Harmonic& harmonic : track.harmonics)
        strongest = std::max(strongest, harmonic.aboveFloorDb);
    return strongest;
}

HumAnalysis HumTracker::analyse(SampleSource& source, const SearchRange& range,
                                ProgressReport& progress)
{
    const Measured measured = measure(source, range, progress);
    HumAnalysis analysis;
    analysis.seconds = measured.seconds;
    analysis.track.sampleRate = source.sampleRate();
    analysis.track.hopSeconds = hopSeconds;
    analysis.steadyTone = steadyToneOutside(measured, range);

    // One file has one mains: the window whose path shows hum longest.
    std::unique_ptr<Path> chosen;
    for (std::size_t w = 0; w < range.windows.size(); ++w)
    {
        auto path = std::make_unique<Path>(follow(measured, range.windows[w], w));
        if (!chosen || path->presentPoints > chosen->presentPoints ||
            (path->presentPoints == chosen->presentPoints && path->total > chosen->total))
            chosen = std::move(path);
    }
    HumTrack& track = analysis.track;
    const std::size_t points = measured.spectra.size();
    track.present.assign(points, 0);
    if (!chosen || chosen->presentPoints == 0)
    {
        track.fundamental = chosen ? chosen->candidate : std::vector<double>(points, 0.0);
        return analysis;
    }
    track.fundamental = smoothedFundamental(*chosen);
    alignWithCoherentSums(measured, *chosen, track.fundamental);
    for (std::size_t p = 0; p < points; ++p)
        track.present[p] = chosen->present[p] ? 1 : 0;
    summariseFundamental(analysis);
    for (std::size_t p = 0; p < points;)
    {
        if (!track.present[p])
        {
            ++p;
            continue;
        }
        std::size_t end = p;
        while (end < points && track.present[end])
            ++end;
        analysis.spans.push_back(
            {std::max(0.0, (static_cast<double>(p) - 0.5) * hopSeconds),
             std::min(measured.seconds, (static_cast<double>(end) - 0.5) * hopSeconds)});
        p = end;
    }
    const bool linesShowHum = std::find(chosen->present.begin(), chosen->present.end(),
                                        uint8_t{1}) != chosen->present.end();
    readHarmonics(measured, chosen->window, linesShowHum, analysis);
    track.found = !track.harmonics.empty();
    if (HumPhaseFollower::follow(source, track))
        summariseFundamental(analysis);
    if (holdStill(track))
        summariseFundamental(analysis);
    return analysis;
}
