/*
 * Starts the command line as a separate process with a misbehaving plug-in and judges it from
 * outside, by exit status, error text, printed names and the files it leaves. The fixture passes
 * the wanted behaviour through an environment variable set just before a run, which the started
 * process inherits, and unsets it after the test. Inputs and outputs live in the temporary folder,
 * so a listing of it shows what a failed run left behind. External programs serve as independent
 * judges of encoding and JSON.
 */
#include "CliTestSupport.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace
{
// A third-party plug-in behind --plugin that crashes or exits, reports an endless delay or
// endless programs, or names itself in another encoding with terminal escape sequences: the
// command line ends as the plug-in made it end and leaves no temporary file, refuses the
// counts, and prints every name as valid UTF-8 with its control characters escaped.
class HostilePlugin : public TempFolder
{
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        // The crashes are expected: no core files from them.
        const rlimit noCore{0, 0};
        // Both the soft and the hard limit become 0. Child processes inherit them, so setting them
        // in the test process covers the programs it starts.
        setrlimit(RLIMIT_CORE, &noCore);
    }

    void TearDown() override
    {
        // Without this, a later test in the same process would hand its programs the last mode
        // used here.
        unsetenv("HOSTILE_PLUGIN");
        TempFolder::TearDown();
    }

    RunResult withPlugin(const std::string& mode, std::vector<std::string> args)
    {
        setenv("HOSTILE_PLUGIN", mode.c_str(), 1);
        // The option goes in right after the subcommand, so `args` must hold at least one element:
        // {"info", "--json"} becomes {"info", "--plugin", HOSTILE_PLUGIN, "--json"}, and in
        // {"preset", "export", ...} it lands between the two words.
        args.insert(args.begin() + 1, {"--plugin", HOSTILE_PLUGIN});
        return runTarvello(args);
    }

    std::vector<std::string> temporaries(const std::string& folder) const
    {
        std::vector<std::string> found;
        // Looks in the folder itself, not below it, and matches ".partial-" anywhere in the name.
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / folder))
            if (entry.path().filename().string().find(".partial-") != std::string::npos)
                found.push_back(entry.path().string());
        return found;
    }
};

// Whether every byte sequence in `text` is well-formed UTF-8 (checked by iconv, not by the
// code under test).
bool isUtf8(const std::string& text, const std::string& scratch)
{
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before iconv opens it.
    std::ofstream(scratch, std::ios::binary) << text;
    return runProgram("/usr/bin/iconv", {"-f", "UTF-8", "-t", "UTF-8", scratch}).status == 0;
}

TEST_F(HostilePlugin, ACrashOrAnExitRemovesTheTemporaryFilesAndEndsAsItDid)
{
    // One second is 48000 frames, or 750 blocks at --block 64. The tenth block begins at frame
    // 576, so the run ends with most of the output still to come.
    writeAudio(file("in.wav"), makeSignal(48000, 2, 1.0, {{440, 0.1}}));
    std::filesystem::create_directory(folder_ / "out");
    const struct
    {
        const char* mode;
        // A process ended by a signal is reported as 128 plus the signal number, as shells do.
        // Running out of stack also arrives as SIGSEGV, while exit(3) passes its own code through.
        int status;
    } crashes[] = {{"abort", 128 + SIGABRT},
                   {"segfault", 128 + SIGSEGV},
                   {"overflow", 128 + SIGSEGV},
                   {"exit", 3}};
    for (const auto& crash : crashes)
    {
        // Alone, with the residual's temporary too, and as one of a batch on several threads.
        const RunResult alone =
            withPlugin(crash.mode, {"process", file("in.wav"), file("out/alone.wav"), "--residual",
                                    file("out/residual.wav"), "--block", "64"});
        EXPECT_EQ(alone.status, crash.status) << crash.mode << ": " << alone.err;
        // Overwriting is needed because the copies from the previous mode are still there from the
        // second round on.
        for (const char* name : {"a.wav", "b.wav", "c.wav"})
            std::filesystem::copy_file(folder_ / "in.wav", folder_ / name,
                                       std::filesystem::copy_options::overwrite_existing);
        const RunResult batch =
            withPlugin(crash.mode, {"process", file("a.wav"), file("b.wav"), file("c.wav"), "-o",
                                    file("out"), "--jobs", "3", "--block", "64"});
        EXPECT_EQ(batch.status, crash.status) << crash.mode << ": " << batch.err;
        EXPECT_EQ(temporaries("out"), std::vector<std::string>{}) << crash.mode;
    }
    // Stricter than the check in the loop, which looks for temporary names: no finished output may
    // be there either.
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "out"));
}

TEST_F(HostilePlugin, EndlessCountsAreRefusedAtOnce)
{
    writeAudio(file("in.wav"), makeSignal(48000, 2, 2.0, {{440, 0.1}}));
    const struct
    {
        const char* mode;
        std::vector<std::string> args;
        // A fragment the error text must contain. For the delay, 2147483647 frames / 48000 Hz =
        // 44739.2 s, shown as 44739.
        const char* message;
    } cases[] = {
        {"endless-delay",
         {"process", file("in.wav"), file("out.wav"), "-q"},
         " reports a delay of 2147483647 frames (44739 s at 48000 Hz); this host compensates at "
         "most 10 s\n"},
        {"endless-programs",
         {"info"},
         ": the plug-in reports 2147483647 programs; this host takes 0 to 100000\n"},
        {"endless-programs",
         {"preset", "export", file("bank.fxb")},
         ": the plug-in reports 2147483647 programs; this host takes 0 to 100000\n"},
    };
    for (const auto& refused : cases)
    {
        const RunResult result = withPlugin(refused.mode, refused.args);
        EXPECT_EQ(result.status, 1) << refused.args[0];
        EXPECT_NE(result.err.find(refused.message), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // The input is still the sole entry, so neither out.wav nor bank.fxb was begun.
        EXPECT_EQ(entries(), std::vector<std::string>{"in.wav"});
    }
}

TEST_F(HostilePlugin, ForeignNamesComeOutAsUtf8WithTheirControlsEscaped)
{
    const RunResult text = withPlugin("", {"info"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(isUtf8(text.out, file("text.txt"))) << text.out;
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find('\r'), std::string::npos) << text.out;
    for (const char* shown : {"Name:           Caf\xef\xbf\xbd \\x1B[2J\\x1B]0;owned\\x07\n",
                              "Vendor:         Fa\xef\xbf\xbd"
                              "ade Audio\n",
                              "  Ga\xef\xbf\xbdn\\r\\n ", "\\x1B[8mhidden",
                              "  0  Pr\xef\xbf\xbdr\xef\xbf\xbdglage \\x1B[31mred\n",
                              "  1  \\u009B5m\xef\xbf\xbd\xef\xbf\xbd\n"})
        EXPECT_NE(text.out.find(shown), std::string::npos) << shown << "\n" << text.out;

    const RunResult json = withPlugin("", {"info", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    std::ofstream(file("info.json")) << json.out;
    // jq decodes the JSON escapes and -j prints the raw strings without newlines, so the expected
    // text holds real control characters. JSON thus carries the names' controls unchanged, where
    // the text form shows them as escapes. With -e, a null as the last value gives a failing
    // status.
    const RunResult parsed = runProgram(
        "/usr/bin/jq",
        {"-e", "-j", ".name, \"|\", .programs[1], \"|\", .parameters[0].name", file("info.json")});
    ASSERT_EQ(parsed.status, 0) << parsed.err << "\n" << json.out;
    EXPECT_EQ(parsed.out, "Caf\xef\xbf\xbd \x1b[2J\x1b]0;owned\x07|\xc2\x9b"
                          "5m\xef\xbf\xbd\xef\xbf\xbd|Ga\xef\xbf\xbdn\r\n");
    EXPECT_TRUE(isUtf8(json.out, file("json.txt")));
    EXPECT_EQ(json.out.find('\x1b'), std::string::npos) << "escaped as \\u001b in JSON";
}
} // namespace
