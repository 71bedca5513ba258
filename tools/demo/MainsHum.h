#pragma once
// Mains hum as a power supply leaks it into a recording: a fundamental that wanders slowly
// around its nominal frequency and 15 harmonics above it with uneven levels (odd ones
// stronger, as from a transformer), at a chosen overall RMS level.

#include "tools/demo/SplitMix64.h"

#include <array>

class MainsHum
{
public:
    static constexpr int components = 16; // the fundamental and 15 harmonics

    MainsHum(double nominal, int sampleRate, double rmsDb, SplitMix64& random);

    float next();

private:
    double nominal_;
    double sampleRate_;
    double time_ = 0.0;
    double phase_ = 0.0; // of the fundamental, in cycles
    std::array<double, components> amplitude_{};
    std::array<double, components> offset_{}; // starting phase of each harmonic, cycles
};
