/*
 * Runs the encipher tool as a separate process and judges it by exit status and output file,
 * reading the result back with the library's own decipherDescription. The fixture gives each test
 * a directory that is created before it and removed after it.
 */
#include "uidesc/DescriptionCipher.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

// The command goes through the shell, so callers quote paths themselves. A tool that did not exit
// normally gives -1, which no exit status can equal.
int runTool(const std::string& arguments)
{
    std::string command = "'";
    command.append(TARVELLO_ENCIPHER_TOOL).append("' ").append(arguments).append(" 2>/dev/null");
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class EncipherTool : public testing::Test
{
protected:
    void SetUp() override
    {
        // Tests of this fixture may run at once in separate processes.
        directory = fs::path(testing::TempDir()) /
                    ("encipher-tool-" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(::getpid()));
        // Process ids are reused, so a directory left by an interrupted run could have this very
        // name.
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    static std::string quoted(const fs::path& path)
    {
        std::string text = "'";
        return text.append(path.string()).append("'");
    }

    fs::path directory;
};
} // namespace

TEST_F(EncipherTool, WritesWhatTheEditorDeciphersBack)
{
    const std::string document = "<parameters><p name=\"Gain\"/></parameters>";
    const fs::path in = directory / "ui.xml";
    const fs::path out = directory / "ui.bin";
    // The temporary stream is closed at the end of this statement, so the document is on disk
    // before the tool starts.
    std::ofstream(in, std::ios::binary) << document;

    ASSERT_EQ(runTool(quoted(in) + " " + quoted(out)), 0);
    const std::string stored = readFile(out);
    EXPECT_EQ(stored.size() % kCipherBlockSize, 0u);
    EXPECT_EQ(stored.find("<parameters"), std::string::npos);

    std::istringstream input(stored);
    std::ostringstream output;
    decipherDescription(input, output, descriptionKey);
    std::string expected = document;
    // The tool pads to whole blocks, so the deciphered text is the document plus zeros up to the
    // stored size.
    expected.resize(stored.size(), '\0');
    EXPECT_EQ(output.str(), expected);
}

TEST_F(EncipherTool, FailsWithoutWritingOnBadInput)
{
    const fs::path out = directory / "ui.bin";
    const fs::path empty = directory / "empty.xml";
    // Opening the stream is enough to create the file, which stays empty.
    std::ofstream(empty, std::ios::binary).flush();

    EXPECT_EQ(runTool(quoted(directory / "missing.xml") + " " + quoted(out)), 1);
    EXPECT_EQ(runTool(quoted(empty) + " " + quoted(out)), 1);
    // Both runs above name the same output path, so one check covers the missing and the empty
    // input.
    EXPECT_FALSE(fs::exists(out));
    // Wrong usage, here a missing output path, has its own status, apart from the 1 for unusable
    // input.
    EXPECT_EQ(runTool(quoted(empty)), 2);
}
