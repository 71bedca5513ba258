#include "tools/tarvello/engine/HumSubtractor.h"

#include "dsp/SampleLimit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>

namespace
{
// Harmonics this close to half the sample rate are not modelled.
constexpr double highestFraction = 0.45;
} // namespace

std::vector<double> HumSubtractor::ratios(const HumTrack& track, int harmonics)
{
    double highest = 0.0;
    for (double f : track.fundamental)
        highest = std::max(highest, f);
    std::vector<double> out;
    const int count = harmonics > 0 ? std::min(harmonics, maxHarmonics) : maxHarmonics;
    for (int k = 1; k <= count; ++k)
    {
        double ratio = k;
        for (const HumTrack::Harmonic& harmonic : track.harmonics)
            if (harmonic.number == k && harmonic.ratio > 0.0)
                ratio = harmonic.ratio;
        if (ratio * highest < highestFraction * track.sampleRate)
            out.push_back(ratio);
    }
    return out;
}

HumSubtractor::HumSubtractor(const HumTrack& track, int channels, int harmonics,
                             OscillatorPath path)
    : geometry_(FitGeometry::forRate(track.sampleRate)), phase_(track, ratios(track, harmonics)),
      channels_(channels), kernels_(OscillatorKernels::of(path)), gaps_(gaps(track)),
      tracked_(static_cast<std::size_t>(phase_.harmonics()), false)
{
    // Harmonic h is number h + 1: the ratios run from the first, up to the highest below
    // Nyquist.
    for (const HumTrack::Harmonic& harmonic : track.harmonics)
        if (harmonic.number >= 1 && harmonic.number <= phase_.harmonics())
            tracked_[harmonic.number - 1] = true;
    if (channels < 1 || channels > maxChannels)
        throw std::invalid_argument("the hum subtraction takes mono or stereo audio");
    if (!track.found || track.sampleRate <= 0 || phase_.harmonics() == 0)
        throw std::invalid_argument("the hum subtraction needs a hum track");
    fits_ = std::make_unique<WindowFits>(phase_, geometry_, channels, kernels_);
}

void HumSubtractor::analyse(const float* interleaved, int64_t frames)
{
    fits_->add(interleaved, frames);
}

std::vector<HumGap> HumSubtractor::gaps(const HumTrack& track)
{
    std::vector<HumGap> out;
    const double hop = track.hopSeconds;
    for (std::size_t i = 0; i < track.present.size();)
    {
        if (track.present[i])
        {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < track.present.size() && !track.present[j])
            ++j;
        // The points are the middles of their stretches; the hum changes between them.
        const double from = i == 0 ? 0.0 : (static_cast<double>(i) - 0.5) * hop;
        const double to = j == track.present.size() ? 1e300 : (static_cast<double>(j) - 0.5) * hop;
        out.push_back({from, to, 0.6 * hop});
        i = j;
    }
    return out;
}

void HumSubtractor::finishAnalysis()
{
    std::vector<double> ratios;
    for (int h = 0; h < phase_.harmonics(); ++h)
        ratios.push_back(phase_.ratio(h));
    model_ = HumModel::build(fits_->series(), geometry_, ratios, tracked_, fits_->frames(), gaps_);
    fits_.reset();
    const std::size_t harmonics = static_cast<std::size_t>(phase_.harmonics());
    hum_.assign(static_cast<std::size_t>(channels_),
                std::vector<double>(static_cast<std::size_t>(geometry_.blockFrames)));
    knot_.assign(static_cast<std::size_t>(channels_), 0);
    scratch_.resize(static_cast<std::size_t>(geometry_.blockFrames + oscillatorLanes));
    oscillators_.resize(harmonics);
    amplitudes_.resize(harmonics);
    offsets_.resize(harmonics);
    offsetSteps_.resize(harmonics);
}

void HumSubtractor::synthesiseBlock()
{
    const int64_t start = blockStart_;
    const int64_t end = start + geometry_.blockFrames;
    const int harmonics = phase_.harmonics();
    for (int c = 0; c < channels_; ++c)
    {
        std::vector<double>& hum = hum_[c];
        std::fill(hum.begin(), hum.end(), 0.0);
        const ChannelModel& model = model_.channels[c];
        std::size_t& knot = knot_[c];
        int64_t from = start;
        while (from < end)
        {
            // The knot interval [frames[knot], frames[knot + 1]) holding `from`.
            while (knot + 1 < model.frames.size() && model.frames[knot + 1] <= from)
                ++knot;
            if (knot + 1 >= model.frames.size() || model.frames[knot] > from)
                break; // beyond the model: no hum
            const int64_t left = model.frames[knot];
            const int64_t right = model.frames[knot + 1];
            const int64_t to = std::min(end, right);
            const double span = static_cast<double>(right - left);
            const double a = static_cast<double>(from - left) / span;
            const double b = static_cast<double>(to - left) / span;
            const double length = static_cast<double>(to - from);
            const std::complex<double>* a0 = &model.amplitude[knot * harmonics];
            const std::complex<double>* a1 = a0 + harmonics;
            const double rate = geometry_.sampleRate;
            for (int h = 0; h < harmonics; ++h)
            {
                const std::complex<double> amplitudeFrom = a0[h] + a * (a1[h] - a0[h]);
                const std::complex<double> step = (b - a) * (a1[h] - a0[h]) / length;
                for (int i = 0; i < oscillatorLanes; ++i)
                {
                    const std::complex<double> lane = amplitudeFrom + static_cast<double>(i) * step;
                    amplitudes_[h].re[i] = lane.real();
                    amplitudes_[h].im[i] = lane.imag();
                }
                amplitudes_[h].stepRe = step.real() * oscillatorLanes;
                amplitudes_[h].stepIm = step.imag() * oscillatorLanes;
                // The harmonic's own frequency offset, in whole cycles dropped.
                const double offsetCycles =
                    model_.frequencyOffsets[h] * static_cast<double>(from) / rate;
                offsets_[h] = offsetCycles - std::floor(offsetCycles);
                offsetSteps_[h] = model_.frequencyOffsets[h] / rate;
            }
            // The oscillators are the same in every channel: the offsets are the harmonics'.
            if (from != oscillatorsFrom_)
            {
                phase_.oscillators(start, end, from, offsets_.data(), offsetSteps_.data(),
                                   oscillators_.data());
                oscillatorsFrom_ = from;
            }
            const int frames = static_cast<int>(to - from);
            const int groups = (frames + oscillatorLanes - 1) / oscillatorLanes;
            std::fill(scratch_.begin(), scratch_.begin() + groups * oscillatorLanes, 0.0);
            kernels_.synthesise(oscillators_.data(), amplitudes_.data(), harmonics, groups,
                                scratch_.data());
            std::copy(scratch_.begin(), scratch_.begin() + frames, hum.begin() + (from - start));
            from = to;
        }
    }
}

void HumSubtractor::subtract(const float* in, float* out, int64_t frames)
{
    for (int64_t i = 0; i < frames; ++i, ++position_)
    {
        const int64_t block = position_ / geometry_.blockFrames * geometry_.blockFrames;
        if (block != blockStart_)
        {
            blockStart_ = block;
            synthesiseBlock();
        }
        const std::size_t n = static_cast<std::size_t>(position_ - blockStart_);
        for (int c = 0; c < channels_; ++c)
        {
            const std::size_t s = static_cast<std::size_t>(i * channels_ + c);
            const float sample = isAudioSample(in[s]) ? in[s] : 0.0f; // as the plug-in does
            out[s] = static_cast<float>(static_cast<double>(sample) - hum_[c][n]);
        }
    }
}
