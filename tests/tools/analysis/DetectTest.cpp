#include "CliTestSupport.h"

#include "tools/tarvello/analysis/HumRecommendation.h"
#include "tools/tarvello/analysis/HumTracker.h"
#include "tools/tarvello/analysis/MemorySource.h"
#include "tools/tarvello/analysis/ProgressReport.h"

#include <algorithm>
#include <cmath>

namespace
{
class DetectTest : public TempFolder
{
protected:
    HumAnalysis detect(const Audio& audio, const SearchRange& range = {})
    {
        MemorySource source(audio.samples, audio.channels, audio.sampleRate);
        NoProgress progress;
        return HumTracker::analyse(source, range, progress);
    }
};

// Hum under a loud musical tone and noise, at the rates and channel counts files come in.
TEST_F(DetectTest, FindsTheFundamentalToAHundredthOfAHertz)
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
        tones.push_back({440.0, 0.3});
        tones.push_back({187.0, 0.1});
        // 57.37 Hz is no mains frequency (a tape at another speed): it needs a range.
        const SearchRange range = std::fabs(c.fundamental - 57.37) < 0.01
                                      ? SearchRange::between(55.0, 60.0)
                                      : SearchRange{};
        const HumAnalysis analysis =
            detect(makeSignal(c.rate, c.channels, 6.0, tones, 1e-4), range);
        SCOPED_TRACE(testing::Message() << c.fundamental << " Hz at " << c.rate);
        ASSERT_TRUE(analysis.track.found);
        EXPECT_NEAR(analysis.meanFundamental, c.fundamental, 0.005);
        EXPECT_EQ(notchSettingsFor(analysis).frequency, std::round(c.fundamental * 100.0) / 100.0)
            << "reported to 0.01 Hz, not rounded to the mains nominal";
        // Every harmonic found is the hum's, and most of them are found in 6 s.
        EXPECT_GE(4 * static_cast<int>(analysis.track.harmonics.size()), 3 * c.harmonics);
        const int highest = subtractHarmonicsFor(analysis);
        EXPECT_LE(highest, c.harmonics);
        EXPECT_EQ(notchSettingsFor(analysis).harmonics, highest <= 4 ? 4 : highest <= 8 ? 8 : 16);
    }
}

TEST_F(DetectTest, ReportsLevelsAndAGainThatReachesTheFloor)
{
    // -50 dBFS harmonics over noise whose per-bin floor lies near -100 dBFS.
    const HumAnalysis analysis =
        detect(makeSignal(48000, 1, 4.0, humTones(50.0, 3, 0.00316), 1e-4));
    ASSERT_TRUE(analysis.track.found);
    ASSERT_EQ(analysis.track.harmonics.size(), 3u);
    for (const HumTrack::Harmonic& harmonic : analysis.track.harmonics)
        EXPECT_NEAR(analysis.levelDb(harmonic), -50.0, 1.0) << "harmonic " << harmonic.number;
    // A cut of about 56 dB (prominence + margin) needs position 1 - 10^(-56/20) = 0.9984.
    EXPECT_GT(notchSettingsFor(analysis).gainDb, 73.0);
    EXPECT_LE(notchSettingsFor(analysis).gainDb, 74.0);
}

TEST_F(DetectTest, MusicAndNoiseAloneAreNotHum)
{
    EXPECT_FALSE(
        detect(makeSignal(48000, 2, 4.0, {{440.0, 0.3}, {1000.0, 0.1}}, 1e-3)).track.found);
    EXPECT_FALSE(detect(makeSignal(48000, 1, 2.0, {}, 1e-3)).track.found);
}

TEST_F(DetectTest, ShortFilesAreAnalysedWhole)
{
    // Shorter than one analysis segment: 0.5 s still resolves the series.
    const HumAnalysis analysis = detect(makeSignal(48000, 1, 0.5, humTones(60.2, 8, 0.003), 1e-5));
    ASSERT_TRUE(analysis.track.found);
    EXPECT_NEAR(analysis.meanFundamental, 60.2, 0.05);
}
} // namespace

#include "ProgramSignals.h"

namespace
{
Audio monoOf(const std::vector<double>& program, const std::vector<double>& hum)
{
    Audio audio{1, 48000, {}};
    for (std::size_t i = 0; i < program.size(); ++i)
        audio.samples.push_back(static_cast<float>(program[i] + (hum.empty() ? 0.0 : hum[i])));
    return audio;
}

// Bass notes that sit near the mains frequencies (G1 at 49.0 Hz, B1 at 61.7 Hz, A1 at 55 Hz,
// chords built on them) are not hum; steady hum under the same music, or under speech, is
// found to 0.02 Hz, from 12 to 24 harmonics, with the harmonics it has counted.
TEST_F(DetectTest, HoldsOnMusicAndSpeech)
{
    const std::vector<double> bass = {49.0, 61.74, 55.0, 73.42, 41.2};
    const double seconds = 12.0;
    const struct
    {
        bool speech;
        unsigned seed;
        double fundamental; // 0: no hum
        int harmonics;
        double levelDb;
        int counted; // at least this many harmonics found (in speech's pauses: all of them)
    } cases[] = {
        {false, 1, 0.0, 0, 0.0, 0},      {false, 2, 0.0, 0, 0.0, 0},
        {false, 3, 0.0, 0, 0.0, 0},      {false, 4, 0.0, 0, 0.0, 0},
        {false, 1, 49.93, 12, -40.0, 4}, {false, 2, 59.87, 24, -40.0, 6},
        {false, 3, 49.96, 16, -35.0, 6}, {false, 4, 59.82, 12, -40.0, 6},
        {true, 1, 49.93, 12, -45.0, 12}, {true, 2, 59.84, 24, -40.0, 16},
        {true, 3, 49.97, 12, -30.0, 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.speech ? "speech" : "music") << ", seed " << c.seed
                                        << ", hum " << c.fundamental << " Hz");
        const std::vector<double> program = c.speech
                                                ? speechLike(48000, seconds, -20.0, c.seed)
                                                : musicLike(48000, seconds, -18.0, bass, c.seed);
        const HumAnalysis analysis =
            detect(monoOf(program, c.fundamental > 0.0 ? humSeries(48000, seconds, c.fundamental,
                                                                   c.harmonics, c.levelDb)
                                                       : std::vector<double>{}));
        if (c.fundamental == 0.0)
        {
            EXPECT_FALSE(analysis.track.found) << analysis.meanFundamental << " Hz";
            continue;
        }
        ASSERT_TRUE(analysis.track.found);
        EXPECT_NEAR(analysis.meanFundamental, c.fundamental, 0.02);
        EXPECT_GE(static_cast<int>(analysis.track.harmonics.size()), c.counted);
        // Held chords may sit on a higher multiple long enough to count with the hum; speech
        // never does.
        for (const HumTrack::Harmonic& harmonic : analysis.track.harmonics)
            EXPECT_TRUE(harmonic.number <= c.harmonics || !c.speech)
                << "a harmonic the hum does not have: " << harmonic.number;
    }
}

// The command says so when it finds no hum, and searches where it is told to.
TEST_F(DetectTest, DetectSaysWhenThereIsNoHumAndTakesARange)
{
    writeAudio(file("music.wav"),
               monoOf(musicLike(48000, 12.0, -18.0, {49.0, 61.74, 55.0}, 2), {}));
    const RunResult music = runTarvello({"detect", file("music.wav"), "-q"});
    EXPECT_EQ(music.status, 1);
    EXPECT_NE(
        music.err.find("no mains hum found in " + file("music.wav") + " within 1 % of 50 or 60 Hz"),
        std::string::npos)
        << music.err;

    // Hum at 42 Hz (a slow tape) is outside the usual search, inside a given one.
    writeAudio(file("slow.wav"), makeSignal(48000, 1, 6.0, humTones(42.0, 8, 0.003), 1e-4));
    EXPECT_EQ(runTarvello({"detect", file("slow.wav"), "-q"}).status, 1);
    const RunResult ranged = runTarvello({"detect", file("slow.wav"), "-q", "--range", "40-45"});
    ASSERT_EQ(ranged.status, 0) << ranged.err;
    EXPECT_NE(ranged.out.find("Hum fundamental: 42.00 Hz"), std::string::npos) << ranged.out;
    for (const char* wrong : {"45", "65-45", "30-50", "50-50.5"})
    {
        const RunResult refused = runTarvello({"detect", file("slow.wav"), "--range", wrong});
        EXPECT_EQ(refused.status, 2) << wrong;
        EXPECT_NE(refused.err.find("is not a search range"), std::string::npos) << refused.err;
    }
}
// A drum machine repeats the same kick on a tempo grid: steady lines at every multiple of the
// beat rate, so 46 or 48 Hz (a multiple of the 2 Hz of 120 bpm) carries a steady series too.
TEST_F(DetectTest, AKickOnATempoGridIsNotHum)
{
    constexpr int rate = 48000;
    for (const double bpm : {120.0, 90.0})
    {
        Audio beat{1, rate, std::vector<float>(6 * rate, 0.0f)};
        const auto beatFrames = static_cast<std::size_t>(std::lround(60.0 / bpm * rate));
        const std::size_t kickFrames = rate * 3 / 10;
        for (std::size_t start = 0; start + kickFrames <= beat.samples.size(); start += beatFrames)
            for (std::size_t n = 0; n < kickFrames; ++n)
            {
                const double t = static_cast<double>(n) / rate;
                // A sine falling from 105 to 45 Hz, the same every time.
                beat.samples[start + n] += static_cast<float>(
                    0.3 * std::sin(2.0 * M_PI * (45.0 * t + 2.0 * (1.0 - std::exp(-30.0 * t)))) *
                    std::exp(-12.0 * t));
            }
        writeAudio(file("beat.wav"), beat);
        const RunResult result = runTarvello({"detect", file("beat.wav"), "-q"});
        EXPECT_EQ(result.status, 1) << bpm << " bpm: " << result.out;
        EXPECT_NE(result.err.find("no mains hum found"), std::string::npos) << result.err;
    }
}
} // namespace
