#pragma once
// A plucked string (Karplus-Strong): a delay line one period long, filled with a burst of
// noise and fed back through a two-point average, which damps the high partials faster.

#include "tools/demo/SplitMix64.h"

#include <vector>

class KarplusStrongString
{
public:
    void pluck(double frequency, int sampleRate, double amplitude, SplitMix64& random);
    float next(); // one sample; silence once the string has died away

private:
    std::vector<float> line_;
    std::size_t position_ = 0;
    float loss_ = 0.996f; // per-period decay on top of the averaging
    float previous_ = 0.0f;
};
