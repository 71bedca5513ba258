// Wall-clock time of `tarvello process IN... -o FOLDER` on 32 short files, with one job and
// with one job per core: how well a batch spreads over the machine.

#include "RunCommand.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int fileCount = 32;
constexpr double seconds = 4.0;
constexpr int sampleRate = 48000;

// 32 takes with 50 Hz hum under a tone, written once.
const std::vector<std::string>& takes()
{
    // The function-local static runs the lambda on the first call only. processBatch makes that
    // call while building its arguments, before its timing loop, so writing the files is never
    // timed.
    static const std::vector<std::string> paths = []
    {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / "tarvello-bench-batch";
        std::filesystem::create_directories(folder);
        std::vector<std::string> names;
        const auto frames = static_cast<std::size_t>(seconds * sampleRate);
        // One interleaved stereo buffer serves every file: 4 s at 48000 Hz is 192000 frames, or
        // 384000 floats.
        std::vector<float> samples(frames * 2);
        for (int f = 0; f < fileCount; ++f)
        {
            for (std::size_t i = 0; i < frames; ++i)
            {
                const double t = static_cast<double>(i) / sampleRate;
                // The tone differs from file to file, from 300 Hz in take 0 to 610 Hz in take 31.
                double value = 0.2 * std::sin(2 * M_PI * (300.0 + 10 * f) * t);
                // Harmonics from 50 to 800 Hz, each shifted by k radians. Even if all peaks met,
                // 0.2 + 16 * 0.003 = 0.248 stays well below full scale.
                for (int k = 1; k <= 16; ++k)
                    value += 0.003 * std::sin(2 * M_PI * 50.0 * k * t + k);
                samples[2 * i] = samples[2 * i + 1] = static_cast<float>(value);
            }
            const std::string path = (folder / ("take" + std::to_string(f) + ".wav")).string();
            SF_INFO info{};
            info.channels = 2;
            info.samplerate = sampleRate;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
            SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
            sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
            sf_close(file);
            names.push_back(path);
        }
        return names;
    }();
    return paths;
}

void processBatch(benchmark::State& state)
{
    const std::string out =
        (std::filesystem::temp_directory_path() / "tarvello-bench-batch-out").string();
    std::vector<std::string> args = {TARVELLO_EXE, "process"};
    args.insert(args.end(), takes().begin(), takes().end());
    // Tarvello.so is found next to the executable, as a user's command finds it.
    for (const char* option : {"-o", out.c_str(), "--frequency", "50", "--harmonics", "16",
                               "--gain", "74", "-q", "--jobs"})
        args.emplace_back(option);
    // The job count must directly follow "--jobs", which is why that option ends the list above.
    args.push_back(std::to_string(state.range(0)));
    for (auto _ : state)
    {
        if (!bench::runCommand(args))
        {
            state.SkipWithError("tarvello process failed");
            break;
        }
    }
    // The counter is multiplied by the iterations and divided by the elapsed time: 10 batches in 5
    // s give 32 * 10 / 5 = 64 files/s.
    state.counters["files/s"] =
        benchmark::Counter(fileCount, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

// hardware_concurrency may return 0 when the core count is unknown, so at least one job is asked
// for. Real time is measured because the work happens in a child process, whose processor time is
// not counted in this one.
BENCHMARK(processBatch)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

BENCHMARK_MAIN();
