#include "CliTestSupport.h"
#include "ProgramSignals.h"
#include "analysis/HumSignals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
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

// Hum of 12 harmonics under speech, and four "after" files whose truth is known: the hum
// 20 dB down, the hum gone, the file unchanged, and digital silence. Each harmonic is
// measured along the hum's phase in both files, so the programme does not count as hum: the
// figures come within a few dB of the truth and never claim more, a bound is given where
// nothing measurable is left, and no figure is made from digital silence.
TEST_F(ReportTest, MeasuresTheHumRemovedAgainstTheTruth)
{
    const std::vector<double> program = speechLike(rate, seconds, -30.0, 9);
    const std::vector<double> hum = humSeries(rate, seconds, 49.93, 12, -30.0);
    write("in.wav", program, hum, 1.0);
    write("tenth.wav", program, hum, 0.1);
    write("gone.wav", program, hum, 0.0);
    write("silent.wav", std::vector<double>(program.size(), 0.0), hum, 0.0);
    const std::string removed = "dBFS: (?:at least )?(-?[0-9.]+) dB removed";

    const std::string unchanged = report("in.wav");
    EXPECT_NEAR(figure(unchanged, removed), 0.0, 0.05) << unchanged;
    EXPECT_EQ(unchanged.find("below what can be measured"), std::string::npos) << unchanged;
    EXPECT_NEAR(figure(unchanged, "inside the notch widths: .* change ([-+][0-9.]+) dB"), 0.0,
                0.01);
    for (int k = 13; k <= 16; ++k)
        EXPECT_NE(unchanged.find(std::to_string(k * 49.93).substr(0, 6) + " Hz  no hum line"),
                  std::string::npos)
            << k << "\n"
            << unchanged;

    // 20 dB removed from every harmonic.
    const std::string tenth = report("tenth.wav");
    const double tenthRemoved = figure(tenth, removed);
    EXPECT_GT(tenthRemoved, 17.0) << tenth;
    EXPECT_LT(tenthRemoved, 20.5) << tenth;
    EXPECT_NEAR(figure(tenth, "inside the notch widths: .* change ([-+][0-9.]+) dB"), 0.0, 0.5)
        << tenth;
    EXPECT_NEAR(figure(tenth, "within 15 Hz of them: .* change ([-+][0-9.]+) dB"), 0.0, 0.05);
    EXPECT_NEAR(figure(tenth, "everywhere else: .* change ([-+][0-9.]+) dB"), 0.0, 0.02);

    const std::string gone = report("gone.wav");
    EXPECT_GT(figure(gone, "dBFS: at least (-?[0-9.]+) dB removed"), tenthRemoved) << gone;
    EXPECT_NE(gone.find("below what can be measured: at most this is left"), std::string::npos)
        << gone;
    EXPECT_NE(gone.find("Sensitivity: --sensitivity auto takes"), std::string::npos);

    // More at every line after than before: processing that adds there changed the programme
    // at the lines, and what is there is no measured hum left, only a bound, never a figure
    // of more hum.
    write("louder.wav", program, hum, 2.0);
    const std::string louder = report("louder.wav");
    EXPECT_LE(figure(louder, "dBFS: at least (-?[0-9.]+) dB removed"), -5.0) << louder;
    EXPECT_NE(louder.find("(the programme changed at the line: at most this is left)"),
              std::string::npos)
        << louder;

    const std::string silent = report("silent.wav");
    EXPECT_NE(silent.find("-> digital silence: all of it removed"), std::string::npos) << silent;
    EXPECT_NE(silent.find(" dBFS -> digital silence\nProgramme within 15 Hz"), std::string::npos)
        << silent;
    EXPECT_EQ(silent.find("-200"), std::string::npos) << silent;

    // The same figures for scripts.
    const RunResult json =
        runTarvello({"report", file("in.wav"), file("gone.wav"), "-o", file("report.png"),
                     "--frequency", "49.93", "-q", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    writeText("report.json", json.out);
    const RunResult answer =
        runProgram("/usr/bin/jq",
                   {"-e", "-r",
                    "[(.humHarmonics >= 11), (.harmonics | length), ([.harmonics[] | "
                    "select(.hum)] | length) == .humHarmonics, .humAfterAtMost, "
                    "(.autoSensitivityDb >= 0), "
                    "(.programmeInsideNotches.beforeDbfs | type)] | map(tostring) | join(\" \")",
                    file("report.json")});
    EXPECT_EQ(answer.out, "true 16 true true true number\n") << json.out;
}

// Without --frequency the report follows the hum of the file before and compares every
// harmonic found there.
TEST_F(ReportTest, FollowsTheHumOfTheFileBefore)
{
    const std::vector<double> program = speechLike(rate, seconds, -30.0, 4);
    const std::vector<double> hum = humSeries(rate, seconds, 59.96, 20, -35.0);
    write("in.wav", program, hum, 1.0);
    write("tenth.wav", program, hum, 0.1);
    const RunResult result =
        runTarvello({"report", file("in.wav"), file("tenth.wav"), "-o", file("report.png"), "-q"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Hum at 59.96 Hz"), std::string::npos) << result.out;
    // Twenty harmonics under speech: the higher ones share their bands with the voice, which
    // the fits count in both files, so the figure falls a little short, never over.
    const double total = figure(result.out, "dBFS: (?:at least )?(-?[0-9.]+) dB removed");
    EXPECT_GT(total, 15.0) << result.out;
    EXPECT_LE(total, 20.5) << result.out;
}
// Both engines, run as a user runs them: the programme with the hum and with the hum
// inverted, each processed, give the hum that came through as half their difference, over
// every sample of the file. The report's total never claims more than that: not where the
// notches pass hum for their first tens of milliseconds (before they settle) or as hum
// starts, not where a cut that follows the programme leaves the hum modulated, not where a
// note beside a line lifts what the fits take off as the programme's floor. It comes within
// 3 dB of it, except where the hum left lies below what the programme lets one measure: a
// bound ("at least") then falls short.
TEST_F(ReportTest, NeverClaimsMoreThanThePolarityTruth)
{
    if (!pluginAvailable(TARVELLO_PLUGIN))
        GTEST_SKIP() << "Tarvello.so is not built";
    const std::vector<double> music =
        musicLike(rate, seconds, -18.0, {49.0, 61.74, 73.42, 55.0}, 5);
    const std::vector<double> longMusic =
        musicLike(rate, 3.0 * seconds, -18.0, {49.0, 61.74, 73.42, 55.0}, 5);
    const std::vector<double> room = roomTone(rate, seconds, -62.0, 4);
    const std::vector<double> longRoom = roomTone(rate, 3.0 * seconds, -62.0, 4);
    const std::vector<double> speech = mixed(speechLike(rate, seconds, -20.0, 3), room);
    const std::vector<std::string> notch = {"--harmonics", "16", "--gain", "74"};
    const std::vector<std::string> subtract = {"--engine", "subtract", "--harmonics", "16"};
    const double bound = std::numeric_limits<double>::infinity();
    // Hum all through the file (already there as it starts), for a third of it (fading in
    // at 3 s and out at 6.5 s), or drifting by 0.1 Hz.
    enum class Hum
    {
        steady,
        third,
        drift
    };
    const auto shape = [](double fundamental, double levelDb, Hum hum)
    {
        HumShape h{fundamental, 16, levelDb};
        h.from = hum == Hum::third ? 3.0 : -1.0;
        h.to = hum == Hum::third ? 6.5 : 1e9;
        h.sineDriftHz = hum == Hum::drift ? 0.1 : 0.0;
        h.driftPeriod = 8.0;
        return h;
    };
    const struct
    {
        const char* name;
        const std::vector<double>& program;
        HumShape hum;
        std::vector<std::string> process; // besides --frequency
        bool automatic;                   // --frequency auto, and the report follows the hum itself
        double mayFallShort;              // dB; with `bound`, a bound ("at least")
        double boundReaches =
            -std::numeric_limits<double>::infinity(); // dB: the least a bound gives
    } cases[] = {
        // Room tone: the notches' start-up burst is most of what is left, and the blocks
        // that measure it see the room tone's scatter too.
        {"room tone, quiet hum", room, shape(49.93, -50.0, Hum::steady), notch, false, 1.5},
        {"room tone, 30 s", longRoom, shape(49.93, -50.0, Hum::steady), notch, false, 2.0},
        {"room tone, hum", room, shape(59.96, -35.0, Hum::steady), notch, false, 1.0},
        {"room tone, hum for a third", room, shape(50.02, -45.0, Hum::third), notch, false, 3.0},
        // The bass walks beside the first harmonic; the cut follows the music.
        {"music", music, shape(59.87, -40.0, Hum::steady), notch, false, 2.0},
        // The bass's notes beside the first two harmonics hide their lines: the hum left there
        // (the notches open under the bass) still counts.
        {"music, 30 s", longMusic, shape(59.87, -40.0, Hum::steady), notch, false, 2.0},
        {"music, loud hum", music, shape(59.87, -25.0, Hum::steady), notch, false, 1.0},
        {"music, auto", music, shape(59.87, -40.0, Hum::steady), {}, true, 3.0},
        {"speech", speech, shape(49.93, -35.0, Hum::steady), notch, false, 2.0},
        {"speech, auto", speech, shape(49.93, -45.0, Hum::steady), {}, true, 3.0},
        {"speech, drift, auto", speech, shape(49.97, -40.0, Hum::drift), {}, true, 2.0},
        {"subtract, hum for a third", room, shape(50.02, -45.0, Hum::third), subtract, false, 3.0},
        // The subtraction leaves far less hum than the room tone and the music beside the
        // lines, so the report gives a bound ("at least"), the deeper the longer the hum holds
        // still. Under speech its estimate carries the voice's partials into the pauses, where
        // the file after then holds more at the lines than the file before: a programme
        // change, so a bound, not a figure of more hum.
        {"subtract, room tone", room, shape(49.93, -50.0, Hum::steady), subtract, false, bound,
         39.0},
        {"subtract, room tone, 30 s", longRoom, shape(49.93, -50.0, Hum::steady), subtract, false,
         bound, 44.0},
        {"subtract, music", music, shape(59.87, -40.0, Hum::steady), subtract, false, bound},
        {"subtract, speech, auto",
         speech,
         shape(49.93, -45.0, Hum::steady),
         {"--engine", "subtract"},
         true,
         bound},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<double> hum =
            humSignal(rate, static_cast<double>(c.program.size()) / rate, c.hum);
        write("in.wav", c.program, hum, 1.0);
        write("minus.wav", c.program, hum, -1.0);
        char frequency[16];
        std::snprintf(frequency, sizeof(frequency), "%.2f", c.hum.fundamental);
        for (const char* name : {"in.wav", "minus.wav"})
        {
            std::vector<std::string> args = {
                "process", file(name),    file(std::string("out-") + name),
                "-q",      "--frequency", c.automatic ? "auto" : frequency};
            args.insert(args.end(), c.process.begin(), c.process.end());
            if (std::find(args.begin(), args.end(), "subtract") == args.end())
                args.insert(args.end(), {"--plugin", TARVELLO_PLUGIN});
            const RunResult result = runTarvello(args);
            ASSERT_EQ(result.status, 0) << result.err;
        }
        const Audio plus = readAudio(file("out-in.wav"));
        const Audio minus = readAudio(file("out-minus.wav"));
        double humBefore = 0.0;
        double humAfter = 0.0;
        for (std::size_t i = 0; i < hum.size() && i < plus.samples.size(); ++i)
        {
            const double through = 0.5 * (plus.samples[i] - minus.samples[i]);
            humBefore += hum[i] * hum[i];
            humAfter += through * through;
        }
        const double truth = 10.0 * std::log10(humBefore / humAfter);
        std::vector<std::string> args = {"report", file("in.wav"),     file("out-in.wav"),
                                         "-o",     file("report.png"), "-q"};
        if (!c.automatic)
            args.insert(args.end(), {"--frequency", frequency});
        const RunResult result = runTarvello(args);
        ASSERT_EQ(result.status, 0) << result.err;
        const double claimed = figure(result.out, "dBFS: (?:at least )?(-?[0-9.]+) dB removed");
        std::printf("%-28s removed %5.1f dB, the report claims %5.1f dB\n", c.name, truth, claimed);
        EXPECT_LE(claimed, truth + 0.1) << result.out;
        if (c.mayFallShort == bound)
        {
            EXPECT_NE(result.out.find("at least"), std::string::npos) << result.out;
            EXPECT_GE(claimed, c.boundReaches) << result.out;
        }
        else
            EXPECT_GE(claimed, truth - c.mayFallShort) << result.out;
    }
}

// An "after" of digital silence (every sample zero) leaves nothing to measure against: the
// JSON gives no figure taken from the floor of the dB scale.
TEST_F(ReportTest, DigitalSilenceAfterGivesNoFigure)
{
    const std::vector<double> program = speechLike(rate, seconds, -30.0, 9);
    const std::vector<double> hum = humSeries(rate, seconds, 49.93, 12, -30.0);
    write("in.wav", program, hum, 1.0);
    write("zeros.wav", std::vector<double>(program.size(), 0.0), hum, 0.0);
    const RunResult json =
        runTarvello({"report", file("in.wav"), file("zeros.wav"), "-o", file("report.png"),
                     "--frequency", "49.93", "-q", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    writeText("report.json", json.out);
    const RunResult answer = runProgram(
        "/usr/bin/jq",
        {"-r",
         "[.humRemovedDb, .humAfterDbfs, .programmeElsewhere.changeDb, "
         ".programmeInsideNotches.afterDbfs, .harmonics[0].afterDbfs, .digitalSilence.before, "
         ".digitalSilence.after, (.humBeforeDbfs | type)] | map(tostring) | join(\" \")",
         file("report.json")});
    EXPECT_EQ(answer.out, "null null null null null false true number\n") << json.out;
}
} // namespace
