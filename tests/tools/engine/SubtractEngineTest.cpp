#include "EngineRun.h"
#include "HumCases.h"

#include "../ProgramSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <utility>

// The engine fed a hum known exactly under generated programme, with the track that describes
// the hum, through the polarity trick: half the difference of the runs over programme + hum
// and programme - hum is the hum that got through, half the sum what became of the programme.
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

enum class Programme
{
    speech,
    music,
    drums,
};

struct DepthCase
{
    std::string name;
    int rate;
    int channels;
    HumShape hum;
    Programme programme = Programme::speech;
    double minimumRemovedDb = 60.0;
    double programmeDb = -20.0;
    double seconds = 20.0;
    // What the analysis gets wrong in the track, where it does: a fundamental a little off,
    // or points a second apart that find the hum late.
    std::function<void(HumTrack&)> trackError = nullptr;
    // The track as the analysis finds it in programme + hum (points a second apart, a
    // drifting fundamental smoothed), instead of the hum's own.
    bool analysedTrack = false;
};

void PrintTo(const DepthCase& test, std::ostream* out)
{
    *out << test.name;
}

Planar programmeFor(const DepthCase& test)
{
    Planar out;
    for (int c = 0; c < test.channels; ++c)
        switch (test.programme)
        {
        case Programme::speech:
            out.push_back(speechLike(test.rate, test.seconds, test.programmeDb, 11u + c));
            break;
        case Programme::music:
            out.push_back(musicLike(test.rate, test.seconds, test.programmeDb,
                                    {41.2, 55.0, 61.7, 73.4}, 17u + c));
            break;
        case Programme::drums:
            out.push_back(drumHits(test.rate, test.seconds, test.programmeDb, 23u + c));
            break;
        }
    return out;
}

HumShape comb(double fundamental, int harmonics, double levelDb)
{
    HumShape shape;
    shape.fundamental = fundamental;
    shape.harmonics = harmonics;
    shape.levelDb = levelDb;
    return shape;
}

template <typename Change> HumShape with(HumShape shape, Change change)
{
    change(shape);
    return shape;
}

// The track's fundamental `hz` off the hum's.
std::function<void(HumTrack&)> offBy(double hz)
{
    return [hz](HumTrack& track)
    {
        for (double& f : track.fundamental)
            f += hz;
    };
}

std::vector<DepthCase> depthCases()
{
    const HumShape ground = comb(50.0, 8, -40.0);
    const auto partOfTheFile = [](HumShape& s)
    { s.gain = [](double t) { return t > 6.0 && t < 14.0 ? 1.0 : 0.0; }; };
    return {
        {"GroundLoop", 48000, 1, ground},
        {"Buzz40Harmonics", 48000, 1, comb(60.0, 40, -30.0)},
        {"QuietHumUnderMusic", 48000, 1, comb(59.94, 12, -60.0), Programme::music},
        // Kicks sweeping through the fundamental, the first soon after the file starts: the
        // ends as deep as the rest.
        {"GroundLoopUnderDrumHits", 48000, 1, ground, Programme::drums, 90.0, -16.0},
        {"Transformer", 48000, 1,
         with(comb(50.0, 12, -35.0),
              [](HumShape& s) { s.beside = [](int k) { return k % 2 ? 0.04 : -0.03; }; }),
         Programme::speech, 50.0, -30.0},
        // Its lines beside harmonics that also turn with a track 20 mHz high: the higher ones
        // turn by more than the long fits tell apart.
        {"TransformerTrackOff", 48000, 1,
         with(comb(50.0, 12, -35.0),
              [](HumShape& s) { s.beside = [](int k) { return k % 2 ? 0.04 : -0.03; }; }),
         Programme::speech, 50.0, -30.0, 20.0, offBy(0.02)},
        // 0.3 mHz: about as far off as the analysis' track comes under speech; at the 40th
        // harmonic it turns the hum by a twentieth of a cycle over a long window.
        {"Buzz40HarmonicsTrackOff", 48000, 1, comb(60.0, 40, -30.0), Programme::speech, 70.0, -20.0,
         20.0, offBy(3e-4)},
        // A steady comb under a track a constant 10-30 mHz off either way, as the analysis
        // gives it on steady hum: the refinement measures the offset from the lines.
        {"GroundLoopTrack10mHzLow", 48000, 1, ground, Programme::speech, 90.0, -20.0, 20.0,
         offBy(-0.01)},
        {"GroundLoopTrack20mHzHigh", 48000, 1, ground, Programme::speech, 90.0, -20.0, 20.0,
         offBy(0.02)},
        {"GroundLoopTrack30mHzLow", 48000, 1, ground, Programme::speech, 90.0, -20.0, 20.0,
         offBy(-0.03)},
        {"GroundLoopTrack30mHzHighMusic", 48000, 1, ground, Programme::music, 90.0, -20.0, 20.0,
         offBy(0.03)},
        {"SineDrift", 48000, 1,
         with(comb(50.0, 16, -40.0), [](HumShape& s)
              { s.drift = [](double t) { return 0.1 * std::sin(twoPi * t / 15.0); }; }),
         Programme::speech, 40.0},
        {"RandomWalkDrift", 48000, 1,
         with(comb(60.0, 16, -40.0), [](HumShape& s) { s.drift = randomWalk(0.1, 3u); }),
         Programme::speech, 40.0},
        {"SineDriftAnalysedTrack", 48000, 1,
         with(comb(50.0, 16, -40.0), [](HumShape& s)
              { s.drift = [](double t) { return 0.1 * std::sin(twoPi * t / 15.0); }; }),
         Programme::speech, 40.0, -20.0, 30.0, nullptr, true},
        {"RandomWalkDriftAnalysedTrack", 48000, 1,
         with(comb(60.0, 16, -40.0), [](HumShape& s) { s.drift = randomWalk(0.1, 3u); }),
         Programme::speech, 40.0, -20.0, 30.0, nullptr, true},
        // Each channel's hum with its own phase: the analysis measures the channels apart.
        {"StereoDriftAnalysedTrack", 48000, 2,
         with(comb(50.0, 12, -40.0),
              [](HumShape& s)
              {
                  s.drift = randomWalk(0.1, 7u);
                  s.channelPhase = 1.3;
              }),
         Programme::speech, 40.0, -20.0, 30.0, nullptr, true},
        {"Step12Db", 48000, 1,
         with(ground, [](HumShape& s) { s.gain = [](double t) { return t < 10.0 ? 1.0 : 4.0; }; }),
         Programme::speech, 35.0, -30.0},
        {"Fades", 48000, 1,
         with(ground,
              [](HumShape& s)
              {
                  s.gain = [](double t)
                  {
                      const double db =
                          t < 4.0 ? -40.0 + 10.0 * t : (t > 14.0 ? -8.0 * (t - 14.0) : 0.0);
                      return std::pow(10.0, std::min(db, 0.0) / 20.0);
                  };
              }),
         Programme::speech, 30.0, -40.0},
        // Hum that comes up over the file's first 50 ms, or dies away over its last.
        {"FadeInAtStart", 48000, 1,
         with(ground,
              [](HumShape& s) { s.gain = [](double t) { return std::min(t / 0.05, 1.0); }; }),
         Programme::speech, 40.0, -30.0},
        {"FadeOutAtEnd", 48000, 1,
         with(ground, [](HumShape& s)
              { s.gain = [](double t) { return std::clamp((20.0 - t) / 0.05, 0.0, 1.0); }; }),
         Programme::speech, 40.0, -30.0},
        {"PartOfTheFile", 48000, 1, with(ground, partOfTheFile), Programme::speech, 30.0, -40.0},
        // The track's points a second apart, the last of the hum missed: its end lies 1.5 s
        // after the track's.
        {"PartOfTheFileEndMissed", 48000, 1, with(ground, partOfTheFile), Programme::speech, 30.0,
         -40.0, 20.0, [](HumTrack& track) { coarsen(track, 1.0, 13.0); }},
        {"StereoPhases", 48000, 2, with(ground, [](HumShape& s) { s.channelPhase = 1.3; })},
        // Each channel's hum turns with a phase of its own under the same offset.
        {"StereoPhasesTrack20mHzHigh", 48000, 2,
         with(ground, [](HumShape& s) { s.channelPhase = 1.3; }), Programme::speech, 90.0, -20.0,
         20.0, offBy(0.02)},
        {"Rate44k1", 44100, 1, ground},
        {"Rate96k", 96000, 1, ground},
        {"Rate192k", 192000, 1, ground},
    };
}

class SubtractDepth : public ::testing::TestWithParam<DepthCase>
{
};

TEST_P(SubtractDepth, RemovesTheHum)
{
    const DepthCase& test = GetParam();
    const Planar hum = makeHum(test.hum, test.rate, test.seconds, test.channels, 5u);
    const Planar programme = programmeFor(test);
    HumTrack track = test.analysedTrack ? analysedTrack(sum(programme, hum, 1.0), test.rate)
                                        : trackOf(test.hum, test.rate, test.seconds);
    if (test.trackError)
        test.trackError(track);
    const PolarityResult result = polarity(programme, hum, track);
    const double removed = ratioDb(hum, result.humLeft);
    std::printf("[ figures  ] %s: %.1f dB of hum removed\n", test.name.c_str(), removed);
    EXPECT_GE(removed, test.minimumRemovedDb);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubtractDepth, ::testing::ValuesIn(depthCases()),
                         [](const auto& info) { return info.param.name; });

// The cut over [from, to) seconds.
double cutOver(const Planar& hum, const Planar& left, int rate, double from, double to)
{
    return ratioDb(hum, left, static_cast<std::size_t>(from * rate),
                   static_cast<std::size_t>(to * rate));
}

TEST(SubtractSettling, CutsDeepWithinAFewTenthsOfASecondOfAStepAndOfTheStart)
{
    constexpr int rate = 48000;
    const HumShape shape = with(comb(50.0, 8, -40.0), [](HumShape& s)
                                { s.gain = [](double t) { return t < 10.0 ? 1.0 : 4.0; }; });
    const Planar hum = makeHum(shape, rate, 20.0, 1, 5u);
    const PolarityResult result =
        polarity({speechLike(rate, 20.0, -20.0, 4u)}, hum, trackOf(shape, rate, 20.0));
    const double settled = cutOver(hum, result.humLeft, rate, 13.0, 18.0);
    const double afterStep = cutOver(hum, result.humLeft, rate, 10.3, 10.5);
    const double atStart = cutOver(hum, result.humLeft, rate, 0.3, 0.5);
    std::printf("[ figures  ] settled %.1f dB, 0.3 s after a +12 dB step %.1f dB, 0.3 s after "
                "the start %.1f dB\n",
                settled, afterStep, atStart);
    EXPECT_GE(afterStep, 60.0);
    EXPECT_GE(atStart, 60.0);
}

// A note on the second harmonic, exactly on it (where it keeps its phase as the hum does and
// can outweigh the whole comb in the file) and 0.2 Hz off it: passing through for a moment or
// held for seconds, the model must not take it for hum, nor carry it into the stretches beside
// it.
class SubtractGuard : public ::testing::TestWithParam<double>
{
};

TEST_P(SubtractGuard, LeavesANoteOnAHarmonic)
{
    constexpr int rate = 48000;
    constexpr double seconds = 20.0;
    const HumShape shape = comb(50.0, 8, -50.0);
    const Planar hum = makeHum(shape, rate, seconds, 1, 5u);
    const HumTrack track = trackOf(shape, rate, seconds);
    const double start = 8.0, length = GetParam();
    for (const double frequency : {100.0, 100.2})
    {
        Planar note(1, std::vector<double>(static_cast<std::size_t>(seconds * rate)));
        for (std::size_t n = 0; n < note[0].size(); ++n)
        {
            const double t = static_cast<double>(n) / rate - start;
            if (t < 0.0 || t > length)
                continue;
            const double envelope =
                std::min({1.0, t / 0.02, (length - t) / 0.05}) * std::exp(-0.1 * t);
            for (int partial = 1; partial <= 4; ++partial)
                note[0][n] += envelope * 0.1 / partial * std::sin(twoPi * partial * frequency * t);
        }
        const PolarityResult result = polarity(note, hum, track);
        const double margin = std::min(0.5, 0.15 * length);
        const auto from = static_cast<std::size_t>((start + margin) * rate);
        const auto to = static_cast<std::size_t>((start + length - margin) * rate);
        const double change =
            20.0 * std::log10(lineLevel(result.programme[0], rate, frequency, from, to) /
                              lineLevel(note[0], rate, frequency, from, to));
        // As a listener measures it: all that the output holds beyond the note.
        const Planar left = sum(runEngine(sum(note, hum, 1.0), track), note, -1.0);
        std::printf("[ figures  ] a note of %.1f s at %.1f Hz on a harmonic: %+.2f dB, hum "
                    "removed %.1f dB\n",
                    length, frequency, change, ratioDb(hum, left));
        EXPECT_LT(std::fabs(change), 1.0) << frequency << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, SubtractGuard, ::testing::Values(0.8, 1.5, 5.0),
                         [](const auto& info)
                         { return "Seconds" + std::to_string(static_cast<int>(info.param * 10)); });

// Speech over room tone: what the model takes from a syllable's partials near the harmonics
// must not come back in the pauses, where only the room tone is left to hear.
TEST(SubtractProgramme, LeavesThePausesOfSpeechQuiet)
{
    constexpr int rate = 48000;
    constexpr double seconds = 20.0, roomToneDb = -62.0;
    const HumShape shape = comb(50.0, 8, -40.0);
    const Planar hum = makeHum(shape, rate, seconds, 1, 5u);
    const std::vector<double> speech = speechLike(rate, seconds, -20.0, 11u);
    Planar programme{speech};
    std::mt19937 random(7u);
    std::normal_distribution<double> roomTone(0.0, std::pow(10.0, roomToneDb / 20.0));
    for (double& x : programme[0])
        x += roomTone(random);
    const PolarityResult result =
        polarity(programme, hum, analysedTrack(sum(programme, hum, 1.0), rate));
    const Planar change = sum(result.programme, programme, -1.0);
    // The pauses: speech silent for a quarter of a second or more, less 30 ms at either end,
    // where the model's long windows reach (two seconds from the file's ends).
    const auto trim = static_cast<std::size_t>(0.03 * rate);
    const auto edge = static_cast<std::size_t>(2.0 * rate);
    double energy = 0.0, frames = 0.0;
    for (std::size_t n = 0; n < speech.size();)
    {
        std::size_t end = n;
        while (end < speech.size() && speech[end] == 0.0)
            ++end;
        if (end - n >= static_cast<std::size_t>(0.25 * rate) && n >= edge &&
            end + edge <= speech.size())
            for (std::size_t i = n + trim; i < end - trim; ++i)
            {
                energy += change[0][i] * change[0][i];
                frames += 1.0;
            }
        n = end + 1;
    }
    ASSERT_GT(frames, 2.0 * rate);
    const double pausesDb = 10.0 * std::log10(energy / frames);
    std::printf("[ figures  ] what became of the pauses: %.1f dBFS beside room tone at %.0f dBFS\n",
                pausesDb, roomToneDb);
    // Below the room tone, which then covers it.
    EXPECT_LT(pausesDb, roomToneDb - 3.0);
}

// A track a little off, under programme that it takes for hum: a chord whose partials lie
// exactly on its 7th and 14th harmonics swells in and out twice. Whatever the model makes of
// that, it never puts into a harmonic more than the input holds there.
TEST(SubtractBound, NeverAddsMoreToAHarmonicThanTheInputHolds)
{
    constexpr int rate = 48000;
    constexpr double seconds = 30.0;
    const HumShape shape = comb(50.0, 8, -45.0);
    HumTrack track = trackOf(shape, rate, seconds);
    offBy(-0.07)(track);
    const double tracked = 49.93;
    Planar input = makeHum(shape, rate, seconds, 1, 7u);
    const auto hold = [&](double frequency, double amplitude, double from, double to)
    {
        for (auto n = static_cast<std::size_t>(from * rate);
             n < static_cast<std::size_t>(to * rate); ++n)
        {
            const double t = static_cast<double>(n) / rate - from;
            const double envelope = std::min({1.0, t / 0.08, (to - from - t) / 0.1});
            input[0][n] += envelope * amplitude * std::sin(twoPi * frequency * t + 0.7);
        }
    };
    for (const auto& [from, to] : {std::pair{5.0, 10.7}, std::pair{20.0, 22.2}})
    {
        hold(7.0 * tracked, 0.05, from, to);
        hold(14.0 * tracked, 0.03, from, to);
    }
    const Planar output = runEngine(input, track);
    const Planar removed = sum(input, output, -1.0);
    for (int second = 0; second < static_cast<int>(seconds); ++second)
    {
        const auto from = static_cast<std::size_t>(second * rate);
        const auto to = from + rate;
        EXPECT_LT(ratioDb(output, input, from, to), 0.5) << second << " s";
        for (int k = 1; k <= 16; ++k)
        {
            const double f = k * tracked;
            // Beside lines 120 dB below full scale, a 1-s window's leakage.
            EXPECT_LT(lineLevel(removed[0], rate, f, from, to),
                      2.0 * lineLevel(input[0], rate, f, from, to) + 1e-6)
                << "harmonic " << k << " at " << second << " s";
        }
    }
}

// Steady tones beside the harmonics keep their level, and a tone 2 Hz beside one grows no new
// lines: what the model takes from it would come back as sidebands. A loud drone 1.2 Hz beside
// a harmonic is the programme's, however steady: the hum under it is still taken whole.
TEST(SubtractProgramme, LeavesTonesBesideTheHarmonicsAlone)
{
    constexpr int rate = 48000;
    constexpr double seconds = 20.0;
    const HumShape shape = comb(50.0, 8, -40.0);
    const Planar hum = makeHum(shape, rate, seconds, 1, 5u);
    struct Line
    {
        double frequency;
        double amplitude;
        double allowedDb;
    };
    const Line tones[] = {{52.0, 0.0316, 0.5},
                          {161.0, 0.01, 0.5},
                          {251.2, 0.1, 0.05},
                          {333.3, 0.01, 0.05},
                          {1234.5, 0.01, 0.05}};
    Planar programme(1, std::vector<double>(static_cast<std::size_t>(seconds * rate)));
    for (std::size_t n = 0; n < programme[0].size(); ++n)
        for (const Line& tone : tones)
            programme[0][n] += tone.amplitude * std::sin(twoPi * tone.frequency * n / rate + 0.3);
    const PolarityResult result = polarity(programme, hum, trackOf(shape, rate, seconds));
    const double removed = ratioDb(hum, result.humLeft);
    std::printf("[ figures  ] hum removed beside the tones: %.1f dB\n", removed);
    EXPECT_GT(removed, 90.0);
    for (const Line& tone : tones)
    {
        const double change =
            20.0 * std::log10(lineLevel(result.programme[0], rate, tone.frequency) /
                              lineLevel(programme[0], rate, tone.frequency));
        std::printf("[ figures  ] a tone at %.1f Hz: %+.4f dB\n", tone.frequency, change);
        EXPECT_LT(std::fabs(change), tone.allowedDb) << tone.frequency << " Hz";
    }
    const double tone = lineLevel(result.programme[0], rate, 52.0);
    for (const double line : {48.0, 54.0, 56.0, 104.0, 156.0})
    {
        const double relative =
            20.0 * std::log10(lineLevel(result.programme[0], rate, line) / tone);
        std::printf("[ figures  ] beside the 52 Hz tone, %.0f Hz: %.1f dB\n", line, relative);
        EXPECT_LT(relative, -100.0) << line << " Hz";
    }
}

// A sample far beyond any audio (or none at all) is a dropout, as in the plug-in: the output
// is that of the same input with a 0 there, and nothing of it reaches the fits of the
// windows around it.
TEST(SubtractFaults, ASampleBeyondAnyAudioIsADropout)
{
    constexpr int rate = 48000;
    const HumShape shape = comb(50.0, 8, -40.0);
    const Planar clean = sum({speechLike(rate, 8.0, -20.0, 3u), speechLike(rate, 8.0, -20.0, 4u)},
                             makeHum(shape, rate, 8.0, 2, 6u), 1.0);
    const HumTrack track = trackOf(shape, rate, 8.0);
    constexpr std::size_t at = 3 * rate + 17;
    Planar dropout = clean;
    dropout[1][at] = 0.0;
    const Planar expected = runEngine(dropout, track);
    for (const double fault : {2e38, -1e30, HUGE_VAL, std::nan("")})
    {
        Planar faulty = clean;
        faulty[1][at] = fault;
        EXPECT_EQ(runEngine(faulty, track), expected) << fault;
    }
}

// Every vector path gives the same bits, and so does every way of cutting the audio into
// chunks.
TEST(SubtractPaths, GiveTheSameBitsOnEveryPathAndChunking)
{
    constexpr int rate = 44100;
    const HumShape shape = with(comb(60.0, 40, -30.0), [](HumShape& s) { s.channelPhase = 0.4; });
    const Planar input = sum({speechLike(rate, 8.0, -20.0, 1u), speechLike(rate, 8.0, -20.0, 2u)},
                             makeHum(shape, rate, 8.0, 2, 9u), 1.0);
    const HumTrack track = trackOf(shape, rate, 8.0);
    const Planar reference = runEngine(input, track, 0, OscillatorPath::sse2);
    for (const OscillatorPath path : {OscillatorPath::avx2, OscillatorPath::avx512})
    {
        if (!oscillatorPathAvailable(path))
            continue;
        EXPECT_EQ(runEngine(input, track, 0, path), reference) << oscillatorPathName(path);
    }
    EXPECT_EQ(runEngine(input, track, 0, OscillatorPath::sse2, 997), reference);
}
} // namespace
