#include "CliTestSupport.h"
#include "ProgramSignals.h"

#include <cmath>
#include <fstream>
#include <regex>

// The report's figures against files whose truth is known: the "after" file is made here,
// from the same programme with the hum scaled or left out, so no plug-in is involved.
namespace
{
constexpr int rate = 48000;
constexpr double seconds = 10.0;

class ReportTest : public TempFolder
{
protected:
    // Writes programme + humScale x hum as `name`.
    void write(const std::string& name, const std::vector<double>& program,
               const std::vector<double>& hum, double humScale)
    {
        Audio audio{1, rate, {}};
        for (std::size_t i = 0; i < program.size(); ++i)
            audio.samples.push_back(static_cast<float>(program[i] + humScale * hum[i]));
        writeAudio(file(name), audio);
    }

    void writeText(const std::string& name, const std::string& text)
    {
        std::ofstream(file(name)) << text;
    }

    std::string report(const std::string& after)
    {
        const RunResult result = runTarvello({"report", file("in.wav"), file(after), "-o",
                                              file("report.png"), "--frequency", "49.93", "-q"});
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    static double figure(const std::string& text, const std::string& pattern)
    {
        std::smatch match;
        if (!std::regex_search(text, match, std::regex(pattern)))
        {
            ADD_FAILURE() << "no '" << pattern << "' in\n" << text;
            return NAN;
        }
        return std::stod(match[1]);
    }
};

// Hum of 12 harmonics under speech, and three "after" files: the hum 20 dB down, the hum
// gone, and the file unchanged. Only the hum lines count, every harmonic up to 16 has its
// row, "at the noise floor" appears only where no line is left, and what else lies in the
// notch bands is reported apart from the hum.
TEST_F(ReportTest, CountsOnlyTheHumAndSaysWhereItIsGone)
{
    const std::vector<double> program = speechLike(rate, seconds, -30.0, 9);
    const std::vector<double> hum = humSeries(rate, seconds, 49.93, 12, -30.0);
    write("in.wav", program, hum, 1.0);
    write("tenth.wav", program, hum, 0.1);
    write("gone.wav", program, hum, 0.0);

    const std::string unchanged = report("in.wav");
    EXPECT_NEAR(figure(unchanged, "dBFS: (-?[0-9.]+) dB removed"), 0.0, 0.05) << unchanged;
    EXPECT_EQ(unchanged.find("at the noise floor"), std::string::npos) << unchanged;
    EXPECT_NEAR(figure(unchanged, "notch bands: .* change ([-+][0-9.]+) dB"), 0.0, 0.01);
    for (int k = 13; k <= 16; ++k)
        EXPECT_NE(unchanged.find(std::to_string(k * 49.93).substr(0, 6) + " Hz  no hum line"),
                  std::string::npos)
            << k << "\n"
            << unchanged;

    // Speech partials that cross a harmonic stay in both files, so the figure may fall short
    // of the truth where they do, but never claims more than was removed.
    const std::string tenth = report("tenth.wav");
    const double tenthRemoved = figure(tenth, "dBFS: (?:at least )?(-?[0-9.]+) dB removed");
    EXPECT_GT(tenthRemoved, 16.0) << tenth;
    EXPECT_LT(tenthRemoved, 21.0) << tenth;
    EXPECT_NEAR(figure(tenth, "notch bands: .* change ([-+][0-9.]+) dB"), 0.0, 0.5) << tenth;
    EXPECT_NEAR(figure(tenth, "outside the notches: .* change ([-+][0-9.]+) dB"), 0.0, 0.02);

    const std::string gone = report("gone.wav");
    EXPECT_GT(figure(gone, "dBFS: at least (-?[0-9.]+) dB removed"), tenthRemoved) << gone;
    EXPECT_NE(gone.find("at the noise floor: at most this is left"), std::string::npos) << gone;
    EXPECT_NEAR(figure(gone, "notch bands: .* change ([-+][0-9.]+) dB"), 0.0, 0.5) << gone;
    EXPECT_NE(gone.find("Sensitivity: --sensitivity auto takes"), std::string::npos);

    // The same figures for scripts.
    const RunResult json =
        runTarvello({"report", file("in.wav"), file("gone.wav"), "-o", file("report.png"),
                     "--frequency", "49.93", "-q", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    writeText("report.json", json.out);
    const RunResult answer = runProgram(
        "/usr/bin/jq", {"-e", "-r",
                        "[.humHarmonics, (.harmonics | length), ([.harmonics[] | select(.hum)] | "
                        "length), .humAfterAtMost, (.autoSensitivityDb >= 0), "
                        "(.otherInNotchBandsBeforeDbfs | type)] | map(tostring) | join(\" \")",
                        file("report.json")});
    EXPECT_EQ(answer.out, "12 16 12 true true number\n") << json.out;
}

// An "after" of digital silence (every sample zero) leaves nothing to measure against: the
// report says so instead of a figure taken from the floor of the dB scale.
TEST_F(ReportTest, DigitalSilenceAfterGivesNoFigure)
{
    const std::vector<double> program = speechLike(rate, seconds, -30.0, 9);
    const std::vector<double> hum = humSeries(rate, seconds, 49.93, 12, -30.0);
    write("in.wav", program, hum, 1.0);
    write("zeros.wav", std::vector<double>(program.size(), 0.0), hum, 0.0);

    const std::string text = report("zeros.wav");
    EXPECT_NE(text.find("Hum, all harmonics: "), std::string::npos) << text;
    EXPECT_EQ(text.find("removed"), std::string::npos) << text;
    EXPECT_EQ(text.find("-200"), std::string::npos) << text;
    for (const char* said :
         {" dBFS -> digital silence\nOther material inside the notch bands: ",
          " dBFS -> digital silence\nBroadband outside the notches: ", "  digital silence\n"})
        EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;

    const RunResult json =
        runTarvello({"report", file("in.wav"), file("zeros.wav"), "-o", file("report.png"),
                     "--frequency", "49.93", "-q", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    writeText("report.json", json.out);
    const RunResult answer = runProgram(
        "/usr/bin/jq",
        {"-r",
         "[.humRemovedDb, .humAfterDbfs, .broadbandChangeDb, .otherInNotchBandsAfterDbfs, "
         ".harmonics[0].afterDbfs, .digitalSilence.before, .digitalSilence.after, "
         "(.humBeforeDbfs | type)] | map(tostring) | join(\" \")",
         file("report.json")});
    EXPECT_EQ(answer.out, "null null null null null false true number\n") << json.out;
}
} // namespace
