/*
 * Turns a command's argument strings into flags, values and positional arguments, and writes the
 * help from the same option table that drives the parsing. The constructor just stores that
 * description, so parse() has to run before the accessors can say anything about the arguments.
 * Values are filed under the long name of the option, whichever form was typed, and has() and
 * value() look them up there. Problems come out as UsageError, apart from the help and version
 * requests, which are remembered for answerHelpOrVersion().
 */
#include "tools/tarvello/commands/CommandLine.h"

#include "tools/tarvello/commands/CliError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>
#include <utility>

CommandLine::CommandLine(std::string usage, std::string summary, std::vector<OptionSpec> options,
                         std::size_t minPositional, std::size_t maxPositional)
    : usage_(std::move(usage)), summary_(std::move(summary)), options_(std::move(options)),
      minPositional_(minPositional), maxPositional_(maxPositional)
{
}

const OptionSpec* CommandLine::find(const std::string& name) const
{
    for (const OptionSpec& option : options_)
        if (option.name == name)
            return &option;
    return nullptr;
}

const OptionSpec* CommandLine::findShort(char shortName) const
{
    // An option without a short form holds 0 here and must not match any letter.
    for (const OptionSpec& option : options_)
        if (option.shortName != 0 && option.shortName == shortName)
            return &option;
    return nullptr;
}

// Nothing is reset at the start, so a second call would add its positional arguments to those of
// the first.
void CommandLine::parse(const std::vector<std::string>& args)
{
    // The synopsis starts with the command's name: "process IN OUT [options]" gives "process" for
    // the error messages.
    const std::string command = usage_.substr(0, usage_.find(' '));
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // A lone "-" is shorter than two characters and so counts as a positional argument, the
        // standard stream. An empty argument also lands here and is refused after the loop.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-')
        {
            positional_.push_back(arg);
            continue;
        }
        if (arg == "--")
        {
            optionsEnded = true;
            continue;
        }
        // The loop goes on after a help request, so an unknown option elsewhere on the line still
        // throws.
        if (arg == "--help" || arg == "-h")
        {
            helpRequested_ = true;
            continue;
        }
        if (arg == "--version")
        {
            versionRequested_ = true;
            continue;
        }
        const OptionSpec* option = nullptr;
        std::optional<std::string> inlineValue;
        std::string shown = arg;
        if (arg.rfind("--", 0) == 0)
        {
            std::string name = arg.substr(2);
            if (const std::size_t equals = name.find('='); equals != std::string::npos)
            {
                // The first '=' splits the argument: "--range=40-45" gives the name "range" and
                // the value "40-45", and a further '=' stays part of the value.
                inlineValue = name.substr(equals + 1);
                name.resize(equals);
                shown = "--" + name;
            }
            option = find(name);
        }
        else if (arg.size() == 2)
        {
            // Short options cannot be joined: "-qx" has three characters, is not looked up at all
            // and ends as an unknown option.
            option = findShort(arg[1]);
        }
        if (!option)
            throw UsageError("unknown option " + shown + " for '" + command + "'; see 'tarvello " +
                             command + " --help'");
        if (option->valueName.empty())
        {
            if (inlineValue)
                throw UsageError("--" + option->name + " takes no value");
            // operator[] creates the entry, which is what makes has() true for a flag.
            values_[option->name].clear();
            continue;
        }
        if (!inlineValue)
        {
            if (i + 1 >= args.size())
                throw UsageError("--" + option->name + " needs a value (" + option->valueName +
                                 ")");
            // The next argument is taken whatever it starts with, so a value such as "-30" needs
            // no '='. Advancing i keeps the loop from reading it again as an option.
            inlineValue = args[++i];
        }
        // Only free text (a program name) may be empty; every other value is a number, a
        // word or a path, and an empty one is mostly a script's unset variable.
        if (inlineValue->empty() && option->valueName != "NAME")
            throw UsageError("--" + option->name + " is empty; give " + option->valueName);
        // An option given twice keeps its last value.
        values_[option->name] = *inlineValue;
    }
    // Someone asking for help need not supply the files, so the checks below are skipped.
    if (helpRequested_ || versionRequested_)
        return;
    if (std::find(positional_.begin(), positional_.end(), "") != positional_.end())
        throw UsageError("an argument is empty; give a file name ('-' for standard input or "
                         "output)");
    if (positional_.size() < minPositional_ || positional_.size() > maxPositional_)
        throw UsageError(
            (positional_.size() < minPositional_ ? "missing arguments" : "too many arguments") +
            std::string("; usage: tarvello ") + usage_);
}

bool CommandLine::has(const std::string& name) const
{
    return values_.count(name) != 0;
}

std::optional<std::string> CommandLine::value(const std::string& name) const
{
    const auto found = values_.find(name);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

std::string CommandLine::helpText() const
{
    std::ostringstream text;
    text << "usage: tarvello " << usage_ << "\n\n" << summary_ << "\n";
    if (!options_.empty())
        text << "\noptions:\n";
    for (const OptionSpec& option : options_)
    {
        std::string left = "  ";
        left += option.shortName ? std::string("-") + option.shortName + ", " : "    ";
        left += "--" + option.name;
        if (!option.valueName.empty())
            left += " " + option.valueName;
        // The help texts start at column 32. A left part of 32 characters or more gets a line of
        // its own, and its help goes below at the same column.
        if (left.size() < 32)
            left.resize(32, ' ');
        else
            left += "\n" + std::string(32, ' ');
        text << left << option.help << "\n";
    }
    text << "      --help                    show this help\n"
         << "      --version                 show the version of tarvello\n";
    return text.str();
}

bool CommandLine::answerHelpOrVersion() const
{
    // Help wins when both were asked for.
    if (helpRequested_)
        std::cout << helpText();
    else if (versionRequested_)
        std::cout << versionText() << "\n";
    return helpRequested_ || versionRequested_;
}

std::string versionText()
{
    return "tarvello " TARVELLO_VERSION;
}

double parseNumber(const std::string& option, const std::string& text)
{
    // One comma and no point is a decimal comma; anything else with a comma is ambiguous.
    std::string digits = text;
    // "1,234" is therefore read as 1.234, while "1,234.5" keeps its comma, stops the conversion
    // there and is refused.
    if (std::count(digits.begin(), digits.end(), ',') == 1 && digits.find('.') == std::string::npos)
        digits[digits.find(',')] = '.';
    double number = 0.0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, number);
    // from_chars accepts a valid beginning, so "50Hz" would pass as 50 without the test of stop.
    // It also reads "inf" and "nan", which the last test turns away.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(number))
        throw UsageError("--" + option + ": '" + text + "' is not a number");
    return number;
}
