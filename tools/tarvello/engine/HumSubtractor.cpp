/*
 * Takes hum out of audio in two passes over the same file. The first pass hands the audio to the
 * window fits and keeps the samples of both ends; finishAnalysis then turns the fits into a model
 * and rescales its end stretches against those samples. The second pass regenerates the hum from
 * the model one block at a time and subtracts it. Both the end fitting and the subtraction go
 * through synthesiseBlock, whose cached block, knot positions and oscillators move forward through
 * the file, so a step back to an earlier frame needs that state reset first.
 */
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
// The audio kept of either end of the file: more than the model holds its end knots over.
constexpr double edgeSeconds = 0.25;
// The end stretches are fitted against the hum this far in from the file's ends, where the
// model's knots are measured on long windows whole.
constexpr double heldSeconds = 4.0;
} // namespace

// Gives the ratios of the harmonics to model, the tracked ratio where there is a positive one and
// the whole number k otherwise. A count of zero or less asks for as many as maxHarmonics allows.
std::vector<double> HumSubtractor::ratios(const HumTrack& track, int harmonics)
{
    // The highest fundamental of the whole track decides, so a harmonic that passes the limit at
    // one moment is left out throughout. At 8000 Hz the limit is 3600 Hz: with a peak of 50.1 Hz,
    // harmonic 71 (3557.1 Hz) stays and 72 (3607.2 Hz) goes.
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

// Throws std::invalid_argument for a channel count out of range, for a track without hum, or when
// no harmonic lies below the limit.
HumSubtractor::HumSubtractor(const HumTrack& track, int channels, int harmonics,
                             OscillatorPath path)
    : geometry_(FitGeometry::forRate(track.sampleRate)), phase_(track, ratios(track, harmonics)),
      channels_(channels), kernels_(OscillatorKernels::of(path)), gaps_(gaps(track)),
      tracked_(static_cast<std::size_t>(phase_.harmonics()), false),
      edgeFrames_(static_cast<int64_t>(std::ceil(edgeSeconds * track.sampleRate)))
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

// Takes the file in consecutive pieces of any length. It must be finished before finishAnalysis,
// which releases the fits.
void HumSubtractor::analyse(const float* interleaved, int64_t frames)
{
    // Read before the fits take the piece, since this count is the file position of its first
    // frame.
    const int64_t at = fits_->frames();
    const auto width = static_cast<std::size_t>(channels_);
    tail_.resize(static_cast<std::size_t>(edgeFrames_) * width);
    // The head as it comes; of the rest only the last edgeFrames_, which the ring holds.
    const int64_t head = std::clamp<int64_t>(edgeFrames_ - at, 0, frames);
    head_.insert(head_.end(), interleaved, interleaved + head * channels_);
    const int64_t kept = std::min(frames, edgeFrames_);
    // Frame n always lands in slot n % edgeFrames_, which is how keptSample finds it again. With
    // edgeFrames_ at 12000, a piece of 4096 frames starting at frame 30000 is written from slot
    // 6000. Of a piece longer than the ring just the last edgeFrames_ frames are written.
    auto slot = static_cast<std::size_t>((at + frames - kept) % edgeFrames_);
    for (int64_t i = frames - kept; i < frames; ++i)
    {
        std::copy_n(interleaved + i * channels_, width, tail_.begin() + slot * width);
        if (++slot == static_cast<std::size_t>(edgeFrames_))
            slot = 0;
    }
    fits_->add(interleaved, frames);
}

// Valid just for frames within edgeFrames_ of the file's start or end; for one in between, the
// ring holds a later frame in the same slot. Samples failing isAudioSample count as silence, as
// they do in subtract, so the end fits see the input that the subtraction will see.
float HumSubtractor::keptSample(int64_t frame, int c) const
{
    const float sample =
        frame < edgeFrames_
            ? head_[static_cast<std::size_t>(frame * channels_ + c)]
            : tail_[static_cast<std::size_t>((frame % edgeFrames_) * channels_ + c)];
    return isAudioSample(sample) ? sample : 0.0f;
}

// Sums the input against the synthesised hum over [from, to), split on the synthesis grid so that
// each entry needs one cached block. With blocks of 1000 frames, 1500 to 3200 gives 1500-2000,
// 2000-3000 and 3000-3200. Blocks are visited in ascending order, as the knot search requires.
std::vector<EdgeBlock> HumSubtractor::edgeBlocks(int c, int64_t from, int64_t to)
{
    std::vector<EdgeBlock> blocks;
    const int64_t size = geometry_.blockFrames;
    for (int64_t start = from; start < to;)
    {
        const int64_t block = start / size * size;
        const int64_t end = std::min(to, block + size);
        if (block != blockStart_)
        {
            blockStart_ = block;
            synthesiseBlock();
        }
        EdgeBlock sums;
        sums.from = start;
        // The mean of t over the block, with t counted from `from`: for from = start = 100 and end
        // = 104, t runs 0 to 3 and the centre is 1.5.
        sums.centre = 0.5 * static_cast<double>(start + end - 1 - 2 * from);
        for (int64_t n = start; n < end; ++n)
        {
            const double x = keptSample(n, c);
            const double m = hum_[c][static_cast<std::size_t>(n - block)];
            const auto t = static_cast<double>(n - from);
            // These are the terms of a least-squares fit of x to m times a gain linear in t; xx is
            // the input's own energy, which gives the residual. Counting t from the stretch's
            // start keeps the squares small.
            sums.xm += x * m;
            sums.xmt += x * m * t;
            sums.mm += m * m;
            sums.mmt += m * m * t;
            sums.mmtt += m * m * t * t;
            sums.xx += x * x;
        }
        blocks.push_back(sums);
        start = end;
    }
    return blocks;
}

namespace
{
// The hum as `model` holds it at `frame`, held over the whole file; none where a step or a
// gap lies between `frame` and `edge`.
bool heldFrom(const ChannelModel& model, int harmonics, int64_t frame, int64_t edge, int64_t total,
              ChannelModel& held)
{
    const auto h = static_cast<std::size_t>(harmonics);
    const int64_t low = std::min(frame, edge), high = std::max(frame, edge);
    std::size_t k = 0;
    // Stops with k + 1 still a valid index, so the model must have at least two knots; fitEdges
    // ensures three. On a doubled knot the search passes to the later one, the amplitude after the
    // jump.
    while (k + 2 < model.frames.size() && model.frames[k + 1] <= frame)
        ++k;
    // A doubled knot anywhere from `frame` to `edge`, both included, means the level at `frame`
    // says nothing about the hum at the edge.
    for (std::size_t i = 0; i + 1 < model.frames.size(); ++i)
        if (model.frames[i + 1] >= low && model.frames[i] <= high &&
            model.frames[i] == model.frames[i + 1])
            return false;
    const int64_t left = model.frames[k], right = model.frames[k + 1];
    if (frame < left || frame > right || right <= left)
        return false;
    // The same linear interpolation as the synthesis uses: between knots at 1000 and 3000, frame
    // 1500 gives f = 0.25.
    const double f = static_cast<double>(frame - left) / static_cast<double>(right - left);
    // Two equal knots spanning the file make a constant amplitude; the phase still turns with the
    // track when it is synthesised.
    held.frames = {0, total};
    held.amplitude.assign(2 * h, {});
    double power = 0.0;
    for (std::size_t i = 0; i < h; ++i)
    {
        held.amplitude[i] = model.amplitude[k * h + i] +
                            f * (model.amplitude[(k + 1) * h + i] - model.amplitude[k * h + i]);
        held.amplitude[h + i] = held.amplitude[i];
        power += std::norm(held.amplitude[i]);
    }
    // A hum of zero power gives nothing to scale against, so the edge is then left as the model
    // has it.
    return power > 0.0;
}
} // namespace

std::vector<EdgeBlock> HumSubtractor::heldBlocks(int c, ChannelModel& held, int64_t from,
                                                 int64_t to)
{
    // Lends the held model to the channel so that synthesiseBlock plays it, and swaps the
    // channel's own back afterwards. The knot index and cached block belong to the model that was
    // there before, so they are reset. On return the cache still holds the held hum, which the
    // caller must discard.
    std::swap(model_.channels[c], held);
    knot_.assign(static_cast<std::size_t>(channels_), 0);
    blockStart_ = -1;
    oscillatorsFrom_ = -1;
    std::vector<EdgeBlock> blocks = edgeBlocks(c, from, to);
    std::swap(model_.channels[c], held);
    return blocks;
}

// Rescales the stretch between each end of the file and the knot nearest to it, by gains measured
// on the kept audio against the hum held from further inside. An end whose conditions fail keeps
// the model's own amplitudes.
void HumSubtractor::fitEdges(int64_t total)
{
    const auto inside = static_cast<int64_t>(std::llround(heldSeconds * geometry_.sampleRate));
    for (int c = 0; c < channels_; ++c)
    {
        ChannelModel& model = model_.channels[c];
        const std::size_t knots = model.frames.size();
        // Both inner points must lie in the file, at least `inside` from either end: at 48 kHz
        // that is 192000 frames, so files under 384000 frames are left alone.
        if (knots < 3 || total < 2 * inside)
            continue;
        const int64_t firstKnot = model.frames[1];
        const int64_t lastKnot = model.frames[knots - 2];
        ChannelModel held;
        // The model must reach exactly to the file's end, without a jump there, and the stretch
        // must fit in the kept audio, or keptSample would return other frames.
        if (model.frames[knots - 1] == total && lastKnot < total &&
            total - lastKnot <= edgeFrames_ &&
            heldFrom(model, model_.harmonics, total - inside, total, total, held))
        {
            const std::vector<EdgeBlock> last = heldBlocks(c, held, lastKnot, total);
            scaleEdge(model, model_.harmonics, last, edgeGains(last, false), total, false);
        }
        if (model.frames[0] == 0 && firstKnot > 0 && firstKnot <= edgeFrames_ &&
            heldFrom(model, model_.harmonics, inside, 0, total, held))
        {
            const std::vector<EdgeBlock> first = heldBlocks(c, held, 0, firstKnot);
            scaleEdge(model, model_.harmonics, first, edgeGains(first, true), firstKnot, true);
        }
    }
    // The cache holds held hum from near an end; without this reset, subtract could take a stale
    // block, or start with a knot index too far on and find no hum. The kept audio is released
    // here, so the fitting runs once.
    knot_.assign(static_cast<std::size_t>(channels_), 0);
    blockStart_ = -1;
    oscillatorsFrom_ = -1;
    head_.clear();
    head_.shrink_to_fit();
    tail_.clear();
    tail_.shrink_to_fit();
}

// Turns each run of points without hum into one gap. With a hop of 1 s, points 3 and 4 absent give
// 2.5 s to 4.5 s, uncertain by 0.6 s; a run reaching the track's last point gets an end beyond any
// file.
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

// Called once, after the last analyse and before the first subtract. The buffers are sized before
// fitEdges, which already synthesises with them.
void HumSubtractor::finishAnalysis()
{
    std::vector<double> ratios;
    for (int h = 0; h < phase_.harmonics(); ++h)
        ratios.push_back(phase_.ratio(h));
    const int64_t frames = fits_->frames();
    model_ = HumModel::build(fits_->series(), geometry_, ratios, tracked_, frames, gaps_);
    fits_.reset();
    const std::size_t harmonics = static_cast<std::size_t>(phase_.harmonics());
    hum_.assign(static_cast<std::size_t>(channels_),
                std::vector<double>(static_cast<std::size_t>(geometry_.blockFrames)));
    knot_.assign(static_cast<std::size_t>(channels_), 0);
    // The kernel writes whole groups of lanes, so a full block can run past its end by up to one
    // group less a frame.
    scratch_.resize(static_cast<std::size_t>(geometry_.blockFrames + oscillatorLanes));
    oscillators_.resize(harmonics);
    amplitudes_.resize(harmonics);
    offsets_.resize(harmonics);
    offsetSteps_.resize(harmonics);
    fitEdges(frames);
}

// Fills hum_ for all channels over the block at blockStart_, one knot interval at a time. Frames
// that no interval covers stay zero.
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
                // The change per frame. From amplitude 0 at frame 0 to 1 at frame 1000, a piece
                // from 200 to 600 has a = 0.2, b = 0.6 and a step of 0.4 / 400 = 0.001.
                const std::complex<double> step = (b - a) * (a1[h] - a0[h]) / length;
                for (int i = 0; i < oscillatorLanes; ++i)
                {
                    // Lane i starts i frames in and then advances by a whole group, hence the step
                    // times oscillatorLanes: with four lanes the example starts at 0.2, 0.201,
                    // 0.202, 0.203 and moves on by 0.004.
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
            // Rounded up to whole groups: 10 frames in lanes of four take 3 groups, and the 2
            // samples over are not copied.
            const int groups = (frames + oscillatorLanes - 1) / oscillatorLanes;
            std::fill(scratch_.begin(), scratch_.begin() + groups * oscillatorLanes, 0.0);
            kernels_.synthesise(oscillators_.data(), amplitudes_.data(), harmonics, groups,
                                scratch_.data());
            std::copy(scratch_.begin(), scratch_.begin() + frames, hum.begin() + (from - start));
            from = to;
        }
    }
}

// Plays from the file's start, position_ carrying on between calls, so the pieces must come in
// order but may differ in length from those analysed. Each sample is read before its output is
// written, so `in` and `out` may be the same buffer.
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
