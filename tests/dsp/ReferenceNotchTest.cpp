// Guards the exact arithmetic of the notch and the bank: a short fixed stimulus is filtered by
// the engine and by a deliberately plain, sample-by-sample second implementation written here
// on its own, and the outputs must agree bit for bit. Faster engine code must keep this green.

#include "dsp/AdaptiveNotch.h"
#include "dsp/HarmonicNotchBank.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// A notch written straight from its description, with no shortcuts.
struct PlainNotch
{
    // Both coefficients are fixed by the constructor. The two states, the envelope and the mix
    // carry over from sample to sample, so samples must be stepped in order.
    float k1 = 0.0f;
    float k2 = 0.0f;
    float innerState = 0.0f;
    float outerState = 0.0f;
    float envelope = 0.0f;
    float depth = 0.01f;
    float mix = 0.01f;
    int branchCounts[3] = {0, 0, 0}; // cut, ramp, open

    PlainNotch(float frequency, float sampleRate, float bandwidth)
    {
        // Frequency: the angle in double precision, rounded to single, then a single sine.
        double angle = (double)frequency * 2.0 * M_PI / (double)sampleRate - M_PI / 2.0;
        float angleSingle = (float)angle;
        // The quarter-turn offset makes this minus the cosine of 2*pi*f/fs: 150 Hz at 48000 gives
        // an angle near -1.55116 and k1 near -0.99981. Rounding the angle before the sine is part
        // of the arithmetic under test.
        k1 = sinf(angleSingle);
        // Bandwidth: the argument in double precision, rounded, then a single tangent.
        double argument = (double)bandwidth * M_PI / (double)sampleRate;
        float t = tanf((float)argument);
        // A narrow band puts k2 just below 1: bandwidth 8.47 at 48000 gives t near 0.000554 and k2
        // near 0.99889.
        k2 = (1.0f - t) / (t + 1.0f);
    }

    // Filters one sample through a two-state lattice whose output a is mixed with x. At the notch
    // frequency a is about -x, so u cancels and only h * mix remains, about 0.02 * x at a mix of
    // 0.01. The mix applied here was chosen by the previous sample; the law below sets it for the
    // next one.
    float step(float x)
    {
        const float upperThreshold = 0.03f;
        const float lowerThreshold = 0.00333f;
        // Bit patterns pin the exact single-precision values, so no decimal rounding can shift the
        // last bit.
        const float rampSlope = std::bit_cast<float>(0x4195c84b);
        const float envelopeDecay = std::bit_cast<float>(0x3f7e353f);
        const float envelopeGain = std::bit_cast<float>(0x3be56080);
        const float detectorLeak = std::bit_cast<float>(0x3c23d70a);

        float e = (x - outerState) * k2; // 1
        float a = outerState + e;        // 2
        float g = e + x;                 // 3
        float r = (g - innerState) * k1; // 4
        // Both new states are computed from the old innerState before either is stored; assigning
        // one early would change the recurrence.
        float newOuter = innerState + r; // 5
        float newInner = r + g;          // 5
        outerState = newOuter;
        innerState = newInner;
        float h = x - a;                               // 6
        float sum = a + x;                             // 7
        float u = (float)((double)sum * 0.5);          // 7
        float y = h * mix + u;                         // 8
        // x - u is half of h, so the detector follows the part of the signal the notch removes,
        // not the output.
        float d = (x - u) - h * detectorLeak;          // 9
        float magnitude = fabsf(d);                    // 10
        float decayed = envelopeDecay * envelope;      // 10
        envelope = magnitude * envelopeGain + decayed; // 10
        if (envelope <= lowerThreshold)                // 11
        {
            mix = depth;
            ++branchCounts[0];
        }
        else if (envelope <= upperThreshold)
        {
            float product = envelope * rampSlope;
            // The offset is a double, so the subtraction happens in double and is rounded once;
            // doing it in single could change the last bit. The ramp meets the open mix at the
            // upper threshold: 0.03 times a slope of about 18.72, less 0.0617, is about 0.5.
            float ramp = (float)((double)product - 0.06168539);
            // The depth is a floor under the ramp. With a depth of 0.05 the mix stays there until
            // the envelope passes roughly 0.006, so there is no dip just above the lower
            // threshold.
            if (depth > ramp)
            {
                mix = depth;
            }
            else
            {
                mix = ramp;
            }
            ++branchCounts[1];
        }
        else
        {
            // At 0.5 the two halves add up to x again, so a loud signal passes unfiltered apart
            // from rounding.
            mix = 0.5f;
            ++branchCounts[2];
        }
        return y;
    }

    // Clears tiny leftovers once per block, not per sample, so block boundaries are part of the
    // exact result. The mix is left alone.
    void endBlock()
    {
        if (fabsf(innerState) < 1e-30f)
        {
            innerState = 0.0f;
        }
        if (fabsf(outerState) < 1e-30f)
        {
            outerState = 0.0f;
        }
        if (fabsf(envelope) < 1e-30f)
        {
            envelope = 0.0f;
        }
    }
};

// Quiet hum, a loud tone that switches on part way, and noise: every branch of the mix law
// is reached. Pure single-precision arithmetic, so the same on every IEEE machine.
std::vector<float> makeStimulus(int length, uint32_t seed, float humAmplitude, float toneAmplitude)
{
    std::vector<float> samples(length);
    // Magic-circle oscillators: x += e*y, y -= e*x with e about 2*pi*f/48000.
    float humX = 0.0f, humY = humAmplitude;
    float toneX = 0.0f, toneY = toneAmplitude;
    const float humStep = 0.0065449846f; // about 50 Hz
    const float toneStep = 0.019634954f; // about 150 Hz
    uint32_t state = seed;
    for (int i = 0; i < length; ++i)
    {
        humX += humStep * humY;
        // Uses the humX just updated; taking the old value instead would make the oscillation grow
        // steadily.
        humY -= humStep * humX;
        toneX += toneStep * toneY;
        toneY -= toneStep * toneX;
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the noise lies from -0.01 up to but not
        // including 0.01.
        const float noise = ((float)(state >> 8) / 16777216.0f - 0.5f) * 0.02f;
        // The tone oscillator runs from the first sample and is only gated here, so it enters at
        // sample 250 in mid-cycle.
        samples[i] = humX + (i >= 250 ? toneX : 0.0f) + noise;
    }
    return samples;
}

// The positive sizes add up to stimulusLength; the zero and negative ones must process nothing.
// The tone starts inside the 300-sample block, which covers samples 205 to 504.
const int blockSizes[] = {128, 0, 77, 300, 1, -3, 394};
const int stimulusLength = 900;

// Comparing bits tells 0.0 from -0.0, which a float comparison would not. A failed assertion
// leaves only this helper, so the calling test carries on.
void expectSameBits(const std::vector<float>& expected, const std::vector<float>& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_EQ(std::bit_cast<uint32_t>(expected[i]), std::bit_cast<uint32_t>(actual[i]))
            << "first difference at sample " << i << ": " << expected[i] << " vs " << actual[i];
    }
}

TEST(ReferenceNotch, OneNotchMatchesThePlainRecurrenceBitForBit)
{
    const float sampleRate = 48000.0f;
    const std::vector<float> input = makeStimulus(stimulusLength, 12345u, 0.002f, 0.8f);

    PlainNotch plain(150.0f, sampleRate, 8.47f);
    std::vector<float> expected(input.size());
    AdaptiveNotch notch(150.0f, sampleRate, 8.47f);
    std::vector<float> actual(input.size());

    int position = 0;
    for (int size : blockSizes)
    {
        for (int i = 0; i < size; ++i)
        {
            expected[position + i] = plain.step(input[position + i]);
        }
        // Runs for empty blocks too, which is harmless: the states were already flushed at the end
        // of the block before.
        plain.endBlock();
        notch.process(input.data() + position, actual.data() + position, size);
        position += size > 0 ? size : 0;
    }
    // Without this, a tail that neither side processed would compare equal as zeros.
    ASSERT_EQ(position, stimulusLength);

    for (int count : plain.branchCounts)
    {
        EXPECT_GT(count, 0) << "stimulus no longer reaches every branch of the mix law";
    }
    expectSameBits(expected, actual);
    // The final states are compared as well, because the last mix update affects no output sample
    // of this run.
    EXPECT_EQ(std::bit_cast<uint32_t>(plain.innerState),
              std::bit_cast<uint32_t>(notch.getInnerState()));
    EXPECT_EQ(std::bit_cast<uint32_t>(plain.outerState),
              std::bit_cast<uint32_t>(notch.getOuterState()));
    EXPECT_EQ(std::bit_cast<uint32_t>(plain.envelope),
              std::bit_cast<uint32_t>(notch.getEnvelope()));
    EXPECT_EQ(std::bit_cast<uint32_t>(plain.mix), std::bit_cast<uint32_t>(notch.getMix()));
}

// The bank as a plain chain: harmonic j at j*F, bandwidths 7, 7*1.1, ... rounded at each step.
std::vector<float> plainBank(const std::vector<float>& input, float fundamental, int harmonics,
                             float gainPosition)
{
    // A position of 0.9 gives a depth of 0.05, and 1.0 would give 0, raised to 0.0001. The negated
    // test also sends NaN to that floor.
    float depth = (1.0f - gainPosition) * 0.5f;
    if (!(depth > 0.0001f))
    {
        depth = 0.0001f;
    }
    std::vector<PlainNotch> chain;
    float bandwidth = 7.0f;
    for (int j = 1; j <= harmonics; ++j)
    {
        chain.emplace_back((float)j * fundamental, 48000.0f, bandwidth);
        chain.back().depth = depth; // mix keeps its initial 0.01 until the law picks the depth
        // Multiplying step by step keeps each rounding; a power function could differ in the last
        // bit. The sixteenth notch ends up near 29.24.
        bandwidth = bandwidth * 1.1f;
    }
    std::vector<float> signal = input;
    int position = 0;
    for (int size : blockSizes)
    {
        // Each notch finishes the whole block before the next one starts, and flushes at the same
        // block ends as the engine is given.
        for (PlainNotch& notch : chain)
        {
            for (int i = 0; i < size; ++i)
            {
                signal[position + i] = notch.step(signal[position + i]);
            }
            notch.endBlock();
        }
        position += size > 0 ? size : 0;
    }
    return signal;
}

TEST(ReferenceNotch, BankMatchesAPlainChainOfNotchesBitForBit)
{
    const float fundamental = 60.0f;
    const float gainPosition = 0.9f;
    const std::vector<float> left = makeStimulus(stimulusLength, 777u, 0.002f, 0.8f);
    // The channels differ in seed and level, so swapped channels or state shared between them
    // would show up.
    const std::vector<float> right = makeStimulus(stimulusLength, 4242u, 0.001f, 0.05f);

    for (int harmonics : {4, 16})
    {
        SCOPED_TRACE(harmonics);
        HarmonicNotchBank bank(2, 16, 48000.0f);
        bank.setFundamental(fundamental);
        bank.applyBandwidths();
        bank.setGainPosition(gainPosition);
        // The argument is a selector position, not a count: 0 must give 4 harmonics and 2 must
        // give 16, as asserted next.
        bank.setHarmonicCount(harmonics == 4 ? 0.0f : 2.0f);
        ASSERT_EQ(bank.getActiveHarmonics(), harmonics);

        std::vector<float> outLeft(stimulusLength), outRight(stimulusLength);
        int position = 0;
        for (int size : blockSizes)
        {
            // The cast is sound only while process leaves its inputs unwritten: both vectors are
            // read again by plainBank and by the next round.
            float* in[2] = {const_cast<float*>(left.data()) + position,
                            const_cast<float*>(right.data()) + position};
            float* out[2] = {outLeft.data() + position, outRight.data() + position};
            bank.process(in, out, size);
            position += size > 0 ? size : 0;
        }
        expectSameBits(plainBank(left, fundamental, harmonics, gainPosition), outLeft);
        expectSameBits(plainBank(right, fundamental, harmonics, gainPosition), outRight);
    }
}

// The sine and tangent routines must be as good as correctly rounded ones, to an ulp or two.
TEST(ReferenceNotch, CoefficientsAreWithinTwoUlpOfCorrectlyRoundedValues)
{
    for (float sampleRate : {44100.0f, 48000.0f, 96000.0f})
    {
        for (float frequency : {50.0f, 60.0f, 200.0f, 800.0f, 960.0f})
        {
            // The bandwidth is 7 multiplied by 1.1 fifteen times, the value the sixteenth harmonic
            // gets in the bank.
            AdaptiveNotch notch(frequency, sampleRate, 29.240747f);
            const float angle =
                (float)((double)frequency * 2.0 * M_PI / (double)sampleRate - M_PI / 2.0);
            // The angle is already rounded to single, so only the error of the sine itself is
            // measured, not that of its argument.
            const float exactSine = (float)std::sin((double)angle);
            // Neighbouring floats of one sign have consecutive bit patterns, so the difference
            // counts ulps. Widening to signed 64 bits keeps a negative difference from wrapping.
            EXPECT_LE(std::abs((int64_t)std::bit_cast<uint32_t>(exactSine) -
                               (int64_t)std::bit_cast<uint32_t>(notch.getFrequencyCoefficient())),
                      2)
                << frequency << " Hz at " << sampleRate;
            const float argument = (float)(29.240747 * M_PI / (double)sampleRate);
            const float t = (float)std::tan((double)argument);
            const float exactK2 = (1.0f - t) / (t + 1.0f);
            EXPECT_LE(std::abs((int64_t)std::bit_cast<uint32_t>(exactK2) -
                               (int64_t)std::bit_cast<uint32_t>(notch.getBandwidthCoefficient())),
                      2);
        }
    }
}

} // namespace
