#pragma once
// The cycles a track's fundamental turns from the file's start: its frequency integrated over
// time, linear between the points and held beyond the last one, as a subtraction follows it.

#include "tools/tarvello/analysis/HumTrack.h"

#include <algorithm>
#include <cstddef>
#include <vector>

class TrackCycles
{
public:
    explicit TrackCycles(const HumTrack& track) : track_(track), cyclesAtPoint_(track.points(), 0.0)
    {
        for (std::size_t p = 1; p < track.points(); ++p)
            cyclesAtPoint_[p] =
                cyclesAtPoint_[p - 1] +
                track.hopSeconds * 0.5 * (track.fundamental[p - 1] + track.fundamental[p]);
    }

    // `seconds` from 0 on; the track has at least one point.
    double at(double seconds) const
    {
        const double hop = track_.hopSeconds;
        const std::size_t last = cyclesAtPoint_.size() - 1;
        const auto below = std::min(static_cast<std::size_t>(seconds / hop), last);
        const double into = seconds - static_cast<double>(below) * hop;
        const double from = track_.fundamental[below];
        if (below == last)
            return cyclesAtPoint_[last] + from * into;
        const double slope = (track_.fundamental[below + 1] - from) / hop;
        return cyclesAtPoint_[below] + from * into + 0.5 * slope * into * into;
    }

private:
    const HumTrack& track_;
    std::vector<double> cyclesAtPoint_;
};
