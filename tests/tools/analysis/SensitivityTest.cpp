#include "CliTestSupport.h"
#include "ProgramSignals.h"

#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <regex>

// The polarity trick, through the real executable: the programme with the hum added and with
// it inverted are processed alike; half the difference of the outputs is the hum that got
// through, half the sum is what became of the programme.
namespace
{
constexpr int rate = 48000;
constexpr double seconds = 6.0;
constexpr double settle = 0.5; // left out of the measurements

Audio monoAudio(const std::vector<double>& samples)
{
    Audio audio{1, rate, {}};
    for (const double x : samples)
        audio.samples.push_back(static_cast<float>(x));
    return audio;
}

double energyDb(const std::vector<double>& x)
{
    double sum = 0.0;
    for (std::size_t i = static_cast<std::size_t>(settle * rate); i < x.size(); ++i)
        sum += x[i] * x[i];
    return 10.0 * std::log10(sum + 1e-30);
}

// Power of `x` (after the settling time) inside and outside the notch bands, 20 Hz to 20 kHz.
// A band reaches two notch bandwidths either side of its harmonic: that far a notch at full
// depth still takes a quarter of a dB.
struct BandSplit
{
    double insideDb;
    double outsideDb;
};

BandSplit splitByBands(const std::vector<double>& x, double fundamental, int harmonics)
{
    const auto start = static_cast<std::size_t>(settle * rate);
    const int n = static_cast<int>(x.size() - start);
    std::vector<double> in(x.begin() + static_cast<std::ptrdiff_t>(start), x.end());
    std::vector<fftw_complex> out(static_cast<std::size_t>(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    double inside = 0.0, outside = 0.0;
    for (int b = 1; b <= n / 2; ++b)
    {
        const double f = static_cast<double>(b) * rate / n;
        if (f < 20.0 || f > 20000.0)
            continue;
        const double power = out[b][0] * out[b][0] + out[b][1] * out[b][1];
        bool inBand = false;
        for (int k = 1; k <= harmonics; ++k)
            inBand = inBand || std::fabs(f - k * fundamental) <= 2.0 * 7.0 * std::pow(1.1, k - 1);
        (inBand ? inside : outside) += power;
    }
    return {10.0 * std::log10(inside + 1e-30), 10.0 * std::log10(outside + 1e-30)};
}

class SensitivityTest : public TempFolder
{
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        if (!pluginAvailable(TARVELLO_PLUGIN))
            GTEST_SKIP() << "Tarvello.so is not built";
    }

    // Processes `name` at the deepest setting; returns the output and the sensitivity used.
    std::vector<double> process(const std::string& name, double fundamental,
                                const std::string& sensitivity, std::string* chosen = nullptr)
    {
        char frequency[16];
        std::snprintf(frequency, sizeof(frequency), "%.2f", fundamental);
        const RunResult result = runTarvello(
            {"process", file(name), file("out-" + name), "--plugin", TARVELLO_PLUGIN, "--frequency",
             frequency, "--harmonics", "16", "--gain", "74", "--sensitivity", sensitivity});
        EXPECT_EQ(result.status, 0) << result.err;
        std::smatch match;
        if (chosen && std::regex_search(result.err, match, std::regex("sensitivity ([0-9]+) dB")))
            *chosen = match[1];
        std::vector<double> out;
        for (const float x : readAudio(file("out-" + name)).samples)
            out.push_back(x);
        return out;
    }

    struct Outcome
    {
        double humRemovedDb;
        double outsideChangeDb;
        double insideChangeDb; // the programme inside the notch bands
    };

    Outcome measure(const std::vector<double>& program, const std::vector<double>& hum,
                    double fundamental, const std::string& sensitivity, std::string* chosen)
    {
        std::vector<double> plus(program), minus(program);
        for (std::size_t i = 0; i < program.size(); ++i)
        {
            plus[i] += hum[i];
            minus[i] -= hum[i];
        }
        writeAudio(file("plus.wav"), monoAudio(plus));
        writeAudio(file("minus.wav"), monoAudio(minus));
        std::string used = sensitivity;
        const std::vector<double> outPlus = process("plus.wav", fundamental, sensitivity, &used);
        const std::vector<double> outMinus = process("minus.wav", fundamental, used);
        if (chosen)
            *chosen = used;
        std::vector<double> humThrough(program.size()), programOut(program.size());
        for (std::size_t i = 0; i < program.size() && i < outPlus.size() && i < outMinus.size();
             ++i)
        {
            humThrough[i] = 0.5 * (outPlus[i] - outMinus[i]);
            programOut[i] = 0.5 * (outPlus[i] + outMinus[i]);
        }
        const BandSplit before = splitByBands(program, fundamental, 16);
        const BandSplit after = splitByBands(programOut, fundamental, 16);
        return {energyDb(hum) - energyDb(humThrough), after.outsideDb - before.outsideDb,
                after.insideDb - before.insideDb};
    }
};

// Speech-like and music-like programmes over hum from -60 to -25 dBFS, near 50 and near
// 60 Hz, odd harmonics strongest: with the automatic sensitivity the deepest setting takes
// the true hum down by 25 dB or more at every level, and leaves the programme outside the
// notch bands as the plug-in alone leaves it.
TEST_F(SensitivityTest, AutoCutsLoudHumAndLeavesTheRestAsItWas)
{
    const struct
    {
        const char* name;
        std::vector<double> program;
        double fundamental;
        int harmonics;
    } programs[] = {
        {"alone", std::vector<double>(static_cast<std::size_t>(seconds * rate), 0.0), 50.0, 1},
        {"speech", speechLike(rate, seconds, -20.0, 3), 49.93, 12},
        {"music", musicLike(rate, seconds, -18.0, {49.0, 61.74, 73.42, 55.0}, 5), 59.87, 24},
    };
    for (const auto& program : programs)
        for (const double level : {-60.0, -50.0, -40.0, -30.0, -25.0})
        {
            SCOPED_TRACE(testing::Message() << program.name << ", hum at " << level << " dBFS");
            // Harmonics above the 16th are beyond the plug-in: they stay in the programme.
            const std::vector<double> hum =
                humSeries(rate, seconds, program.fundamental, program.harmonics, level, 1, 16);
            const std::vector<double> above =
                humSeries(rate, seconds, program.fundamental, program.harmonics, level, 17);
            std::vector<double> withRest = program.program;
            for (std::size_t i = 0; i < withRest.size(); ++i)
                withRest[i] += above[i];
            std::string chosen;
            const Outcome automatic = measure(withRest, hum, program.fundamental, "auto", &chosen);
            const Outcome plain = measure(withRest, hum, program.fundamental, "0", nullptr);
            std::printf("%-6s hum %5.0f dBFS | sensitivity 0: hum -%4.1f dB, outside %+5.2f dB, "
                        "inside %+6.2f dB | auto (%s dB): hum -%4.1f dB, outside %+5.2f dB, "
                        "inside %+6.2f dB\n",
                        program.name, level, plain.humRemovedDb, plain.outsideChangeDb,
                        plain.insideChangeDb, chosen.c_str(), automatic.humRemovedDb,
                        automatic.outsideChangeDb, automatic.insideChangeDb);
            EXPECT_GE(automatic.humRemovedDb, 25.0);
            EXPECT_LE(std::fabs(automatic.outsideChangeDb), std::fabs(plain.outsideChangeDb) + 0.1);
        }
}
} // namespace

namespace
{
// The trim is exact: --sensitivity 14 rounds to two 6 dB steps and gives, sample for sample,
// the plug-in's output for the input at a quarter of its level, times four; 0 is the plug-in
// as it is.
TEST_F(SensitivityTest, TrimIsAnExactPowerOfTwoAroundThePlugIn)
{
    const std::vector<double> hum = humSeries(rate, 1.0, 50.0, 8, -30.0);
    const std::vector<double> program = speechLike(rate, 1.0, -24.0, 11);
    Audio input = monoAudio(program), quarter = monoAudio(program);
    for (std::size_t i = 0; i < hum.size(); ++i)
    {
        input.samples[i] = static_cast<float>(program[i] + hum[i]);
        quarter.samples[i] = input.samples[i] * 0.25f;
    }
    writeAudio(file("in.wav"), input);
    writeAudio(file("quarter.wav"), quarter);
    const std::vector<double> trimmed = process("in.wav", 50.0, "14");
    const std::vector<double> plain = process("quarter.wav", 50.0, "0");
    ASSERT_EQ(trimmed.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(trimmed[i], static_cast<double>(static_cast<float>(plain[i]) * 4.0f)) << i;

    const RunResult untouched =
        runTarvello({"process", file("in.wav"), file("plain.wav"), "--plugin", TARVELLO_PLUGIN,
                     "--frequency", "50", "--harmonics", "16", "--gain", "74", "-q"});
    ASSERT_EQ(untouched.status, 0) << untouched.err;
    const std::vector<double> zero = process("in.wav", 50.0, "0");
    EXPECT_TRUE(readAudio(file("plain.wav")).samples == readAudio(file("out-in.wav")).samples)
        << "--sensitivity 0 is the plug-in as it is";
    EXPECT_FALSE(zero == trimmed);
}

TEST_F(SensitivityTest, WrongValuesAreRefused)
{
    writeAudio(file("in.wav"), monoAudio(humSeries(rate, 0.5, 50.0, 4, -40.0)));
    const struct
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--sensitivity", "-7"}, "--sensitivity -7 is outside the range 0 to 48 dB"},
        {{"--sensitivity", "51"}, "--sensitivity 51 is outside the range 0 to 48 dB"},
        {{"--sensitivity", "loud"}, "--sensitivity: 'loud' is not a number"},
        {{"--plugin", THIRD_PARTY_PLUGIN, "--sensitivity", "auto"},
         "--sensitivity auto measures Tarvello's notch bands"},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> args = {"process", file("in.wav"), file("out.wav"), "-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (c.args.front() != "--plugin")
            args.insert(args.end(), {"--plugin", TARVELLO_PLUGIN});
        const RunResult result = runTarvello(args);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(file("out.wav")));
    }
}
} // namespace
