#include "HumSignals.h"

#include "tests/tools/ProgramSignals.h"
#include "tools/tarvello/analysis/HumTracker.h"
#include "tools/tarvello/analysis/MemorySource.h"
#include "tools/tarvello/analysis/ProgressReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

namespace
{
using Programme = std::function<std::vector<double>(int rate, double seconds, int channel)>;

struct TrackCase
{
    const char* name;
    int rate;
    int channels;
    double seconds;
    Programme programme;
    std::optional<HumShape> hum; // none: there is no hum, and none may be found
    int harmonicsAtLeast = 1;    // found with hum
    double steadyTone = 0.0;     // a tone that must be named as not hum
    double pointError = 0.04;    // Hz the track may stray from the hum at a point
};

Programme speechWithRoomTone(double speechDb = -20.0, double roomDb = -62.0, unsigned seed = 1)
{
    return [=](int rate, double seconds, int channel)
    {
        return mixed(speechLike(rate, seconds, speechDb, seed + channel),
                     roomTone(rate, seconds, roomDb, 10 + channel));
    };
}

Programme roomOnly(double roomDb)
{
    return [=](int rate, double seconds, int channel)
    { return roomTone(rate, seconds, roomDb, 10 + channel); };
}

// `signal` moved `from` seconds into the file.
std::vector<double> delayed(int rate, double from, std::vector<double> signal)
{
    signal.insert(signal.begin(), static_cast<std::size_t>(from * rate), 0.0);
    return signal;
}

std::vector<double> exactRepeat(const std::vector<double>& bar, std::size_t length)
{
    std::vector<double> out(length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = bar[i % bar.size()];
    return out;
}

HumShape hum(double fundamental, int harmonics, double levelDb)
{
    HumShape shape;
    shape.fundamental = fundamental;
    shape.harmonics = harmonics;
    shape.levelDb = levelDb;
    return shape;
}

HumShape with(HumShape shape, const std::function<void(HumShape&)>& change)
{
    change(shape);
    return shape;
}

HumAnalysis analyse(const TrackCase& c)
{
    std::vector<std::vector<double>> channels;
    for (int ch = 0; ch < c.channels; ++ch)
    {
        std::vector<double> x = c.programme(c.rate, c.seconds, ch);
        if (c.hum)
            x = mixed(std::move(x), humSignal(c.rate, c.seconds, *c.hum, ch));
        channels.push_back(std::move(x));
    }
    MemorySource source(interleaved(channels), c.channels, c.rate);
    NoProgress progress;
    return HumTracker::analyse(source, SearchRange::mainsWindows(), progress);
}

void PrintTo(const TrackCase& c, std::ostream* out)
{
    *out << c.name;
}

class HumTrackerCases : public testing::TestWithParam<TrackCase>
{
};

TEST_P(HumTrackerCases, FindsTheHumAndOnlyTheHum)
{
    const TrackCase& c = GetParam();
    const HumAnalysis analysis = analyse(c);
    const HumTrack& track = analysis.track;
    if (c.steadyTone > 0.0)
    {
        EXPECT_NEAR(analysis.steadyTone, c.steadyTone, 0.1) << "the steady tone";
    }
    if (!c.hum)
    {
        EXPECT_FALSE(track.found) << "hum claimed at " << analysis.meanFundamental << " Hz with "
                                  << track.harmonics.size() << " harmonics";
        return;
    }
    ASSERT_TRUE(track.found);
    const HumShape& shape = *c.hum;
    // The track follows the hum where it is, to a few hundredths of a hertz.
    double sum = 0.0;
    std::size_t count = 0;
    std::size_t wrongPresence = 0;
    std::size_t inside = 0;
    for (std::size_t p = 0; p < track.points(); ++p)
    {
        const double t = static_cast<double>(p) * track.hopSeconds;
        // A point's window reaches 2 s either side: near the hum's ends either answer is right.
        const bool hasHum = t >= shape.from + 2.0 && t <= std::min(shape.to, c.seconds) - 2.0;
        const bool lacksHum = t <= shape.from - 2.0 || t >= shape.to + 2.0;
        inside += hasHum;
        if ((hasHum && !track.present[p]) || (lacksHum && track.present[p]))
            ++wrongPresence;
        if (track.present[p] && hasHum)
        {
            EXPECT_NEAR(track.fundamental[p], humFundamentalAt(shape, t), c.pointError)
                << "at " << t << " s";
            sum += track.fundamental[p];
            ++count;
        }
    }
    EXPECT_LE(static_cast<double>(wrongPresence), 0.1 * static_cast<double>(inside))
        << "points where the presence is wrong";
    ASSERT_GT(count, 0u);
    double truth = 0.0;
    for (std::size_t p = 0; p < track.points(); ++p)
        if (track.present[p] && static_cast<double>(p) >= shape.from + 2.0 &&
            static_cast<double>(p) <= std::min(shape.to, c.seconds) - 2.0)
            truth += humFundamentalAt(shape, static_cast<double>(p) * track.hopSeconds);
    EXPECT_NEAR(sum / static_cast<double>(count), truth / static_cast<double>(count), 0.02);
    EXPECT_GE(static_cast<int>(track.harmonics.size()), c.harmonicsAtLeast);
    for (const HumTrack::Harmonic& harmonic : track.harmonics)
        EXPECT_LE(harmonic.number, shape.harmonics) << "a harmonic the hum does not have";
}

const TrackCase cases[] = {
    {"SpeechOverHumAtMinus70", 48000, 1, 40.0, speechWithRoomTone(), hum(49.93, 8, -70.0), 2},
    {"SpeechOverHumAtMinus60Stereo", 44100, 2, 30.0, speechWithRoomTone(-20.0, -62.0, 3),
     with(hum(59.94, 12, -60.0), [](HumShape& h) { h.channelPhase = 2.0; }), 3},
    {"HumForAThirdOfTheFile", 48000, 1, 60.0, roomOnly(-62.0),
     with(hum(59.97, 8, -45.0),
          [](HumShape& h)
          {
              h.from = 20.0;
              h.to = 40.0;
          }),
     4},
    {"SineDriftUnderSpeech", 48000, 1, 60.0, speechWithRoomTone(-20.0, -62.0, 2),
     with(hum(50.0, 8, -45.0), [](HumShape& h) { h.sineDriftHz = 0.1; }), 3},
    {"RandomWalkUnderSpeech", 48000, 1, 60.0, speechWithRoomTone(-20.0, -62.0, 4),
     with(hum(60.0, 8, -45.0), [](HumShape& h) { h.walkHz = 0.1; }), 3},
    {"LevelStepUp12Db", 48000, 1, 40.0, speechWithRoomTone(-20.0, -62.0, 5),
     with(hum(49.96, 8, -55.0),
          [](HumShape& h)
          {
              h.stepDb = 12.0;
              h.stepFrom = 15.0;
              h.stepTo = 25.0;
          }),
     3},
    {"BuzzToFortyHarmonics", 48000, 1, 20.0, roomOnly(-70.0),
     with(hum(60.02, 40, -30.0), [](HumShape& h) { h.oddOnly = false; }), 40},
    {"OddBuzzAt96kStereo", 96000, 2, 20.0, roomOnly(-70.0),
     with(hum(50.03, 39, -35.0),
          [](HumShape& h)
          {
              h.oddOnly = true;
              h.channelPhase = 1.3;
          }),
     20},
    {"HumUnderADrone", 48000, 1, 30.0,
     [](int rate, double seconds, int)
     { return mixed(drone(rate, seconds, 61.2, -25.0), roomTone(rate, seconds, -65.0, 3)); },
     hum(60.0, 8, -40.0), 3, 61.2},
    {"HumUnderDrums", 48000, 1, 30.0,
     [](int rate, double seconds, int)
     { return mixed(drums(rate, seconds, 120.0, -20.0), roomTone(rate, seconds, -70.0, 3)); },
     hum(49.9, 8, -50.0), 2},
    // The pedal note's partials beside the hum's lines pull their frequencies.
    {"HumUnderAPedalNote", 48000, 1, 30.0,
     [](int rate, double seconds, int)
     { return mixed(organNote(rate, seconds, 65.41, -20.0), roomTone(rate, seconds, -65.0, 3)); },
     hum(50.04, 8, -50.0), 4},
    // The loud note's partials lie on every seventh multiple of 49.93 Hz, a comb of their own
    // that outscores the quiet hum's four lines.
    {"HumUnderALoudNoteOnAMultiple", 48000, 2, 30.0,
     [](int rate, double seconds, int channel)
     {
         return mixed(organNote(rate, seconds, 349.5, -14.0),
                      roomTone(rate, seconds, -70.0, 3 + static_cast<unsigned>(channel)));
     },
     with(hum(50.0, 4, -62.0), [](HumShape& h) { h.channelPhase = 0.7; }), 4},
    {"SustainedPedalNoteOn55Hz", 48000, 1, 30.0,
     [](int rate, double seconds, int)
     { return mixed(organNote(rate, seconds, 55.0, -20.0), roomTone(rate, seconds, -65.0, 3)); },
     std::nullopt, 0, 55.0},
    {"BassLineWithDrumsAt44k", 44100, 1, 30.0,
     [](int rate, double seconds, int)
     { return mixed(bassLine(rate, seconds, -20.0, 1), drums(rate, seconds, 100.0, -22.0)); },
     std::nullopt},
    {"BassLineWithDrumsAt48k", 48000, 2, 30.0,
     [](int rate, double seconds, int channel)
     {
         return mixed(bassLine(rate, seconds, -20.0, 2 + static_cast<unsigned>(channel)),
                      drums(rate, seconds, 96.0, -22.0));
     },
     std::nullopt},
    {"ADroneAt61Hz", 48000, 1, 30.0,
     [](int rate, double seconds, int)
     { return mixed(drone(rate, seconds, 61.2, -25.0), roomTone(rate, seconds, -65.0, 3)); },
     std::nullopt, 0, 61.2},
    {"DrumsOnATempoGrid", 48000, 1, 30.0,
     [](int rate, double seconds, int) { return drums(rate, seconds, 120.0, -18.0); },
     std::nullopt},
    {"AnExactLoop", 48000, 1, 30.0,
     [](int rate, double seconds, int) { return exactLoop(rate, seconds, 2.0, -18.0, 3); },
     std::nullopt},
    // Two seconds of bass and music repeated: lines on a half-hertz grid, one of them on the
    // search window's edge and another near twice it.
    {"ABassLoopRepeated", 48000, 1, 30.0,
     [](int rate, double seconds, int)
     {
         const std::vector<double> bar =
             mixed(bassLine(rate, 2.0, -20.0, 1), exactLoop(rate, 2.0, 2.0, -24.0, 11));
         return exactRepeat(bar, static_cast<std::size_t>(seconds * rate));
     },
     std::nullopt},
    // Loud music without a pause: the hum shows only in sums over many windows.
    {"ContinuousMusicOverHum40DbBelow", 48000, 1, 30.0,
     [](int rate, double seconds, int) {
         return musicLike(rate, seconds, -18.0, {49.0, 61.74, 73.42, 55.0}, 33);
     },
     hum(49.95, 8, -58.0), 2},
    {"ContinuousMusicOver60HzHum", 48000, 1, 30.0,
     [](int rate, double seconds, int) {
         return musicLike(rate, seconds, -18.0, {82.41, 61.74, 98.0, 55.0}, 53);
     },
     hum(59.94, 8, -58.0), 2},
    // Drifting hum under music without a pause: sums that follow a slope keep its phase. Their
    // straight lines cut the bends of a sine drift, so a point may lie further off.
    {"SineDriftUnderContinuousMusic", 48000, 1, 30.0,
     [](int rate, double seconds, int) {
         return musicLike(rate, seconds, -18.0, {49.0, 61.74, 73.42, 55.0}, 45);
     },
     with(hum(50.01, 8, -52.0), [](HumShape& h) { h.sineDriftHz = 0.1; }), 2, 0.0, 0.07},
    {"RandomWalkUnderContinuousMusic", 48000, 1, 30.0,
     [](int rate, double seconds, int) {
         return musicLike(rate, seconds, -18.0, {82.41, 61.74, 98.0, 55.0}, 48);
     },
     with(hum(59.97, 8, -48.0),
          [](HumShape& h)
          {
              h.walkHz = 0.1;
              h.seed = 48;
          }),
     1},
    {"ContinuousMusicWithAVibratoNoteOn100Hz", 48000, 1, 30.0,
     [](int rate, double seconds, int)
     {
         return mixed(musicLike(rate, seconds, -18.0, {49.0, 61.74, 73.42, 55.0}, 59),
                      vibratoNote(rate, seconds, 100.0, 8.0, 3.0, -22.0));
     },
     std::nullopt},
    // A note on a mains harmonic for a few seconds keeps its phase as hum would, in one
    // stretch of the file only.
    {"ContinuousMusicWithANoteHeldOn60Hz", 48000, 1, 30.0,
     [](int rate, double seconds, int)
     {
         return mixed(musicLike(rate, seconds, -18.0, {49.0, 61.74, 73.42, 55.0}, 60),
                      delayed(rate, 10.0, organNote(rate, 3.0, 60.0, -24.0)));
     },
     std::nullopt},
    {"ContinuousMusicWithoutHum", 48000, 1, 30.0,
     [](int rate, double seconds, int) {
         return musicLike(rate, seconds, -18.0, {82.41, 61.74, 98.0, 55.0}, 101);
     },
     std::nullopt},
    {"MusicAlone", 48000, 1, 30.0,
     [](int rate, double seconds, int)
     { return musicLike(rate, seconds, -18.0, {49.0, 61.74, 55.0, 73.42, 41.2}, 2); },
     std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Generated, HumTrackerCases, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<TrackCase>& info)
                         { return std::string(info.param.name); });
} // namespace

// Where the hum drifts, the track's points follow it to a few thousandths of a hertz: windows of
// seconds alone average the moving frequency and lag it by hundredths where the drift turns.
TEST(HumTrackerDrift, FollowsASineDriftClosely)
{
    constexpr int rate = 48000;
    constexpr double seconds = 30.0;
    const HumShape shape = with(hum(50.0, 8, -45.0),
                                [](HumShape& h)
                                {
                                    h.sineDriftHz = 0.1;
                                    h.driftPeriod = 15.0;
                                });
    const TrackCase c{"", rate, 1, seconds, speechWithRoomTone(-20.0, -62.0, 2), shape};
    const HumTrack track = analyse(c).track;
    ASSERT_TRUE(track.found);
    double worst = 0.0;
    for (std::size_t p = 2; p + 2 < track.points(); ++p)
    {
        const double t = static_cast<double>(p) * track.hopSeconds;
        worst = std::max(worst, std::fabs(track.fundamental[p] - humFundamentalAt(shape, t)));
    }
    std::printf("[ figures  ] furthest point from the drifting fundamental: %.4f Hz\n", worst);
    EXPECT_LT(worst, 0.005);
}

// A clean steady hum lies anywhere between the frequency bins of the windows: the track must
// not lean towards the nearest bin, nor let a noise peak near a high multiple place it.
TEST(HumTrackerSteadyHum, TrackIsExactWhereverTheHumFallsBetweenBins)
{
    const double fundamentals[] = {49.9,   49.937, 49.968, 50.0, 50.021, 50.054, 50.083,
                                   59.904, 59.94,  59.977, 60.0, 60.038, 60.071, 60.1};
    for (const int rate : {44100, 48000})
        for (const double fundamental : fundamentals)
        {
            const TrackCase c{"", rate, 1, 20.0, roomOnly(-62.0), hum(fundamental, 4, -60.0)};
            const HumAnalysis analysis = analyse(c);
            ASSERT_TRUE(analysis.track.found) << fundamental << " Hz at " << rate;
            EXPECT_NEAR(analysis.meanFundamental, fundamental, 0.001) << "at " << rate;
            // Each point's window has a few seconds of noise; those cut off by the file's
            // ends have half of it.
            for (std::size_t p = 0; p < analysis.track.points(); ++p)
            {
                const bool edge = p < 2 || p + 2 >= analysis.track.points();
                EXPECT_NEAR(analysis.track.fundamental[p], fundamental, edge ? 0.008 : 0.003)
                    << "at " << p << " s, " << rate;
            }
        }
}

// Under a voice the lines of a steady hum are pulled a little this way and that; a track that
// followed them would turn a subtraction's phase by as much. It holds one fundamental.
TEST(HumTrackerSteadyHum, HoldsOneFundamentalUnderAVoice)
{
    for (const double fundamental : {49.968, 60.038})
    {
        const TrackCase c{
            "", 48000, 2, 30.0, speechWithRoomTone(-20.0, -62.0, 5), hum(fundamental, 6, -50.0)};
        const HumAnalysis analysis = analyse(c);
        ASSERT_TRUE(analysis.track.found) << fundamental << " Hz";
        const auto [lowest, highest] = std::minmax_element(analysis.track.fundamental.begin(),
                                                           analysis.track.fundamental.end());
        EXPECT_EQ(*lowest, *highest) << fundamental << " Hz";
        EXPECT_NEAR(analysis.meanFundamental, fundamental, 0.001);
    }
}
