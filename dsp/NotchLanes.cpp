/*
 * Keeps a bank's notches in lane arrays and runs the chosen kernel on them. Three flags track
 * which copy is newest: process pulls in stale states or coefficients first, and afterwards the
 * arrays alone hold the newest states. The caller must therefore call returnStates before it reads
 * or runs the notch objects, and statesChanged once they have moved on by themselves; otherwise
 * the next process overwrites or ignores newer states.
 */
#include "dsp/NotchLanes.h"

#include "dsp/AdaptiveNotch.h"
#include "dsp/NotchKernels.h"

#include <cstddef>

namespace
{
// Lanes per channel are a multiple of the widest vector, so no vector spans two channels.
constexpr int32_t widestVector = 16;
// Must match the float pointers in NotchLaneArrays: it sizes both the storage and the table that
// hands it out.
constexpr int arrayCount = 7;
} // namespace

NotchLanes::NotchLanes(int32_t channels, int32_t harmonicCapacity)
    : capacity(harmonicCapacity), storage(nullptr), arrays(), arraysCurrent(false),
      notchesCurrent(true), coefficientsCurrent(false)
{
    // Rounds up to whole vectors: a capacity of 16 stays 16, while 20 gives 35 / 16 * 16 = 32, so
    // harmonic 3 of channel 1 sits in lane 35.
    const int32_t stride = (harmonicCapacity + widestVector - 1) / widestVector * widestVector;
    const size_t arrayLength = static_cast<size_t>(channels) * static_cast<size_t>(stride);
    // The trailing parentheses zero the block, so the padding lanes past the capacity hold defined
    // values.
    storage = new float[arrayLength * arrayCount]();
    float** const fields[arrayCount] = {&arrays.frequencyCoefficient,
                                        &arrays.bandwidthCoefficient,
                                        &arrays.depth,
                                        &arrays.innerState,
                                        &arrays.outerState,
                                        &arrays.envelope,
                                        &arrays.mix};
    // With 2 channels and a stride of 16 each array is 32 floats long, so depth, the third, starts
    // at float 64.
    for (int i = 0; i < arrayCount; ++i)
    {
        *fields[i] = storage + arrayLength * static_cast<size_t>(i);
    }
    arrays.laneStride = stride;
    arrays.channels = channels;
    // These three are constants of the notch type, so they are set once here and takeCoefficients
    // leaves them alone.
    arrays.rampOffset = AdaptiveNotch::rampOffset;
    arrays.flushThreshold = AdaptiveNotch::flushThreshold;
    arrays.overloadThreshold = AdaptiveNotch::overloadThreshold;
}

NotchLanes::~NotchLanes()
{
    delete[] storage;
}

bool NotchLanes::runsChainsOf(int32_t harmonics)
{
    return harmonics == 4 || harmonics == 8 || harmonics == 16;
}

void NotchLanes::process(NotchPath path, NotchGrid notches, int32_t harmonics, float** input,
                         float** output, int32_t count)
{
    // Must come before the kernel, which reads and writes states only in the arrays.
    if (!arraysCurrent)
    {
        takeStates(notches);
    }
    if (!coefficientsCurrent)
    {
        takeCoefficients(notches);
    }
    arrays.harmonics = harmonics;
    switch (path)
    {
    // Leaves before notchesCurrent is cleared, as no kernel has moved the arrays on.
    case NotchPath::reference: // the bank runs the notches' own routine for it
        return;
    case NotchPath::sse2:
        processNotchLanesSse2(arrays, input, output, count);
        break;
    case NotchPath::avx2:
        processNotchLanesAvx2(arrays, input, output, count);
        break;
    case NotchPath::avx512:
        processNotchLanesAvx512(arrays, input, output, count);
        break;
    }
    notchesCurrent = false;
}

void NotchLanes::returnStates(NotchGrid notches)
{
    // Without this, arrays that were never filled, or are older than the notch objects, would
    // overwrite good states.
    if (notchesCurrent)
    {
        return;
    }
    for (int32_t c = 0; c < arrays.channels; ++c)
    {
        // Copies the full capacity, not just the harmonics last run: the notches beyond them come
        // back with the states they were taken with.
        for (int32_t j = 0; j < capacity; ++j)
        {
            AdaptiveNotch& notch = *notches[c][j];
            const int32_t lane = laneOf(c, j);
            notch.innerState = arrays.innerState[lane];
            notch.outerState = arrays.outerState[lane];
            notch.envelope = arrays.envelope[lane];
            notch.mix = arrays.mix[lane];
        }
    }
    // arraysCurrent stays true, so the next process needs no copy back unless statesChanged is
    // called in between.
    notchesCurrent = true;
}

void NotchLanes::takeStates(NotchGrid notches)
{
    for (int32_t c = 0; c < arrays.channels; ++c)
    {
        for (int32_t j = 0; j < capacity; ++j)
        {
            const AdaptiveNotch& notch = *notches[c][j];
            const int32_t lane = laneOf(c, j);
            arrays.innerState[lane] = notch.innerState;
            arrays.outerState[lane] = notch.outerState;
            arrays.envelope[lane] = notch.envelope;
            arrays.mix[lane] = notch.mix;
        }
    }
    arraysCurrent = true;
}

void NotchLanes::takeCoefficients(NotchGrid notches)
{
    for (int32_t c = 0; c < arrays.channels; ++c)
    {
        for (int32_t j = 0; j < capacity; ++j)
        {
            const AdaptiveNotch& notch = *notches[c][j];
            const int32_t lane = laneOf(c, j);
            arrays.frequencyCoefficient[lane] = notch.frequencyCoefficient;
            arrays.bandwidthCoefficient[lane] = notch.bandwidthCoefficient;
            arrays.depth[lane] = notch.depth;
        }
    }
    // These values are the same in every notch, so the first one speaks for all; an empty bank has
    // no first notch to read.
    if (arrays.channels > 0 && capacity > 0)
    {
        const AdaptiveNotch& notch = *notches[0][0];
        arrays.lowerThreshold = notch.lowerThreshold;
        arrays.upperThreshold = notch.upperThreshold;
        arrays.rampSlope = notch.rampSlope;
        arrays.envelopeDecay = notch.envelopeDecay;
        arrays.envelopeGain = notch.envelopeGain;
        arrays.detectorLeak = notch.detectorLeak;
    }
    coefficientsCurrent = true;
}
