/*
 * Runs the subtract engine through the executable and judges it by the audio it writes. Two tests
 * process the same programme twice, once with the hum added and once with it inverted: half the
 * difference of the outputs is the hum that is left, and half their sum is the programme. That
 * holds only while both runs treat the programme alike. The other tests compare samples between
 * runs that must agree, such as piped against direct or batch against single, or check the
 * messages for refused options.
 */
#include "CliTestSupport.h"
#include "ProgramSignals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

// `process --engine subtract` through the real executable: the hum it removes (measured by
// the polarity trick), what it leaves alone, and the options it refuses.
namespace
{
constexpr int rate = 48000;

// Bursts of white noise 0.2-1.2 s long with pauses of up to 0.8 s between them, at `rmsDb`
// dBFS RMS over the bursts: a programme whose level jumps on and off under the hum.
std::vector<double> noiseBursts(double seconds, double rmsDb, unsigned seed)
{
    // A fixed seed gives the same bursts on every run, so the measured figures can be repeated.
    std::mt19937 random(seed);
    // With a mean of zero the standard deviation is the RMS level: -20 dB gives 0.1.
    std::normal_distribution<double> noise(0.0, std::pow(10.0, rmsDb / 20.0));
    std::uniform_real_distribution<double> burst(0.2, 1.2), pause(0.0, 0.8);
    std::vector<double> out(static_cast<std::size_t>(seconds * rate), 0.0);
    for (double t = 0.0; t < seconds;)
    {
        // The last burst is cut off at the end of the signal, which keeps the index below inside
        // the buffer.
        const double end = std::min(seconds, t + burst(random));
        for (auto i = static_cast<std::size_t>(t * rate); i < static_cast<std::size_t>(end * rate);
             ++i)
            out[i] = noise(random);
        // The pause can be close to zero, so neighbouring bursts may run together.
        t = end + pause(random);
    }
    return out;
}

// Has no plug-in check in SetUp, unlike the fixtures for the notch engine: only the one test here
// that runs that engine skips when the plug-in is not built.
class SubtractCommand : public TempFolder
{
protected:
    // Mono programme plus `sign` times the hum, written as a float WAV.
    void writeMix(const std::string& name, const std::vector<double>& programme,
                  const std::vector<double>& hum, double sign)
    {
        Audio audio{1, rate, {}};
        // The programme sets the length, so the hum must have at least as many samples.
        for (std::size_t i = 0; i < programme.size(); ++i)
            audio.samples.push_back(static_cast<float>(programme[i] + sign * hum[i]));
        writeAudio(file(name), audio);
    }

    // Only `in` and `out` are taken relative to the temporary folder; a path inside `extra` must
    // already be complete. The status is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    Audio process(const std::string& in, const std::string& out,
                  const std::vector<std::string>& extra)
    {
        std::vector<std::string> args = {"process", file(in), file(out), "-q"};
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult result = runTarvello(args);
        EXPECT_EQ(result.status, 0) << result.err;
        return readAudio(file(out));
    }

    // Energy of half the sum or half the difference of two outputs. For samples 0.3 and 0.1, a
    // sign of -1 gives 0.1, the hum part, and +1 gives 0.2, the programme part. `b` must be at
    // least as long as `a`.
    static double energy(const std::vector<float>& a, const std::vector<float>& b, double sign)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            const double x = 0.5 * (a[i] + sign * b[i]);
            sum += x * x;
        }
        return sum;
    }
};

TEST_F(SubtractCommand, RemovesTheHumFoundUnderSpeechAndLeavesTheSpeech)
{
    const double seconds = 12.0;
    const std::vector<double> speech = speechLike(rate, seconds, -20.0, 3u);
    const std::vector<double> hum = humSeries(rate, seconds, 50.02, 16, -40.0);
    writeMix("plus.wav", speech, hum, 1.0);
    writeMix("minus.wav", speech, hum, -1.0);
    const std::vector<std::string> settings = {"--engine", "subtract", "--frequency", "auto"};
    const Audio plus = process("plus.wav", "plus-out.wav", settings);
    const Audio minus = process("minus.wav", "minus-out.wav", settings);
    double humEnergy = 0.0, speechEnergy = 0.0, speechChange = 0.0;
    for (std::size_t i = 0; i < hum.size(); ++i)
    {
        humEnergy += hum[i] * hum[i];
        speechEnergy += speech[i] * speech[i];
        // Half the sum cancels hum of opposite sign, so what differs from the clean speech here is
        // the engine's effect on the speech itself.
        const double after = 0.5 * (plus.samples[i] + minus.samples[i]);
        speechChange += (after - speech[i]) * (after - speech[i]);
    }
    const double removed = 10.0 * std::log10(humEnergy / energy(plus.samples, minus.samples, -1));
    // 60 dB means that at most a millionth of the hum's energy, or a thousandth of its amplitude,
    // is left. The limit of -20 dB below lets the change in the speech reach a hundredth of the
    // speech's energy.
    EXPECT_GE(removed, 60.0);
    // What the model takes from the speech lies in its narrow bands around the harmonics.
    EXPECT_LT(10.0 * std::log10(speechChange / speechEnergy), -20.0);
}

TEST_F(SubtractCommand, CutsDeepWithTheFrequencyFoundUnderNoiseBursts)
{
    // Each polarity is a file of its own under the bursts: the model the engine builds must
    // not take decisions that differ between the two, or the difference reads as hum left.
    // The 40th harmonic turns 40 times as fast as the track's error in the fundamental.
    const double seconds = 30.0;
    const std::vector<double> bursts = noiseBursts(seconds, -20.0, 3u);
    // At 40 harmonics the top one lies at 2000.8 Hz, where an error of 0.001 Hz in the fundamental
    // has grown to 0.04 Hz.
    for (const int harmonics : {16, 40})
    {
        const std::vector<double> hum = humSeries(rate, seconds, 50.02, harmonics, -40.0);
        writeMix("plus.wav", bursts, hum, 1.0);
        writeMix("minus.wav", bursts, hum, -1.0);
        const std::vector<std::string> settings = {"--engine", "subtract", "--frequency", "auto"};
        const Audio plus = process("plus.wav", "plus-out.wav", settings);
        const Audio minus = process("minus.wav", "minus-out.wav", settings);
        // The sums below index both outputs by the length of the hum, so a shorter output has to
        // stop the test here.
        ASSERT_EQ(plus.samples.size(), hum.size());
        ASSERT_EQ(minus.samples.size(), hum.size());
        double humEnergy = 0.0;
        for (double x : hum)
            humEnergy += x * x;
        const double removed =
            10.0 * std::log10(humEnergy / energy(plus.samples, minus.samples, -1));
        // Where the hum got through, second by second, when it did.
        std::string perSecond;
        for (std::size_t from = 0; from < hum.size(); from += rate)
        {
            double left = 0.0, there = 0.0;
            // The upper bound is clamped so that a last slice shorter than a second stays inside
            // the signal.
            for (std::size_t i = from; i < std::min(hum.size(), from + rate); ++i)
            {
                const double x = 0.5 * (plus.samples[i] - minus.samples[i]);
                left += x * x;
                there += hum[i] * hum[i];
            }
            perSecond += ' ';
            // The cast drops the fraction, so 63.9 dB is listed as 63.
            perSecond += std::to_string(static_cast<int>(10.0 * std::log10(there / left)));
        }
        // Printed on success too, so the margin above the 60 dB limit can be followed before the
        // test starts to fail.
        std::printf("[ figures  ] %d harmonics under noise bursts: %.1f dB removed\n", harmonics,
                    removed);
        EXPECT_GE(removed, 60.0) << harmonics << " harmonics; dB removed per second:" << perSecond;
    }
}

TEST_F(SubtractCommand, ResidualIsWhatWasRemoved)
{
    writeAudio(file("in.wav"), makeSignal(rate, 2, 6.0, humTones(60.0, 8, 0.01), 0.01));
    const Audio out =
        process("in.wav", "out.wav", {"--engine", "subtract", "--residual", file("removed.wav")});
    const Audio in = readAudio(file("in.wav"));
    const Audio removed = readAudio(file("removed.wav"));
    ASSERT_EQ(removed.samples.size(), in.samples.size());
    // Compared without a tolerance: the residual must equal input minus output exactly in single
    // precision, sample by sample.
    for (std::size_t i = 0; i < in.samples.size(); ++i)
        ASSERT_EQ(removed.samples[i], in.samples[i] - out.samples[i]) << i;
}

TEST_F(SubtractCommand, CopiesAFileWithoutHumUnchangedWithANote)
{
    Audio in = makeSignal(rate, 1, 4.0, {}, 0.05);
    writeAudio(file("in.wav"), in, 0x010002); // 16-bit WAV: a copy would show any dither
    // Run without -q, since the note on standard error is part of what is checked.
    const RunResult result =
        runTarvello({"process", file("in.wav"), file("out.wav"), "--engine", "subtract"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("no mains hum found"), std::string::npos) << result.err;
    // The input is read back from disk rather than taken from `in`, because storing it in 16 bits
    // has already rounded the samples.
    EXPECT_EQ(readAudio(file("out.wav")).samples, readAudio(file("in.wav")).samples);
}

TEST_F(SubtractCommand, ReadsStandardInputAndWritesStandardOutput)
{
    writeAudio(file("in.wav"), makeSignal(rate, 1, 5.0, humTones(50.0, 4, 0.01), 0.001));
    const Audio direct = process("in.wav", "direct.wav", {"--engine", "subtract"});
    // The two dashes stand for standard input and output, and the last argument names the file
    // that is fed to standard input.
    const RunResult piped =
        runTarvello({"process", "-", "-", "--engine", "subtract", "-q"}, file("in.wav"));
    ASSERT_EQ(piped.status, 0) << piped.err;
    // Binary mode and an explicit length keep zero bytes and line ends in the captured audio as
    // they are.
    std::FILE* out = std::fopen(file("piped.wav").c_str(), "wb");
    std::fwrite(piped.out.data(), 1, piped.out.size(), out);
    std::fclose(out);
    // Samples are compared, not whole files, so a difference in the headers alone would not fail
    // the test.
    EXPECT_EQ(readAudio(file("piped.wav")).samples, direct.samples);
}

TEST_F(SubtractCommand, ABatchOnEveryCoreWritesWhatSingleRunsWrite)
{
    // The two files differ in rate, channels, length and hum frequency, so state shared between
    // the two jobs would be likely to show in the samples.
    writeAudio(file("a.wav"), makeSignal(rate, 2, 4.0, humTones(50.0, 8, 0.01), 0.01));
    writeAudio(file("b.wav"), makeSignal(44100, 1, 5.0, humTones(60.0, 16, 0.003), 0.02));
    const RunResult batch = runTarvello({"process", file("a.wav"), file("b.wav"), "-o", file("out"),
                                         "--engine", "subtract", "--jobs", "2", "-q"});
    ASSERT_EQ(batch.status, 0) << batch.err;
    for (const std::string name : {"a", "b"})
        EXPECT_EQ(readAudio(file("out/" + name + ".wav")).samples,
                  process(name + ".wav", name + "-single.wav", {"--engine", "subtract"}).samples)
            << name;
}

TEST_F(SubtractCommand, RefusesTheNotchEnginesOptions)
{
    writeAudio(file("in.wav"), makeSignal(rate, 1, 1.0, humTones(50.0, 4, 0.01)));
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    // The last row names no engine and gets the notch engine's message, which shows that engine to
    // be the default. So 40 harmonics are refused there, while subtract accepts 40 and refuses 41.
    const Case cases[] = {
        {{"--engine", "subtract", "--gain", "74"}, "--gain sets the plug-in's hum cut"},
        {{"--engine", "subtract", "--depth", "40"}, "--depth sets the plug-in's hum cut"},
        {{"--engine", "subtract", "--sensitivity", "12"}, "--sensitivity trims"},
        {{"--engine", "subtract", "--preset", "50"}, "give --frequency 50 or 60"},
        {{"--engine", "subtract", "--block", "64"}, "--block is the block size"},
        {{"--engine", "subtract", "--harmonics", "41"}, "use 1 to 40 or auto"},
        {{"--engine", "fft"}, "--engine fft is not an engine"},
        {{"--harmonics", "40"}, "use 4, 8 or 16"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> args = {"process", file("in.wav"), file("out.wav"), "-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult result = runTarvello(args);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // The first line break must also be the last character, so the whole error is a single
        // line.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
    }
}

TEST_F(SubtractCommand, NotchEngineNamedIsThePluginAsBefore)
{
    if (!pluginAvailable(TARVELLO_PLUGIN))
        GTEST_SKIP() << "Tarvello.so is not built";
    writeAudio(file("in.wav"), makeSignal(rate, 2, 2.0, humTones(50.0, 8, 0.01), 0.01));
    const std::vector<std::string> settings = {"--frequency", "50",     "--harmonics",
                                               "8",           "--gain", "70"};
    // The run without --engine is the reference; naming the notch engine must give exactly the
    // same samples.
    const Audio plain = process("in.wav", "plain.wav", settings);
    std::vector<std::string> named = settings;
    named.insert(named.end(), {"--engine", "notch"});
    EXPECT_EQ(process("in.wav", "named.wav", named).samples, plain.samples);
}
} // namespace
