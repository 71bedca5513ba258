// The vector paths against the plain per-notch routine: two banks side by side over long runs
// of random blocks, random parameter changes between them and hostile inputs; every output
// sample and every notch's state must have the same bits after every block.

#include "dsp/APTarvelloAlgo.h"
#include "dsp/AdaptiveNotch.h"
#include "dsp/HarmonicNotchBank.h"
#include "dsp/NotchPath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

class Random
{
public:
    explicit Random(uint64_t seed) : state(seed) {}

    uint64_t next()
    {
        state += 0x9e3779b97f4a7c15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    int32_t below(int32_t limit)
    {
        return static_cast<int32_t>(next() % static_cast<uint64_t>(limit));
    }
    bool chance(int32_t percent) { return below(100) < percent; }
    // Uniform in [0, 1).
    float unit() { return static_cast<float>(next() >> 40) / 16777216.0f; }
    float between(float low, float high) { return low + (high - low) * unit(); }

private:
    uint64_t state;
};

// Most blocks 1..8192 samples, spread evenly over the powers of two; now and then none.
int32_t randomBlockSize(Random& random)
{
    if (random.chance(3))
    {
        return random.chance(50) ? 0 : -random.below(100);
    }
    const int32_t ceiling = 1 << random.below(14);
    return 1 + random.below(ceiling);
}

enum class Material
{
    noise,
    quietHum,  // the notches cut to their depth
    rampHum,   // the envelope between the thresholds
    loudTones, // the notches open
    silence,
    subnormals,
    nearFlush, // states end close to the flush threshold
    nonFinite, // NaN and infinity bursts in noise
    huge,      // overflows inside the recurrence
    count
};

// Fills a stretch of one channel; `phase` carries tones on from block to block.
void fill(Random& random, Material material, float fundamental, float sampleRate, float* samples,
          int32_t length, double& phase)
{
    const double step = 2.0 * M_PI * fundamental / sampleRate;
    const auto harmonics = [&](float amplitude, float noise)
    {
        for (int32_t i = 0; i < length; ++i)
        {
            phase += step;
            const double value = std::sin(phase) + 0.5 * std::sin(3.0 * phase + 0.3) +
                                 0.7 * std::sin(7.0 * phase) + 0.4 * std::sin(16.0 * phase);
            samples[i] = amplitude * static_cast<float>(value) + random.between(-noise, noise);
        }
    };
    switch (material)
    {
    case Material::noise:
    {
        const float amplitude = random.chance(50) ? 0.01f : 0.5f;
        for (int32_t i = 0; i < length; ++i)
        {
            samples[i] = random.between(-amplitude, amplitude);
        }
        return;
    }
    case Material::quietHum:
        harmonics(0.001f, 0.0005f);
        return;
    case Material::rampHum:
        harmonics(0.02f, 0.001f);
        return;
    case Material::loudTones:
        harmonics(0.6f, 0.01f);
        return;
    case Material::silence:
        std::memset(samples, 0, sizeof(float) * static_cast<size_t>(length));
        return;
    case Material::subnormals:
        for (int32_t i = 0; i < length; ++i)
        {
            const float tiny =
                std::bit_cast<float>(1u + static_cast<uint32_t>(random.below(0x7fffff)));
            samples[i] = random.chance(30) ? 0.0f : (random.chance(50) ? tiny : -tiny);
        }
        return;
    case Material::nearFlush:
        for (int32_t i = 0; i < length; ++i)
        {
            samples[i] = random.between(-3e-30f, 3e-30f);
        }
        return;
    case Material::nonFinite:
    {
        const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                  -std::numeric_limits<float>::quiet_NaN(),
                                  std::bit_cast<float>(0x7fc12345u),
                                  std::bit_cast<float>(0x7f800001u), // signalling
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  FLT_MAX};
        for (int32_t i = 0; i < length; ++i)
        {
            samples[i] = random.chance(2) ? specials[random.below(7)] : random.between(-0.1f, 0.1f);
        }
        return;
    }
    case Material::huge:
        for (int32_t i = 0; i < length; ++i)
        {
            samples[i] = random.between(-3e38f, 3e38f);
        }
        return;
    case Material::count:
        return;
    }
}

// One to three stretches of different material.
void fillBlock(Random& random, float fundamental, float sampleRate, float* samples, int32_t length,
               double& phase)
{
    int32_t position = 0;
    const int32_t stretches = 1 + random.below(3);
    for (int32_t s = 0; s < stretches && position < length; ++s)
    {
        const int32_t remaining = length - position;
        const int32_t stretch = s + 1 == stretches ? remaining : 1 + random.below(remaining);
        const auto material =
            static_cast<Material>(random.below(static_cast<int32_t>(Material::count)));
        fill(random, material, fundamental, sampleRate, samples + position, stretch, phase);
        position += stretch;
    }
}

// Retunes, regains and reselects both sides alike, now and then with odd values.
template <class Target> struct ParameterChanges
{
    float fundamental = 50.0f;

    void apply(Random& random, Target& reference, Target& fast, float sampleRate)
    {
        if (random.chance(20))
        {
            const int32_t kind = random.below(10);
            fundamental = kind == 0   ? sampleRate / 20.0f // upper harmonics past Nyquist
                          : kind == 1 ? 0.0f
                                      : random.between(40.0f, 70.0f);
            reference.setFrequency(fundamental);
            fast.setFrequency(fundamental);
        }
        if (random.chance(20))
        {
            const float position = random.chance(10) ? std::numeric_limits<float>::quiet_NaN()
                                                     : random.between(-0.2f, 1.2f);
            reference.setGain(position);
            fast.setGain(position);
        }
        if (random.chance(20))
        {
            const float selectors[] = {-3.0f, 0.0f, 0.49f, 0.5f,
                                       1.0f,  1.5f, 2.0f,  std::numeric_limits<float>::quiet_NaN()};
            const float selector = selectors[random.below(8)];
            reference.setHarmonics(selector);
            fast.setHarmonics(selector);
        }
    }
};

// The bank under the names the algorithm object uses, so one change routine serves both.
struct BankUnderTest
{
    HarmonicNotchBank bank;
    BankUnderTest(int32_t channels, float sampleRate) : bank(channels, 16, sampleRate)
    {
        bank.setFundamental(50.0f);
        bank.applyBandwidths();
    }
    void setFrequency(float hz) { bank.setFundamental(hz); }
    void setGain(float position) { bank.setGainPosition(position); }
    void setHarmonics(float selector) { bank.setHarmonicCount(selector); }
};

void expectSameNotches(const HarmonicNotchBank& reference, const HarmonicNotchBank& fast,
                       int32_t block)
{
    for (int32_t c = 0; c < reference.getChannelCount(); ++c)
    {
        for (int32_t j = 0; j < reference.getHarmonicCapacity(); ++j)
        {
            const AdaptiveNotch& expected = reference.getNotch(c, j);
            const AdaptiveNotch& actual = fast.getNotch(c, j);
            const float expectedFields[] = {expected.getInnerState(), expected.getOuterState(),
                                            expected.getEnvelope(), expected.getMix()};
            const float actualFields[] = {actual.getInnerState(), actual.getOuterState(),
                                          actual.getEnvelope(), actual.getMix()};
            for (int f = 0; f < 4; ++f)
            {
                ASSERT_EQ(std::bit_cast<uint32_t>(expectedFields[f]),
                          std::bit_cast<uint32_t>(actualFields[f]))
                    << "block " << block << ", channel " << c << ", notch " << j << ", field " << f
                    << " (inner, outer, envelope, mix): " << expectedFields[f] << " vs "
                    << actualFields[f];
            }
        }
    }
}

// Where two different NaNs meet in an addition or multiplication, x86 passes on the first
// operand's, and the compiler may order the operands of either path as it likes: which NaN
// comes out is not part of the arithmetic. Every other sample must match bit for bit.
bool sameSample(float expected, float actual)
{
    return std::bit_cast<uint32_t>(expected) == std::bit_cast<uint32_t>(actual) ||
           (std::isnan(expected) && std::isnan(actual));
}

// Counts what the stimulus reached, so that a change of the generator cannot quietly leave
// parts of the recurrence untested.
struct Coverage
{
    int64_t nanSamples = 0;
    int64_t cutNotches = 0;  // mix at the depth
    int64_t rampNotches = 0; // mix between the depth and 0.5
    int64_t openNotches = 0; // mix at 0.5

    void count(const std::vector<float>& samples)
    {
        for (float s : samples)
        {
            nanSamples += std::isnan(s) ? 1 : 0;
        }
    }
    void count(const HarmonicNotchBank& bank)
    {
        for (int32_t c = 0; c < bank.getChannelCount(); ++c)
        {
            for (int32_t j = 0; j < bank.getActiveHarmonics(); ++j)
            {
                const AdaptiveNotch& notch = bank.getNotch(c, j);
                const float mix = notch.getMix();
                cutNotches += mix == notch.depth ? 1 : 0;
                openNotches += mix == 0.5f ? 1 : 0;
                rampNotches += mix > notch.depth && mix < 0.5f ? 1 : 0;
            }
        }
    }
    void expectEverythingReached() const
    {
        EXPECT_GT(nanSamples, 0);
        EXPECT_GT(cutNotches, 0);
        EXPECT_GT(rampNotches, 0);
        EXPECT_GT(openNotches, 0);
    }
};

void expectSameSamples(const std::vector<float>& expected, const std::vector<float>& actual,
                       int32_t block, int32_t channel)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_TRUE(sameSample(expected[i], actual[i]))
            << "block " << block << ", channel " << channel << ", sample " << i << ": "
            << expected[i] << " vs " << actual[i];
    }
}

std::vector<NotchPath> vectorPaths()
{
    std::vector<NotchPath> paths;
    for (NotchPath path : {NotchPath::sse2, NotchPath::avx2, NotchPath::avx512})
    {
        if (notchPathAvailable(path))
        {
            paths.push_back(path);
        }
        else
        {
            // Said, so that a run on a CPU without it is not taken for a comparison.
            std::printf("note: this CPU has no %s; that path is not compared here\n",
                        notchPathName(path));
        }
    }
    return paths;
}

// Spare samples after each block, to see that nothing is written past its end.
constexpr int32_t guard = 16;
constexpr float untouched = -1234.5f;

struct Scenario
{
    float sampleRate;
    int32_t channels;
};

const Scenario scenarios[] = {{22050.0f, 1}, {44100.0f, 2}, {48000.0f, 1},
                              {48000.0f, 2}, {96000.0f, 3}, {192000.0f, 2}};

TEST(NotchPathEquivalence, EveryVectorPathMatchesTheReferenceBitForBitOnRandomRuns)
{
    const std::vector<NotchPath> paths = vectorPaths();
    ASSERT_FALSE(paths.empty());
    uint64_t seed = 1;
    for (NotchPath path : paths)
    {
        for (const Scenario& scenario : scenarios)
        {
            SCOPED_TRACE(::testing::Message() << notchPathName(path) << ", " << scenario.sampleRate
                                              << " Hz, " << scenario.channels << " channel(s)");
            Random random(seed++);
            BankUnderTest reference(scenario.channels, scenario.sampleRate);
            BankUnderTest fast(scenario.channels, scenario.sampleRate);
            ASSERT_TRUE(reference.bank.setNotchPath(NotchPath::reference));
            ASSERT_TRUE(fast.bank.setNotchPath(path));
            ParameterChanges<BankUnderTest> changes;
            std::vector<double> phases(static_cast<size_t>(scenario.channels), 0.0);
            int64_t samples = 0;
            Coverage coverage;

            for (int32_t block = 0; block < 300; ++block)
            {
                changes.apply(random, reference, fast, scenario.sampleRate);
                // Now and then the fast bank runs a few blocks on the reference routine, so
                // its states move between the notches and the lanes both ways.
                if (random.chance(4))
                {
                    fast.bank.setNotchPath(fast.bank.getNotchPath() == path ? NotchPath::reference
                                                                            : path);
                }
                const int32_t count = randomBlockSize(random);
                const size_t length = static_cast<size_t>(count > 0 ? count : 0);
                const bool inPlace = random.chance(30);

                std::vector<std::vector<float>> inputs, expected, actual;
                std::vector<float*> referenceIn, referenceOut, fastIn, fastOut;
                for (int32_t c = 0; c < scenario.channels; ++c)
                {
                    std::vector<float> input(length + guard, untouched);
                    fillBlock(random, changes.fundamental, scenario.sampleRate, input.data(),
                              static_cast<int32_t>(length), phases[static_cast<size_t>(c)]);
                    inputs.push_back(input);
                    expected.push_back(inPlace ? input
                                               : std::vector<float>(length + guard, untouched));
                    actual.push_back(expected.back());
                }
                for (int32_t c = 0; c < scenario.channels; ++c)
                {
                    referenceIn.push_back(inPlace ? expected[c].data() : inputs[c].data());
                    referenceOut.push_back(expected[c].data());
                    fastIn.push_back(inPlace ? actual[c].data() : inputs[c].data());
                    fastOut.push_back(actual[c].data());
                }
                reference.bank.process(referenceIn.data(), referenceOut.data(), count);
                fast.bank.process(fastIn.data(), fastOut.data(), count);
                samples += static_cast<int64_t>(length);

                for (int32_t c = 0; c < scenario.channels; ++c)
                {
                    expectSameSamples(expected[c], actual[c], block, c);
                    coverage.count(actual[c]);
                    for (size_t i = length; i < length + guard; ++i)
                    {
                        ASSERT_EQ(actual[c][i], untouched) << "written past the block's end";
                    }
                }
                expectSameNotches(reference.bank, fast.bank, block);
                coverage.count(fast.bank);
                if (::testing::Test::HasFatalFailure())
                {
                    return;
                }
            }
            EXPECT_GT(samples, 60000) << "the run is too short to mean much";
            coverage.expectEverythingReached();
        }
    }
}

// Random input never lands the envelope exactly on a threshold, where `<=` and `<` part ways.
// These two-sample inputs do it for the first notch of a bank at 50 Hz and 48 kHz; at gain
// position 1 the depth (0.0001) lies below the ramp, so all three branches give other mixes.
TEST(NotchPathEquivalence, AnEnvelopeExactlyOnAThresholdTakesTheSameBranchOnEveryPath)
{
    struct Case
    {
        float first, second, envelope;
    };
    const Case cases[] = {{-0x1.39db22p+0f, -0x1.081e26p+10f, 0.00333f},
                          {0x1.fbe77p-3f, 0x1.2a6e32p+13f, 0.03f}};
    for (NotchPath path : vectorPaths())
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << notchPathName(path) << ", " << c.envelope);
            BankUnderTest reference(1, 48000.0f);
            BankUnderTest fast(1, 48000.0f);
            reference.bank.setNotchPath(NotchPath::reference);
            ASSERT_TRUE(fast.bank.setNotchPath(path));
            for (BankUnderTest* side : {&reference, &fast})
            {
                side->setGain(1.0f);
                float samples[2] = {c.first, c.second};
                float* channel[1] = {samples};
                side->bank.process(channel, channel, 2);
            }
            ASSERT_EQ(reference.bank.getNotch(0, 0).getEnvelope(), c.envelope);
            expectSameNotches(reference.bank, fast.bank, 0);
        }
    }
}

// Through the algorithm object: blocks up to 8192 samples against a maximum of 512 (split
// by the object), chunking, the work buffers and the accumulate flag on both paths.
TEST(NotchPathEquivalence, TheAlgorithmObjectGivesTheSameBitsOnBothPathsWithOverlongBlocks)
{
    constexpr int32_t announcedBlock = 512;
    uint64_t seed = 1000;
    for (NotchPath path : vectorPaths())
    {
        SCOPED_TRACE(notchPathName(path));
        Random random(seed++);
        APTarvelloAlgo reference(2, 48000, 2, announcedBlock);
        APTarvelloAlgo fast(2, 48000, 2, announcedBlock);
        ASSERT_TRUE(reference.useNotchPath(NotchPath::reference));
        ASSERT_TRUE(fast.useNotchPath(path));
        ParameterChanges<APTarvelloAlgo> changes;
        double phases[2] = {0.0, 0.0};

        for (int32_t block = 0; block < 80; ++block)
        {
            changes.apply(random, reference, fast, 48000.0f);
            const int32_t count = randomBlockSize(random);
            const size_t length = static_cast<size_t>(count > 0 ? count : 0);
            const int32_t accumulate = random.chance(30) ? 1 : 0;
            std::vector<std::vector<float>> inputs, expected, actual;
            std::vector<float*> in, referenceOut, fastOut;
            for (int32_t c = 0; c < 2; ++c)
            {
                inputs.emplace_back(length + 1);
                fillBlock(random, changes.fundamental, 48000.0f, inputs[c].data(),
                          static_cast<int32_t>(length), phases[c]);
                expected.emplace_back(length + 1, 0.25f);
                actual.push_back(expected.back());
            }
            for (int32_t c = 0; c < 2; ++c)
            {
                in.push_back(inputs[c].data());
                referenceOut.push_back(expected[c].data());
                fastOut.push_back(actual[c].data());
            }
            reference.process(in.data(), referenceOut.data(), count, accumulate);
            fast.process(in.data(), fastOut.data(), count, accumulate);
            for (int32_t c = 0; c < 2; ++c)
            {
                expectSameSamples(expected[c], actual[c], block, c);
            }
            expectSameNotches(reference.getBank(), fast.getBank(), block);
            if (::testing::Test::HasFatalFailure())
            {
                return;
            }
        }
    }
}

} // namespace
