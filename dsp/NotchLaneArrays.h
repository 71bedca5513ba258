#pragma once

#include <cstdint>

// The notches of a bank laid out for vector lanes: element c * laneStride + j of each array
// belongs to notch j of channel c. Plain data only: the kernels that read it are compiled
// for different instruction sets, and no inline code may be shared between them.
struct NotchLaneArrays
{
    float* frequencyCoefficient;
    float* bandwidthCoefficient;
    float* depth;
    float* innerState;
    float* outerState;
    float* envelope;
    float* mix;
    int32_t laneStride; // a multiple of the widest vector, at least the bank's capacity
    int32_t channels;
    int32_t harmonics; // notches run per channel: 4, 8 or 16

    // The same in every notch.
    float lowerThreshold;
    float upperThreshold;
    float rampSlope;
    float envelopeDecay;
    float envelopeGain;
    float detectorLeak;
    double rampOffset;
    float flushThreshold;
    float overloadThreshold;
};
