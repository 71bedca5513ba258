#include "tools/tarvello/analysis/HumPhaseFollower.h"

#include "tools/tarvello/analysis/Decimator.h"
#include "tools/tarvello/analysis/HarmonicDemodulation.h"
#include "tools/tarvello/analysis/HumTrack.h"
#include "tools/tarvello/analysis/PhaseSpline.h"
#include "tools/tarvello/analysis/SampleSource.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace
{
constexpr double movingRange = 0.01;      // Hz the fundamental moves through to be followed
constexpr std::size_t mostHarmonics = 8;  // the strongest measured
constexpr double correctionSpread = 0.03; // Hz the tracker's points are off, about
constexpr double slopeSpread = 0.01;      // Hz a correction changes by from point to point
constexpr double largestCorrection = 0.1; // Hz: the tracker's points are never further off
constexpr double outlierSpread = 3.0;     // deviations past which a window weighs less
constexpr std::size_t levelReach = 20;    // windows either side the hum's level is taken over
constexpr double levelRatio = 1.5;        // a window's level off the hum's by more is programme
constexpr double varianceFloor = 1e-10;   // of a harmonic's power: a window's best precision
constexpr double trustedSpread = 0.0015;  // cycles a typical window may be off, to be followed
constexpr int stages[] = {2, 4, 8, 16, 32, 64}; // highest harmonic used, as the phase settles

constexpr double turn = 2.0 * std::numbers::pi;

bool moves(const HumTrack& track)
{
    double lowest = 1e9, highest = -1e9;
    for (std::size_t p = 0; p < track.points(); ++p)
        if (track.present[p])
        {
            lowest = std::min(lowest, track.fundamental[p]);
            highest = std::max(highest, track.fundamental[p]);
        }
    return highest - lowest > movingRange;
}

// The strongest harmonics that turn at k times the fundamental and pass the decimation.
std::vector<int> strongestHarmonics(const HumTrack& track)
{
    const double highest = *std::max_element(track.fundamental.begin(), track.fundamental.end());
    std::vector<const HumTrack::Harmonic*> candidates;
    for (const HumTrack::Harmonic& harmonic : track.harmonics)
        if (harmonic.ratio == harmonic.number &&
            harmonic.number * highest < std::min(Decimator::bandTop, 0.45 * track.sampleRate))
            candidates.push_back(&harmonic);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto* a, const auto* b)
                     { return a->aboveFloorDb > b->aboveFloorDb; });
    candidates.resize(std::min(candidates.size(), mostHarmonics));
    std::vector<int> numbers;
    for (const auto* harmonic : candidates)
        numbers.push_back(harmonic->number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

double wrapped(double cycles)
{
    return cycles - std::round(cycles);
}

// Whether a point either side of `seconds` has hum: the tracker's points near the hum's ends
// (the file's too) may miss it, the phase between them is still the hum's.
bool besideHum(const HumTrack& track, double seconds)
{
    const double position = seconds / track.hopSeconds;
    const auto below = std::min(static_cast<std::size_t>(position), track.points() - 1);
    const auto above = std::min(below + 1, track.points() - 1);
    return track.present[below] || track.present[above];
}

// The windows' view of one harmonic in one channel.
struct Component
{
    int number = 0;
    std::size_t channel = 0;
    std::vector<double> seconds; // where each window measures
    std::vector<double> phase;   // cycles, per window
    std::vector<double> weight;  // 1 / the phase's variance, per window; 0 where unusable
    double offset = 0.0;         // its phase where the track's is 0
};

std::vector<Component> components(const HarmonicWindows& windows, const HumTrack& track)
{
    const double lastPoint = static_cast<double>(track.points() - 1) * track.hopSeconds;
    std::vector<Component> result(windows.components());
    for (std::size_t j = 0; j < result.size(); ++j)
    {
        Component& component = result[j];
        const auto channels = static_cast<std::size_t>(windows.channels);
        component.number = windows.harmonics[j / channels];
        component.channel = j % channels;
        component.seconds.resize(windows.windows());
        for (std::size_t w = 0; w < windows.windows(); ++w)
            component.seconds[w] =
                HarmonicWindows::centreSeconds(w) + windows.lean[w * channels + component.channel];
        component.phase.assign(windows.windows(), 0.0);
        component.weight.assign(windows.windows(), 0.0);
        std::vector<double> magnitude(windows.windows(), 0.0);
        for (std::size_t w = 0; w < windows.windows(); ++w)
        {
            const double seconds = HarmonicWindows::centreSeconds(w);
            const std::size_t at = w * result.size() + j;
            if (seconds > lastPoint || !besideHum(track, seconds) ||
                !std::isfinite(windows.variance[at]))
                continue;
            component.phase[w] = std::arg(std::complex<double>(windows.mean[at])) / turn;
            magnitude[w] = std::abs(std::complex<double>(windows.mean[at]));
        }
        std::vector<double> near;
        for (std::size_t w = 0; w < windows.windows(); ++w)
        {
            if (magnitude[w] <= 0.0)
                continue;
            // The hum keeps its level for seconds while programme comes and goes: the median
            // around a window is the hum's own, and a window far from it holds programme
            // (a note on the harmonic) that would pull its phase.
            near.clear();
            for (std::size_t v = w > levelReach ? w - levelReach : 0;
                 v < std::min(windows.windows(), w + levelReach + 1); ++v)
                if (magnitude[v] > 0.0)
                    near.push_back(magnitude[v]);
            std::nth_element(near.begin(), near.begin() + near.size() / 2, near.end());
            const double level = near[near.size() / 2];
            if (magnitude[w] > levelRatio * level || magnitude[w] * levelRatio < level)
                continue;
            const double power = level * level;
            const double variance =
                std::max<double>(windows.variance[w * result.size() + j], varianceFloor * power);
            // A phasor of amplitude A in complex noise of variance v: its phase varies by
            // v / (2 A^2) radians squared.
            component.weight[w] = 2.0 * turn * turn * power / variance;
        }
    }
    return result;
}

// How precisely a typical window measures the fundamental's phase, in cycles: the median over
// the windows with hum of what their harmonics together give.
double typicalSpread(const std::vector<Component>& components)
{
    std::vector<double> spreads;
    for (std::size_t w = 0; !components.empty() && w < components.front().weight.size(); ++w)
    {
        double weight = 0.0;
        for (const Component& c : components)
            weight += c.weight[w] * c.number * c.number;
        if (weight > 0.0)
            spreads.push_back(1.0 / std::sqrt(weight));
    }
    if (spreads.empty())
        return 1.0;
    std::nth_element(spreads.begin(), spreads.begin() + spreads.size() / 2, spreads.end());
    return spreads[spreads.size() / 2];
}

// Where the steps start: the phase summed from its advance between neighbouring windows,
// which is a small fraction of a cycle for every harmonic, while the phase itself may wander
// off the track's by cycles over a long file.
PhaseSpline summedAdvance(const std::vector<Component>& components, const HumTrack& track)
{
    const std::size_t windows = components.front().phase.size();
    std::vector<PhaseSpline::Measurement> measurements;
    double cycles = 0.0;
    for (std::size_t w = 1; w < windows; ++w)
    {
        double advance = 0.0, weight = 0.0, windowWeight = 0.0;
        for (const Component& c : components)
        {
            const double now = c.weight[w], before = c.weight[w - 1];
            if (now <= 0.0 || before <= 0.0)
                continue;
            const double k = c.number;
            // Variance of the difference: the sum of both windows'.
            const double pair = k * k * now * before / (now + before);
            advance += pair * wrapped(c.phase[w] - c.phase[w - 1]) / k;
            weight += pair;
            windowWeight += k * k * now;
        }
        if (weight > 0.0)
            cycles += advance / weight;
        if (windowWeight > 0.0)
            measurements.push_back({HarmonicWindows::centreSeconds(w), cycles, windowWeight});
    }
    PhaseSpline start(track.points(), track.hopSeconds);
    start.fit(measurements, correctionSpread, slopeSpread);
    return start;
}

// The phase (cycles of the fundamental) that the hum has beyond the track's, as a spline over
// the track's points. Weighted Gauss-Newton steps on the wrapped residuals, from the summed
// advance and with the highest harmonic used rising as the phase settles, so that a harmonic
// joins only once the phase is known to well within its cycle.
PhaseSpline measuredCorrection(std::vector<Component>& components, const HumTrack& track)
{
    if (components.empty())
        return PhaseSpline(track.points(), track.hopSeconds);
    PhaseSpline correction = summedAdvance(components, track);
    const std::size_t windows = components.front().phase.size();
    const std::size_t channels = components.back().channel + 1;
    // Per window and channel: the correction where the window measures, and what it measures.
    std::vector<double> at(windows * channels, 0.0);
    std::vector<PhaseSpline::Measurement> measurements(windows * channels);
    bool first = true;
    const int highest = components.back().number;
    for (const int stage : stages)
    {
        const bool anyUsed = std::any_of(components.begin(), components.end(),
                                         [&](const Component& c) { return c.number <= stage; });
        for (int step = 0; anyUsed && step < 2; ++step)
        {
            // The first harmonic's components are the channels', in order.
            for (std::size_t c = 0; c < channels; ++c)
                for (std::size_t w = 0; w < windows; ++w)
                    at[w * channels + c] = correction.at(components[c].seconds[w]);
            for (Component& c : components)
            {
                std::complex<double> sum = 0.0;
                for (std::size_t w = 0; w < windows; ++w)
                    sum += c.weight[w] *
                           std::polar(
                               1.0, turn * (c.phase[w] - c.number * at[w * channels + c.channel]));
                c.offset = std::arg(sum) / turn;
            }
            std::vector<double> pull(windows * channels, 0.0), weight(windows * channels, 0.0);
            for (const Component& c : components)
            {
                if (c.number > stage)
                    continue;
                for (std::size_t w = 0; w < windows; ++w)
                {
                    if (c.weight[w] <= 0.0)
                        continue;
                    const std::size_t i = w * channels + c.channel;
                    const double residual = wrapped(c.phase[w] - c.number * at[i] - c.offset);
                    const double deviations = std::fabs(residual) * std::sqrt(c.weight[w]);
                    // Far outliers lose their pull altogether.
                    const double spread = deviations / outlierSpread;
                    const double robust = c.weight[w] / (first ? 1.0 : 1.0 + spread * spread);
                    pull[i] += robust * c.number * residual;
                    weight[i] += robust * c.number * c.number;
                }
            }
            for (std::size_t i = 0; i < measurements.size(); ++i)
                measurements[i] = {components[i % channels].seconds[i / channels],
                                   weight[i] > 0.0 ? at[i] + pull[i] / weight[i] : 0.0, weight[i]};
            correction.fit(measurements, correctionSpread, slopeSpread);
            first = false;
        }
        if (stage >= highest)
            break;
    }
    return correction;
}
} // namespace

bool HumPhaseFollower::follow(SampleSource& source, HumTrack& track)
{
    if (!track.found || track.points() < 3 || !moves(track))
        return false;
    const std::vector<int> harmonics = strongestHarmonics(track);
    if (harmonics.empty())
        return false;
    std::vector<Component> measured =
        components(HarmonicWindows::measure(source, track, harmonics), track);
    if (typicalSpread(measured) > trustedSpread)
        return false;
    const PhaseSpline correction = measuredCorrection(measured, track);
    for (std::size_t p = 0; p < track.points(); ++p)
        track.fundamental[p] +=
            std::clamp(correction.slopeAt(p), -largestCorrection, largestCorrection);
    return true;
}
