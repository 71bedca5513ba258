#include "CliTestSupport.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

// What the hum cut control really does to a quiet component, through the real executable:
// the cut --depth asks for, and the deepest cut the notches reach at each harmonic.
namespace
{
constexpr int rate = 48000;

class DepthTest : public TempFolder
{
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        if (!pluginAvailable(TARVELLO_PLUGIN))
            GTEST_SKIP() << "Tarvello.so is not built";
    }

    // Quiet tones at every harmonic of `fundamental` through the plug-in with `setting`;
    // returns the cut in dB at each harmonic, measured over the last second.
    std::vector<double> cuts(double fundamental, const std::vector<std::string>& setting)
    {
        const Audio input = makeSignal(rate, 1, 3.0, humTones(fundamental, 16, 1e-4));
        writeAudio(file("in.wav"), input);
        char frequency[16];
        std::snprintf(frequency, sizeof(frequency), "%.2f", fundamental);
        std::vector<std::string> args = {
            "process",     file("in.wav"), file("out.wav"), "--plugin", TARVELLO_PLUGIN,
            "--frequency", frequency,      "--harmonics",   "16",       "-q"};
        args.insert(args.end(), setting.begin(), setting.end());
        const RunResult result = runTarvello(args);
        EXPECT_EQ(result.status, 0) << result.err;
        const Audio output = readAudio(file("out.wav"));
        std::vector<double> cut;
        for (int k = 1; k <= 16; ++k)
            cut.push_back(
                20.0 * std::log10(level(input, k * fundamental) / level(output, k * fundamental)));
        return cut;
    }

    // Magnitude at `frequency` over the last second, under a Hann window.
    static double level(const Audio& audio, double frequency)
    {
        const std::size_t n = rate;
        const std::size_t start = audio.samples.size() - n;
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
            const double phase = 2.0 * std::numbers::pi * frequency * (start + i) / rate;
            re += w * audio.samples[start + i] * std::cos(phase);
            im += w * audio.samples[start + i] * std::sin(phase);
        }
        return std::hypot(re, im);
    }
};

// Within a little: the neighbouring notches take a few tenths of a dB as well, at 40 dB the
// control's 0.1 steps lie about a dB apart, and the lowest harmonic's own limit shows.
TEST_F(DepthTest, DepthSetsTheCutOfAQuietComponent)
{
    const struct
    {
        const char* depth;
        double tolerance;
    } depths[] = {{"6", 0.6}, {"20", 0.8}, {"40", 1.5}};
    for (const auto& d : depths)
    {
        const std::vector<double> cut = cuts(50.0, {"--depth", d.depth});
        for (int k = 1; k <= 16; ++k)
            EXPECT_NEAR(cut[k - 1], std::stod(d.depth), d.tolerance)
                << "--depth " << d.depth << ", harmonic " << k;
    }
    const struct
    {
        std::vector<std::string> args;
        const char* message;
    } wrong[] = {
        {{"--depth", "80"}, "--depth 80 is outside the range 0.00 to 74.00 dB"},
        {{"--depth", "30", "--gain", "60"}, "--gain and --depth both set the hum cut"},
    };
    for (const auto& c : wrong)
    {
        std::vector<std::string> args = {"process", file("in.wav"), file("x.wav"), "-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult result = runTarvello(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

// The deepest setting does not cut 74 dB everywhere: the notch frequencies are single-
// precision coefficients, and at the low harmonics their steps are coarser than the notch is
// deep. These are the figures the README gives (at 48 kHz, to within a dB).
TEST_F(DepthTest, DeepestCutPerHarmonicIsWhatTheReadmeSays)
{
    const struct
    {
        double fundamental;
        double atLeast[16];
    } tables[] = {
        {50.0, {43, 49, 71, 64, 63, 62, 64, 65, 70, 69, 68, 70, 74, 72, 74, 73}},
        {60.0, {42, 55, 63, 57, 61, 68, 68, 73, 73, 68, 71, 73, 72, 73, 74, 73}},
    };
    for (const auto& table : tables)
    {
        const std::vector<double> cut = cuts(table.fundamental, {"--gain", "74"});
        for (int k = 1; k <= 16; ++k)
            EXPECT_GE(cut[k - 1], table.atLeast[k - 1] - 1.0)
                << table.fundamental << " Hz, harmonic " << k;
    }
}
} // namespace
