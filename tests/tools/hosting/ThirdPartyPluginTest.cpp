/*
 * Runs the command-line program as a user would, with the info, process and preset commands on an
 * installed VST 2 effect, and checks exit status, printed text and the files it writes. The
 * fixture skips its tests when the plug-in is absent, so a missing package does not count as a
 * failure. Expected names and values belong to that one plug-in and change if another is put in
 * its place.
 */
#include "CliTestSupport.h"

#include <fstream>

namespace
{
// `--plugin` drives any VST 2 effect: here one from Debian's dpf-plugins-vst.
class ThirdPartyPlugin : public TempFolder
{
protected:
    void SetUp() override
    {
        // The base set-up has to be called by hand, since this override replaces it. A skip raised
        // in SetUp also keeps the test body from running.
        TempFolder::SetUp();
        if (!pluginAvailable(THIRD_PARTY_PLUGIN))
            GTEST_SKIP() << THIRD_PARTY_PLUGIN << " is not installed (scripts/test installs it)";
    }
};

TEST_F(ThirdPartyPlugin, InfoShowsWhatAScannerSees)
{
    const RunResult result = runTarvello({"info", "--plugin", THIRD_PARTY_PLUGIN});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const char* expected : {"Name:           3 Band EQ", "Vendor:         DISTRHO",
                                 "Unique ID:      D3EQ (0x44334551)", "Channels:       2 in, 2 out",
                                 "processReplacing", "Low-Mid Freq", "220.000000", "Default"})
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
}

TEST_F(ThirdPartyPlugin, ProcessKeepsEveryFrameInMonoAndStereo)
{
    for (int channels : {1, 2})
    {
        // 10007 frames: not a multiple of the block size, so the last block is short.
        Audio input = makeSignal(44100, channels, 10007.0 / 44100, {{1000, 0.25}});
        writeAudio(file("in.wav"), input);
        // With 10007 frames and blocks of 1000 there are ten full blocks and a last one of 7
        // frames.
        const RunResult result = runTarvello({"process", file("in.wav"), file("out.flac"),
                                              "--plugin", THIRD_PARTY_PLUGIN, "--block", "1000"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("processing: 100%"), std::string::npos)
            << "a plain percentage when not on a terminal: " << result.err;
        const Audio output = readAudio(file("out.flac"));
        EXPECT_EQ(output.channels, channels);
        EXPECT_EQ(output.sampleRate, 44100);
        // Fatal on a mismatch, because the tail loop counts back 100 frames from the end and would
        // index below zero on a very short file.
        ASSERT_EQ(output.frames(), input.frames());
        // The EQ at its defaults passes a 1 kHz tone: the last frames are still there.
        double tailEnergy = 0.0;
        // Samples are interleaved, so i * channels picks the first channel of frame i. A sine of
        // amplitude 0.25 has a mean square of 0.25 * 0.25 / 2 = 0.03125; the bound of 0.01 allows
        // some loss but fails on silence.
        for (int64_t i = output.frames() - 100; i < output.frames(); ++i)
            tailEnergy += output.samples[i * channels] * output.samples[i * channels];
        EXPECT_GT(tailEnergy / 100, 0.01);
    }
}

TEST_F(ThirdPartyPlugin, QuietMeansNothingOnStandardError)
{
    writeAudio(file("in.wav"), makeSignal(48000, 2, 0.5, {{440, 0.1}}));
    const RunResult result = runTarvello(
        {"process", file("in.wav"), file("out.wav"), "--plugin", THIRD_PARTY_PLUGIN, "--quiet"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

TEST_F(ThirdPartyPlugin, ParameterPresetsRoundTrip)
{
    // No chunks: the preset holds the six parameter values (FxCk) and a bank of them (FxBk).
    for (const char* name : {"eq.fxp", "eq.fxb"})
    {
        const RunResult exported =
            runTarvello({"preset", "export", file(name), "--plugin", THIRD_PARTY_PLUGIN});
        ASSERT_EQ(exported.status, 0) << exported.err;
        EXPECT_NE(exported.out.find("parameter values"), std::string::npos) << exported.out;
        std::ifstream in(file(name), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The mark telling a single preset from a bank follows two four-byte fields, hence offset
        // 8. substr throws if the file is shorter than 8 bytes.
        EXPECT_EQ(bytes.substr(8, 4), std::string(name) == "eq.fxp" ? "FxCk" : "FxBk");
        // Import reads the file that the export above has just written, so the two runs cannot be
        // swapped.
        const RunResult imported =
            runTarvello({"preset", "import", file(name), "--plugin", THIRD_PARTY_PLUGIN});
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_NE(imported.out.find("Mid-High Freq"), std::string::npos) << imported.out;
    }
}
} // namespace
