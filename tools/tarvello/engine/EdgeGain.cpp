#include "tools/tarvello/engine/EdgeGain.h"

#include <algorithm>
#include <cmath>

namespace
{
// A gain is measured on a block and its neighbours either side.
constexpr std::size_t neighbours = 1;
// Taken only where the hum's shape explains the audio (the share of its energy, from the
// first value to the second, the programme's leaving the model as it was) and the gain stands
// clearly below the model's (by the first departure to the second): the hum fading in.
constexpr double explainedFrom = 0.96, explainedTo = 0.995;
constexpr double departureFrom = 0.1, departureTo = 0.2;
// The programme left in a block moves the gain measured there, differently for hum of either
// sign, by up to about the square root of what the hum does not explain over what it holds:
// a departure within this many times that is the programme's, not a fade (the first value to
// the second).
constexpr double pullFrom = 3.0, pullTo = 6.0;
// How far below the model the gain at the file's very end must lie for the stretch to be a
// fade at all (the first departure to the second).
constexpr double onsetFrom = 0.7, onsetTo = 0.9;

double ramp(double x, double from, double to)
{
    return std::clamp((x - from) / (to - from), 0.0, 1.0);
}
} // namespace

std::vector<double> edgeGains(const std::vector<EdgeBlock>& blocks, bool atStart)
{
    std::vector<double> gains(blocks.size(), 1.0), taken(blocks.size(), 0.0);
    for (std::size_t b = 0; b < blocks.size(); ++b)
    {
        // The gain as a line through the block and its neighbours, a fade's ramp included.
        double xm = 0.0, xmt = 0.0, mm = 0.0, mmt = 0.0, mmtt = 0.0, xx = 0.0;
        for (std::size_t v = b >= neighbours ? b - neighbours : 0;
             v < std::min(blocks.size(), b + neighbours + 1); ++v)
        {
            xm += blocks[v].xm;
            xmt += blocks[v].xmt;
            mm += blocks[v].mm;
            mmt += blocks[v].mmt;
            mmtt += blocks[v].mmtt;
            xx += blocks[v].xx;
        }
        const double det = mm * mmtt - mmt * mmt;
        if (!(mm > 0.0) || !(xx > 0.0) || !(det > 0.0))
            continue;
        const double level = (mmtt * xm - mmt * xmt) / det;
        const double slope = (mm * xmt - mmt * xm) / det;
        const double explained = (level * xm + slope * xmt) / xx;
        gains[b] = std::clamp(level + slope * blocks[b].centre, 0.0, 1.0);
        const double pull = std::sqrt(std::max(0.0, xx - level * xm - slope * xmt) / mm);
        taken[b] = ramp(explained, explainedFrom, explainedTo) *
                   ramp(1.0 - gains[b], std::max(departureFrom, pullFrom * pull),
                        std::max(departureTo, pullTo * pull));
    }
    // A fade reaches the file's end from next to nothing; a gain well above that there is a
    // partial of the programme in step with the hum (a bass note), which differs with the
    // hum's sign.
    const std::size_t end = atStart || blocks.empty() ? 0 : blocks.size() - 1;
    const double fade =
        blocks.empty() ? 0.0 : taken[end] * ramp(1.0 - gains[end], onsetFrom, onsetTo);
    for (std::size_t b = 0; b < blocks.size(); ++b)
        gains[b] = 1.0 - fade * taken[b] * (1.0 - gains[b]);
    return gains;
}

void scaleEdge(ChannelModel& model, int harmonics, const std::vector<EdgeBlock>& blocks,
               const std::vector<double>& gains, int64_t end, bool atStart)
{
    if (blocks.empty())
        return;
    const auto h = static_cast<std::size_t>(harmonics);
    // The model's amplitude at a frame inside the stretch, which holds no knot but its ends.
    const auto amplitudeAt = [&](int64_t frame, std::size_t k, std::complex<double>* out)
    {
        const int64_t left = model.frames[k], right = model.frames[k + 1];
        const double f = right > left
                             ? static_cast<double>(frame - left) / static_cast<double>(right - left)
                             : 0.0;
        for (std::size_t i = 0; i < h; ++i)
            out[i] = model.amplitude[k * h + i] +
                     f * (model.amplitude[(k + 1) * h + i] - model.amplitude[k * h + i]);
    };
    // The knot interval [frames[k], frames[k + 1]] the stretch lies in.
    const std::size_t k = atStart ? 0 : model.frames.size() - 2;
    std::vector<int64_t> frames;
    std::vector<double> scale;
    for (std::size_t b = 0; b < blocks.size(); ++b)
    {
        frames.push_back(blocks[b].from);
        // At a block's start, between its gain and the one before; at the knot, the knot.
        if (b == 0)
            scale.push_back(atStart ? gains[b] : 1.0);
        else
            scale.push_back(0.5 * (gains[b - 1] + gains[b]));
    }
    frames.push_back(end);
    scale.push_back(atStart ? 1.0 : gains.back());
    std::vector<std::complex<double>> amplitudes(frames.size() * h);
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        amplitudeAt(frames[i], k, &amplitudes[i * h]);
        for (std::size_t j = 0; j < h; ++j)
            amplitudes[i * h + j] *= scale[i];
    }
    // The stretch's knots replace the interval's two ends.
    model.frames.erase(model.frames.begin() + static_cast<std::ptrdiff_t>(k),
                       model.frames.begin() + static_cast<std::ptrdiff_t>(k + 2));
    model.frames.insert(model.frames.begin() + static_cast<std::ptrdiff_t>(k), frames.begin(),
                        frames.end());
    model.amplitude.erase(model.amplitude.begin() + static_cast<std::ptrdiff_t>(k * h),
                          model.amplitude.begin() + static_cast<std::ptrdiff_t>((k + 2) * h));
    model.amplitude.insert(model.amplitude.begin() + static_cast<std::ptrdiff_t>(k * h),
                           amplitudes.begin(), amplitudes.end());
}
