#pragma once
// Mains hum as it runs through a file: the fundamental as a function of time, where in the file
// the hum is, and each harmonic's level, one point every `hopSeconds` from the file's start.

#include <cstddef>
#include <cstdint>
#include <vector>

struct HumTrack
{
    struct Harmonic
    {
        int number = 0;     // k: the harmonic's frequency is ratio x fundamental
        double ratio = 0.0; // k, refined where the harmonic drifts from k times the fundamental
        double aboveFloorDb = 0.0;  // its line above the local floor where the hum is present
        std::vector<float> levelDb; // dBFS at each point (a full-scale sine is 0)
    };

    bool found = false;
    int sampleRate = 0;
    double hopSeconds = 1.0;
    std::vector<double> fundamental; // Hz at each point; held across gaps where no hum is present
    std::vector<uint8_t> present;    // 1 where hum is present at that point
    std::vector<Harmonic> harmonics; // the harmonics present, ascending by number

    std::size_t points() const { return fundamental.size(); }
    // The fundamental at any time, linearly interpolated between points, held beyond the ends.
    double fundamentalAt(double seconds) const
    {
        if (fundamental.empty())
            return 0.0;
        const double position = seconds / hopSeconds;
        if (position <= 0.0)
            return fundamental.front();
        const std::size_t below = static_cast<std::size_t>(position);
        if (below + 1 >= fundamental.size())
            return fundamental.back();
        const double fraction = position - static_cast<double>(below);
        return fundamental[below] + fraction * (fundamental[below + 1] - fundamental[below]);
    }
};
