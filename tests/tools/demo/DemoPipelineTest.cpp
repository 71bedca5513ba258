/*
 * Runs the demo's shell script from end to end, once on a recording it generates and once on a
 * user's file. Each test checks the printed summary, the length of the cleaned audio and the
 * report picture.
 */
#include "CliTestSupport.h"

#include <cairo.h>
#include <sndfile.h>

#include <regex>

namespace
{
// The demo's pipeline (what scripts/demo runs after building) on a short recording.
class DemoPipeline : public TempFolder
{
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        if (!pluginAvailable(TARVELLO_PLUGIN))
            GTEST_SKIP() << "Tarvello.so is not built";
    }

    // The folder that holds the executable: "/b/tarvello" gives "/b". The script takes it as its
    // first argument.
    static std::string buildFolder()
    {
        const std::string exe = TARVELLO_EXE;
        return exe.substr(0, exe.find_last_of('/'));
    }

    void expectPicture(const std::string& path)
    {
        // When loading fails, cairo returns an error surface instead of null, so the calls below
        // stay valid and the status check reports the failure.
        cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
        EXPECT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << path;
        EXPECT_EQ(cairo_image_surface_get_width(picture), 1200);
        cairo_surface_destroy(picture);
    }

    double removedDb(const std::string& out)
    {
        std::smatch match;
        // Without the summary line the result is -1000, far below the limits in the tests, so a
        // missing figure fails like a poor one.
        if (!std::regex_search(out, match, std::regex("hum removed: (-?[0-9.]+) dB")))
            return -1000.0;
        return std::stod(match[1]);
    }
};

TEST_F(DemoPipeline, GeneratesCleansAndReports)
{
    // The output folder comes second; what follows it is either options for the generated
    // recording or the user's own file.
    const RunResult result =
        runProgram("/bin/bash", {DEMO_PIPELINE, buildFolder(), file("demo"), "--seconds", "4"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Hum fundamental: 50.0"), std::string::npos) << result.out;
    EXPECT_GT(removedDb(result.out), 10.0) << result.out;
    const Audio recording = readAudio(file("demo/demo-hum.wav"));
    const Audio cleaned = readAudio(file("demo/demo-hum-clean.wav"));
    EXPECT_EQ(recording.frames(), 4 * 48000);
    EXPECT_EQ(cleaned.frames(), recording.frames());
    EXPECT_EQ(cleaned.channels, 2);
    expectPicture(file("demo/report.png"));
    EXPECT_NE(result.out.find("cleaned file: " + file("demo/demo-hum-clean.wav")),
              std::string::npos);
}

TEST_F(DemoPipeline, TakesTheUsersOwnFile)
{
    // The space in the name makes the script prove that it quotes its paths.
    writeAudio(file("my take.flac"),
               makeSignal(
                   44100, 1, 3.0,
                   []
                   {
                       std::vector<Tone> tones = humTones(60.2, 8, 0.003);
                       tones.push_back({1318.5, 0.2}); // music well away from the notches
                       return tones;
                   }(),
                   1e-4),
               SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    const RunResult result =
        runProgram("/bin/bash", {DEMO_PIPELINE, buildFolder(), file("out"), file("my take.flac")});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Hum fundamental: 60.20 Hz"), std::string::npos) << result.out;
    // The cleaned file keeps the input's name and ending, and its full length of 3 s at 44100 Hz,
    // or 132300 frames.
    EXPECT_EQ(readAudio(file("out/my take-clean.flac")).frames(), 3 * 44100);
    expectPicture(file("out/report.png"));
    EXPECT_GT(removedDb(result.out), 10.0) << result.out;
}
} // namespace
