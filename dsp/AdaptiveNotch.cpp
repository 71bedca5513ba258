#include "dsp/AdaptiveNotch.h"

#include "dsp/StrictFloatingPoint.h"

#include <bit>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double pi = 3.141592653589793;
constexpr double halfPi = 1.5707963267948966;

float frequencyCoefficientFor(float frequencyHz, float sampleRateHz)
{
    const double angle =
        static_cast<double>(frequencyHz) * twoPi / static_cast<double>(sampleRateHz) - halfPi;
    return sinf(static_cast<float>(angle));
}

float bandwidthCoefficientFor(float bandwidthHz, float sampleRateHz)
{
    const double argument =
        static_cast<double>(bandwidthHz) * pi / static_cast<double>(sampleRateHz);
    const float t = tanf(static_cast<float>(argument));
    return (1.0f - t) / (t + 1.0f);
}

float flushed(float value)
{
    return std::fabs(value) < AdaptiveNotch::flushThreshold ? 0.0f : value;
}
} // namespace

// Constants are written as their bit patterns where the output depends on every rounding: each
// must be one exact float, and a pattern says which without a decimal that the reader has to
// round in their head. rampSlope 0x4195c84b is 18.7227993 (the ramp reaches 0.5 at the upper
// threshold); the envelope's gain, 1 - decay in single precision, is 0x3be56080
// (0.00700002908706665), not the float nearest 0.007.
static_assert(1.0f - AdaptiveNotch::envelopeDecayPerSample == std::bit_cast<float>(0x3be56080u));
AdaptiveNotch::AdaptiveNotch(float frequencyHz, float sampleRateHz, float bandwidthHz)
    : frequencyCoefficient(frequencyCoefficientFor(frequencyHz, sampleRateHz)),
      bandwidthCoefficient(bandwidthCoefficientFor(bandwidthHz, sampleRateHz)), innerState(0.0f),
      outerState(0.0f), frequency(200.0f), bandwidth(50.0f), sampleRate(sampleRateHz), depth(0.01f),
      upperThreshold(fullyOpenEnvelope), lowerThreshold(fullDepthEnvelope),
      rampSlope(std::bit_cast<float>(0x4195c84bu)), envelope(0.0f),
      envelopeDecay(envelopeDecayPerSample), envelopeGain(1.0f - envelopeDecayPerSample),
      detectorLeak(detectorLeakShare), mix(0.0f), processRoutine(&processBlock)
{
    reset();
}

void AdaptiveNotch::setFrequency(float frequencyHz)
{
    if (frequencyHz == frequency)
    {
        return;
    }
    frequency = frequencyHz;
    frequencyCoefficient = frequencyCoefficientFor(frequencyHz, sampleRate);
}

void AdaptiveNotch::setBandwidth(float bandwidthHz)
{
    if (bandwidthHz == bandwidth)
    {
        return;
    }
    bandwidth = bandwidthHz;
    bandwidthCoefficient = bandwidthCoefficientFor(bandwidthHz, sampleRate);
}

void AdaptiveNotch::process(const float* input, float* output, int32_t count)
{
    processRoutine(*this, input, output, count);
}

void AdaptiveNotch::reset()
{
    innerState = 0.0f;
    outerState = 0.0f;
    envelope = 0.0f;
    mix = depth;
}

void AdaptiveNotch::processBlock(AdaptiveNotch& notch, const float* input, float* output,
                                 int32_t count)
{
    // Locals keep the recurrence in registers; the object is written back once per block.
    const float k1 = notch.frequencyCoefficient;
    const float k2 = notch.bandwidthCoefficient;
    const float notchDepth = notch.depth;
    const float lower = notch.lowerThreshold;
    const float upper = notch.upperThreshold;
    const float slope = notch.rampSlope;
    const float decay = notch.envelopeDecay;
    const float gain = notch.envelopeGain;
    const float leak = notch.detectorLeak;
    float inner = notch.innerState;
    float outer = notch.outerState;
    float env = notch.envelope;
    float m = notch.mix;

    for (int32_t i = 0; i < count; ++i)
    {
        const float x = input[i];
        const float e = (x - outer) * k2;
        const float allpass = outer + e;
        const float g = e + x;
        const float r = (g - inner) * k1;
        outer = inner + r;
        inner = r + g;
        const float band = x - allpass;
        const float mean = static_cast<float>(static_cast<double>(allpass + x) * 0.5);
        output[i] = band * m + mean;

        const float detected = (x - mean) - band * leak;
        env = std::fabs(detected) * gain + decay * env;
        if (env <= lower)
        {
            m = notchDepth;
        }
        else if (env <= upper)
        {
            const float ramp = static_cast<float>(static_cast<double>(env * slope) - rampOffset);
            m = ramp >= notchDepth ? ramp : notchDepth;
        }
        else
        {
            m = 0.5f;
        }
    }

    notch.innerState = inner;
    notch.outerState = outer;
    notch.envelope = env;
    notch.mix = m;
    notch.settleAfterBlock();
}

void AdaptiveNotch::settleAfterBlock()
{
    innerState = flushed(innerState);
    outerState = flushed(outerState);
    envelope = flushed(envelope);
    // One non-finite input sample would otherwise leave the recurrence non-finite for ever,
    // and an overloaded one would make the next block's output overflow. (NaN fails the
    // comparisons too.)
    if (!(std::fabs(innerState) <= overloadThreshold) ||
        !(std::fabs(outerState) <= overloadThreshold) ||
        !(std::fabs(envelope) <= overloadThreshold))
    {
        reset();
    }
}
