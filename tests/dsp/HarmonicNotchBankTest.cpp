/*
 * Checks a bank that holds sixteen notches per channel, tuned to multiples of a fundamental with
 * bandwidths that grow by a tenth from one harmonic to the next. Tuning and depth reach all
 * sixteen, while the selector decides whether 4, 8 or 16 of them filter the signal. Single notches
 * built with the same values serve as reference for coefficients, and mono banks for the stereo
 * one. Most tests start from TunedBank, change one parameter and then read the notches or measure
 * a tone.
 */
#include "dsp/HarmonicNotchBank.h"
#include "dsp/AdaptiveNotch.h"

#include "tests/dsp/SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using dsptest::rms;
using dsptest::sine;

constexpr float sampleRate = 48000.0f;

// The bank as the algorithm object leaves it after construction.
struct TunedBank
{
    HarmonicNotchBank bank;
    // The second argument, 16, is the harmonic capacity per channel; four of these notches are
    // active until a selector says otherwise.
    explicit TunedBank(int32_t channels) : bank(channels, 16, sampleRate)
    {
        bank.setFundamental(50.0f);
        bank.applyBandwidths();
    }
};

// Runs one channel through a bank (every channel gets the same input when channels > 1).
std::vector<float> runMono(HarmonicNotchBank& bank, const std::vector<float>& input)
{
    std::vector<std::vector<float>> outputs(bank.getChannelCount(),
                                            std::vector<float>(input.size()));
    // The channels share one input buffer, which works as long as process does not write to its
    // inputs. The cast is needed because process takes pointers to non-const samples.
    std::vector<float*> in(bank.getChannelCount(), const_cast<float*>(input.data()));
    std::vector<float*> out;
    // The loop variable must be a reference: a copy's data would be gone after each pass and leave
    // a dangling pointer in out.
    for (auto& channel : outputs)
    {
        out.push_back(channel.data());
    }
    bank.process(in.data(), out.data(), static_cast<int32_t>(input.size()));
    return outputs[0];
}

TEST(HarmonicNotchBank, TunesEveryHarmonicWithTheGrowingBandwidthTable)
{
    const float table[16] = {7.0f,       7.7000003f, 8.4700003f, 9.3170004f, 10.248701f, 11.273571f,
                             12.400928f, 13.641022f, 15.005124f, 16.505636f, 18.1562f,   19.971821f,
                             21.969004f, 24.165905f, 26.582497f, 29.240747f};
    TunedBank tuned(2);
    EXPECT_EQ(tuned.bank.getActiveHarmonics(), 4);
    for (int32_t c = 0; c < 2; ++c)
    {
        // The table is printed to eight digits; the values are single-precision running
        // products, each rounded before the next multiplication.
        float runningProduct = 7.0f;
        for (int32_t j = 0; j < 16; ++j)
        {
            const AdaptiveNotch& notch = tuned.bank.getNotch(c, j);
            const float frequency = static_cast<float>(j + 1) * 50.0f;
            // Exact, so the bank has to multiply step by step in single precision; a power
            // function could differ in the last bit.
            EXPECT_EQ(notch.getBandwidth(), runningProduct) << "harmonic " << j + 1;
            // Floats between 16 and 32 lie about 1.9e-6 apart, so for the last entries this
            // tolerance accepts no neighbouring value.
            EXPECT_NEAR(notch.getBandwidth(), table[j], 1e-6f) << "harmonic " << j + 1;
            runningProduct = runningProduct * 1.1f;
            EXPECT_EQ(notch.getFrequency(), frequency);
            EXPECT_EQ(notch.depth, 0.25f);
            const AdaptiveNotch reference(frequency, sampleRate, table[j]);
            EXPECT_EQ(notch.getFrequencyCoefficient(), reference.getFrequencyCoefficient());
            EXPECT_EQ(notch.getBandwidthCoefficient(), reference.getBandwidthCoefficient());
        }
    }
}

TEST(HarmonicNotchBank, GainPositionSetsEveryDepthWithinTheFloorAndAHalf)
{
    struct Case
    {
        // The depth is (1 - position) * 0.5, held between 0.0001 and 0.5. Position 0.5 gives 0.25
        // and 0.9998 arrives at the floor. For 0.9 the expected value is written as the formula,
        // since 1.0f - 0.9f is not exactly 0.1f. NaN ends on the floor, the deepest cut.
        float position;
        float depth;
    };
    // Below position 0 the depth would pass 0.5 and the notch would boost its band (issue
    // 9, item 1): it stops at 0.5, where the notch is transparent.
    const Case cases[] = {
        {0.0f, 0.5f},       {0.5f, 0.25f},   {0.9f, (1.0f - 0.9f) * 0.5f},
        {0.9998f, 0.0001f}, {1.0f, 0.0001f}, {std::numeric_limits<float>::quiet_NaN(), 0.0001f},
        {-1.0f, 0.5f},      {-1e30f, 0.5f},  {-std::numeric_limits<float>::infinity(), 0.5f},
        {1e30f, 0.0001f}};
    TunedBank tuned(2);
    for (const Case& c : cases)
    {
        tuned.bank.setGainPosition(c.position);
        for (int32_t channel = 0; channel < 2; ++channel)
        {
            for (int32_t j = 0; j < 16; ++j)
            {
                // Covers the twelve inactive notches as well, so a later change of the harmonic
                // count finds the right depth in them.
                ASSERT_EQ(tuned.bank.getNotch(channel, j).depth, c.depth) << c.position;
            }
        }
    }
}

TEST(HarmonicNotchBank, HarmonicCountFollowsTheSelectorThresholds)
{
    struct Case
    {
        float selector;
        int32_t count;
    };
    // Below 0.5 gives 4, from 0.5 to below 1.5 gives 8, and from 1.5 on 16. NaN is below neither
    // threshold and so ends at 16.
    const Case cases[] = {{0.0f, 4},  {0.49f, 4}, {0.5f, 8},
                          {1.0f, 8},  {1.49f, 8}, {1.5f, 16},
                          {2.0f, 16}, {-3.0f, 4}, {std::numeric_limits<float>::quiet_NaN(), 16}};
    HarmonicNotchBank bank(1, 16, sampleRate);
    for (const Case& c : cases)
    {
        bank.setHarmonicCount(c.selector);
        EXPECT_EQ(bank.getActiveHarmonics(), c.count) << c.selector;
    }
}

TEST(HarmonicNotchBank, PositionZeroIsTransparent)
{
    TunedBank tuned(1);
    // Puts the depth at 0.5, the same mix an open notch has, so the level no longer matters. The
    // input tests this with a quiet 50 Hz hum and a loud seventh harmonic at 350 Hz.
    tuned.bank.setGainPosition(0.0f);
    tuned.bank.setHarmonicCount(2.0f);
    std::vector<float> input = sine(50.0, sampleRate, 0.001f, 48000);
    const std::vector<float> upper = sine(350.0, sampleRate, 0.3f, 48000);
    for (size_t i = 0; i < input.size(); ++i)
    {
        input[i] += upper[i];
    }
    const std::vector<float> output = runMono(tuned.bank, input);
    for (size_t i = 0; i < input.size(); ++i)
    {
        // The margin of 1e-5 leaves room for the rounding of sixteen active notches.
        ASSERT_NEAR(output[i], input[i], 1e-5f) << i;
    }
}

TEST(HarmonicNotchBank, RetunesAllSixteenNotchesEvenWhenFourAreActive)
{
    TunedBank tuned(2);
    tuned.bank.setFundamental(60.0f);
    for (int32_t c = 0; c < 2; ++c)
    {
        for (int32_t j = 0; j < 16; ++j)
        {
            const float frequency = static_cast<float>(j + 1) * 60.0f;
            // The reference notch below has a bandwidth of 7 Hz for every harmonic, unlike the
            // bank's. The equality still holds because the frequency coefficient does not depend
            // on the bandwidth.
            EXPECT_EQ(tuned.bank.getNotch(c, j).getFrequency(), frequency);
            EXPECT_EQ(tuned.bank.getNotch(c, j).getFrequencyCoefficient(),
                      AdaptiveNotch(frequency, sampleRate, 7.0f).getFrequencyCoefficient());
        }
    }

    // The 16th harmonic passes while four are active and is cut once all sixteen are.
    const std::vector<float> hum = sine(960.0, sampleRate, 0.001f, 96000);
    const double passed = rms(runMono(tuned.bank, hum), 72000) / rms(hum, 72000);
    EXPECT_NEAR(passed, 1.0, 0.02);
    tuned.bank.setHarmonicCount(2.0f);
    const double cut = rms(runMono(tuned.bank, hum), 72000) / rms(hum, 72000);
    // Twice the depth of 0.25. No retuning happens after the selector change, so the cut shows
    // that the inactive notch had followed the new fundamental.
    EXPECT_NEAR(cut, 0.5, 0.05);
}

TEST(HarmonicNotchBank, ChannelsAreFilteredIndependently)
{
    const size_t length = 9600;
    std::vector<float> left = sine(50.0, sampleRate, 0.3f, length);
    const std::vector<float> right = sine(100.0, sampleRate, 0.001f, length);
    std::vector<float> outLeft(length), outRight(length);
    float* in[2] = {left.data(), const_cast<float*>(right.data())};
    float* out[2] = {outLeft.data(), outRight.data()};
    TunedBank stereo(2);
    stereo.bank.process(in, out, static_cast<int32_t>(length));

    TunedBank monoLeft(1), monoRight(1);
    // Exact equality with a bank that saw just this channel shows that no state or envelope is
    // shared between channels.
    EXPECT_EQ(outLeft, runMono(monoLeft.bank, left));
    EXPECT_EQ(outRight, runMono(monoRight.bank, right));
    // Each channel's notches follow their own band: loud on the left, quiet on the right.
    EXPECT_EQ(stereo.bank.getNotch(0, 0).getMix(), 0.5f);
    // Index 1 is the second harmonic, the 100 Hz notch that the right channel's tone falls into;
    // it stays closed at the depth of 0.25.
    EXPECT_EQ(stereo.bank.getNotch(1, 1).getMix(), 0.25f);
}

TEST(HarmonicNotchBank, NonFiniteBlockIsForgottenOnceTheFilterSettles)
{
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        TunedBank poisoned(1), fresh(1);
        std::vector<float> block = sine(50.0, sampleRate, 0.01f, 512);
        block[17] = bad;
        // The output of the bad block is dropped, as the test concerns what follows it.
        runMono(poisoned.bank, block);

        const std::vector<float> clean = sine(150.0, sampleRate, 0.002f, 96000);
        const std::vector<float> recovered = runMono(poisoned.bank, clean);
        const std::vector<float> expected = runMono(fresh.bank, clean);
        // Stops here on failure, because a NaN would make the levels below meaningless.
        ASSERT_TRUE(dsptest::allFinite(recovered)) << bad;
        // Rounding noise of the recurrences keeps a faint trace of the past: compare levels.
        std::vector<float> difference(clean.size());
        for (size_t i = 0; i < clean.size(); ++i)
        {
            difference[i] = recovered[i] - expected[i];
        }
        // The limit is a thousandth of the expected level, measured over the second half, after
        // the filter has settled.
        EXPECT_LT(rms(difference, 48000), 1e-3 * rms(expected, 48000)) << bad;
    }
}

} // namespace
