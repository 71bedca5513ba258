/*
 * Runs the tarvello command on unusable audio files, unwritable outputs and wrong command lines,
 * and checks how it refuses them. Each test fills its own temporary folder, then hands command
 * lines to expectRefused, which judges exit status, error text and folder contents together.
 * Status 1 stands for an input, output or plug-in that cannot be used, status 2 for a command line
 * that is wrong in itself. Because the folder listing is compared exactly, a test must list every
 * file it made and remove its helper files before it checks a refusal.
 */
#include "CliTestSupport.h"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <functional>

namespace
{
// Bad input gets a one-line error that names the problem, a non-zero exit, and leaves no
// output (and no temporary file) behind. The effect is a third-party plug-in so these run
// whether or not Tarvello.so is built; the checks happen before or around the effect.
class BadInput : public TempFolder
{
protected:
    // expectedEntries is compared with entries() as an ordered vector, so its names must stand in
    // sorted order and include the test's own input files. The message only has to occur somewhere
    // in the error text, so a case can give the telling part and leave out paths or numbers.
    void expectRefused(const std::vector<std::string>& args, int status, const std::string& message,
                       const std::vector<std::string>& expectedEntries)
    {
        const RunResult result = runTarvello(args);
        SCOPED_TRACE(message);
        EXPECT_EQ(result.status, status) << result.err;
        EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // With start position 0, rfind can match only at the very beginning, so the prefix has to
        // open the line.
        EXPECT_EQ(result.err.rfind("tarvello: ", 0), 0u) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_EQ(entries(), expectedEntries) << "nothing written, nothing left over";
    }

    void writeText(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before a command reads it.
        std::ofstream(file(name)) << text;
    }
};

TEST_F(BadInput, UnusableInputFilesAreNamed)
{
    writeAudio(file("three.wav"), makeSignal(48000, 3, 0.1, {{100, 0.1}}));
    writeAudio(file("empty.wav"), Audio{2, 48000, {}});
    writeText("notes.wav", "this is not audio\n");
    // A LIST entry so long that libsndfile's count of the list wraps round: it read the entry
    // again and again.
    const std::string endlessList("RIFF\x3E\x00\x00\x00WAVE"
                                  "fmt \x10\x00\x00\x00\x01\x00\x01\x00\x80\xBB\x00\x00"
                                  "\x00\x77\x01\x00\x02\x00\x10\x00"
                                  "LIST\x0E\x00\x00\x00INFO"
                                  "IXYZ\xF7\xFF\xFF\xFF\x00\x00"
                                  "data\x04\x00\x00\x00\x01\x00\x02\x00",
                                  70);
    // The explicit length of 70 keeps the string from ending at its first zero byte. The literal
    // is split before "data" because \x00 would otherwise swallow the hex digits d and a. The
    // entry declares 0xFFFFFFF7 = 4294967287 bytes; made even and with its 8 header bytes added,
    // that is exactly 2^32, or 0 in 32 bits.
    writeText("endless-list.wav", endlessList);
    writeText("zero.flac", "");
    Audio nan = makeSignal(48000, 2, 0.5, {{100, 0.1}});
    // Samples are interleaved, so index 2 * 7000 + 1 is the second channel of frame 7000. The
    // expected message counts in frames and must say 7000, not 14001.
    nan.samples[2 * 7000 + 1] = std::nanf(""); // after several blocks went through
    writeAudio(file("nan.wav"), nan);
    std::filesystem::create_directory(folder_ / "folder.wav");
    // Cut short inside the audio: libsndfile would read what is left as a whole file.
    const Audio tone = makeSignal(48000, 2, 0.25, {{100, 0.1}});
    const std::pair<const char*, int> cut[] = {
        {"cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"cut.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"cut.rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
        {"cut.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16},
    };
    for (const auto& [name, format] : cut)
    {
        // At 0.25 s the tone has 12000 frames; in 16-bit stereo that is 12000 * 4 = 48000 bytes.
        // The messages for cut.wav and cut.w64 must quote this declared length, not the half that
        // is left.
        writeAudio(file(name), tone, format);
        std::filesystem::resize_file(folder_ / name,
                                     std::filesystem::file_size(folder_ / name) / 2);
    }
    // Every other container libsndfile reads, cut at 60 % (where a container declares no
    // length, inside a frame). libsndfile writes no length into an XI file; its recorders do.
    const std::pair<const char*, int> cutAtSixtyPercent[] = {
        {"cut.au", SF_FORMAT_AU | SF_FORMAT_PCM_16},
        {"cut.nist", SF_FORMAT_NIST | SF_FORMAT_PCM_16},
        {"cut-ulaw.nist", SF_FORMAT_NIST | SF_FORMAT_ULAW}, // its sample size is a text
        {"cut.ircam", SF_FORMAT_IRCAM | SF_FORMAT_FLOAT},
        {"cut.paf", SF_FORMAT_PAF | SF_FORMAT_PCM_24},
        {"cut.mat5", SF_FORMAT_MAT5 | SF_FORMAT_DOUBLE},
        {"cut.voc", SF_FORMAT_VOC | SF_FORMAT_PCM_16},
        {"cut.avr", SF_FORMAT_AVR | SF_FORMAT_PCM_16},
        {"cut.pvf", SF_FORMAT_PVF | SF_FORMAT_PCM_16},
        {"cut.8svx", SF_FORMAT_SVX | SF_FORMAT_PCM_16},
        {"cut.xi", SF_FORMAT_XI | SF_FORMAT_DPCM_16},
        {"cut.mat4", SF_FORMAT_MAT4 | SF_FORMAT_PCM_16},
        {"cut.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24},
        {"cut.sds", SF_FORMAT_SDS | SF_FORMAT_PCM_16},
        {"cut.mpc", SF_FORMAT_MPC2K | SF_FORMAT_PCM_16},
        {"cut.wve", SF_FORMAT_WVE | SF_FORMAT_ALAW},
    };
    const Audio monoTone = makeSignal(48000, 1, 0.25, {{100, 0.1}});
    const Audio psionTone = makeSignal(8000, 1, 0.25, {{100, 0.1}}); // its only rate
    for (const auto& [name, format] : cutAtSixtyPercent)
    {
        const int container = format & SF_FORMAT_TYPEMASK;
        // These containers are written with one channel here. In 16 bits the mono tone is 12000 *
        // 2 = 24000 bytes, which is the figure the cut.8svx case expects.
        const bool mono =
            container == SF_FORMAT_SVX || container == SF_FORMAT_XI || container == SF_FORMAT_SDS;
        writeAudio(file(name),
                   container == SF_FORMAT_WVE ? psionTone
                   : mono                     ? monoTone
                                              : tone,
                   format);
        const auto size = std::filesystem::file_size(folder_ / name);
        // Puts the missing length into the XI file, lowest byte first: 24000 bytes (0x5DC0) become
        // C0 5D 00 00. Opening for both reading and writing keeps the existing content, and the
        // stream closes at the end of this block, before the file is run.
        if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_XI)
        {
            constexpr std::size_t lengthOffset = 298, samplesOffset = 338;
            const auto bytes = static_cast<uint32_t>(size - samplesOffset);
            std::fstream xi(file(name), std::ios::in | std::ios::out | std::ios::binary);
            xi.seekp(lengthOffset);
            for (int i = 0; i < 4; ++i)
                xi.put(static_cast<char>(bytes >> (8 * i)));
        }
        // The uncut file must be accepted first. Otherwise a container tarvello refuses for some
        // other reason could look like a detected cut.
        const RunResult whole = runTarvello(
            {"process", file(name), file("whole.wav"), "--plugin", THIRD_PARTY_PLUGIN, "-q"});
        EXPECT_EQ(whole.status, 0) << name << " whole: " << whole.err;
        // The later folder comparisons do not list whole.wav, so it has to go.
        std::filesystem::remove(folder_ / "whole.wav");
        // Setting the lowest bit makes the new size odd: 48024 bytes give 28814, then 28815. After
        // a header of even length, frames of an even number of bytes cannot end there, which the
        // "ends inside a frame" cases rely on.
        std::filesystem::resize_file(folder_ / name, (size * 6 / 10) | 1);
    }
    // An Ogg file's length is on its last page: one byte less, and libsndfile knows no length.
    writeAudio(file("cut.ogg"), tone, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    std::filesystem::resize_file(folder_ / "cut.ogg",
                                 std::filesystem::file_size(folder_ / "cut.ogg") - 1);
    // The rate is the largest 32-bit signed integer. Together with the 4000 Hz file it tries both
    // sides of the accepted 8000 to 768000 Hz.
    writeAudio(file("absurd.wav"), Audio{1, 2147483647, std::vector<float>(4800, 0.1f)});
    writeAudio(file("slow.wav"), Audio{1, 4000, std::vector<float>(4800, 0.1f)});
    std::vector<std::string> all = {"absurd.wav", "cut.aiff", "cut.ogg",          "cut.rf64",
                                    "cut.w64",    "cut.wav",  "endless-list.wav", "empty.wav",
                                    "folder.wav", "nan.wav",  "notes.wav",        "slow.wav",
                                    "three.wav",  "zero.flac"};
    for (const auto& [name, format] : cutAtSixtyPercent)
        all.push_back(name);
    // The cut files were appended out of order, and expectRefused compares position by position.
    std::sort(all.begin(), all.end());

    struct Case
    {
        std::string input;
        std::string message;
    };
    // missing.wav and /dev/zero are not in the list of folder entries: the first must not exist
    // and the second lies outside the folder. /dev/zero never ends, so it has to be refused for
    // its kind, not by reading it through.
    std::vector<Case> cases = {
        {"missing.wav", "missing.wav: no such file"},
        {"notes.wav", "not an audio file libsndfile can read"},
        {"zero.flac", "not an audio file libsndfile can read"},
        {"three.wav", "has 3 channels; only mono and stereo"},
        {"empty.wav", "holds no audio (0 frames)"},
        {"nan.wav", "the sample at frame 7000 is not a number"},
        {"folder.wav", "is a folder"},
        {"cut.wav", "the file is truncated: its data chunk declares 48000 bytes of audio"},
        {"cut.aiff", "the file is truncated"},
        {"cut.rf64", "the file is truncated"},
        {"cut.w64", "the file is truncated: its data chunk declares 48000 bytes of audio"},
        {"cut.ogg", "the file is truncated or damaged"},
        {"absurd.wav", "sample rate of 2147483647 Hz; tarvello works with 8000 to 768000 Hz"},
        {"slow.wav", "sample rate of 4000 Hz"},
        {"/dev/zero", "/dev/zero: is a device, not an audio file"},
        {"cut.au", "the file is truncated: its header declares 48000 bytes of audio"},
        {"cut.ircam", "the file is truncated: it ends inside a frame"},
        {"cut.paf", "the file is truncated: it ends inside a frame"},
        {"cut.pvf", "the file is truncated: it ends inside a frame"},
        {"cut.8svx", "the file is truncated: its data chunk declares 24000 bytes of audio"},
        {"cut.caf", "the file is truncated: its data chunk declares "},
        {"endless-list.wav",
         "the file is damaged: an entry of its LIST chunk declares 4294967287 bytes"},
    };
    // These messages stop before the number, so the declared length itself is not checked for
    // these containers.
    for (const char* name : {"cut.nist", "cut-ulaw.nist", "cut.mat5", "cut.voc", "cut.avr",
                             "cut.xi", "cut.mat4", "cut.sds", "cut.mpc", "cut.wve"})
        cases.push_back({name, "the file is truncated: its header declares "});
    for (const auto& c : cases)
    {
        // Neither out.wav nor report.png is in the expected entries, so an output that was begun
        // and left behind fails the case. The report gets the same bad file on both sides of its
        // pair.
        expectRefused(
            {"process", file(c.input), file("out.wav"), "--plugin", THIRD_PARTY_PLUGIN, "--quiet"},
            1, c.message, all);
        expectRefused({"detect", file(c.input), "-q"}, 1, c.message, all);
        expectRefused({"report", file(c.input), file(c.input), "-o", file("report.png"),
                       "--frequency", "50", "--harmonics", "4", "-q"},
                      1, c.message, all);
    }
}

TEST_F(BadInput, TooShortToAnalyse)
{
    // Strong hum, but too short for its lines to stand apart: "no hum" or a table of levels
    // would both be made up.
    writeAudio(file("short.wav"), makeSignal(48000, 1, 0.2, humTones(50.0, 8, 0.01)));
    const std::vector<std::string> commands[] = {
        {"detect", file("short.wav"), "-q"},
        {"report", file("short.wav"), file("short.wav"), "-o", file("report.png"), "--frequency",
         "50", "-q"},
    };
    for (const auto& args : commands)
        expectRefused(args, 1, "short.wav is too short to analyse (0.20 s)", {"short.wav"});
}

TEST_F(BadInput, UnwritableOutputsLeaveNothingBehind)
{
    // The rate matters: Opus accepts 48000 Hz but not 44100 Hz, so another rate could let the last
    // case below succeed.
    writeAudio(file("in.wav"), makeSignal(44100, 1, 0.5, {{60, 0.1}}));
    std::filesystem::create_directory(folder_ / "taken");
    // The link exists but its target's folder does not. The error must name that target folder,
    // since the link's own folder is fine.
    std::filesystem::create_symlink("/no/such/folder/take.wav", folder_ / "link.wav");
    const struct
    {
        std::string output;
        std::string message;
    } cases[] = {
        {file("no/such/folder/out.wav"), "does not exist"},
        {file("link.wav"), "(the folder /no/such/folder does not exist)"},
        {file("taken"), "is a folder"},
        {file("out.flac.bogus-format.opus"), "cannot write"}, // Opus cannot take 44.1 kHz
    };
    for (const auto& c : cases)
        expectRefused({"process", file("in.wav"), c.output, "--plugin", THIRD_PARTY_PLUGIN, "-q"},
                      1, c.message, {"in.wav", "link.wav", "taken"});
    expectRefused({"report", file("in.wav"), file("in.wav"), "-o", file("no/such/report.png"),
                   "--frequency", "60", "-q"},
                  1, "does not exist", {"in.wav", "link.wav", "taken"});
}

TEST_F(BadInput, WrongCommandLinesExitWithTwo)
{
    writeAudio(file("in.wav"), makeSignal(48000, 2, 0.2, {{50, 0.1}}));
    // For process, "in" and "out" are placeholders that the loop replaces with real paths. No
    // --plugin is given, so each refusal has to come from the command line alone. The value -1
    // must be read as a number and not as an option, and 39.99 lies just below the lowest
    // frequency.
    const struct
    {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"process", "in", "out", "--bogus"}, "unknown option --bogus"},
        {{"process", "in"}, "missing arguments"},
        {{"process", "in", "out", "--gain", "80"},
         "--gain 80 is outside the range 0.00 to 74.00 dB"},
        {{"process", "in", "out", "--gain", "-1"}, "outside the range"},
        {{"process", "in", "out", "--frequency", "39.99"}, "outside the range 40.00 to 70.00 Hz"},
        {{"process", "in", "out", "--frequency", "fifty"}, "'fifty' is not a number"},
        {{"process", "in", "out", "--harmonics", "5"}, "use 4, 8 or 16"},
        {{"process", "in", "out", "--preset", "55"}, "use 50 or 60"},
        {{"process", "in", "out", "--preset", "50", "--frequency", "50"}, "give one of them"},
        {{"process", "in", "out", "--block", "0"}, "--block 0 must be a whole number"},
        {{"process", "in", "out", "--block", "100.5"}, "must be a whole number"},
        {{"report", "a", "b"}, "report needs -o"},
        {{"preset", "export", "x.txt"}, "name the file .fxp"},
        {{"preset", "rename", "x.fxp"}, "unknown action 'rename'"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"detect", ""}, "an argument is empty; give a file name"},
        {{"process", "in", "out", "--residual", ""}, "--residual is empty"},
        {{"process", "in", "out", "--program="}, "--program is empty"},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> args = c.args;
        // Each process case has at least an input, so args[1] exists; the case with a missing
        // output has no args[2]. Other commands keep their made-up names, so their error must come
        // before any look for the files.
        if (args[0] == "process")
        {
            args[1] = file("in.wav");
            if (args.size() > 2)
                args[2] = file("out.wav");
        }
        expectRefused(args, 2, c.message, {"in.wav"});
    }
}

TEST_F(BadInput, TarvelloSettingsNeedTarvello)
{
    writeAudio(file("in.wav"), makeSignal(48000, 2, 0.2, {{50, 0.1}}));
    expectRefused({"process", file("in.wav"), file("out.wav"), "--plugin", THIRD_PARTY_PLUGIN,
                   "--frequency", "50"},
                  2, "set Tarvello's parameters", {"in.wav"});
    // The command line is well formed here and only loading fails, because a WAV file is no
    // plug-in; hence status 1 and not 2.
    expectRefused({"process", file("in.wav"), file("out.wav"), "--plugin", file("in.wav")}, 1,
                  "cannot load", {"in.wav"});
}
} // namespace
