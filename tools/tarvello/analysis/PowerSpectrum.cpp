/*
 * Turns audio into averaged power spectra and answers queries about the lines, bands and floors in
 * them. A measurement takes its block layout from a plan, then reads the source three times, as
 * overlapping segments, short frames and long stretches, each windowed, zero-padded and
 * transformed one channel at a time. The segments give the main spectrum; the other results are
 * stored until a view copies one into an object of the same type, so the same queries serve them
 * all. Band queries rest on a running sum that has to be rebuilt whenever the powers change.
 */
#include "tools/tarvello/analysis/PowerSpectrum.h"

#include "tools/tarvello/analysis/KaiserWindow.h"

#include "tools/tarvello/analysis/AnalysisError.h"
#include "tools/tarvello/analysis/ProgressReport.h"
#include "tools/tarvello/analysis/SampleSource.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numbers>

namespace
{
// The durations here are least lengths, rounded up to a power of two in frames: 4 s at 48 kHz is
// 192000 frames and becomes 262144, about 5.5 s.
constexpr double segmentSeconds = 4.0;
constexpr int zeroPadding = 2;
constexpr double kaiserBeta = 14.0;
constexpr double fineSeconds = 16.0;
constexpr double frameSeconds = 0.25; // frames of the pause view, at least
constexpr double frameBeta = 8.0;     // their window: a narrower main lobe, side lobes 60 dB down
constexpr double pauseAround = 25.0;  // Hz either side that rank the frames
// At 48 kHz frames start every 8192 samples, so this cap is reached after some 11 minutes of
// audio; beyond that the frames move apart instead of growing in number.
constexpr int64_t maxFrames = 4000;
constexpr double quietAround = 10.0; // Hz either side that rank the segments for the steady view
// Below this the main lobes of neighbouring harmonics run into each other and the floor
// beside a line cannot be told from the line.
constexpr double shortestSeconds = 0.4;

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

// Destroying a plan touches the planner's shared state as planning does, so it takes the same
// lock; of FFTW's calls on a plan here, only fftw_execute may run without it.
struct FftwPlanDeleter
{
    void operator()(fftw_plan_s* plan) const
    {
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
    // The two branches meet at 1e-20, which is -200 dB, so the floor makes no step, and a power of
    // zero never reaches the logarithm.
    return power > 1e-20 ? 10.0 * std::log10(power) : -200.0;
}

// At 48 kHz a minute is 2880000 frames: segments of 262144 every 65536 give 39 + 1 = 40, and the
// stretches of 1048576 number 3, starting 915712 frames apart. A source shorter than the wanted
// length gets one block of its own length, and the lower limits of 1 keep later divisions and
// buffers valid.
SegmentPlan SegmentPlan::forFile(int sampleRate, int64_t frames)
{
    const int64_t wanted = powerOfTwoAtLeast(static_cast<int64_t>(segmentSeconds * sampleRate));
    SegmentPlan plan;
    plan.length = std::max<int64_t>(std::min(frames, wanted), 1);
    plan.hop = std::max<int64_t>(plan.length / 4, 1);
    plan.count = plan.length < frames ? (frames - plan.length) / plan.hop + 1 : 1;
    if (plan.count > PowerSpectrum::maxSegments)
    {
        plan.count = PowerSpectrum::maxSegments;
        // Spreads the capped number from start to end. The division rounds down, so the last
        // segment still ends within the file: ten minutes at 48 kHz give a hop of 300398 frames,
        // and the segments then no longer overlap.
        plan.hop = (frames - plan.length) / (PowerSpectrum::maxSegments - 1);
    }
    const int64_t fineWanted = powerOfTwoAtLeast(static_cast<int64_t>(fineSeconds * sampleRate));
    plan.fineLength = std::max<int64_t>(std::min(frames, fineWanted), 1);
    // Rounds up, so that stretches cover the whole file until the cap is reached; those that do
    // not fit end to end overlap, as the hop below is set to make the last one end with the file,
    // to within the rounding.
    plan.fineCount = std::min<int64_t>((frames + plan.fineLength - 1) / plan.fineLength,
                                       PowerSpectrum::maxStretches);
    plan.fineCount = std::max<int64_t>(plan.fineCount, 1);
    plan.fineHop = plan.fineCount > 1 ? (frames - plan.fineLength) / (plan.fineCount - 1) : 0;
    return plan;
}

void PowerSpectrum::requireLength(const SampleSource& reader)
{
    const double seconds =
        static_cast<double>(reader.frames()) / static_cast<double>(reader.sampleRate());
    if (seconds < shortestSeconds)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "is too short to analyse (%.2f s); finding and measuring hum takes at "
                      "least %.1f s of audio",
                      seconds, shortestSeconds);
        throw AnalysisError(message);
    }
}

PowerSpectrum PowerSpectrum::measure(SampleSource& reader, ProgressReport& progress)
{
    requireLength(reader);
    return measure(reader, progress, SegmentPlan::forFile(reader.sampleRate(), reader.frames()));
}

namespace
{
// One stretch of audio under the Kaiser window, zero-padded, as powers per bin: a sine of
// amplitude A centred on a bin reads A^2.
class WindowedTransform
{
public:
    // The size is at least twice the length, and up to nearly four times it when a short source
    // makes the length something other than a power of two.
    explicit WindowedTransform(int64_t length, double beta = kaiserBeta)
        : length_(length), fftSize_(powerOfTwoAtLeast(length) * zeroPadding),
          window_(static_cast<std::size_t>(length))
    {
        for (int64_t n = 0; n < length; ++n)
        {
            const double x =
                length > 1 ? 2.0 * static_cast<double>(n) / static_cast<double>(length - 1) - 1.0
                           : 0.0;
            const double w = KaiserWindow::at(x, beta);
            window_[static_cast<std::size_t>(n)] = w;
            windowSum_ += w;
            windowSquares_ += w * w;
        }
        in_.reset(
            static_cast<double*>(fftw_malloc(sizeof(double) * static_cast<std::size_t>(fftSize_))));
        out_.reset(static_cast<fftw_complex*>(
            fftw_malloc(sizeof(fftw_complex) * static_cast<std::size_t>(bins()))));
        // FFTW ties the plan to these two buffers, so they are allocated first and refilled for
        // every transform. `plan_` is still null here, so reset does not run the deleter, which
        // would wait for the lock held by this very thread.
        const std::lock_guard<std::mutex> lock(fftwPlannerLock());
        plan_.reset(
            fftw_plan_dft_r2c_1d(static_cast<int>(fftSize_), in_.get(), out_.get(), FFTW_ESTIMATE));
    }

    int64_t bins() const { return fftSize_ / 2 + 1; }
    double binWidth(int sampleRate) const
    {
        return static_cast<double>(sampleRate) / static_cast<double>(fftSize_);
    }
    // Over the bins, a signal's powers add up to about its mean square times 2 * size *
    // windowSquares / windowSum^2; this is the inverse, which undoes both the spread of a line
    // over several bins and the zero-padding.
    double bandScale() const
    {
        return windowSum_ * windowSum_ / (2.0 * static_cast<double>(fftSize_) * windowSquares_);
    }

    // Channel `channel` of an interleaved block of `frames` frames (the rest is silence).
    void transform(const float* block, int64_t frames, int channels, int channel)
    {
        // The plan reuses its input, so without clearing it a short read would leave the end of
        // the previous block in place.
        std::fill(in_.get(), in_.get() + fftSize_, 0.0);
        for (int64_t n = 0; n < std::min(frames, length_); ++n)
            in_.get()[n] = window_[static_cast<std::size_t>(n)] *
                           static_cast<double>(block[n * channels + channel]);
        fftw_execute(plan_.get());
    }
    double power(int64_t bin) const
    {
        const double re = out_.get()[bin][0];
        const double im = out_.get()[bin][1];
        // A sine of amplitude A puts only A/2 times the window's sum into its positive frequency;
        // squared, that needs the factor 4 to read A^2.
        return (re * re + im * im) * 4.0 / (windowSum_ * windowSum_);
    }

    // The width in Hz of a steady sine's peak 6 dB below its top: the window's own transform.
    double lineWidth(int sampleRate)
    {
        // Transforms the window alone, as a line centred on bin 0, and so overwrites the powers of
        // any earlier block.
        std::fill(in_.get(), in_.get() + fftSize_, 0.0);
        std::copy(window_.begin(), window_.end(), in_.get());
        fftw_execute(plan_.get());
        const double top = power(0);
        int64_t b = 1;
        while (b < bins() && power(b) > 0.25 * top)
            ++b;
        const double inner = power(b - 1);
        const double outer = power(b);
        // Interpolates between the last bin above a quarter of the top and the first at or below
        // it: with 0.4 and 0.2 of the top, the crossing lies 0.15 / 0.2 = 0.75 of a bin past the
        // inner one. It is doubled below because bin 0 shows one side of the line only.
        const double crossing =
            static_cast<double>(b - 1) + (inner - 0.25 * top) / std::max(inner - outer, 1e-300);
        return 2.0 * crossing * binWidth(sampleRate);
    }

private:
    int64_t length_;
    int64_t fftSize_;
    std::vector<double> window_;
    double windowSum_ = 0.0;
    double windowSquares_ = 0.0;
    std::unique_ptr<double, FftwFree> in_;
    std::unique_ptr<fftw_complex, FftwFree> out_;
    // Declared after the buffers so that it is destroyed before them.
    std::unique_ptr<fftw_plan_s, FftwPlanDeleter> plan_;
};
// At each bin, the mean of the `quietest` takes (segments or frames) with the least power
// within `reach` bins of it. `powers` holds [bin][take].
std::vector<double> quietestMeans(const std::vector<float>& powers, std::size_t bins,
                                  std::size_t takes, std::size_t reach, std::size_t quietest)
{
    // With running sums the power in any band of a take is one subtraction, however wide `reach`
    // is.
    std::vector<double> around(takes * (bins + 1), 0.0); // cumulative over bins, per take
    for (std::size_t t = 0; t < takes; ++t)
        for (std::size_t b = 0; b < bins; ++b)
            around[t * (bins + 1) + b + 1] = around[t * (bins + 1) + b] + powers[b * takes + t];
    std::vector<std::pair<double, std::size_t>> ranked(takes);
    std::vector<double> means(bins);
    for (std::size_t b = 0; b < bins; ++b)
    {
        const std::size_t low = b > reach ? b - reach : 0;
        const std::size_t high = std::min(b + reach + 1, bins);
        for (std::size_t t = 0; t < takes; ++t)
            ranked[t] = {around[t * (bins + 1) + high] - around[t * (bins + 1) + low], t};
        // Needs 1 <= `quietest` <= `takes`. Takes are ranked by the band around the bin but
        // averaged at the bin alone: ranking by the bin's own power would pull the mean down to
        // its chance minima.
        std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(quietest),
                          ranked.end());
        double sum = 0.0;
        for (std::size_t i = 0; i < quietest; ++i)
            sum += powers[b * takes + ranked[i].second];
        means[b] = sum / static_cast<double>(quietest);
    }
    return means;
}
} // namespace

PowerSpectrum PowerSpectrum::measure(SampleSource& reader, ProgressReport& progress,
                                     const SegmentPlan& plan)
{
    // A plan made for this source passes; one taken from another file fails here if its last
    // segment or stretch would run past the end. Plans count frames, not seconds, so bin widths
    // agree only between equal sample rates.
    if (reader.frames() < plan.length + (plan.count - 1) * plan.hop ||
        reader.frames() < plan.fineLength + (plan.fineCount - 1) * plan.fineHop)
        throw AnalysisError("is shorter than the file it is compared with; compare a file with "
                            "its own processed version");
    PowerSpectrum spectrum;
    // The passes read the plan and the sample rate from the object, so both are set before them.
    spectrum.plan_ = plan;
    spectrum.sampleRate_ = reader.sampleRate();
    spectrum.measureSegments(reader, progress);
    spectrum.measurePauses(reader);
    spectrum.measureFine(reader);
    progress.finish();
    return spectrum;
}

void PowerSpectrum::measureSegments(SampleSource& reader, ProgressReport& progress)
{
    const int channels = reader.channels();
    const int64_t length = plan_.length;
    WindowedTransform segment(length);
    const int64_t outBins = segment.bins();

    // Only segments are counted; the extra step stands for the two passes after them, and finish()
    // closes it.
    progress.setTotal(plan_.count + 1);
    binWidth_ = segment.binWidth(sampleRate_);
    resolution_ = static_cast<double>(sampleRate_) / static_cast<double>(length);
    bandScale_ = segment.bandScale();
    steadyLineWidth_ = segment.lineWidth(sampleRate_);
    power_.assign(static_cast<std::size_t>(outBins), 0.0);

    // binOf uses `binWidth_` and the size of `power_`, so both have to be set by now. At 48 kHz,
    // 1250 Hz is bin 13653, hence 13654 bins kept.
    const auto steadyBins =
        std::min<std::size_t>(binOf(steadyCeiling) + 1, static_cast<std::size_t>(outBins));
    segmentPowers_.assign(steadyBins * static_cast<std::size_t>(plan_.count), 0.0f);
    std::vector<float> block(static_cast<std::size_t>(length * channels));
    for (int64_t s = 0; s < plan_.count; ++s)
    {
        reader.seek(s * plan_.hop);
        const int64_t got = reader.read(block.data(), length);
        for (int c = 0; c < channels; ++c)
        {
            segment.transform(block.data(), got, channels, c);
            for (int64_t b = 0; b < outBins; ++b)
            {
                const double power = segment.power(b);
                // Powers are added, not samples, so channels in opposite phase do not cancel.
                power_[static_cast<std::size_t>(b)] += power;
                if (static_cast<std::size_t>(b) < steadyBins)
                    segmentPowers_[static_cast<std::size_t>(b) * plan_.count + s] +=
                        static_cast<float>(power / channels);
            }
        }
        progress.update(s + 1);
    }
    const double averages = static_cast<double>(plan_.count * channels);
    for (double& power : power_)
        power /= averages;
    // Has to follow the division above, or band powers would be sums over all segments and
    // channels.
    finishPowers();
    // At each bin, the mean of the quarter of the segments that are quietest around it.
    steadyPower_ = quietestMeans(segmentPowers_, steadyBins, static_cast<std::size_t>(plan_.count),
                                 static_cast<std::size_t>(std::lround(quietAround / binWidth_)),
                                 static_cast<std::size_t>(std::max<int64_t>(plan_.count / 4, 1)));
}

void PowerSpectrum::measurePauses(SampleSource& reader)
{
    // Short frames, at each bin the mean of the quietest of them around it.
    const int channels = reader.channels();
    const int64_t frameLength = std::min<int64_t>(
        reader.frames(), powerOfTwoAtLeast(static_cast<int64_t>(frameSeconds * sampleRate_)));
    WindowedTransform frame(std::max<int64_t>(frameLength, 1), frameBeta);
    pauseBinWidth_ = frame.binWidth(sampleRate_);
    // Worked out here since binOf knows only the segments' bin width. At 48 kHz a frame is 16384
    // samples and a bin 1.46 Hz, so 854 bins are kept and 25 Hz is a reach of 17.
    const auto pauseBins = std::min<std::size_t>(
        static_cast<std::size_t>(std::lround(steadyCeiling / pauseBinWidth_)) + 1,
        static_cast<std::size_t>(frame.bins()));
    const int64_t frameHop = std::max<int64_t>(frameLength / 2, 1);
    int64_t frames = std::max<int64_t>((reader.frames() - frameLength) / frameHop + 1, 1);
    int64_t hop = frameHop;
    if (frames > maxFrames)
    {
        frames = maxFrames;
        hop = (reader.frames() - frameLength) / (maxFrames - 1);
    }
    const auto count = static_cast<std::size_t>(frames);
    std::vector<float> powers(pauseBins * count, 0.0f); // [bin][frame]
    std::vector<float> frameBlock(static_cast<std::size_t>(frameLength * channels));
    for (int64_t f = 0; f < frames; ++f)
    {
        reader.seek(f * hop);
        const int64_t got = reader.read(frameBlock.data(), frameLength);
        for (int c = 0; c < channels; ++c)
        {
            frame.transform(frameBlock.data(), got, channels, c);
            for (std::size_t b = 0; b < pauseBins; ++b)
                powers[b * count + static_cast<std::size_t>(f)] +=
                    static_cast<float>(frame.power(static_cast<int64_t>(b)) / channels);
        }
    }
    // A tenth of the frames, but at least one, so that sources with fewer than ten still give a
    // figure.
    pausePower_ = quietestMeans(powers, pauseBins, count,
                                static_cast<std::size_t>(std::lround(pauseAround / pauseBinWidth_)),
                                std::max<std::size_t>(count / 10, 1));
}

void PowerSpectrum::measureFine(SampleSource& reader)
{
    // Long stretches, each in one transform, their powers averaged.
    const int channels = reader.channels();
    const int64_t fineLength = plan_.fineLength;
    WindowedTransform fine(fineLength);
    fineBinWidth_ = fine.binWidth(sampleRate_);
    fineLineWidth_ = fine.lineWidth(sampleRate_);
    fineResolution_ = static_cast<double>(sampleRate_) / static_cast<double>(fineLength);
    fineBandScale_ = fine.bandScale();
    const auto fineBins = std::min<std::size_t>(
        static_cast<std::size_t>(std::lround(steadyCeiling / fineBinWidth_)) + 1,
        static_cast<std::size_t>(fine.bins()));
    finePower_.assign(fineBins, 0.0);
    std::vector<float> block(static_cast<std::size_t>(fineLength * channels));
    for (int64_t stretch = 0; stretch < plan_.fineCount; ++stretch)
    {
        reader.seek(stretch * plan_.fineHop);
        const int64_t got = reader.read(block.data(), fineLength);
        for (int c = 0; c < channels; ++c)
        {
            fine.transform(block.data(), got, channels, c);
            // Each power is divided as it is added, so no stretch has to be kept and the result is
            // already the mean.
            for (std::size_t b = 0; b < fineBins; ++b)
                finePower_[b] += fine.power(static_cast<int64_t>(b)) /
                                 static_cast<double>(channels * plan_.fineCount);
        }
    }
}

void PowerSpectrum::finishPowers()
{
    cumulative_.assign(power_.size() + 1, 0.0);
    for (std::size_t b = 0; b < power_.size(); ++b)
        cumulative_[b + 1] = cumulative_[b] + power_[b];
}

// The powers are copied, so a view may outlive its measurement. Its per-segment powers and its own
// stored views stay empty: those have to be asked of the measurement itself.
PowerSpectrum PowerSpectrum::view(const std::vector<double>& power, double binWidth,
                                  double resolution, double bandScale, double steadyLineWidth) const
{
    PowerSpectrum view;
    view.plan_ = plan_;
    view.sampleRate_ = sampleRate_;
    view.binWidth_ = binWidth;
    view.resolution_ = resolution;
    view.bandScale_ = bandScale;
    view.steadyLineWidth_ = steadyLineWidth;
    view.power_ = power;
    view.finishPowers();
    return view;
}

PowerSpectrum PowerSpectrum::steady() const
{
    return view(steadyPower_, binWidth_, resolution_, bandScale_, steadyLineWidth_);
}

PowerSpectrum PowerSpectrum::pauses() const
{
    // Only the fine view's line width is ever asked for.
    return view(pausePower_, pauseBinWidth_, pauseBinWidth_ * zeroPadding, bandScale_, 0.0);
}

PowerSpectrum PowerSpectrum::fine() const
{
    return view(finePower_, fineBinWidth_, fineResolution_, fineBandScale_, fineLineWidth_);
}

// Walks outwards from the bin on each side to a quarter of its power, the same 6 dB as lineWidth,
// so the two widths compare. With 1.0, 0.6 and 0.1 at bins 100, 101 and 102 the upper edge is 101
// + 0.35 / 0.5 = 101.7. A neighbouring peak counts into the width if the dip between stays above
// the threshold.
double PowerSpectrum::peakWidth(std::size_t bin) const
{
    const double threshold = 0.25 * power_[bin];
    const auto edge = [&](int direction)
    {
        std::size_t b = bin;
        while (true)
        {
            const std::size_t next = b + direction;
            // Where the spectrum ends before the power has dropped enough, its end is taken as the
            // edge.
            if (next == 0 || next + 1 >= power_.size())
                return static_cast<double>(next);
            if (power_[next] <= threshold)
                return static_cast<double>(b) + direction * (power_[b] - threshold) /
                                                    std::max(power_[b] - power_[next], 1e-300);
            b = next;
        }
    };
    return (edge(1) - edge(-1)) * binWidth_;
}

double PowerSpectrum::mainLobeHalfWidth() const
{
    // The first zero of a Kaiser window's transform, in bins of the bare segment: for beta 14
    // about 4.57, or 0.84 Hz with 262144 frames at 48 kHz. Padding adds bins without narrowing the
    // lobe, so `resolution_` counts here, not `binWidth_`.
    return std::sqrt(1.0 + (kaiserBeta / std::numbers::pi) * (kaiserBeta / std::numbers::pi)) *
           resolution_;
}

std::size_t PowerSpectrum::binOf(double frequency) const
{
    const double bin = std::round(frequency / binWidth_);
    // Clamped before the conversion, so callers may pass a band that reaches below 0 Hz or past
    // the last bin.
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
    // Both neighbours of a candidate are read, so the first and last bins are left out.
    const std::size_t first = std::max<std::size_t>(binOf(low), 1);
    const std::size_t last = std::min(binOf(high), power_.size() - 2);
    // A neighbour outside the band still counts, so a skirt cut off by the band's edge is no peak.
    // Of two equal bins on a flat top the upper one is taken, and of equal peaks the lowest.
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
    return (cumulative_[last + 1] - cumulative_[first]) * bandScale_;
}

// A line covering fewer than half of the bins hardly moves the median, so `halfWidth` has to be
// wide against the line. For an even number of bins the upper of the two middle values is
// returned.
double PowerSpectrum::floorPower(double frequency, double halfWidth) const
{
    const std::size_t first = binOf(frequency - halfWidth);
    const std::size_t last = binOf(frequency + halfWidth);
    // A copy, because nth_element reorders what it works on.
    std::vector<double> values(power_.begin() + static_cast<std::ptrdiff_t>(first),
                               power_.begin() + static_cast<std::ptrdiff_t>(last + 1));
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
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
    // With -3, 0 and -1 dB the curvature is -4 and the offset 0.5 * -2 / -4 = 0.25 bins towards
    // the stronger side. Three powers at the -200 dB floor have no curvature, and the bin itself
    // stands.
    const double offset = curvature < 0.0 ? 0.5 * (left - right) / curvature : 0.0;
    return (static_cast<double>(peak) + std::clamp(offset, -0.5, 0.5)) * binWidth_;
}
