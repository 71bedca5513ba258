#pragma once
// Several files through one command: each file is one job, and up to `jobs` of them run at a
// time, each on its own thread, the largest files first. A job that fails is reported at
// once and the others go on; the exit status then says that some failed. A single file runs
// on the calling thread.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CommandLine;
class Progress;
struct OptionSpec;

namespace Batch
{
OptionSpec jobsOption();
// --jobs N, by default the number of cores. Throws UsageError.
unsigned jobsFrom(const CommandLine& line);

struct Result
{
    bool done = false;
    std::string text;  // what the job returned: its part of standard output
    std::string error; // the one-line message of a failed job
    int exitStatus = 0;
};

// Runs work(i, share) for every name; its return value becomes the result's text. `share` is
// the job's part of `display` (set its total when known). Failures are noted on `display`
// as they happen.
using Work = std::function<std::string(std::size_t, Progress&)>;
std::vector<Result> run(const std::vector<std::string>& names, unsigned jobs, const Work& work,
                        Progress& display);

// 0 when every job was done, otherwise the highest exit status among the failures, after
// a count of them on `display`.
int exitStatus(const std::vector<Result>& results, Progress& display);

// Where a batch writes the output for `input`: its file name in `folder`, with its extension
// replaced when `extension` is given ("png"); creates the folder when it is missing. Throws
// UsageError when it cannot.
std::vector<std::string> outputPaths(const std::vector<std::string>& inputs,
                                     const std::string& folder, const std::string& extension = "");

// What one job reads and what it writes ("-" for a standard stream).
struct JobFiles
{
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
};

// For each job, why it must not run, in one line (empty when it may): one of its outputs is a
// file that a job of the batch reads (that recording would be lost) or that another output
// names too (one would replace the other). Paths are compared as the files they name, through
// links, hard links and other spellings; an output not written yet is where its links lead.
// `instead` ends the messages about inputs ("give another folder").
std::vector<std::string> refusals(const std::vector<JobFiles>& jobs, const std::string& instead);

// Throws UsageError when `inputs` name standard input ('-') more than once: it can be read
// only once.
void checkStandardInputOnce(const std::vector<std::string>& inputs);

// A DAW loads, sets up and unloads plug-ins on its main thread, one at a time; jobs hold
// this lock for those steps and only process in parallel. Tarvello's instances share
// nothing, so once a job has seen that Tarvello is what it loaded, the lock is no longer
// taken: its set-up (some 20 ms each) would otherwise be most of a batch's time. The same
// holds from the start when the command loads Tarvello.so without --plugin.
std::unique_lock<std::mutex> hostSteps();
void allowParallelHostSteps();
} // namespace Batch
