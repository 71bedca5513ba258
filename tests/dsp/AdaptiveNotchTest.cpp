/*
 * Exercises one notch by feeding it tones, impulses and faulty samples and reading back its
 * coefficients, states, envelope and mix. The envelope follows the level inside the notch's band
 * and steers the mix: a quiet hum leaves the mix at the depth and comes out at twice the depth,
 * while a loud one moves it to 0.5, where the signal passes unchanged. States persist between
 * process calls, and tiny or faulty ones are cleared by the end of a block, so the tests choose
 * their block lengths with care. Exact comparisons use a second notch as reference.
 */
#include "dsp/AdaptiveNotch.h"

#include "tests/dsp/SignalTools.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

using dsptest::rms;
using dsptest::sine;

// The whole input goes through as one block, and the notch keeps its state afterwards. Consecutive
// calls therefore continue one signal, and a vector of one sample makes a block of one sample.
std::vector<float> run(AdaptiveNotch& notch, const std::vector<float>& input)
{
    std::vector<float> output(input.size());
    notch.process(input.data(), output.data(), static_cast<int32_t>(input.size()));
    return output;
}

struct AttenuationCase
{
    float sampleRate;
    float frequency;
    float bandwidth;
    float depth;
};

// Amplitude 0.001 keeps the envelope low, so the notch stays closed in these cases.
class QuietHum : public ::testing::TestWithParam<AttenuationCase>
{
};

TEST_P(QuietHum, IsCutToTwiceTheDepth)
{
    const AttenuationCase c = GetParam();
    AdaptiveNotch notch(c.frequency, c.sampleRate, c.bandwidth);
    notch.depth = c.depth;
    // Two seconds at whatever rate the case uses; the last quarter is measured, after the filter
    // has settled.
    const size_t length = static_cast<size_t>(2 * c.sampleRate);
    const std::vector<float> input = sine(c.frequency, c.sampleRate, 0.001f, length);
    const std::vector<float> output = run(notch, input);

    const size_t settled = length * 3 / 4;
    // The tolerance is ten percent of the target: depth 0.25 must give 0.45 to 0.55, depth 0.01
    // must give 0.018 to 0.022.
    EXPECT_NEAR(rms(output, settled) / rms(input, settled), 2.0 * c.depth, 0.1 * 2.0 * c.depth);
    // Exact, because in the quiet range the mix is set to the depth and does not merely approach
    // it.
    EXPECT_EQ(notch.getMix(), c.depth);
}

// The last case has the tuning of a 16th harmonic of 50 Hz: 800 Hz with a bandwidth of 7 * 1.1^15
// Hz.
INSTANTIATE_TEST_SUITE_P(AdaptiveNotch, QuietHum,
                         ::testing::Values(AttenuationCase{48000.0f, 50.0f, 7.0f, 0.01f},
                                           AttenuationCase{48000.0f, 50.0f, 7.0f, 0.25f},
                                           AttenuationCase{44100.0f, 60.0f, 7.7f, 0.05f},
                                           AttenuationCase{96000.0f, 800.0f, 29.240747f, 0.01f}));

TEST(AdaptiveNotch, LoudInBandSineOpensTheNotchAndPassesUnchanged)
{
    AdaptiveNotch notch(50.0f, 48000.0f, 7.0f);
    const std::vector<float> input = sine(50.0, 48000.0, 0.1f, 96000);
    const std::vector<float> output = run(notch, input);

    EXPECT_GT(notch.getEnvelope(), 0.03f);
    EXPECT_EQ(notch.getMix(), 0.5f);
    double worst = 0.0;
    // Skips the first 1.5 seconds, in which the envelope rises and the notch still alters the
    // signal. With the mix at 0.5 just rounding is left.
    for (size_t i = 72000; i < input.size(); ++i)
    {
        worst = std::fmax(worst, std::fabs(output[i] - input[i]));
    }
    EXPECT_LT(worst, 1e-6);
}

TEST(AdaptiveNotch, OctaveAboveTheNotchPassesAlmostUnchanged)
{
    // The mix depends on the level, so a quiet and a loud tone are both tried. 100 Hz lies far
    // outside a band 7 Hz wide around 50 Hz, and the tone must pass within one percent either way.
    for (float amplitude : {0.001f, 0.5f})
    {
        AdaptiveNotch notch(50.0f, 48000.0f, 7.0f);
        const std::vector<float> input = sine(100.0, 48000.0, amplitude, 96000);
        const std::vector<float> output = run(notch, input);
        EXPECT_NEAR(rms(output, 48000) / rms(input, 48000), 1.0, 0.01) << amplitude;
    }
}

TEST(AdaptiveNotch, SettersSkipUnchangedValuesStartingFromTheRecorded200And50Hz)
{
    AdaptiveNotch notch(1000.0f, 48000.0f, 20.0f);
    const AdaptiveNotch built1000(1000.0f, 48000.0f, 20.0f);
    // The getters return the recorded values, which start at 200 and 50 although this notch was
    // built for 1000 and 20. The setters compare against these records, while the coefficients
    // come from the constructor's arguments.
    EXPECT_EQ(notch.getFrequency(), 200.0f);
    EXPECT_EQ(notch.getBandwidth(), 50.0f);

    // Equal to the recorded values: the constructor's coefficients stay.
    notch.setFrequency(200.0f);
    notch.setBandwidth(50.0f);
    EXPECT_EQ(notch.getFrequencyCoefficient(), built1000.getFrequencyCoefficient());
    EXPECT_EQ(notch.getBandwidthCoefficient(), built1000.getBandwidthCoefficient());

    // Settle some state, then retune: coefficients follow, states, envelope and mix carry over.
    const std::vector<float> input = sine(1000.0, 48000.0, 0.02f, 2000);
    // Gives the states and envelope values of their own, so that a reset during the retune would
    // show below.
    run(notch, input);
    const float inner = notch.getInnerState();
    const float outer = notch.getOuterState();
    const float envelope = notch.getEnvelope();
    const float mix = notch.getMix();

    notch.setFrequency(300.0f);
    notch.setBandwidth(7.0f);
    const AdaptiveNotch built300(300.0f, 48000.0f, 7.0f);
    EXPECT_EQ(notch.getFrequency(), 300.0f);
    EXPECT_EQ(notch.getBandwidth(), 7.0f);
    EXPECT_EQ(notch.getFrequencyCoefficient(), built300.getFrequencyCoefficient());
    EXPECT_EQ(notch.getBandwidthCoefficient(), built300.getBandwidthCoefficient());
    // Makes sure the retune changed something; the equalities above would prove little if both
    // tunings gave the same coefficient.
    EXPECT_NE(notch.getFrequencyCoefficient(), built1000.getFrequencyCoefficient());
    EXPECT_EQ(notch.getInnerState(), inner);
    EXPECT_EQ(notch.getOuterState(), outer);
    EXPECT_EQ(notch.getEnvelope(), envelope);
    EXPECT_EQ(notch.getMix(), mix);
}

TEST(AdaptiveNotch, InPlaceGivesTheSameSamplesAsSeparateBuffers)
{
    std::vector<float> input = sine(50.0, 48000.0, 0.002f, 4800);
    const std::vector<float> loud = sine(50.0, 48000.0, 0.2f, 4800);
    // The second half adds a hum a hundred times louder, which takes the notch from cutting
    // towards open within one block. In place, each input sample must be read before its output
    // overwrites it.
    for (size_t i = 2400; i < input.size(); ++i)
    {
        input[i] += loud[i];
    }
    AdaptiveNotch separate(50.0f, 48000.0f, 7.0f);
    AdaptiveNotch inPlace(50.0f, 48000.0f, 7.0f);
    const std::vector<float> expected = run(separate, input);
    std::vector<float> buffer = input;
    inPlace.process(buffer.data(), buffer.data(), static_cast<int32_t>(buffer.size()));
    EXPECT_EQ(buffer, expected);
}

TEST(AdaptiveNotch, EmptyAndNegativeBlocksWriteNothingAndKeepTheState)
{
    AdaptiveNotch notch(50.0f, 48000.0f, 7.0f);
    run(notch, sine(50.0, 48000.0, 0.01f, 1000));
    const float inner = notch.getInnerState();
    const float envelope = notch.getEnvelope();
    // With a zero state the comparisons below could not tell a kept state from a cleared one.
    ASSERT_NE(inner, 0.0f);

    float sentinel[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    const float input[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int32_t count : {0, -1, -5})
    {
        notch.process(input, sentinel, count);
        EXPECT_EQ(sentinel[0], 7.0f) << count;
        EXPECT_EQ(notch.getInnerState(), inner) << count;
        EXPECT_EQ(notch.getEnvelope(), envelope) << count;
    }
}

TEST(AdaptiveNotch, DecayingStatesNeverStayBelowTheFlushLimit)
{
    // A wide notch decays quickly; after each block a state is either 0 or at least 1e-30.
    AdaptiveNotch notch(5000.0f, 48000.0f, 8000.0f);
    // Five decades above the flush limit, so the first block leaves a nonzero state that then has
    // to decay through the limit.
    const float impulse[1] = {1e-25f};
    float out[1];
    notch.process(impulse, out, 1);
    ASSERT_NE(notch.getInnerState(), 0.0f);
    const float silence[1] = {0.0f};
    bool reachedZero = false;
    // Blocks of one sample, since the flush is checked after a block. The bound ends the loop even
    // if the states do not reach zero.
    for (int block = 0; block < 5000 && !reachedZero; ++block)
    {
        notch.process(silence, out, 1);
        for (float state : {notch.getInnerState(), notch.getOuterState(), notch.getEnvelope()})
        {
            EXPECT_TRUE(state == 0.0f || std::fabs(state) >= 1e-30f) << state;
        }
        reachedZero = notch.getInnerState() == 0.0f && notch.getOuterState() == 0.0f &&
                      notch.getEnvelope() == 0.0f;
    }
    EXPECT_TRUE(reachedZero);
}

TEST(AdaptiveNotch, NewDepthIsFirstUsedByTheNextMixUpdate)
{
    AdaptiveNotch changed(50.0f, 48000.0f, 7.0f);
    AdaptiveNotch unchanged(50.0f, 48000.0f, 7.0f);
    const std::vector<float> hum = sine(50.0, 48000.0, 0.001f, 4900);
    const std::vector<float> settle(hum.begin(), hum.begin() + 4800);
    run(changed, settle);
    run(unchanged, settle);
    // Both notches are settled and closed at the initial depth of 0.01, so the new depth is the
    // sole difference from here on.
    ASSERT_EQ(changed.getMix(), 0.01f);

    changed.depth = 0.3f;
    const std::vector<float> next(hum.begin() + 4800, hum.end());
    const std::vector<float> a = run(changed, {next[0]});
    const std::vector<float> b = run(unchanged, {next[0]});
    // A sample is mixed with the value left by the sample before it. The first one after the
    // change therefore still uses 0.01 and comes out equal; it then updates the mix to 0.3, which
    // the second sample shows.
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(changed.getMix(), 0.3f);
    EXPECT_NE(run(changed, {next[1]})[0], run(unchanged, {next[1]})[0]);
}

// A sample that is not finite, or so loud that the states would overflow once the notch is
// retuned.
class FaultyInput : public ::testing::TestWithParam<float>
{
};

TEST_P(FaultyInput, IsForgottenAfterTheBlock)
{
    AdaptiveNotch poisoned(50.0f, 48000.0f, 7.0f);
    AdaptiveNotch fresh(50.0f, 48000.0f, 7.0f);
    std::vector<float> bad = sine(50.0, 48000.0, 0.01f, 256);
    bad[100] = GetParam();
    run(poisoned, bad);
    // After the block the notch must be as good as new: states and envelope at zero, the mix back
    // at the depth. That is why the clean signal below can be compared with a fresh notch to the
    // bit.
    EXPECT_EQ(poisoned.getInnerState(), 0.0f);
    EXPECT_EQ(poisoned.getOuterState(), 0.0f);
    EXPECT_EQ(poisoned.getEnvelope(), 0.0f);
    EXPECT_EQ(poisoned.getMix(), poisoned.depth);

    const std::vector<float> clean = sine(50.0, 48000.0, 0.001f, 4800);
    const std::vector<float> recovered = run(poisoned, clean);
    EXPECT_TRUE(dsptest::allFinite(recovered));
    EXPECT_EQ(recovered, run(fresh, clean));
}

// The last three are finite. They must be forgotten just like NaN and infinity, down to 1e31.
INSTANTIATE_TEST_SUITE_P(AdaptiveNotch, FaultyInput,
                         ::testing::Values(std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity(),
                                           std::numeric_limits<float>::max(), -1.9e36f, 1e31f));

} // namespace
