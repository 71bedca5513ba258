#pragma once
// Parses one command's arguments: long options (--name value, --name=value), a few short
// aliases (-o value, -q), "--" to end the options, and positional arguments.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct OptionSpec
{
    std::string name;      // without the leading "--"
    char shortName;        // 0 when the option has no short form
    std::string valueName; // empty for a flag that takes no value
    std::string help;
};

class CommandLine
{
public:
    // usage: the synopsis after "tarvello " (e.g. "process IN OUT [options]").
    CommandLine(std::string usage, std::string summary, std::vector<OptionSpec> options,
                std::size_t minPositional, std::size_t maxPositional);

    // Throws UsageError for unknown options, missing values and wrong argument counts;
    // --help/-h and --version are always accepted and skip the argument-count check.
    void parse(const std::vector<std::string>& args);

    bool helpRequested() const { return helpRequested_; }
    bool versionRequested() const { return versionRequested_; }
    std::string helpText() const;
    // Prints the help or the version on standard output when one was asked for; a command
    // then has nothing more to do.
    bool answerHelpOrVersion() const;

    bool has(const std::string& name) const;
    std::optional<std::string> value(const std::string& name) const;
    const std::vector<std::string>& positional() const { return positional_; }

private:
    const OptionSpec* find(const std::string& name) const;
    const OptionSpec* findShort(char shortName) const;

    std::string usage_;
    std::string summary_;
    std::vector<OptionSpec> options_;
    std::size_t minPositional_;
    std::size_t maxPositional_;
    bool helpRequested_ = false;
    bool versionRequested_ = false;
    std::map<std::string, std::string> values_; // flags map to an empty text
    std::vector<std::string> positional_;
};

// Strict number reading for option values: the whole text must be a finite number. A
// decimal comma ("49,93") is read as a decimal point.
double parseNumber(const std::string& option, const std::string& text);

// "tarvello 1.0.0": what --version prints.
std::string versionText();
