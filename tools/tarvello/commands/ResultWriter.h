#pragma once
// How the commands print what they found: as text for people, or as JSON for scripts
// (--json). The writer is chosen once from the command line; the commands hand it their
// results, and a batch's standard output is put together by it.

#include "tools/tarvello/commands/Batch.h"

#include <memory>
#include <string>
#include <vector>

class CommandLine;
struct HumAnalysis;
struct PluginFacts;
struct ReportNumbers;
struct Sensitivity;

// The files of one report: as read ("standard input" for '-'), and the picture written.
struct ReportFiles
{
    std::string before;
    std::string after;
    std::string picture;
};

class ResultWriter
{
public:
    virtual ~ResultWriter() = default;

    // JSON for --json, text otherwise.
    static std::unique_ptr<ResultWriter> chosenBy(const CommandLine& line);

    // One file's results, its part of standard output. `heading` names the file among the
    // several of a batch; it is empty for a single file.
    virtual std::string estimate(const std::string& file, const HumAnalysis& analysis,
                                 const Sensitivity& sensitivity,
                                 const std::string& heading) const = 0;
    virtual std::string report(const ReportFiles& files, const ReportNumbers& numbers,
                               const std::string& heading) const = 0;
    virtual std::string plugin(const PluginFacts& facts) const = 0;
    // When the plug-in cannot be queried: a script reads the failure where it reads the
    // facts, while people read the error line alone.
    virtual std::string pluginFailure(const std::string& path,
                                      const std::string& message) const = 0;

    // A batch's standard output: what the jobs done returned, in the order of the names. JSON
    // puts several into one array, in which a failed job appears as {"file": name, "error":
    // message}, also when it is the only one.
    virtual std::string batch(const std::vector<Batch::Result>& results,
                              const std::vector<std::string>& names) const = 0;
};
