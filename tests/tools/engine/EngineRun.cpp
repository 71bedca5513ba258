/*
 * Puts planar test signals through HumSubtractor and measures the result. runEngine interleaves
 * the samples as float, gives the whole input to the analysis pass, closes that pass, and only
 * then subtracts from the same samples. polarity runs it twice, using sum to mix its inputs and to
 * take its outputs apart. ratioDb and lineLevel turn such signals into figures.
 */
#include "EngineRun.h"

#include "tools/tarvello/analysis/KaiserWindow.h"
#include "tools/tarvello/engine/HumSubtractor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Planar runEngine(const Planar& input, const HumTrack& track, int harmonics, OscillatorPath path,
                 int64_t chunk)
{
    const int channels = static_cast<int>(input.size());
    // Channel 0 sets the frame count, so there must be at least one channel and none shorter than
    // the first.
    const std::size_t frames = input[0].size();
    std::vector<float> interleaved(frames * channels);
    for (std::size_t n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            interleaved[n * channels + c] = static_cast<float>(input[c][n]);
    HumSubtractor engine(track, channels, harmonics, path);
    // The last chunk is cut to what remains: 10000 frames at 4096 go in as 4096, 4096 and 1808. A
    // chunk of 0 would never advance.
    for (std::size_t n = 0; n < frames; n += static_cast<std::size_t>(chunk))
        engine.analyse(interleaved.data() + n * channels,
                       static_cast<int64_t>(std::min<std::size_t>(chunk, frames - n)));
    engine.finishAnalysis();
    std::vector<float> out(interleaved.size());
    for (std::size_t n = 0; n < frames; n += static_cast<std::size_t>(chunk))
        engine.subtract(interleaved.data() + n * channels, out.data() + n * channels,
                        static_cast<int64_t>(std::min<std::size_t>(chunk, frames - n)));
    Planar result(static_cast<std::size_t>(channels), std::vector<double>(frames));
    for (std::size_t n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            result[c][n] = out[n * channels + c];
    return result;
}

Planar sum(const Planar& a, const Planar& b, double scaleB)
{
    // The result takes the shape of a, so b needs at least as many channels and samples.
    Planar out = a;
    for (std::size_t c = 0; c < out.size(); ++c)
        for (std::size_t n = 0; n < out[c].size(); ++n)
            out[c][n] += scaleB * b[c][n];
    return out;
}

PolarityResult polarity(const Planar& programme, const Planar& hum, const HumTrack& track,
                        int harmonics)
{
    const Planar plus = runEngine(sum(programme, hum, 1.0), track, harmonics);
    const Planar minus = runEngine(sum(programme, hum, -1.0), track, harmonics);
    // With programme 0.2 and 0.001 of the hum getting through, the runs give 0.201 and 0.199: half
    // the difference is 0.001, half the sum 0.2.
    PolarityResult result{sum(plus, minus, -1.0), sum(plus, minus, 1.0)};
    for (Planar* p : {&result.humLeft, &result.programme})
        for (auto& channel : *p)
            for (double& x : channel)
                x *= 0.5;
    return result;
}

double ratioDb(const Planar& a, const Planar& b, std::size_t from, std::size_t to)
{
    double ea = 0.0, eb = 0.0;
    for (std::size_t c = 0; c < a.size(); ++c)
        for (std::size_t n = from; n < std::min(to, a[c].size()); ++n)
        {
            ea += a[c][n] * a[c][n];
            eb += b[c][n] * b[c][n];
        }
    // The tiny terms keep silence finite: two silent signals read 0 dB.
    return 10.0 * std::log10((ea + 1e-300) / (eb + 1e-300));
}

double lineLevel(const std::vector<double>& x, int sampleRate, double frequency, std::size_t from,
                 std::size_t to)
{
    to = std::min(to, x.size());
    // The range must hold at least two samples, since n is unsigned and u divides by n - 1.
    const std::size_t n = to - from;
    constexpr double beta = 20.0;
    double re = 0.0, im = 0.0, weights = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double u = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
        const double w = KaiserWindow::at(u, beta);
        const double phase =
            2.0 * std::numbers::pi * frequency * static_cast<double>(from + i) / sampleRate;
        re += w * x[from + i] * std::cos(phase);
        im += w * x[from + i] * std::sin(phase);
        weights += w;
    }
    // A sine of amplitude A correlates to about A / 2 times the weights, hence the 2; hypot makes
    // its phase irrelevant.
    return 2.0 * std::hypot(re, im) / weights;
}
