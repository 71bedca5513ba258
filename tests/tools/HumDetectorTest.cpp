/*
 * Checks hum detection from an audio file on disk to the finished estimate. Each case synthesises
 * a signal with known hum, or none, writes it as a WAV file, measures its power spectrum through
 * AudioReader and compares the HumEstimate with the values that went in. The generator's seed is
 * fixed, so the tolerances face the same samples on every run.
 */
#include "CliTestSupport.h"

#include "tools/tarvello/AudioReader.h"
#include "tools/tarvello/HumDetector.h"
#include "tools/tarvello/PowerSpectrum.h"

#include <cmath>

namespace
{
class HumDetectorTest : public TempFolder
{
protected:
    // A test may call this repeatedly: each call overwrites in.wav in the test's own folder, and
    // writeAudio closes the file before the reader opens it.
    HumEstimate detect(const Audio& audio)
    {
        const std::string path = file("in.wav");
        writeAudio(path, audio);
        AudioReader reader(path);
        return HumDetector::detect(PowerSpectrum::measure(reader, Progress::Style::quiet));
    }
};

// Hum under a loud musical tone and noise, at the rates and channel counts files come in.
TEST_F(HumDetectorTest, FindsTheFundamentalToAHundredthOfAHertz)
{
    const struct
    {
        int rate;
        int channels;
        double fundamental;
        int harmonics;
    } cases[] = {
        {48000, 2, 49.8, 16}, {44100, 1, 60.2, 8}, {96000, 2, 49.8, 4},
        {48000, 1, 60.2, 16}, {44100, 2, 50.0, 1}, {48000, 2, 57.37, 6},
    };
    for (const auto& c : cases)
    {
        std::vector<Tone> tones = humTones(c.fundamental, c.harmonics, 0.003);
        // At 0.3 this tone is 100 times the amplitude of a hum harmonic, 40 dB above it.
        tones.push_back({440.0, 0.3});
        tones.push_back({187.0, 0.1});
        const HumEstimate estimate = detect(makeSignal(c.rate, c.channels, 6.0, tones, 1e-4));
        SCOPED_TRACE(testing::Message() << c.fundamental << " Hz at " << c.rate);
        ASSERT_TRUE(estimate.found);
        EXPECT_NEAR(estimate.fundamental, c.fundamental, 0.05);
        // Stricter than the tolerance above: for 57.37 both sides must round to 5737, so 57.38
        // fails here though it is within 0.05.
        EXPECT_EQ(std::round(estimate.fundamental * 100.0), std::round(c.fundamental * 100.0))
            << "reported to 0.01 Hz, not rounded to the mains nominal";
        EXPECT_EQ(estimate.harmonicsAboveFloor, c.harmonics);
        // The expected setting is the smallest of 4, 8 and 16 that covers the count: 1 gives 4, 6
        // gives 8.
        EXPECT_EQ(estimate.recommendedHarmonics, c.harmonics <= 4 ? 4 : c.harmonics <= 8 ? 8 : 16);
    }
}

TEST_F(HumDetectorTest, ReportsLevelsAndAGainThatReachesTheFloor)
{
    // -50 dBFS harmonics over noise whose per-bin floor lies near -100 dBFS.
    const HumEstimate estimate =
        detect(makeSignal(48000, 1, 4.0, humTones(50.0, 3, 0.00316), 1e-4));
    ASSERT_TRUE(estimate.found);
    ASSERT_GE(estimate.harmonics.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(estimate.harmonics[k].levelDb, -50.0, 1.0) << "harmonic " << k + 1;
    EXPECT_FALSE(estimate.harmonics[3].aboveFloor);
    // A cut of about 56 dB (prominence + margin) needs position 1 - 10^(-56/20) = 0.9984.
    EXPECT_GT(estimate.recommendedGainDb, 73.0);
    EXPECT_LE(estimate.recommendedGainDb, 74.0);
}

TEST_F(HumDetectorTest, MusicAndNoiseAloneAreNotHum)
{
    // 1000 Hz is the 20th multiple of 50 Hz, but a lone line there, without the lower harmonics,
    // must not pass for a hum series.
    EXPECT_FALSE(detect(makeSignal(48000, 2, 4.0, {{440.0, 0.3}, {1000.0, 0.1}}, 1e-3)).found);
    EXPECT_FALSE(detect(makeSignal(48000, 1, 2.0, {}, 1e-3)).found);
}

TEST_F(HumDetectorTest, ShortFilesAreAnalysedWhole)
{
    // Shorter than one analysis segment: 0.5 s still resolves the series.
    const HumEstimate estimate = detect(makeSignal(48000, 1, 0.5, humTones(60.2, 8, 0.003), 1e-5));
    ASSERT_TRUE(estimate.found);
    // Half a second gives a raw frequency resolution of about 2 Hz, so this tolerance asks for an
    // estimate much finer than one bin.
    EXPECT_NEAR(estimate.fundamental, 60.2, 0.05);
}
} // namespace
