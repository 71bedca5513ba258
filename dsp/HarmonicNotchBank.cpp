/*
 * Keeps one chain of notches per channel, tunes them as multiples of a fundamental, and runs the
 * active ones over each block. The notch objects hold the settings, and each setter that rewrites
 * them tells the lanes afterwards. A block goes either to the lanes or through the notch objects
 * one by one; since both use the same filter states, returnStates and statesChanged keep the two
 * in step when the route changes.
 */
#include "dsp/HarmonicNotchBank.h"

#include "dsp/AdaptiveNotch.h"
#include "dsp/HarmonicCount.h"
#include "dsp/NotchLanes.h"
#include "dsp/StrictFloatingPoint.h"

#include <cstddef>

namespace
{
// Hz; the tuning every notch starts with until setFundamental is called.
constexpr float constructionFundamental = 50.0f;
// Deepest cut the gain allows (-74 dB at the notch frequency).
constexpr float depthFloor = 0.0001f;
// The bandwidth law in the single precision the notches run in.
constexpr float firstBandwidthSingle = static_cast<float>(HarmonicNotchBank::firstBandwidthHz);
constexpr float growthSingle = static_cast<float>(HarmonicNotchBank::growthPerHarmonic);
// Stops the build if the header's double constants no longer round to these single-precision
// values.
static_assert(firstBandwidthSingle == 7.0f && growthSingle == 1.1f);
// Shallowest: the notch passes its band unchanged (gain 2 * depth at the notch frequency).
constexpr float depthCeiling = 0.5f;
} // namespace

// Builds all notches up to the capacity, though only 4 start active. The first three sit at 50,
// 100 and 150 Hz, about 7, 7.7 and 8.47 Hz wide.
HarmonicNotchBank::HarmonicNotchBank(int32_t channels, int32_t capacity, float sampleRateHz)
    : harmonicCapacity(capacity), activeHarmonics(4), channelCount(channels),
      bandwidthGrowth(growthSingle), baseBandwidth(firstBandwidthSingle), gainPosition(0.5f),
      notches(new AdaptiveNotch**[static_cast<size_t>(channels)]), path(defaultNotchPath()),
      lanes(new NotchLanes(channels, capacity))
{
    for (int32_t c = 0; c < channelCount; ++c)
    {
        notches[c] = new AdaptiveNotch*[static_cast<size_t>(harmonicCapacity)];
        float bandwidth = baseBandwidth;
        for (int32_t j = 1; j <= harmonicCapacity; ++j)
        {
            const float frequency = static_cast<float>(j) * constructionFundamental;
            notches[c][j - 1] = new AdaptiveNotch(frequency, sampleRateHz, bandwidth);
            bandwidth *= bandwidthGrowth;
        }
    }
}

HarmonicNotchBank::~HarmonicNotchBank()
{
    for (int32_t c = 0; c < channelCount; ++c)
    {
        for (int32_t j = 0; j < harmonicCapacity; ++j)
        {
            delete notches[c][j];
        }
        delete[] notches[c];
    }
    delete[] notches;
    delete lanes;
}

// Multiplies step by step as the tuning loops do, so the rounding matches theirs. Capacity 1 gives
// 7 Hz, capacity 16 about 29.2 Hz.
float HarmonicNotchBank::widestBandwidth(int32_t capacity)
{
    float bandwidth = firstBandwidthSingle;
    for (int32_t j = 1; j < capacity; ++j)
    {
        bandwidth *= growthSingle;
    }
    return bandwidth;
}

void HarmonicNotchBank::setFundamental(float fundamentalHz)
{
    for (int32_t c = 0; c < channelCount; ++c)
    {
        // Restarts for each channel, so that all channels get the same widths.
        float bandwidth = baseBandwidth;
        for (int32_t j = 1; j <= harmonicCapacity; ++j)
        {
            AdaptiveNotch& notch = *notches[c][j - 1];
            notch.setFrequency(static_cast<float>(j) * fundamentalHz);
            notch.setBandwidth(bandwidth);
            bandwidth *= bandwidthGrowth;
        }
    }
    lanes->coefficientsChanged();
}

void HarmonicNotchBank::setGainPosition(float position)
{
    gainPosition = position;
    applyDepth(depthForPosition());
}

void HarmonicNotchBank::setHarmonicCount(float selector)
{
    // No retuning is needed, because the setters cover inactive notches too.
    activeHarmonics = harmonicCountOf(selector);
}

void HarmonicNotchBank::applyBandwidths()
{
    for (int32_t c = 0; c < channelCount; ++c)
    {
        float bandwidth = baseBandwidth;
        for (int32_t j = 0; j < harmonicCapacity; ++j)
        {
            notches[c][j]->setBandwidth(bandwidth);
            bandwidth *= bandwidthGrowth;
        }
    }
    lanes->coefficientsChanged();
    applyDepth(depthForPosition());
}

void HarmonicNotchBank::process(float** input, float** output, int32_t count)
{
    // The selector may ask for more than was built: 16 harmonics on a bank of 8 must run only 8,
    // or the loop would read past the notch array.
    const int32_t active = activeHarmonics < harmonicCapacity ? activeHarmonics : harmonicCapacity;
    if (path != NotchPath::reference && NotchLanes::runsChainsOf(active))
    {
        lanes->process(path, notches, active, input, output, count);
        return;
    }
    // The last block may have left its newest states in the lanes; the notch objects need them
    // back before they run.
    lanes->returnStates(notches);
    for (int32_t c = 0; c < channelCount; ++c)
    {
        float* const channelOutput = output[c];
        const float* source = input[c];
        for (int32_t j = 0; j < active; ++j)
        {
            AdaptiveNotch& notch = *notches[c][j];
            notch.processRoutine(notch, source, channelOutput, count);
            // The first notch reads the input; each later one filters the previous result in
            // place.
            source = channelOutput;
        }
    }
    lanes->statesChanged();
}

bool HarmonicNotchBank::setNotchPath(NotchPath newPath)
{
    if (!notchPathAvailable(newPath))
    {
        return false;
    }
    path = newPath;
    return true;
}

const AdaptiveNotch& HarmonicNotchBank::getNotch(int32_t channel, int32_t harmonicIndex) const
{
    // Reading a notch is reading the newest state, wherever the last block left it.
    lanes->returnStates(notches);
    return *notches[channel][harmonicIndex];
}

float HarmonicNotchBank::depthForPosition() const
{
    // Position 0 gives 0.5, 0.5 gives 0.25, and 1 gives 0, which the floor raises to 0.0001.
    const float depth = (1.0f - gainPosition) * 0.5f;
    // Written so that NaN falls to the floor as well. Above 0.5 (a position below 0) a notch
    // would boost what it should cut.
    if (!(depth > depthFloor))
        return depthFloor;
    return depth < depthCeiling ? depth : depthCeiling;
}

void HarmonicNotchBank::applyDepth(float depth)
{
    for (int32_t c = 0; c < channelCount; ++c)
    {
        for (int32_t j = 0; j < harmonicCapacity; ++j)
        {
            notches[c][j]->depth = depth;
        }
    }
    // Depth is written directly into the notches, so the lanes must be told here.
    lanes->coefficientsChanged();
}
