/*
 * Runs tarvello on several files at once and through pipes, and compares the results with single
 * runs, with the inputs and with the JSON it prints. The Batch fixture skips its tests when
 * Tarvello.so is missing; its helpers write the takes, add the plug-in to process commands and
 * query JSON through jq. The tests share no files, but within a test later steps often read what
 * earlier runs wrote, so their order matters. The version check at the end stands outside the
 * fixture and needs no plug-in.
 */
#include "CliTestSupport.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <regex>

namespace
{
// Several files in one call, and files through pipes: each file gets its own plug-in
// instance and comes out as it would alone; a bad file is reported and the others written.
class Batch : public TempFolder
{
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        // A skip raised in SetUp keeps the test body from running, so the tests need no check of
        // their own.
        if (!pluginAvailable(TARVELLO_PLUGIN))
            GTEST_SKIP() << "Tarvello.so is not built";
    }

    // Hum at `fundamental` under a tone, different for every file.
    void writeTake(const std::string& name, double fundamental)
    {
        // The loud tone lies above the eighth harmonic: for 50 Hz the hum ends at 400 Hz and the
        // tone is at 750 Hz. Three seconds at 48000 Hz make the 144000 frames that other tests
        // count on.
        std::vector<Tone> tones = humTones(fundamental, 8, 0.003);
        tones.push_back({700.0 + fundamental, 0.2});
        writeAudio(file(name), makeSignal(48000, 2, 3.0, tones, 1e-4));
    }

    // input is the path of a file to feed to standard input, not the data itself. args must begin
    // with the command, since the plug-in goes in right behind it.
    RunResult tarvello(std::vector<std::string> args, const std::string& input = "")
    {
        args.insert(args.begin() + 1, {"--plugin", TARVELLO_PLUGIN});
        // Only process keeps the plug-in option. For other commands the two elements just
        // inserted, at positions 1 and 2, are taken out again.
        if (args[0] != "process")
            args.erase(args.begin() + 1, args.begin() + 3);
        return runTarvello(args, input);
    }

    // Reads the raw bytes, so two results compare equal only if header and samples are both
    // unchanged.
    std::string slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // jq's answer to `filter` on a JSON text; jq fails on anything that is not JSON.
    std::string jq(const std::string& filter, const std::string& json)
    {
        std::ofstream(file("answer.json")) << json;
        // With -e, jq also fails when its last result is null or false, so a missing field is
        // caught by the status check below. With -r, strings come without quotes.
        const RunResult result =
            runProgram("/usr/bin/jq", {"-e", "-r", filter, file("answer.json")});
        std::filesystem::remove(folder_ / "answer.json");
        EXPECT_EQ(result.status, 0) << filter << ": " << result.err << "\n" << json;
        // Trims the trailing newlines only; several answers stay separated by single ones. For
        // empty output find_last_not_of gives npos, and npos + 1 wraps to 0, which yields an empty
        // string.
        return result.out.substr(0, result.out.find_last_not_of('\n') + 1);
    }
};

TEST_F(Batch, ProcessesEveryGoodFileAsAloneAndReportsTheBadOne)
{
    // Each file has its own fundamental, so a plug-in instance or a detected frequency carried
    // over from one file to the next would change the samples.
    const double fundamentals[] = {49.8, 50.3, 60.2, 59.9};
    std::vector<std::string> args = {"process"};
    for (int i = 0; i < 4; ++i)
    {
        const std::string name = "take" + std::to_string(i) + ".wav";
        writeTake(name, fundamentals[i]);
        args.push_back(file(name));
    }
    std::ofstream(file("broken.wav")) << "not audio";
    // Position 3 lies behind "process", take0 and take1, so good files stand on both sides of the
    // bad one and a batch that stopped at the failure would be noticed.
    args.insert(args.begin() + 3, file("broken.wav"));
    args.insert(args.end(), {"-o", file("clean"), "--residual", file("removed"), "--jobs", "3",
                             "--frequency", "auto", "--harmonics", "8", "--gain", "74"});

    const RunResult batch = tarvello(args);
    EXPECT_EQ(batch.status, 1) << batch.err;
    EXPECT_NE(batch.err.find("tarvello: " + file("broken.wav") + ": not an audio file"),
              std::string::npos)
        << batch.err;
    EXPECT_NE(batch.err.find("tarvello: 1 of 5 files failed"), std::string::npos) << batch.err;
    EXPECT_NE(batch.err.find("processing 5 files: 100%"), std::string::npos) << batch.err;
    EXPECT_EQ(batch.err.find("processing: "), std::string::npos)
        << "one display for the batch, none per file: " << batch.err;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "clean"))
        written.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no particular order.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written,
              (std::vector<std::string>{"take0.wav", "take1.wav", "take2.wav", "take3.wav"}));

    for (int i = 0; i < 4; ++i)
    {
        const std::string name = "take" + std::to_string(i) + ".wav";
        // The settings must match those of the batch. alone.wav is written anew on each turn, and
        // its samples have to equal the batch's exactly, with no tolerance, although the batch ran
        // three jobs.
        const RunResult alone =
            tarvello({"process", file(name), file("alone.wav"), "-q", "--frequency", "auto",
                      "--harmonics", "8", "--gain", "74"});
        ASSERT_EQ(alone.status, 0) << alone.err;
        const Audio fromBatch = readAudio(file("clean/" + name));
        EXPECT_TRUE(fromBatch.samples == readAudio(file("alone.wav")).samples) << name;
        const Audio input = readAudio(file(name));
        // Rules out a batch that merely copied its input.
        EXPECT_FALSE(fromBatch.samples == input.samples) << name;
        const Audio removed = readAudio(file("removed/" + name));
        ASSERT_EQ(removed.samples.size(), input.samples.size()) << name;
        // The step is odd, so the checks alternate between the two interleaved channels. It takes
        // 289 of the 288000 samples.
        for (std::size_t s = 0; s < input.samples.size(); s += 997)
            EXPECT_NEAR(fromBatch.samples[s] + removed.samples[s], input.samples[s], 1e-6);
    }
}

TEST_F(Batch, RefusesOutputsThatWouldCollideOrReplaceTheirInput)
{
    writeTake("a.wav", 50.0);
    std::filesystem::create_directory(folder_ / "other");
    writeTake("other/a.wav", 50.0);
    // Without -o, two names are an input and an output; with -o, each name is an input, so a.wav
    // and other/a.wav would both become out/a.wav. The paths spelled with "/./", "./" or a
    // trailing slash must be recognised as the same place, even where nothing exists there yet.
    const struct
    {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"process", file("a.wav"), file("other/a.wav"), "-o", file("out")},
         "two inputs would both be written to"},
        {{"process", file("a.wav"), "-o", folder_.string()}, "would replace its input"},
        {{"process", file("a.wav"), file("b.wav"), file("c.wav")}, "give -o FOLDER"},
        {{"process", file("a.wav"), "-", "-o", file("out")}, "standard input ('-') cannot be"},
        {{"process", file("a.wav"), "-o", file("out"), "--jobs", "0"}, "--jobs 0 must be"},
        {{"process", file("a.wav"), "-o", file("out"), "--residual", file("out/")},
         "--residual " + file("out/") + " names the output itself"},
        {{"process", file("a.wav"), file("b.wav"), "--residual", file("./b.wav")},
         "names the output itself"},
        {{"report", file("a.wav"), file("a.wav"), file("a.wav"), "-o", file("out")},
         "report compares pairs of files"},
        {{"process", file("a.wav"), folder_.string() + "/./a.wav"}, "would replace its input"},
        {{"process", file("a.wav"), file("b.wav"), "--residual", file("a.wav")},
         "would replace its input"},
        {{"detect", "-", "-"}, "standard input ('-') can be read only once"},
        {{"report", "-", "-", "-o", file("out.png")}, "standard input ('-') can be read only once"},
    };
    for (const auto& c : cases)
    {
        const RunResult result = tarvello(c.args);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // The first case names this output; a refusal has to come before anything is written.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "out" / "a.wav"));
}

// Every output is checked against every file the batch reads and every other output, as the
// files they are: a link or a hard link in the output folder cannot make one job overwrite
// another's input or output. Only the clashing jobs are refused.
TEST_F(Batch, NoOutputReplacesAnyFileOfTheBatch)
{
    namespace fs = std::filesystem;
    // prepare plants one link in a fresh output folder. The names in refused must not be
    // processed, while the other outputs must still be written in full. The relative targets are
    // resolved from the folder that holds the link, so "../in/a.wav" is the input.
    const struct
    {
        const char* what;
        std::function<void(const fs::path& out)> prepare;
        std::vector<std::string> refused; // outputs
        std::string message;
    } cases[] = {
        {"a link to another job's input",
         [&](const fs::path& out) { fs::create_symlink("../in/a.wav", out / "b.wav"); },
         {"b.wav"},
         "/b.wav would replace " + file("in/a.wav") +
             ", which this batch reads; give another "
             "folder"},
        {"a hard link to another job's input",
         [&](const fs::path& out)
         { fs::create_hard_link(folder_ / "in" / "c.wav", out / "a.wav"); },
         {"a.wav"},
         "/a.wav would replace " + file("in/c.wav") + ", which this batch reads"},
        {"a link to another job's output, not written yet",
         [&](const fs::path& out) { fs::create_symlink("c.wav", out / "b.wav"); },
         {"b.wav", "c.wav"},
         "/c.wav are one file; each output needs its own"},
    };
    fs::create_directory(folder_ / "in");
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        writeTake("in/" + std::string(name), name[0] == 'a' ? 50.0 : 60.0);
    const std::string inputA = slurp(file("in/a.wav"));
    const std::string inputC = slurp(file("in/c.wav"));
    for (const auto& c : cases)
    {
        const fs::path out = folder_ / "out";
        // remove_all deletes a link and not what it points to, so the inputs survive from one case
        // to the next.
        fs::remove_all(out);
        fs::create_directory(out);
        c.prepare(out);
        const RunResult result =
            tarvello({"process", file("in/a.wav"), file("in/b.wav"), file("in/c.wav"), "-o",
                      out.string(), "--frequency", "50", "-q"});
        // Status 2 is expected even though the jobs without a clash were carried out.
        EXPECT_EQ(result.status, 2) << c.what << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
        EXPECT_EQ(slurp(file("in/a.wav")), inputA) << c.what;
        EXPECT_EQ(slurp(file("in/c.wav")), inputC) << c.what;
        for (const char* name : {"a.wav", "b.wav", "c.wav"})
        {
            // In the hard-link case, for example, a.wav is refused, so b.wav and c.wav are read
            // back and must hold all 144000 frames.
            if (std::count(c.refused.begin(), c.refused.end(), name) == 0)
            {
                EXPECT_EQ(readAudio((out / name).string()).frames(), 3 * 48000)
                    << c.what << ": " << name << " is written";
            }
        }
    }

    // A report's picture, too: pair one's picture is a link to pair two's file before.
    fs::create_directory(folder_ / "pictures");
    // The four files below form the pairs a, b and c, a, and each picture is named after the
    // second file of its pair. Pair one would therefore write b.png straight through this link
    // into c.wav, while a.png can still be drawn.
    fs::create_symlink("../in/c.wav", folder_ / "pictures" / "b.png");
    const RunResult report =
        tarvello({"report", file("in/a.wav"), file("in/b.wav"), file("in/c.wav"), file("in/a.wav"),
                  "-o", file("pictures"), "--frequency", "50", "-q"});
    EXPECT_EQ(report.status, 2) << report.err;
    EXPECT_NE(report.err.find("pictures/b.png would replace " + file("in/c.wav")),
              std::string::npos)
        << report.err;
    EXPECT_EQ(slurp(file("in/c.wav")), inputC);
    EXPECT_TRUE(fs::exists(folder_ / "pictures" / "a.png"));
}

TEST_F(Batch, DetectAndReportTakeSeveralFilesAndSpeakJson)
{
    writeTake("low.wav", 49.87);
    writeTake("high.wav", 60.13);
    std::ofstream(file("broken.wav")) << "not audio";

    // With several files each answer is headed by its path. The two positions are compared to show
    // that the answers follow the command line.
    const RunResult text = tarvello({"detect", file("low.wav"), file("high.wav"), "-q"});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::size_t low = text.out.find(file("low.wav") + ":\nHum fundamental: 49.87 Hz");
    const std::size_t high = text.out.find(file("high.wav") + ":\nHum fundamental: 60.13 Hz");
    EXPECT_NE(low, std::string::npos) << text.out;
    EXPECT_LT(low, high) << "in the order given\n" << text.out;

    const RunResult json =
        tarvello({"detect", file("high.wav"), file("broken.wav"), file("low.wav"), "--json", "-q"});
    // One bad file makes the status 1, but the array still has an entry for each file in the order
    // given, so the error sits at index 1 between two good answers.
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(jq(".[0].fundamentalHz, .[2].fundamentalHz", json.out), "60.13\n49.87");
    EXPECT_EQ(jq(".[1].file", json.out), file("broken.wav"));
    EXPECT_NE(jq(".[1].error", json.out).find("not an audio file"), std::string::npos);
    EXPECT_EQ(jq(".[0].harmonics | length", json.out), "8") << "the harmonics the hum has";
    // A single file gives a plain object, not an array with one element.
    EXPECT_EQ(jq("type", tarvello({"detect", file("low.wav"), "--json", "-q"}).out), "object");
    const std::string info = runTarvello({"info", "--plugin", TARVELLO_PLUGIN, "--json"}).out;
    // The comma makes jq print one line for each expression. Indexes start at 0, so programs[9] is
    // the tenth program.
    EXPECT_EQ(jq(".name, .uniqueId, .flags, (.parameters | length), .programs[9]", info),
              "Tarvello\nKVX2\n49\n3\nInit 10");
    // One file that fails still answers in JSON, as it would among several.
    const struct
    {
        std::vector<std::string> args;
        std::string filter;
        std::string answer;
    } failures[] = {
        {{"detect", file("broken.wav"), "--json", "-q"}, ".file", file("broken.wav")},
        {{"report", file("missing.wav"), file("low.wav"), "-o", file("r.png"), "--json", "-q"},
         ".error | contains(\"no such file\")",
         "true"},
        {{"info", "--plugin", file("broken.wav"), "--json"}, ".plugin", file("broken.wav")},
    };
    // Each answer names what failed, in the field file or plugin, or carries the error text. The
    // filter with contains prints true only if the text is there; a false would also fail the
    // status check in jq.
    for (const auto& failure : failures)
    {
        const RunResult failed = runTarvello(failure.args);
        EXPECT_EQ(failed.status, 1) << failed.err;
        EXPECT_EQ(jq(failure.filter, failed.out), failure.answer);
    }

    // The report below compares these processed files with their originals, so the test cannot go
    // on without them.
    for (const char* name : {"low.wav", "high.wav"})
        ASSERT_EQ(tarvello({"process", file(name), file(std::string("clean-") + name), "-q",
                            "--frequency", "auto", "--harmonics", "8", "--gain", "74"})
                      .status,
                  0);
    const RunResult report = tarvello({"report", file("low.wav"), file("clean-low.wav"),
                                       file("high.wav"), file("clean-high.wav"), "-o",
                                       file("pictures"), "--harmonics", "8", "--json", "-q"});
    ASSERT_EQ(report.status, 0) << report.err;
    // The pictures come in the order of the pairs, and each takes the name of the second file with
    // .png in place of .wav.
    EXPECT_EQ(jq(".[].picture", report.out),
              file("pictures/clean-low.png") + "\n" + file("pictures/clean-high.png"));
    // Three seconds: the hum the notches pass while they settle keeps what is removed near
    // 20 dB.
    EXPECT_EQ(jq("[.[].humRemovedDb > 15] | all", report.out), "true");
    EXPECT_TRUE(std::filesystem::exists(folder_ / "pictures" / "clean-high.png"));
}

TEST_F(Batch, ProgressNamesFromOutsideReachTheTerminalEscaped)
{
    // A name that clears the screen and is not UTF-8; the progress lines show it as every
    // message does.
    const std::string name = file("take \x1b[2J\xe9.wav");
    writeTake("take \x1b[2J\xe9.wav", 50.0);
    // The report below needs this processed file. Quiet is used only here; the runs that follow
    // leave it out so that their progress lines are shown and can be checked.
    ASSERT_EQ(tarvello({"process", name, file("clean.wav"), "-q", "--preset", "50"}).status, 0);
    const std::vector<std::string> runs[] = {
        {"detect", name},
        {"report", name, file("clean.wav"), "-o", file("r.png")},
        {"process", name, file("auto.wav"), "--frequency", "auto"},
    };
    for (const auto& run : runs)
    {
        const RunResult result = tarvello(run);
        EXPECT_EQ(result.status, 0) << run[0] << ": " << result.err;
        // Neither raw byte may get through. The escape character must appear as the four
        // characters \x1B, and the lone 0xE9, which is not valid UTF-8, as the replacement
        // character U+FFFD, whose bytes are EF BF BD.
        EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << run[0] << ": " << result.err;
        EXPECT_EQ(result.err.find("\xe9"), std::string::npos) << run[0] << ": " << result.err;
        EXPECT_NE(result.err.find("take \\x1B[2J\xef\xbf\xbd.wav"), std::string::npos)
            << run[0] << ": " << result.err;
    }
}

TEST_F(Batch, PipesCarryWavAndFlacAndTheResidualIsWhatWasRemoved)
{
    writeTake("take.wav", 50.0);
    const std::vector<std::string> settings = {"--frequency", "50", "--harmonics", "8", "-q"};
    // args is taken by value, so each call extends its own copy and the shared settings stay as
    // they are.
    const auto withSettings = [&](std::vector<std::string> args)
    {
        args.insert(args.end(), settings.begin(), settings.end());
        return args;
    };
    ASSERT_EQ(tarvello(withSettings({"process", file("take.wav"), file("file.wav"), "--residual",
                                     file("residual.wav")}))
                  .status,
              0);
    const Audio input = readAudio(file("take.wav"));
    const Audio output = readAudio(file("file.wav"));
    const Audio residual = readAudio(file("residual.wav"));
    // The loop below indexes all three files by the input's length, so a shorter residual has to
    // stop the test here.
    ASSERT_EQ(residual.samples.size(), input.samples.size());
    double removed = 0.0;
    for (std::size_t i = 0; i < input.samples.size(); ++i)
    {
        EXPECT_NEAR(output.samples[i] + residual.samples[i], input.samples[i], 1e-6) << i;
        removed += residual.samples[i] * residual.samples[i];
    }
    // An untouched output with a silent residual would also add up to the input. The root mean
    // square over both channels shows that something was really taken out.
    EXPECT_GT(std::sqrt(removed / input.samples.size()), 0.003) << "the hum is in the residual";

    const RunResult piped = tarvello(withSettings({"process", "-", "-"}), file("take.wav"));
    ASSERT_EQ(piped.status, 0) << piped.err;
    // The piped output keeps the container of the input: WAV data starts with "RIFF", FLAC data
    // with "fLaC".
    EXPECT_EQ(piped.out.substr(0, 4), "RIFF");
    std::ofstream(file("piped.wav"), std::ios::binary) << piped.out;
    EXPECT_TRUE(readAudio(file("piped.wav")).samples == output.samples);

    writeAudio(file("take.flac"), input, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    const RunResult flac = tarvello(withSettings({"process", "-", "-"}), file("take.flac"));
    ASSERT_EQ(flac.status, 0) << flac.err;
    EXPECT_EQ(flac.out.substr(0, 4), "fLaC");

    // A stream shorter than its header says is processed as far as it goes, never refused
    // (a recorder may not know the length), and said unless the length is one no stream
    // reaches.
    writeAudio(file("stream.wav"), input, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Keeps the 44 header bytes and 1000 frames of 4 bytes each. The header still declares 4 *
    // 144000 = 576000 bytes, which the note must set against the 4000 that came.
    std::filesystem::resize_file(folder_ / "stream.wav", 44 + 4 * 1000);
    const std::string cutNote = "note: standard input ended early: its data chunk declares " +
                                std::to_string(4 * input.frames()) +
                                " bytes of audio, only 4000 came";
    // The true pass has to come first, because the false pass overwrites the header for good. It
    // writes 0x7FFFFFFF, lowest byte first, at byte 40; the audio stays the same and only the note
    // must vanish.
    for (const bool lengthKnown : {true, false})
    {
        if (!lengthKnown)
        {
            std::fstream header(file("stream.wav"),
                                std::ios::in | std::ios::out | std::ios::binary);
            header.seekp(40);
            header.write("\xFF\xFF\xFF\x7F", 4); // the data chunk's size
        }
        // Quiet is left out because the note is looked for in the error output.
        const RunResult streamed = tarvello(
            {"process", "-", file("streamed.wav"), "--frequency", "50"}, file("stream.wav"));
        ASSERT_EQ(streamed.status, 0) << streamed.err;
        EXPECT_EQ(readAudio(file("streamed.wav")).frames(), 1000);
        EXPECT_EQ(streamed.err.find(cutNote) != std::string::npos, lengthKnown) << streamed.err;
    }

    // No input file is named, so process is expected to find no audio on standard input. That is
    // status 1, a bad input and not a wrong command line, and no output may be left.
    const RunResult nothing = tarvello(withSettings({"process", "-", file("x.wav")}));
    EXPECT_EQ(nothing.status, 1);
    EXPECT_NE(nothing.err.find("standard input: not an audio file"), std::string::npos)
        << nothing.err;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "x.wav"));
}

TEST(Version, EveryCommandShowsIt)
{
    // regex_match has to cover the whole output, so further text or a second line would fail, as
    // would a missing newline.
    const std::regex version("tarvello [0-9]+\\.[0-9]+\\.[0-9]+\n");
    for (const char* command : {"process", "detect", "report", "info", "preset", "screenshot"})
    {
        const RunResult result = runTarvello({command, "--version"});
        EXPECT_EQ(result.status, 0) << command;
        EXPECT_TRUE(std::regex_match(result.out, version)) << command << ": " << result.out;
    }
    EXPECT_TRUE(std::regex_match(runTarvello({"--version"}).out, version));
}
} // namespace
