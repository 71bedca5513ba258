/*
 * Runs a fixed series of commands on three generated inputs and hashes everything they leave in a
 * temporary folder. The order of the runs matters, because the reports read files that earlier
 * process runs wrote. Printed text is saved to files as well, with machine-dependent paths cut
 * out, so that it can be hashed like the audio and the pictures. The digests are then compared
 * with the recorded table or, when an environment variable names a file, written there as a new
 * table.
 */
#include "CliTestSupport.h"

#include <sndfile.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

// `tarvello` writes the same bytes for the same input, whatever is changed around it: every
// output file, report picture and printed text of a fixed set of runs is compared with its
// recorded SHA-256 (data/output-digests.txt, which says how to record them anew).
namespace
{
class OutputDigest : public TempFolder
{
protected:
    void SetUp() override
    {
        // The skip comes in SetUp, so without the plug-in the test body never starts.
        TempFolder::SetUp();
        if (!pluginAvailable(TARVELLO_PLUGIN))
            GTEST_SKIP() << "Tarvello.so is not built";
    }

    // The inputs: the demo recording (24-bit stereo), hum with a tone in 24-bit mono, and
    // loud hum as 16-bit FLAC. (libsndfile stamps float WAVs with the time they are written.)
    void writeInputs()
    {
        // A failed ASSERT leaves only this helper, so the caller wraps the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        const RunResult demo = runProgram(TARVELLO_DEMO_EXE, {file("demo.wav"), "--seconds", "8"});
        ASSERT_EQ(demo.status, 0) << demo.err;

        // The 440 Hz tone falls between the 7th harmonic of 59.9 Hz at 419.3 Hz and the 8th at
        // 479.2 Hz, so it is not itself a hum component.
        std::vector<Tone> tones = humTones(59.9, 8, 0.003);
        tones.push_back({440.0, 0.1});
        writeAudio(file("tone.wav"), makeSignal(44100, 1, 6.0, tones, 0.001),
                   SF_FORMAT_WAV | SF_FORMAT_PCM_24);
        writeAudio(file("loud.flac"), makeSignal(48000, 2, 6.0, humTones(50.1, 12, 0.03), 0.003),
                   SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    }

    // Decides which arguments get the temporary folder put in front. The folder name "pictures"
    // has no ending and is matched whole; options and numbers such as "--gain" or "74" pass
    // through unchanged. A new output with another ending must be added here, or it would be
    // written outside the folder.
    static bool isFileName(const std::string& arg)
    {
        if (arg == "pictures")
            return true;
        for (const std::string ending : {".wav", ".flac", ".png"})
            if (arg.size() > ending.size() && arg.ends_with(ending))
                return true;
        return false;
    }

    // Runs tarvello; what it prints becomes the file `printed` (without the folder's name).
    void run(const std::vector<std::string>& args, const std::string& printed = "")
    {
        std::vector<std::string> full;
        for (const std::string& arg : args)
            full.push_back(isFileName(arg) ? file(arg) : arg);
        const RunResult result = runTarvello(full);
        // Returns from this helper only, so later runs in the test still go ahead; the test looks
        // for such failures once all the runs are done.
        ASSERT_EQ(result.status, 0) << result.err;
        if (printed.empty())
            return;
        // The temporary folder and the build paths depend on where the test runs and would change
        // the digest. With the folder and its slash erased, "<folder>/demo.wav" is left as
        // "demo.wav".
        std::string text = result.out;
        for (const std::string& folder :
             {folder_.string() + "/", std::string(TARVELLO_PLUGIN), std::string(TARVELLO_EXE)})
            for (std::size_t at; (at = text.find(folder)) != std::string::npos;)
                text.erase(at, folder.size());
        std::ofstream(file(printed), std::ios::binary) << text;
    }

    // Hashes all the files with one sha256sum call and returns the digests keyed by name relative
    // to the folder. A file that is missing gets no entry, so a later at() on its name throws.
    std::map<std::string, std::string> digests(const std::vector<std::string>& names)
    {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(file(name));
        const RunResult sums = runProgram("/usr/bin/sha256sum", paths);
        EXPECT_EQ(sums.status, 0) << sums.err;
        std::map<std::string, std::string> found;
        std::istringstream lines(sums.out);
        // Each output line is a digest followed by a path. Reading with >> splits at white space,
        // so neither the folder nor the names may contain any. The + 1 drops the slash after the
        // folder, which keeps "pictures/preset50.png" whole.
        for (std::string digest, path; lines >> digest >> path;)
            found[path.substr(folder_.string().size() + 1)] = digest;
        return found;
    }

    // Reads the table as name then digest, the reverse of sha256sum's order. Blank lines, # lines
    // and lines with fewer than two fields are skipped, and a repeated name keeps its last digest.
    // A file that cannot be opened gives an empty table, which the test reports as a missing
    // digest.
    static std::map<std::string, std::string> recorded()
    {
        std::map<std::string, std::string> table;
        std::ifstream in(OUTPUT_DIGESTS);
        for (std::string line; std::getline(in, line);)
        {
            std::istringstream fields(line);
            std::string name, digest;
            if (line.empty() || line[0] == '#' || !(fields >> name >> digest))
                continue;
            table[name] = digest;
        }
        return table;
    }
};

TEST_F(OutputDigest, ProcessDetectReportAndInfoKeepTheirBytes)
{
    ASSERT_NO_FATAL_FAILURE(writeInputs());
    // The notch engine's outputs: presets, auto settings, sensitivity, residual, block size,
    // 24-bit WAV and FLAC, and dithered 16-bit FLAC.
    run({"process", "demo.wav", "preset50.wav", "--preset", "50", "-q"});
    run({"process", "demo.wav", "auto.flac", "--frequency", "auto", "--harmonics", "auto", "--gain",
         "auto", "-q"});
    run({"process", "tone.wav", "depth.wav", "--frequency", "59.9", "--harmonics", "8", "--depth",
         "40", "--sensitivity", "auto", "--residual", "depth-residual.wav", "-q"});
    run({"process", "loud.flac", "loud-out.flac", "--frequency", "auto", "--sensitivity", "12",
         "-q"});
    run({"process", "demo.wav", "deep.wav", "--preset", "60", "--harmonics", "16", "--gain", "74",
         "--block", "100", "-q"});
    // The analysis and its writers.
    run({"detect", "demo.wav", "-q"}, "detect.txt");
    run({"detect", "demo.wav", "tone.wav", "loud.flac", "--json", "-q"}, "detect.json");
    run({"report", "demo.wav", "preset50.wav", "-o", "report.png", "-q"}, "report.txt");
    run({"report", "loud.flac", "loud-out.flac", "-o", "report-json.png", "--json", "-q"},
        "report.json");
    run({"detect", "demo.wav", "tone.wav", "-q"}, "detect-batch.txt");
    // Two pairs of original and processed file in one call: here -o names a folder, and each
    // picture in it is named after the processed file.
    run({"report", "demo.wav", "preset50.wav", "loud.flac", "loud-out.flac", "-o", "pictures",
         "-q"},
        "report-batch.txt");
    run({"info", "--json"}, "info.json");
    run({"info"}, "info.txt");
    run({"--help"}, "help.txt");
    if (HasFatalFailure())
        return;

    // The inputs are listed first, so a change in the signal generators shows up before the
    // outputs that follow from it.
    const std::vector<std::string> names = {"demo.wav",
                                            "tone.wav",
                                            "loud.flac",
                                            "preset50.wav",
                                            "auto.flac",
                                            "depth.wav",
                                            "depth-residual.wav",
                                            "loud-out.flac",
                                            "deep.wav",
                                            "detect.txt",
                                            "detect.json",
                                            "report.txt",
                                            "report.png",
                                            "report.json",
                                            "report-json.png",
                                            "detect-batch.txt",
                                            "report-batch.txt",
                                            "pictures/preset50.png",
                                            "pictures/loud-out.png",
                                            "info.json",
                                            "info.txt",
                                            "help.txt"};
    const auto found = digests(names);
    if (const char* record = std::getenv("TARVELLO_RECORD_DIGESTS"))
    {
        // Opening the file replaces its contents, and the lines are written in the layout that
        // recorded() reads. The skip afterwards keeps a recording run from counting as a passed
        // comparison.
        std::ofstream out(record);
        for (const std::string& name : names)
            out << name << ' ' << found.at(name) << '\n';
        GTEST_SKIP() << "digests recorded in " << record;
    }
    const auto expected = recorded();
    for (const std::string& name : names)
    {
        // A missing record ends the test, while a changed digest lets the loop go on, so one run
        // names every file that changed.
        ASSERT_TRUE(expected.count(name)) << name << " has no recorded digest";
        EXPECT_EQ(found.at(name), expected.at(name)) << name << " changed";
    }
}
} // namespace
