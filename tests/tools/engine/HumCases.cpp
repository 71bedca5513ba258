/*
 * Synthesises hum from a HumShape and supplies the tracks to go with it. makeHum and trackOf read
 * the fundamental through the same helper, so signal and track agree on it at every time. coarsen
 * then degrades such a track in place, while analysedTrack takes one from HumTracker run on the
 * audio itself. randomWalk makes a function that can serve as a shape's drift.
 */
#include "HumCases.h"

#include "tools/tarvello/analysis/HumTracker.h"
#include "tools/tarvello/analysis/MemorySource.h"
#include "tools/tarvello/analysis/ProgressReport.h"

#include "../ProgramSignals.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace
{
double fundamentalAt(const HumShape& shape, double t)
{
    return shape.fundamental + (shape.drift ? shape.drift(t) : 0.0);
}
} // namespace

std::vector<std::vector<double>> makeHum(const HumShape& shape, int sampleRate, double seconds,
                                         int channels, unsigned seed)
{
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Start phases in cycles, one per harmonic and shared by the channels; the same seed gives the
    // same hum.
    std::vector<double> start(static_cast<std::size_t>(shape.harmonics));
    for (double& phase : start)
        phase = unit(random);
    std::vector<std::vector<double>> hum(static_cast<std::size_t>(channels),
                                         std::vector<double>(frames));
    double cycles = 0.0; // of the fundamental
    const double turn = 2.0 * std::numbers::pi;
    for (std::size_t n = 0; n < frames; ++n)
    {
        const double t = static_cast<double>(n) / sampleRate;
        const double gain = shape.gain ? shape.gain(t) : 1.0;
        for (int k = 1; k <= shape.harmonics; ++k)
        {
            // Frequencies rise with k, so the first one too high ends the comb for this sample. At
            // 44100 Hz the limit is 19845 Hz: a 50 Hz hum keeps harmonic 396 (19800 Hz) and drops
            // 397.
            if (k * fundamentalAt(shape, t) >= 0.45 * sampleRate)
                break;
            const double amplitude = gain * humAmplitude(k, shape.harmonics, shape.levelDb);
            // In cycles, like the other terms: 0.04 Hz beside gains one full turn in 25 s.
            const double beside = shape.beside ? shape.beside(k) * t : 0.0;
            const double phase = turn * (k * cycles + beside + start[k - 1]);
            // The shift grows with k, as a time delay's would: at 1.3 radians, channel 1 leads
            // channel 0 by 1.3 in the fundamental and 2.6 in the second harmonic.
            for (int c = 0; c < channels; ++c)
                hum[c][n] += amplitude * std::cos(phase + c * shape.channelPhase * k);
        }
        // Trapezoidal integration of the fundamental, as the track's phase is.
        cycles += 0.5 * (fundamentalAt(shape, t) + fundamentalAt(shape, t + 1.0 / sampleRate)) /
                  sampleRate;
    }
    return hum;
}

HumTrack trackOf(const HumShape& shape, int sampleRate, double seconds)
{
    HumTrack track;
    track.found = true;
    track.sampleRate = sampleRate;
    track.hopSeconds = 0.1;
    // Runs a hop past the end, so that the last samples still have a point after them.
    for (double t = 0.0; t <= seconds + track.hopSeconds; t += track.hopSeconds)
    {
        track.fundamental.push_back(fundamentalAt(shape, t));
        // Any gain above zero counts as present, however faint; a shape without a gain function is
        // present throughout.
        track.present.push_back(!shape.gain || shape.gain(t) > 0.0 ? 1 : 0);
    }
    // shape.beside does not enter here: the entries stand at the plain multiples even when the
    // hum's lines lie beside them.
    for (int k = 1; k <= shape.harmonics; ++k)
        track.harmonics.push_back({k, static_cast<double>(k), 20.0, {}});
    return track;
}

void coarsen(HumTrack& track, double hop, double missedFrom)
{
    // The copy is needed because the track's own vectors are cleared before they are resampled.
    const HumTrack fine = track;
    track.hopSeconds = hop;
    track.fundamental.clear();
    track.present.clear();
    for (double t = 0.0; t <= fine.hopSeconds * static_cast<double>(fine.points()); t += hop)
    {
        // The loop can go one fine hop past the last point, so the index is capped; the track must
        // hold at least one point.
        const auto nearest =
            std::min(static_cast<std::size_t>(std::lround(t / fine.hopSeconds)), fine.points() - 1);
        track.fundamental.push_back(fine.fundamentalAt(t));
        track.present.push_back(t < missedFrom ? fine.present[nearest] : 0);
    }
}

HumTrack analysedTrack(const std::vector<std::vector<double>>& channels, int sampleRate)
{
    // The first channel sizes the buffer, so none may be longer.
    std::vector<float> interleaved(channels.size() * channels.front().size());
    for (std::size_t c = 0; c < channels.size(); ++c)
        for (std::size_t i = 0; i < channels[c].size(); ++i)
            interleaved[i * channels.size() + c] = static_cast<float>(channels[c][i]);
    MemorySource source(std::move(interleaved), static_cast<int>(channels.size()), sampleRate);
    NoProgress progress;
    return HumTracker::analyse(source, SearchRange::mainsWindows(), progress).track;
}

std::function<double(double)> randomWalk(double bound, unsigned seed)
{
    // Knots every second, each within 0.05 Hz of the last, reflected at the bounds.
    auto knots = std::make_shared<std::vector<double>>();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> step(-0.05, 0.05);
    double value = 0.0;
    for (int i = 0; i < 4000; ++i)
    {
        knots->push_back(value);
        value += step(random);
        // With a bound of 0.1, a step to 0.12 folds back to 0.08, and -0.12 to -0.08.
        if (std::fabs(value) > bound)
            value = std::copysign(2.0 * bound - std::fabs(value), value);
    }
    // Capturing the shared pointer keeps the knots alive after the return, and copies of the
    // function share them.
    return [knots](double t)
    {
        // The cap leaves a knot at i + 1 to interpolate towards; t must not be negative. At 2.25 s
        // the value lies a quarter of the way from knot 2 to knot 3.
        const auto i = std::min(static_cast<std::size_t>(t), knots->size() - 2);
        const double f = t - static_cast<double>(i);
        return (*knots)[i] + f * ((*knots)[i + 1] - (*knots)[i]);
    };
}
