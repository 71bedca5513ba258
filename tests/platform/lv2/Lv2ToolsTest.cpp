// The bundle checked by Debian's LV2 tools, as a packager or a host would see it: the
// schema check of lv2_validate, lv2ls and lv2info, and lv2apply processing a file exactly
// as `tarvello process` does through the VST 2 build; lv2bench runs it, and GStreamer's LV2
// element runs the stereo plug-in as a stereo filter.

#include "CliTestSupport.h"

#include <sndfile.h>

#include <cstdlib>
#include <filesystem>

namespace
{

namespace fs = std::filesystem;

// The tests start command-line programs and judge them by exit status, printed text or the WAV
// files they write. The fixture builds a fresh search path around a link to the bundle before each
// test, so the programs can be given a URI instead of a path. The two comparison tests send one
// generated hum file through two hosts and require identical sample bytes. They also require a
// difference from the input, since two hosts that merely passed the audio through would agree as
// well.
constexpr const char* kStereo = "urn:norvane:tarvello";

// A folder holding nothing but the bundle, as LV2_PATH for the tools.
class Lv2Tools : public TempFolder
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the paths below lie in its temporary folder.
        TempFolder::SetUp();
        fs::create_directory(file("lv2"));
        // A link rather than a copy, so the tools load the built bundle itself. The link's name
        // keeps the .lv2 ending that bundle folders carry by convention.
        fs::create_directory_symlink(TARVELLO_LV2_BUNDLE, file("lv2/tarvello.lv2"));
        setenv("LV2_PATH", file("lv2").c_str(), 1);
    }
    void TearDown() override
    {
        // The variable belongs to the whole process, so it is cleared before the folder it points
        // to is given up.
        unsetenv("LV2_PATH");
        TempFolder::TearDown();
    }
    static std::string bundleFile(const char* name)
    {
        return (fs::path(TARVELLO_LV2_BUNDLE) / name).string();
    }
};

TEST_F(Lv2Tools, TheSchemaCheckFindsNoErrorOrWarning)
{
    const RunResult r =
        runProgram("/usr/bin/lv2_validate", {bundleFile("manifest.ttl"), bundleFile("tarvello.ttl"),
                                             bundleFile("presets.ttl")});
    // Both streams are searched together, so it does not matter which one the tool reports on. The
    // colon in "error:" keeps that search from matching the summary "Found 0 errors", which has to
    // be present.
    const std::string report = r.out + r.err;
    EXPECT_EQ(r.status, 0) << report;
    EXPECT_NE(report.find("Found 0 errors"), std::string::npos) << report;
    EXPECT_EQ(report.find("warning"), std::string::npos) << report;
    EXPECT_EQ(report.find("error:"), std::string::npos) << report;
}

TEST_F(Lv2Tools, ListsBothPlugInsWithTheirPortsPresetsAndEditor)
{
    const RunResult list = runProgram("/usr/bin/lv2ls", {});
    // The newline in the search text matters: without it the mono plug-in's line, which begins
    // with the same URI, would satisfy this check even if the stereo one were absent.
    EXPECT_NE(list.out.find("urn:norvane:tarvello\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("urn:norvane:tarvello#mono\n"), std::string::npos) << list.out;

    const RunResult info = runProgram("/usr/bin/lv2info", {kStereo});
    ASSERT_EQ(info.status, 0) << info.err;
    // The strings follow lv2info's own column spacing, so blanks count. Each is looked for
    // anywhere in the output, whatever the order. A change to a port's range, default or scale
    // point label in the bundle needs the same change here.
    for (const char* expected : {"Name:              Tarvello",
                                 "Author:            Norvane International",
                                 "Symbol:      gain",
                                 "Name:        Hum cut",
                                 "Minimum:     0.000000",
                                 "Maximum:     74.000000",
                                 "Default:     37.000000",
                                 "Symbol:      frequency",
                                 "Minimum:     40.000000",
                                 "Maximum:     70.000000",
                                 "Default:     50.000000",
                                 "Symbol:      harmonics",
                                 "16 = \"16 harmonics\"",
                                 "8 = \"8 harmonics\"",
                                 "4 = \"4 harmonics\"",
                                 "Symbol:      in_l",
                                 "Symbol:      out_r",
                                 "50 Hz hum, light",
                                 "60 Hz buzz, 16 harmonics",
                                 "http://lv2plug.in/ns/ext/state#interface",
                                 "urn:norvane:tarvello#ui",
                                 "Class:  http://lv2plug.in/ns/extensions/ui#X11UI",
                                 "tarvello_ui.so"})
        EXPECT_NE(info.out.find(expected), std::string::npos) << expected << "\n" << info.out;
}

TEST_F(Lv2Tools, Lv2benchRunsIt)
{
    const RunResult r = runProgram("/usr/bin/lv2bench", {"-b", "512", "-n", "96000", kStereo});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto line = r.out.find(" urn:norvane:tarvello");
    ASSERT_NE(line, std::string::npos) << r.out << r.err;
    // The time stands at the start of the line that holds the URI. In "x\n0.5
    // urn:norvane:tarvello" the match is at 5 and the newline before it at 1, so parsing starts at
    // 2 and strtod stops at the blank with 0.5. If the match is on the first line there is no
    // newline and parsing starts at 0. Text that is not a number gives 0 and fails the check
    // below.
    const auto start = r.out.rfind('\n', line);
    const double seconds =
        std::strtod(r.out.c_str() + (start == std::string::npos ? 0 : start + 1), nullptr);
    EXPECT_GT(seconds, 0.0) << r.out;
}

// Compares decoded samples, not whole files, so differing WAV headers do not matter. Working on
// bytes makes the match exact, with no tolerance: 1000 float samples become 4000 bytes, and even
// 0.0 and -0.0 differ.
std::vector<uint8_t> dataBytes(const std::string& path)
{
    const Audio audio = readAudio(path);
    const auto* bytes = reinterpret_cast<const uint8_t*>(audio.samples.data());
    return {bytes, bytes + audio.samples.size() * sizeof(float)};
}

TEST_F(Lv2Tools, Lv2applyGivesTheSameSamplesAsTheVst2Build)
{
    // The values stay text so that both programs receive the very same characters. The three cases
    // cover each harmonic count once and include the top of the gain range, 74, and the bottom of
    // the frequency range, 40.
    struct Settings
    {
        const char* gain;
        const char* frequency;
        const char* harmonics;
    };
    const Audio input = makeSignal(48000, 2, 1.5, humTones(50.13, 16, 0.002), 0.01);
    writeAudio(file("in.wav"), input);
    for (const Settings s :
         {Settings{"74", "50.13", "16"}, Settings{"21.3", "59.87", "8"}, Settings{"60", "40", "4"}})
    {
        const RunResult lv2 =
            runProgram("/usr/bin/lv2apply",
                       {"-i", file("in.wav"), "-o", file("lv2.wav"), "-c", "gain", s.gain, "-c",
                        "frequency", s.frequency, "-c", "harmonics", s.harmonics, kStereo});
        ASSERT_EQ(lv2.status, 0) << lv2.err;
        const RunResult vst = runTarvello({"process", file("in.wav"), file("vst.wav"), "--gain",
                                           s.gain, "--frequency", s.frequency, "--harmonics",
                                           s.harmonics, "--quiet", "--plugin", TARVELLO_PLUGIN});
        ASSERT_EQ(vst.status, 0) << vst.err;
        const auto processed = dataBytes(file("lv2.wav"));
        EXPECT_EQ(processed, dataBytes(file("vst.wav"))) << s.gain << " " << s.frequency;
        EXPECT_NE(processed, dataBytes(file("in.wav"))) << "nothing was filtered";
    }
}

// GStreamer offers an LV2 plug-in as an audio filter only when its audio ports form groups;
// the stereo element then processes a file exactly as lv2apply does.
TEST_F(Lv2Tools, GStreamerRunsTheStereoPlugInAsLv2applyDoes)
{
    // GStreamer caches the plug-ins it finds in a registry file. One in the temporary folder makes
    // it scan with this test's LV2_PATH and leaves the user's own cache alone.
    setenv("GST_REGISTRY", file("gst-registry.bin").c_str(), 1);
    const Audio input = makeSignal(44100, 2, 1.0, humTones(59.87, 16, 0.002), 0.01);
    writeAudio(file("in.wav"), input);
    // The element's name is the plug-in's URI with its colons turned into dashes. Every "!" is an
    // argument of its own, as gst-launch expects, and audioconvert bridges the sample formats of
    // the file and the element.
    const RunResult gst =
        runProgram("/usr/bin/gst-launch-1.0",
                   {"-q", "filesrc", "location=" + file("in.wav"), "!", "wavparse", "!",
                    "audioconvert", "!", "urn-norvane-tarvello", "gain=66.6", "frequency=59.87",
                    "harmonics=16", "!", "wavenc", "!", "filesink", "location=" + file("gst.wav")});
    // Cleared before the first assertion, because a failing ASSERT leaves the test at once and the
    // variable would stay set for later ones.
    unsetenv("GST_REGISTRY");
    ASSERT_EQ(gst.status, 0) << gst.out << gst.err;
    const RunResult lv2 = runProgram(
        "/usr/bin/lv2apply", {"-i", file("in.wav"), "-o", file("lv2.wav"), "-c", "gain", "66.6",
                              "-c", "frequency", "59.87", "-c", "harmonics", "16", kStereo});
    ASSERT_EQ(lv2.status, 0) << lv2.err;
    EXPECT_EQ(readAudio(file("gst.wav")).channels, 2);
    const auto filtered = dataBytes(file("gst.wav"));
    EXPECT_EQ(filtered, dataBytes(file("lv2.wav")));
    EXPECT_NE(filtered, dataBytes(file("in.wav"))) << "nothing was filtered";
}

} // namespace
