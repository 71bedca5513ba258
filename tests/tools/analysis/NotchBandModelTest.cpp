#include "dsp/AdaptiveNotch.h"
#include "dsp/HarmonicNotchBank.h"
#include "tools/tarvello/analysis/MemorySource.h"
#include "tools/tarvello/analysis/NotchBandLevels.h"
#include "tools/tarvello/analysis/ProgressReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// The analysis models the plug-in's notch bands (where they lie, how wide they are, the
// envelope their mix follows and the level at which they cut fully) to choose the
// sensitivity. The model is held against the notch bank itself on the same input.
namespace
{
constexpr int rate = 48000;
constexpr double fundamental = 50.0;
constexpr int harmonics = 16;
constexpr int step = 32; // the model samples the envelope at every 32nd sample

struct Tone
{
    double frequency;
    double amplitude;
};

std::vector<float> tones(const std::vector<Tone>& parts, double seconds)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        double x = 0.0;
        for (const Tone& tone : parts)
            x += tone.amplitude *
                 std::sin(2.0 * std::numbers::pi * tone.frequency * static_cast<double>(i) / rate);
        samples[i] = static_cast<float>(x);
    }
    return samples;
}

// Every 32nd envelope of `notch` over `input`, as the model samples it (after the first
// sample of each step).
std::vector<double> sampledEnvelope(AdaptiveNotch& notch, std::vector<float> input)
{
    std::vector<double> envelope;
    for (std::size_t at = 0; at + step <= input.size(); at += step)
    {
        notch.process(&input[at], &input[at], 1);
        envelope.push_back(notch.getEnvelope());
        notch.process(&input[at + 1], &input[at + 1], step - 1);
    }
    return envelope;
}

// Each harmonic's notch alone on the input, tuned as the bank tunes it: [harmonic][sample].
std::vector<std::vector<double>> notchEnvelopes(const std::vector<float>& input)
{
    std::vector<std::vector<double>> envelopes;
    for (int j = 1; j <= harmonics; ++j)
    {
        AdaptiveNotch notch(static_cast<float>(j) * static_cast<float>(fundamental),
                            static_cast<float>(rate),
                            static_cast<float>(HarmonicNotchBank::bandwidthOfHarmonic(j)));
        envelopes.push_back(sampledEnvelope(notch, input));
    }
    return envelopes;
}

// The bank's notches as the plug-in runs them, in series, lowest harmonic first.
std::vector<std::vector<double>> bankEnvelopes(const std::vector<float>& input)
{
    HarmonicNotchBank bank(1, harmonics, static_cast<float>(rate));
    bank.setFundamental(static_cast<float>(fundamental));
    bank.setHarmonicCount(2.0f);
    bank.applyBandwidths();
    std::vector<float> block(input);
    std::vector<std::vector<double>> envelopes(harmonics);
    for (std::size_t at = 0; at + step <= block.size(); at += step)
    {
        float* first[] = {&block[at]};
        bank.process(first, first, 1);
        for (int j = 0; j < harmonics; ++j)
            envelopes[static_cast<std::size_t>(j)].push_back(bank.getNotch(0, j).getEnvelope());
        float* rest[] = {&block[at + 1]};
        bank.process(rest, rest, step - 1);
    }
    return envelopes;
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

double db(double value)
{
    return 20.0 * std::log10(value);
}

NotchBandLevels modelled(const std::vector<float>& input)
{
    MemorySource source(input, 1, rate);
    NoProgress progress;
    return NotchBandLevels::measure(source, fundamental, harmonics, progress);
}

// Hum on harmonics 1, 5 and 12, a tone between harmonics 3 and 4 (which only the band
// widths place), and one on the edge of harmonic 9's band.
std::vector<float> mixture()
{
    return tones({{50.0, 0.02},
                  {250.0, 0.004},
                  {600.0, 0.05},
                  {175.0, 0.1},
                  {450.0 + 0.5 * HarmonicNotchBank::bandwidthOfHarmonic(9), 0.03}},
                 3.0);
}

// Every band's envelope in the model has the distribution of its notch's envelope on the same
// input, at the quiet end, the middle and the loud end: the same band, width and detector.
TEST(NotchBandModel, EveryBandsEnvelopeIsItsNotchs)
{
    const std::vector<float> input = mixture();
    const NotchBandLevels model = modelled(input);
    const auto notches = notchEnvelopes(input);
    ASSERT_EQ(model.harmonics(), harmonics);
    for (int j = 1; j <= harmonics; ++j)
        for (const double fraction : {0.25, 0.5, 0.95})
        {
            const double expected =
                db(percentile(notches[static_cast<std::size_t>(j - 1)], fraction));
            // The model keeps 0.1 dB slots and gives a slot's upper edge.
            EXPECT_NEAR(db(model.envelopeAt(j, fraction)), expected + 0.05, 0.1)
                << "harmonic " << j << ", " << fraction * 100 << " % of the time";
        }
}

// In the bank each notch hears what the lower ones let through, so its band is never louder
// than the model says (the sensitivity the model picks keeps it at full depth), and the first
// notch, which hears the input, is the model's band.
TEST(NotchBandModel, TheBanksBandsAreNoLouderThanTheModelSays)
{
    const std::vector<float> input = mixture();
    const NotchBandLevels model = modelled(input);
    const auto bank = bankEnvelopes(input);
    for (int j = 1; j <= harmonics; ++j)
        for (const double fraction : {0.25, 0.5, 0.95})
        {
            const double inBank = db(percentile(bank[static_cast<std::size_t>(j - 1)], fraction));
            const double modelled = db(model.envelopeAt(j, fraction));
            EXPECT_LE(inBank, modelled + 0.05)
                << "harmonic " << j << ", " << fraction * 100 << " % of the time";
            if (j == 1)
            {
                EXPECT_NEAR(inBank, modelled - 0.05, 0.1);
            }
        }
}

// The model's full-depth level is where the notch itself stops cutting fully at its deepest
// setting (the one the sensitivity is chosen for): at or below it the mix sits at the depth,
// above it the notch begins to open.
TEST(NotchBandModel, FullDepthLevelIsWhereTheNotchOpens)
{
    // A tone on the fundamental whose envelope rises through the full-depth level.
    std::vector<float> input = tones({{fundamental, 1.0}}, 1.0);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] *= static_cast<float>(0.012 * static_cast<double>(i) / input.size());
    AdaptiveNotch notch(static_cast<float>(fundamental), static_cast<float>(rate),
                        static_cast<float>(HarmonicNotchBank::bandwidthOfHarmonic(1)));
    notch.depth = 0.0001f; // the bank's deepest
    notch.reset();
    int cutting = 0;
    int opening = 0;
    for (float& sample : input)
    {
        notch.process(&sample, &sample, 1);
        if (notch.getEnvelope() <= NotchBandLevels::fullDepthEnvelope)
        {
            EXPECT_EQ(notch.getMix(), notch.depth) << "envelope " << notch.getEnvelope();
            ++cutting;
        }
        else
        {
            EXPECT_GT(notch.getMix(), notch.depth) << "envelope " << notch.getEnvelope();
            ++opening;
        }
        if (HasFailure())
            return;
    }
    EXPECT_GT(cutting, rate / 10);
    EXPECT_GT(opening, rate / 10);
}
} // namespace
