/*
 * Runs the same work over several files on a few threads, and can check beforehand for outputs
 * that collide. outputPaths derives the output names and refusals compares them with each other
 * and with the inputs; run carries out the work, and exitStatus sums up its results. A failing
 * file becomes a Result rather than an exception, so the others carry on. hostSteps offers a
 * process-wide lock that is in force until allowParallelHostSteps lifts it.
 */
#include "tools/tarvello/commands/Batch.h"

#include "tools/tarvello/audio/FileIdentity.h"
#include "tools/tarvello/audio/InterruptCleanup.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/commands/Progress.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

namespace
{
constexpr unsigned maxJobs = 256;

unsigned coreCount()
{
    // hardware_concurrency returns 0 when the count is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

// Exceptions derived from std::exception end here, which matters on a worker thread, where one
// that escaped would terminate the program.
Batch::Result runOne(const std::string& name, const Batch::Work& work, std::size_t index,
                     Progress& display)
{
    Batch::Result result;
    try
    {
        Progress share(display, 1);
        result.text = work(index, share);
        result.done = true;
        return result;
    }
    catch (const std::exception& error)
    {
        const Failure failure = failureOf(error);
        result.error = failure.message;
        result.exitStatus = failure.exitStatus;
    }
    // Most messages name the file already; the others get its name in front.
    if (result.error.find(name) == std::string::npos)
        result.error = name + ": " + result.error;
    return result;
}
} // namespace

OptionSpec Batch::jobsOption()
{
    return {"jobs", 'j', "N",
            "files processed at the same time (default: the number of cores, " +
                std::to_string(coreCount()) + ")"};
}

unsigned Batch::jobsFrom(const CommandLine& line)
{
    const auto text = line.value("jobs");
    if (!text)
        return coreCount();
    const double jobs = parseNumber("jobs", *text);
    // Dropping the fraction shows whether there was one: 2.5 turns into 2 and is refused.
    if (jobs != static_cast<double>(static_cast<unsigned>(jobs)) || jobs < 1 || jobs > maxJobs)
        throw UsageError("--jobs " + *text + " must be a whole number from 1 to " +
                         std::to_string(maxJobs));
    return static_cast<unsigned>(jobs);
}

std::vector<Batch::Result> Batch::run(const std::vector<std::string>& names, unsigned jobs,
                                      const Work& work, Progress& display)
{
    std::vector<Result> results(names.size());
    // Each index is handed out once, so the threads write to separate elements of `results`
    // without a lock; the vector must keep its size meanwhile. `display` is shared by all of them.
    const auto runAndReport = [&](std::size_t i)
    {
        results[i] = runOne(names[i], work, i, display);
        if (!results[i].done)
            display.note("tarvello: " + results[i].error);
    };
    // A single file runs on the calling thread, without sorting or starting threads.
    if (names.size() == 1)
    {
        runAndReport(0);
        return results;
    }
    // The largest files first, so that no long one starts when the others are nearly done.
    std::vector<std::size_t> order(names.size());
    std::vector<uintmax_t> sizes(names.size(), 0);
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        order[i] = i;
        std::error_code error;
        // The error_code form does not throw for a missing file; a name without a size counts as 0
        // and sorts to the end.
        sizes[i] = std::filesystem::file_size(names[i], error);
        if (error)
            sizes[i] = 0;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    std::atomic<std::size_t> next{0};
    const auto worker = [&]
    {
        // `next++` is atomic, so no two workers get the same position. With sizes 10, 30 and 20
        // the files start in the order 1, 2, 0, but the results stay in the order of `names`.
        for (std::size_t n = next++; n < names.size(); n = next++)
        {
            runAndReport(order[n]);
        }
    };
    std::vector<std::thread> threads;
    const std::size_t count = std::min<std::size_t>(std::max(jobs, 1u), names.size());
    // Starts at 1 because the calling thread is a worker too: 8 jobs for 3 files make 2 new
    // threads.
    for (std::size_t t = 1; t < count; ++t)
        threads.emplace_back(
            [&]
            {
                const InterruptCleanup::CrashStack stack;
                worker();
            });
    worker();
    // The threads use this function's local variables by reference, so they have to finish before
    // it returns.
    for (std::thread& thread : threads)
        thread.join();
    return results;
}

int Batch::exitStatus(const std::vector<Result>& results, Progress& display)
{
    int status = ExitStatus::success;
    std::size_t failed = 0;
    for (const Result& result : results)
        if (!result.done)
        {
            ++failed;
            // The highest status wins, whatever the order of the files.
            status = std::max(status, result.exitStatus);
        }
    if (failed > 0 && results.size() > 1)
        display.note("tarvello: " + std::to_string(failed) + " of " +
                     std::to_string(results.size()) + " files failed");
    return status;
}

void Batch::checkStandardInputOnce(const std::vector<std::string>& inputs)
{
    if (std::count(inputs.begin(), inputs.end(), "-") > 1)
        throw UsageError("standard input ('-') can be read only once; give it as one input");
}

std::vector<std::string> Batch::outputPaths(const std::vector<std::string>& inputs,
                                            const std::string& folder, const std::string& extension)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // A missing folder is created here as a side effect.
    if (!fs::is_directory(folder) && !fs::create_directories(folder, error))
        throw UsageError("-o " + folder + " must be a folder for several files" +
                         (error ? " (" + error.message() + ")" : std::string()));
    std::vector<std::string> outputs;
    for (const std::string& input : inputs)
    {
        if (input == "-")
            throw UsageError("standard input ('-') cannot be one of several files");
        // Only the last part of the path is kept, so a/x.wav and b/x.wav get the same output path;
        // refusals() reports such a pair.
        fs::path name = fs::path(input).filename();
        if (!extension.empty())
            name.replace_extension(extension);
        outputs.push_back((fs::path(folder) / name).string());
    }
    return outputs;
}

// Returns one text per job, empty when nothing speaks against the job. Files are grouped by
// identity rather than by spelling, so that two paths to one file meet in the same entry; there
// each written use is held against the other uses.
std::vector<std::string> Batch::refusals(const std::vector<JobFiles>& jobs,
                                         const std::string& instead)
{
    struct Use
    {
        std::size_t job;
        // Points into `jobs`, which outlives the map.
        const std::string* path;
        bool written;
    };
    std::map<FileIdentity, std::vector<Use>> uses;
    for (std::size_t j = 0; j < jobs.size(); ++j)
    {
        for (const std::string& input : jobs[j].inputs)
            if (const auto file = FileIdentity::ofExisting(input))
                uses[*file].push_back({j, &input, false});
        for (const std::string& output : jobs[j].outputs)
            if (const auto file = FileIdentity::ofOutput(output))
                uses[*file].push_back({j, &output, true});
    }
    std::vector<std::string> reasons(jobs.size());
    for (const auto& [file, onFile] : uses)
        for (const Use& write : onFile)
        {
            // The first reason found for a job stands. A file that is only read may be shared by
            // several jobs.
            if (!write.written || !reasons[write.job].empty())
                continue;
            const std::string& path = *write.path;
            for (const Use& other : onFile)
            {
                if (&other == &write)
                    continue;
                if (!other.written)
                    reasons[write.job] = other.job == write.job
                                             ? path + " would replace its input; " + instead
                                             : path + " would replace " + *other.path +
                                                   ", which this batch reads; " + instead;
                else if (path == *other.path)
                    reasons[write.job] = "two inputs would both be written to " + path +
                                         "; give files with different names";
                else
                    reasons[write.job] =
                        path + " and " + *other.path + " are one file; each output needs its own";
                break;
            }
        }
    return reasons;
}

namespace
{
std::mutex hostStepsLock;
std::atomic<bool> hostStepsInParallel{false};
} // namespace

// The caller keeps the returned lock for as long as its step lasts; a lock that owns nothing means
// that steps may overlap.
std::unique_lock<std::mutex> Batch::hostSteps()
{
    std::unique_lock<std::mutex> lock(hostStepsLock, std::defer_lock);
    if (hostStepsInParallel)
        return lock;
    lock.lock();
    // Jobs that queued on the mutex before the change get it in turn and let go at once, so their
    // steps no longer wait for one another.
    if (hostStepsInParallel) // allowed while this job waited
        lock.unlock();
    return lock;
}

void Batch::allowParallelHostSteps()
{
    // Nothing here sets it back. A job that already holds the lock keeps it until its lock object
    // releases it.
    hostStepsInParallel = true;
}
