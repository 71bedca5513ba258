/*
 * Measures a file's averaged power spectrum and answers questions about peaks, bands and the noise
 * floor in it. The measurement windows each segment, transforms every channel separately and adds
 * up the bin powers, then divides by the number of transforms and builds running sums. Power is
 * stored in the peak scale, where a sine reads its squared amplitude; bandScale_ converts sums
 * over bins to mean-square power. The query methods turn frequencies into bins through binOf,
 * which clamps them to the spectrum.
 */
#include "tools/tarvello/PowerSpectrum.h"

#include "tools/tarvello/AudioReader.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <mutex>
#include <numbers>

namespace
{
constexpr double segmentSeconds = 2.5;
constexpr int zeroPadding = 4;
constexpr double kaiserBeta = 14.0;

// Returns 1 for any n up to 1, and n itself when it already is a power of two.
int64_t powerOfTwoAtLeast(int64_t n)
{
    int64_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// FFTW's planner is not thread-safe, and a batch measures several files at once.
std::mutex& fftwPlannerLock()
{
    static std::mutex lock;
    return lock;
}

struct FftwPlanDeleter
{
    void operator()(fftw_plan_s* plan) const
    {
        // Destroying a plan touches the same shared planner state as creating one, so it takes the
        // same lock.
        const std::lock_guard<std::mutex> lock(fftwPlannerLock());
        fftw_destroy_plan(plan);
    }
};
struct FftwFree
{
    void operator()(void* memory) const { fftw_free(memory); }
};
} // namespace

double powerToDb(double power)
{
    // 1e-20 is exactly -200 dB, so the curve has no jump there, and log10 never sees zero.
    return power > 1e-20 ? 10.0 * std::log10(power) : -200.0;
}

PowerSpectrum PowerSpectrum::measure(AudioReader& reader, Progress::Style progressStyle)
{
    const int channels = reader.channels();
    const int64_t frames = reader.frames();
    const int64_t wanted =
        powerOfTwoAtLeast(static_cast<int64_t>(segmentSeconds * reader.sampleRate()));
    const int64_t length = std::min(frames, wanted);
    // At 44100 Hz, 2.5 s is 110250 frames, rounded up to 131072; padding makes that 524288, for
    // bins 0.084 Hz apart. A shorter file is used whole as a single segment.
    const int64_t fftSize = powerOfTwoAtLeast(length) * zeroPadding;

    std::vector<double> window(static_cast<std::size_t>(length));
    double windowSum = 0.0;
    double windowSquares = 0.0;
    for (int64_t n = 0; n < length; ++n)
    {
        // Maps the segment to -1..1. A single frame sits at the centre, which avoids dividing by
        // zero.
        const double x =
            length > 1 ? 2.0 * static_cast<double>(n) / static_cast<double>(length - 1) - 1.0 : 0.0;
        const double w = std::cyl_bessel_i(0.0, kaiserBeta * std::sqrt(1.0 - x * x)) /
                         std::cyl_bessel_i(0.0, kaiserBeta);
        window[static_cast<std::size_t>(n)] = w;
        windowSum += w;
        windowSquares += w * w;
    }

    std::unique_ptr<double, FftwFree> in(
        static_cast<double*>(fftw_malloc(sizeof(double) * static_cast<std::size_t>(fftSize))));
    // The transform of real input has just this many distinct bins, from 0 Hz to the Nyquist
    // frequency.
    const int64_t outBins = fftSize / 2 + 1;
    std::unique_ptr<fftw_complex, FftwFree> out(static_cast<fftw_complex*>(
        fftw_malloc(sizeof(fftw_complex) * static_cast<std::size_t>(outBins))));
    std::unique_ptr<fftw_plan_s, FftwPlanDeleter> plan;
    {
        const std::lock_guard<std::mutex> lock(fftwPlannerLock());
        // The pointer is still empty here. Resetting one that held a plan would run the deleter,
        // which would try to take the lock already held.
        plan.reset(
            fftw_plan_dft_r2c_1d(static_cast<int>(fftSize), in.get(), out.get(), FFTW_ESTIMATE));
    }

    // Half-overlapping segments, or evenly spread ones when that would be too many.
    int64_t segments = length < frames ? (frames - length) / (length / 2) + 1 : 1;
    int64_t hop = length / 2;
    if (segments > maxSegments)
    {
        segments = maxSegments;
        // Puts the first segment at frame 0 and the last at the end, give or take the rounding: 10
        // minutes at 44100 Hz give a hop of 277146 frames. Rounding down keeps the last segment
        // inside the file.
        hop = (frames - length) / (maxSegments - 1);
    }

    Progress progress("analysing " + reader.path(), segments, progressStyle);
    PowerSpectrum spectrum;
    spectrum.sampleRate_ = reader.sampleRate();
    spectrum.binWidth_ = static_cast<double>(reader.sampleRate()) / static_cast<double>(fftSize);
    spectrum.resolution_ = static_cast<double>(reader.sampleRate()) / static_cast<double>(length);
    // The powers of a sine of amplitude A add up over its bins to A^2 x fftSize x windowSquares /
    // windowSum^2; this factor turns that into A^2 / 2.
    spectrum.bandScale_ =
        windowSum * windowSum / (2.0 * static_cast<double>(fftSize) * windowSquares);
    spectrum.power_.assign(static_cast<std::size_t>(outBins), 0.0);

    std::vector<float> block(static_cast<std::size_t>(length * channels));
    // A sine of amplitude A centred on a bin has the magnitude A x windowSum / 2 there, so its
    // square times this factor is A^2.
    const double peakScale = 4.0 / (windowSum * windowSum);
    for (int64_t s = 0; s < segments; ++s)
    {
        reader.seek(s * hop);
        const int64_t got = reader.read(block.data(), length);
        for (int c = 0; c < channels; ++c)
        {
            // Clears the padding and whatever a short read leaves unfilled, so nothing remains
            // from the previous transform.
            std::fill(in.get(), in.get() + fftSize, 0.0);
            for (int64_t n = 0; n < got; ++n)
                in.get()[n] =
                    window[static_cast<std::size_t>(n)] *
                    static_cast<double>(block[static_cast<std::size_t>(n * channels + c)]);
            fftw_execute(plan.get());
            for (int64_t b = 0; b < outBins; ++b)
            {
                const double re = out.get()[b][0];
                const double im = out.get()[b][1];
                // Adds powers rather than complex values, so differing phases between segments or
                // channels cannot cancel a tone.
                spectrum.power_[static_cast<std::size_t>(b)] += (re * re + im * im) * peakScale;
            }
        }
        progress.update(s + 1);
    }
    // Channels are averaged, not summed: hum in one channel of a stereo file reads 3 dB lower than
    // the same hum in both.
    const double averages = static_cast<double>(segments * channels);
    spectrum.cumulative_.assign(spectrum.power_.size() + 1, 0.0);
    for (std::size_t b = 0; b < spectrum.power_.size(); ++b)
    {
        spectrum.power_[b] /= averages;
        spectrum.cumulative_[b + 1] = spectrum.cumulative_[b] + spectrum.power_[b];
    }
    progress.finish();
    return spectrum;
}

double PowerSpectrum::mainLobeHalfWidth() const
{
    // Where the Kaiser window's transform has its first zero. With beta 14 this is about 4.57
    // times the resolution, or 1.54 Hz for full segments at 44100 Hz.
    return std::sqrt(1.0 + (kaiserBeta / std::numbers::pi) * (kaiserBeta / std::numbers::pi)) *
           resolution_;
}

std::size_t PowerSpectrum::binOf(double frequency) const
{
    const double bin = std::round(frequency / binWidth_);
    // Clamped before the cast, because converting a negative double to an unsigned type is
    // undefined.
    return static_cast<std::size_t>(std::clamp(bin, 0.0, static_cast<double>(power_.size() - 1)));
}

double PowerSpectrum::maxPeakPower(double low, double high) const
{
    double best = 0.0;
    for (std::size_t b = binOf(low); b <= binOf(high); ++b)
        best = std::max(best, power_[b]);
    return best;
}

long PowerSpectrum::strongestPeak(double low, double high) const
{
    long best = -1;
    // The first and last bins are left out because the test below reads both neighbours.
    const std::size_t first = std::max<std::size_t>(binOf(low), 1);
    const std::size_t last = std::min(binOf(high), power_.size() - 2);
    for (std::size_t b = first; b <= last; ++b)
        if (power_[b] >= power_[b - 1] && power_[b] > power_[b + 1] &&
            (best < 0 || power_[b] > power_[static_cast<std::size_t>(best)]))
            best = static_cast<long>(b);
    return best;
}

double PowerSpectrum::bandPower(double low, double high) const
{
    const std::size_t first = binOf(low);
    const std::size_t last = binOf(high);
    if (last < first)
        return 0.0;
    // The difference of two running sums gives the total of first to last inclusive, at the same
    // cost for any width.
    return (cumulative_[last + 1] - cumulative_[first]) * bandScale_;
}

double PowerSpectrum::floorPower(double frequency, double halfWidth) const
{
    const std::size_t first = binOf(frequency - halfWidth);
    const std::size_t last = binOf(frequency + halfWidth);
    std::vector<double> values(power_.begin() + static_cast<std::ptrdiff_t>(first),
                               power_.begin() + static_cast<std::ptrdiff_t>(last + 1));
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    // Finds the median without a full sort; with an even count it is the upper of the two middle
    // values. A few strong bins hardly move it, unlike a mean.
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double PowerSpectrum::peakFrequency(double frequency, double halfWidth) const
{
    const long found = strongestPeak(frequency - halfWidth, frequency + halfWidth);
    if (found < 0)
        return frequency;
    const auto peak = static_cast<std::size_t>(found);
    const double left = powerToDb(power_[peak - 1]);
    const double centre = powerToDb(power_[peak]);
    const double right = powerToDb(power_[peak + 1]);
    const double curvature = left - 2.0 * centre + right;
    // The vertex of the parabola through three points: levels of -10, -4 and -6 dB give a
    // curvature of -8 and an offset of +0.25 bins. A flat top, as when all three sit at the -200
    // dB limit, keeps the bin centre.
    const double offset = curvature < 0.0 ? 0.5 * (left - right) / curvature : 0.0;
    return (static_cast<double>(peak) + std::clamp(offset, -0.5, 0.5)) * binWidth_;
}
