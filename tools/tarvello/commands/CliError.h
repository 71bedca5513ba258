#pragma once
// Errors a command reports to its user: a one-line message and the exit status it ends with.

#include <exception>
#include <stdexcept>
#include <string>

namespace ExitStatus
{
constexpr int success = 0;
constexpr int failure = 1; // the command could not do its job (files, plug-in, audio)
constexpr int usage = 2;   // the command line itself is wrong
} // namespace ExitStatus

class CliError : public std::runtime_error
{
public:
    CliError(int exitStatus, const std::string& message)
        : std::runtime_error(message), exitStatus_(exitStatus)
    {
    }
    int exitStatus() const { return exitStatus_; }

private:
    int exitStatus_;
};

// The command line is wrong: unknown option, missing argument, value out of range.
class UsageError : public CliError
{
public:
    explicit UsageError(const std::string& message) : CliError(ExitStatus::usage, message) {}
};

// The command line was fine but the work failed.
class RunError : public CliError
{
public:
    explicit RunError(const std::string& message) : CliError(ExitStatus::failure, message) {}
};

// What a command that threw tells its user. The layers below have their own errors (audio
// files, analysis, plug-in hosting): their work failed, and their message is the line.
// Anything else is a fault of ours and says so.
struct Failure
{
    int exitStatus;
    std::string message;
};
Failure failureOf(const std::exception& error);
