/*
 * Turns a caught exception into the exit status and the line the user sees, testing for errors
 * with a known cause before falling back to the unexpected.
 */
#include "tools/tarvello/commands/CliError.h"

#include "tools/tarvello/analysis/AnalysisError.h"
#include "tools/tarvello/audio/AudioError.h"
#include "tools/tarvello/hosting/HostingError.h"

Failure failureOf(const std::exception& error)
{
    // A UsageError matches here too and keeps its status 2.
    if (const auto* cli = dynamic_cast<const CliError*>(&error))
        return {cli->exitStatus(), cli->what()};
    if (dynamic_cast<const AudioError*>(&error) || dynamic_cast<const HostingError*>(&error) ||
        dynamic_cast<const AnalysisError*>(&error))
        return {ExitStatus::failure, error.what()};
    return {ExitStatus::failure, std::string("unexpected failure: ") + error.what()};
}
