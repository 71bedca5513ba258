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
constexpr double varianceFloor = 1e-10;   // of a harmonic's power: a window's best precision
constexpr double trustedSpread = 0.0015;  // cycles a typical window may be off, to be followed
constexpr int passes = 2;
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
    std::vector<double> phase;  // cycles, per window
    std::vector<double> weight; // 1 / the phase's variance, per window; 0 where unusable
    double offset = 0.0;        // its phase where the track's is 0
};

std::vector<Component> components(const HarmonicWindows& windows, const HumTrack& track)
{
    const double lastPoint = static_cast<double>(track.points() - 1) * track.hopSeconds;
    std::vector<Component> result(windows.components());
    for (std::size_t j = 0; j < result.size(); ++j)
    {
        Component& component = result[j];
        component.number = windows.harmonics[j / static_cast<std::size_t>(windows.channels)];
        component.phase.assign(windows.windows(), 0.0);
        component.weight.assign(windows.windows(), 0.0);
        std::vector<double> magnitudes;
        for (std::size_t w = 0; w < windows.windows(); ++w)
        {
            const double seconds = HarmonicWindows::centreSeconds(w);
            const std::size_t at = w * result.size() + j;
            if (seconds > lastPoint || !besideHum(track, seconds) ||
                !std::isfinite(windows.variance[at]))
                continue;
            component.phase[w] = std::arg(std::complex<double>(windows.mean[at])) / turn;
            component.weight[w] = 1.0; // usable; its weight follows from the amplitude
            magnitudes.push_back(std::abs(std::complex<double>(windows.mean[at])));
        }
        if (magnitudes.empty())
            continue;
        // The hum's level is steady where programme comes and goes: the median is its own.
        std::nth_element(magnitudes.begin(), magnitudes.begin() + magnitudes.size() / 2,
                         magnitudes.end());
        const double power = std::pow(magnitudes[magnitudes.size() / 2], 2.0);
        if (!(power > 0.0))
        {
            component.weight.assign(windows.windows(), 0.0);
            continue;
        }
        for (std::size_t w = 0; w < windows.windows(); ++w)
            if (component.weight[w] > 0.0)
            {
                const double variance = std::max<double>(windows.variance[w * result.size() + j],
                                                         varianceFloor * power);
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

// The phase (cycles of the fundamental) that the hum has beyond the track's, as a spline over
// the track's points. Weighted Gauss-Newton steps on the wrapped residuals, the highest
// harmonic used rising as the phase settles, so that no harmonic's phase is ever unwrapped.
PhaseSpline measuredCorrection(std::vector<Component>& components, const HumTrack& track)
{
    PhaseSpline correction(track.points(), track.hopSeconds);
    if (components.empty())
        return correction;
    const std::size_t windows = components.front().phase.size();
    std::vector<double> at(windows, 0.0);
    std::vector<PhaseSpline::Measurement> measurements(windows);
    bool first = true;
    const int highest = components.back().number;
    for (const int stage : stages)
    {
        const bool anyUsed = std::any_of(components.begin(), components.end(),
                                         [&](const Component& c) { return c.number <= stage; });
        for (int step = 0; anyUsed && step < 2; ++step)
        {
            for (std::size_t w = 0; w < windows; ++w)
                at[w] = correction.at(HarmonicWindows::centreSeconds(w));
            for (Component& c : components)
            {
                std::complex<double> sum = 0.0;
                for (std::size_t w = 0; w < windows; ++w)
                    sum += c.weight[w] * std::polar(1.0, turn * (c.phase[w] - c.number * at[w]));
                c.offset = std::arg(sum) / turn;
            }
            for (std::size_t w = 0; w < windows; ++w)
            {
                double pull = 0.0, weight = 0.0;
                for (const Component& c : components)
                {
                    if (c.number > stage || c.weight[w] <= 0.0)
                        continue;
                    const double residual = wrapped(c.phase[w] - c.number * at[w] - c.offset);
                    const double deviations = std::fabs(residual) * std::sqrt(c.weight[w]);
                    const double w8 =
                        c.weight[w] *
                        (first || deviations <= outlierSpread ? 1.0 : outlierSpread / deviations);
                    pull += w8 * c.number * residual;
                    weight += w8 * c.number * c.number;
                }
                measurements[w] = {HarmonicWindows::centreSeconds(w),
                                   weight > 0.0 ? at[w] + pull / weight : 0.0, weight};
            }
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
    for (int pass = 0; pass < passes; ++pass)
    {
        std::vector<Component> measured =
            components(HarmonicWindows::measure(source, track, harmonics), track);
        if (pass == 0 && typicalSpread(measured) > trustedSpread)
            return false;
        const PhaseSpline correction = measuredCorrection(measured, track);
        for (std::size_t p = 0; p < track.points(); ++p)
            track.fundamental[p] +=
                std::clamp(correction.slopeAt(p), -largestCorrection, largestCorrection);
    }
    return true;
}
