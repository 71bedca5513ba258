#pragma once

#include "dsp/NotchLaneArrays.h"
#include "dsp/NotchPath.h"

#include <cstdint>

class AdaptiveNotch;

// A bank's notches copied into lane arrays for the wavefront kernels. The states stay in the
// arrays from block to block and go back to the notch objects only when something reads
// them or the reference routine is about to run; coefficients are copied again after the
// bank changes them. Construction and destruction off the audio thread, the rest on it.
class NotchLanes
{
public:
    using NotchGrid = AdaptiveNotch* const* const*; // [channel][harmonic]

    NotchLanes(int32_t channels, int32_t harmonicCapacity);
    ~NotchLanes();

    NotchLanes(const NotchLanes&) = delete;
    NotchLanes& operator=(const NotchLanes&) = delete;

    // Whether the kernels run chains of this many notches.
    static bool runsChainsOf(int32_t harmonics);

    // The first `harmonics` notches of every channel in series, through the kernel of
    // `path` (not the reference), as the notches' own routine would run them.
    void process(NotchPath path, NotchGrid notches, int32_t harmonics, float** input,
                 float** output, int32_t count);

    // The bank changed a frequency, bandwidth or depth.
    void coefficientsChanged() { coefficientsCurrent = false; }
    // Leaves the newest states in the notch objects.
    void returnStates(NotchGrid notches);
    // The notch objects' states moved on without the arrays (the reference routine ran).
    void statesChanged() { arraysCurrent = false; }

private:
    void takeStates(NotchGrid notches);
    void takeCoefficients(NotchGrid notches);
    int32_t laneOf(int32_t channel, int32_t harmonic) const
    {
        return channel * arrays.laneStride + harmonic;
    }

    int32_t capacity;
    float* storage; // the seven arrays of `arrays`, one after the other
    NotchLaneArrays arrays;
    bool arraysCurrent;  // the arrays hold the newest states
    bool notchesCurrent; // the notch objects hold the newest states
    bool coefficientsCurrent;
};
