/*
 * Runs the tarvello program as a child process and checks what its `process` command leaves on
 * disk when the output is a symbolic link, a FIFO, a device node, standard output or a very long
 * name. The fixture writes in.wav into the test's folder, and the outputs are compared with it by
 * frame count. Runs that end by themselves go through processTo(); interrupted ones use start(),
 * which returns at once so that the test can send a signal before it waits. Except in the plain
 * FIFO test, the exact list from entries() shows that no temporary file stayed behind.
 */
#include "CliTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

// POSIX leaves this declaration to the program; start() hands it to posix_spawn so that the child
// gets the same environment.
extern char** environ;

namespace
{
// What the output path names is written, never replaced: the file a link points to, the
// reader at the other end of a FIFO, a device.
class OutputTarget : public TempFolder
{
protected:
    void SetUp() override
    {
        // The base comes first because file() is used below. A skip returns from here, so in.wav
        // is not written and the test body does not run.
        TempFolder::SetUp();
        if (!pluginAvailable(THIRD_PARTY_PLUGIN))
            GTEST_SKIP() << THIRD_PARTY_PLUGIN << " is not installed";
        writeAudio(file("in.wav"), makeSignal(44100, 2, 0.3, {{440, 0.2}}));
    }

    // `output` goes to the program unchanged, so callers pass a full path from file().
    RunResult processTo(const std::string& output)
    {
        return runTarvello(
            {"process", file("in.wav"), output, "--plugin", THIRD_PARTY_PLUGIN, "-q"});
    }

    // Looks at the link itself, not at its target, so a dangling link counts too, and a link
    // replaced by a regular file does not.
    bool isLink(const std::string& name) const
    {
        return std::filesystem::is_symlink(folder_ / name);
    }

    // Starts tarvello with `standardOutput` as its standard output and the error output in
    // the folder's err.txt; the process id.
    pid_t start(const std::vector<std::string>& args, int standardOutput)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child gets its own copy of the descriptor as number 1, so the caller still owns
        // `standardOutput` and closes it after the call.
        posix_spawn_file_actions_adddup2(&actions, standardOutput, 1);
        posix_spawn_file_actions_addopen(&actions, 2, file("err.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // posix_spawn wants an array of non-const pointers closed by a null one. They point into
        // `args`, which outlives the call.
        std::vector<char*> argv{const_cast<char*>(TARVELLO_EXE)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function returns a
        // pid. posix_spawn gives the error number as its result, hence the comparison with 0.
        EXPECT_EQ(posix_spawn(&pid, TARVELLO_EXE, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    bool hasTemporaryFile() const
    {
        for (const std::string& name : entries())
            if (name.find(".partial-") != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(OutputTarget, SymbolicLinksAreFollowedAndKept)
{
    std::filesystem::create_directory(folder_ / "takes");
    // The old file differs from in.wav in rate, channels and length, so equal frame counts later
    // prove that it was overwritten.
    writeAudio(file("takes/old.wav"), makeSignal(8000, 1, 0.1, {{100, 0.1}}));
    chmod(file("takes/old.wav").c_str(), 0640);
    // Relative targets are resolved from the link's own folder. chain.wav needs two steps to reach
    // takes/old.wav; dangling.wav names a file that does not exist yet, in a folder that does.
    std::filesystem::create_symlink("takes/old.wav", folder_ / "link.wav");
    std::filesystem::create_symlink("link.wav", folder_ / "chain.wav");
    std::filesystem::create_symlink("takes/new.wav", folder_ / "dangling.wav");

    for (const char* name : {"link.wav", "chain.wav", "dangling.wav"})
    {
        const RunResult result = processTo(file(name));
        ASSERT_EQ(result.status, 0) << name << ": " << result.err;
        EXPECT_TRUE(isLink(name)) << name << " is still a link";
    }
    EXPECT_EQ(readAudio(file("takes/old.wav")).frames(), readAudio(file("in.wav")).frames());
    EXPECT_EQ(readAudio(file("takes/new.wav")).frames(), readAudio(file("in.wav")).frames());
    struct stat status
    {
    };
    ASSERT_EQ(stat(file("takes/old.wav").c_str(), &status), 0);
    // The mask drops the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(status.st_mode & 07777, 0640u) << "a replaced file keeps its permissions";
    // The list covers the top folder only: "takes" appears, its contents do not.
    EXPECT_EQ(entries(), (std::vector<std::string>{"chain.wav", "dangling.wav", "in.wav",
                                                   "link.wav", "takes"}));
}

TEST_F(OutputTarget, AFifoGetsTheWholeFileAndStaysAFifo)
{
    ASSERT_EQ(mkfifo(file("pipe.wav").c_str(), 0600), 0);
    // Opening a FIFO blocks until the other end is opened too, so the reader needs a thread of its
    // own before the run starts. A deferred task would not begin until get(), after the run.
    auto received = std::async(std::launch::async,
                               [&]
                               {
                                   std::ifstream in(file("pipe.wav"), std::ios::binary);
                                   return std::string(std::istreambuf_iterator<char>(in), {});
                               });
    const RunResult result = processTo(file("pipe.wav"));
    // After a failed run the reader may still be blocked in its open, and the future's destructor
    // would wait for it forever. Opening and closing the write end gives it an empty file.
    if (result.status != 0)
        std::ofstream(file("pipe.wav")).close(); // lets the reader go
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string bytes = received.get();
    EXPECT_TRUE(std::filesystem::is_fifo(folder_ / "pipe.wav"));
    // The bytes left the FIFO when they were read, so they are stored in a regular file for
    // readAudio.
    std::ofstream(file("copy.wav"), std::ios::binary) << bytes;
    EXPECT_EQ(readAudio(file("copy.wav")).frames(), readAudio(file("in.wav")).frames());
}

TEST_F(OutputTarget, ADeviceIsWrittenNotReplaced)
{
    // A node of its own (the null device's numbers), so a fault cannot harm the system's.
    if (mknod(file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "making a device node needs root";
    const RunResult result = processTo(file("null"));
    ASSERT_EQ(result.status, 0) << result.err;
    // The null device keeps nothing, so the node's type and the folder's contents are checked
    // instead of the audio.
    EXPECT_TRUE(std::filesystem::is_character_file(folder_ / "null"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"in.wav", "null"}));
}
// Both runs also ask for a residual file, so a second output is under way when the first one fails
// or is interrupted. Neither removed.wav nor a temporary file may remain. The blocks share a
// folder, which is why err.txt is in both lists.
TEST_F(OutputTarget, InterruptedRunsLeaveNoTemporaryFiles)
{
    {
        SCOPED_TRACE("a reader that closed its end of the pipe");
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        // Closed before the child starts, which would otherwise inherit it: the pipe would then
        // still have a reader and writing would not fail.
        close(ends[0]);
        const pid_t pid = start({"process", file("in.wav"), "-", "--residual", file("removed.wav"),
                                 "--plugin", THIRD_PARTY_PLUGIN, "-q"},
                                ends[1]);
        close(ends[1]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The default action of SIGPIPE would kill the child here. A normal exit with status 1
        // shows that the failed write was handled as an error.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::ifstream err(file("err.txt"));
        const std::string message(std::istreambuf_iterator<char>(err), {});
        EXPECT_NE(message.find("cannot write standard output: Broken pipe"), std::string::npos)
            << message;
        EXPECT_EQ(entries(), (std::vector<std::string>{"err.txt", "in.wav"}));
    }
    {
        SCOPED_TRACE("Ctrl-C while the output waits for its FIFO's reader");
        ASSERT_EQ(mkfifo(file("pipe.wav").c_str(), 0600), 0);
        const int quiet = open("/dev/null", O_WRONLY);
        const pid_t pid = start({"process", file("in.wav"), file("pipe.wav"), "--residual",
                                 file("removed.wav"), "--plugin", THIRD_PARTY_PLUGIN, "-q"},
                                quiet);
        close(quiet);
        // The residual stays under its temporary name until the FIFO has taken the output.
        for (int wait = 0; wait < 2000 && !hasTemporaryFile(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The loop above gives up after 2000 waits of 5 ms, about 10 seconds. Nobody opens
        // pipe.wav for reading, so the run cannot finish before the signal.
        ASSERT_TRUE(hasTemporaryFile());
        kill(pid, SIGINT);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Exiting with a code after the cleanup would not do: the child must still be seen to end
        // by SIGINT.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
        EXPECT_EQ(entries(), (std::vector<std::string>{"err.txt", "in.wav", "pipe.wav"}));
    }
}

TEST_F(OutputTarget, NamesUpToTheLongestAFolderTakesAreWrittenLongerOnesRefusedPlainly)
{
    // Builds a name of exactly `bytes` bytes, at least 4: whole units while ".wav" still fits,
    // then 'b' as padding. For 255 bytes and a two-byte unit that is 125 units (250 bytes), one
    // 'b' and ".wav": 130 characters, which shows that the limit counts bytes.
    const auto named = [](std::size_t bytes, const std::string& unit = "a")
    {
        std::string name;
        while (name.size() + unit.size() + 4 <= bytes)
            name += unit;
        return name + std::string(bytes - 4 - name.size(), 'b') + ".wav";
    };
    // The temporary file beside the output is longer than its name, so it is cut short.
    for (const std::string& name : {named(240), named(255), named(255, "\xC3\xA9")})
    {
        SCOPED_TRACE(name.size());
        const RunResult result = processTo(file(name));
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(readAudio(file(name)).frames(), readAudio(file("in.wav")).frames());
        std::filesystem::remove(folder_ / name);
        EXPECT_EQ(entries(), (std::vector<std::string>{"in.wav"})) << "no temporary left";
    }
    const struct
    {
        // Everything between the input path and --plugin, so a case can add options and further
        // outputs to the main one.
        std::vector<std::string> outputs;
        std::string message;
    } refused[] = {
        {{file(named(256))}, ": its name is 256 bytes long; at most 255 fit"},
        {{file(named(300))}, ": its name is 300 bytes long; at most 255 fit"},
        {{file("in.wav"), "-o", file(named(300, "x"))}, ": its name is 300 bytes long"},
        {{file("out.wav"), "--residual", file(named(256))}, ": its name is 256 bytes long"},
        {{file(named(256) + "/out.wav")}, ": the folder name in it is 256 bytes long"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"process", file("in.wav")};
        args.insert(args.end(), c.outputs.begin(), c.outputs.end());
        args.insert(args.end(), {"--plugin", THIRD_PARTY_PLUGIN, "-q"});
        const RunResult result = runTarvello(args);
        EXPECT_EQ(result.status, 1);
        // rfind from position 0 can match only at the start, so this asks whether the message
        // begins with these words.
        EXPECT_EQ(result.err.rfind("tarvello: cannot write ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // The refusal comes before any output is left behind: out.wav is absent even where only
        // the residual's name is too long.
        EXPECT_EQ(entries(), (std::vector<std::string>{"in.wav"}));
    }
}
} // namespace
