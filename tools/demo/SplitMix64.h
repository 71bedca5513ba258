#pragma once
// A small seeded random source whose sequence is the same on every machine and library
// (the standard distributions are not), so the demo recording is reproducible bit for bit.

#include <cstdint>

class SplitMix64
{
public:
    explicit SplitMix64(uint64_t seed) : state_(seed) {}

    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [-1, 1).
    double bipolar() { return static_cast<double>(next() >> 11) * 0x1.0p-52 - 1.0; }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

private:
    uint64_t state_;
};
