#pragma once
// The cycles a track's fundamental turns from the file's start: its frequency integrated over
// time, linear between the points and held beyond the last one. The analysis measures the hum's
// phase against it and the subtraction follows it, so both turn exactly alike.

#include "tools/tarvello/analysis/HumTrack.h"

#include <algorithm>
#include <cstddef>
#include <vector>

class TrackCycles
{
public:
    // A track without points turns not at all; one without a hop has a point a second.
    explicit TrackCycles(const HumTrack& track)
        : fundamental_(track.fundamental), hop_(track.hopSeconds > 0.0 ? track.hopSeconds : 1.0)
    {
        if (fundamental_.empty())
            fundamental_.push_back(0.0);
        cyclesAtPoint_.assign(fundamental_.size(), 0.0);
        for (std::size_t p = 1; p < fundamental_.size(); ++p)
            cyclesAtPoint_[p] =
                cyclesAtPoint_[p - 1] + hop_ * 0.5 * (fundamental_[p - 1] + fundamental_[p]);
    }

    // `seconds` from 0 on.
    double at(double seconds) const
    {
        const std::size_t last = cyclesAtPoint_.size() - 1;
        const auto below = std::min(static_cast<std::size_t>(seconds / hop_), last);
        const double into = seconds - static_cast<double>(below) * hop_;
        const double from = fundamental_[below];
        if (below == last)
            return cyclesAtPoint_[last] + from * into;
        const double slope = (fundamental_[below + 1] - from) / hop_;
        return cyclesAtPoint_[below] + from * into + 0.5 * slope * into * into;
    }

private:
    std::vector<double> fundamental_; // Hz at each point
    double hop_;                      // seconds between points
    std::vector<double> cyclesAtPoint_;
};
