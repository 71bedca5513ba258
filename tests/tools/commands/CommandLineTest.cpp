/*
 * Checks the command-line parser and its number reader in process, without starting the
 * executable. The parsing tests take a fresh parser from one shared helper and feed it a list of
 * arguments. Good lines are judged by the values read back, bad ones by the text and exit status
 * of the UsageError thrown.
 */
#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/commands/CliError.h"

#include <gtest/gtest.h>

namespace
{
CommandLine reportLine()
{
    // The 0 leaves gain without a short form, and the empty third field makes quiet a flag that
    // refuses a value. The closing 2, 2 asks for exactly two positional arguments.
    return CommandLine("report IN OUT -o P", "",
                       {{"output", 'o', "FILE", ""}, {"gain", 0, "DB", ""}, {"quiet", 'q', "", ""}},
                       2, 2);
}

TEST(CommandLine, AcceptsLongShortAndInlineForms)
{
    CommandLine line = reportLine();
    line.parse({"a.wav", "--gain=-3.5", "-o", "p.png", "-q", "--", "-odd.wav"});
    EXPECT_EQ(line.value("gain"), "-3.5");
    EXPECT_EQ(line.value("output"), "p.png");
    EXPECT_TRUE(line.has("quiet"));
    EXPECT_FALSE(line.helpRequested());
    EXPECT_EQ(line.positional(), (std::vector<std::string>{"a.wav", "-odd.wav"}))
        << "-- ends the options: what follows is positional even with a dash";
}

TEST(CommandLine, HelpSkipsTheArgumentCount)
{
    CommandLine line = reportLine();
    // No positional argument is given although two are required, so parse must notice the help
    // request before it counts them.
    line.parse({"--help"});
    EXPECT_TRUE(line.helpRequested());
    EXPECT_NE(line.helpText().find("--output FILE"), std::string::npos);
}

TEST(CommandLine, RejectsMalformedLinesAsUsageErrors)
{
    const struct
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"a", "b", "--bogus"}, "unknown option --bogus"},
        {{"a", "b", "--bogus=1"}, "unknown option --bogus"},
        {{"a", "b", "-x"}, "unknown option -x"},
        {{"a", "b", "--gain"}, "--gain needs a value"},
        {{"a", "b", "--quiet=yes"}, "--quiet takes no value"},
        {{"a"}, "missing arguments"},
        {{"a", "b", "c"}, "too many arguments"},
    };
    // Rows that test an option also pass a and b, so the argument count cannot be what fails.
    for (const auto& c : cases)
    {
        CommandLine line = reportLine();
        try
        {
            line.parse(c.args);
            ADD_FAILURE() << "accepted: " << c.message;
        }
        catch (const UsageError& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            EXPECT_EQ(error.exitStatus(), ExitStatus::usage);
        }
    }
}

TEST(CommandLine, NumbersMustBeWholeAndFinite)
{
    EXPECT_DOUBLE_EQ(parseNumber("gain", "1e1"), 10.0);
    EXPECT_DOUBLE_EQ(parseNumber("gain", "-0.25"), -0.25);
    EXPECT_DOUBLE_EQ(parseNumber("frequency", "49,93"), 49.93) << "a decimal comma";
    EXPECT_DOUBLE_EQ(parseNumber("gain", "-0,5"), -0.5);
    // A single comma is read as the decimal point, but a second comma or a comma beside a point is
    // ambiguous and refused.
    for (const char* bad : {"", "abc", "12x", "1,000.5", "1,2,3", ",", "nan", "inf", " 3"})
        EXPECT_THROW(parseNumber("gain", bad), UsageError) << "'" << bad << "'";
}
} // namespace
