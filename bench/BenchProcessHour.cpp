// Wall-clock time of `tarvello process` on a recording of one hour (48 kHz stereo, 16 bit):
// with fixed settings, and with --frequency auto, which first follows the hum through the
// whole file and measures its notch bands before the plug-in runs.

#include "RunCommand.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr int sampleRate = 48000;
constexpr double seconds = 3600.0;

// Hum at 50 Hz drifting by 0.05 Hz with 8 harmonics at -40 dBFS, under noise that comes and
// goes like speech (on for 0.3 s of every 0.5 s, 30 dB louder than between), written once.
const std::string& hour()
{
    static const std::string path = []
    {
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / "tarvello-bench-hour.wav";
        SF_INFO info{};
        info.channels = 2;
        info.samplerate = sampleRate;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
        constexpr int64_t chunk = 48000;
        std::vector<float> samples(2 * chunk);
        std::complex<double> rotor = 1.0;
        uint32_t state = 1;
        const auto frames = static_cast<int64_t>(seconds * sampleRate);
        for (int64_t start = 0; start < frames; start += chunk)
        {
            const double t = static_cast<double>(start) / sampleRate;
            const double f = 50.0 + 0.05 * std::sin(2.0 * std::numbers::pi * t / 300.0);
            const std::complex<double> step =
                std::polar(1.0, 2.0 * std::numbers::pi * f / sampleRate);
            rotor /= std::abs(rotor);
            for (int64_t i = 0; i < chunk; ++i)
            {
                rotor *= step;
                double hum = 0.0;
                std::complex<double> harmonic = rotor;
                for (int k = 1; k <= 8; ++k, harmonic *= rotor)
                    hum += 0.01 / k * harmonic.imag();
                const bool loud = (start + i) % (sampleRate / 2) < sampleRate * 3 / 10;
                for (int c = 0; c < 2; ++c)
                {
                    state = state * 1664525u + 1013904223u;
                    const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
                    samples[static_cast<std::size_t>(2 * i + c)] =
                        static_cast<float>(hum + noise * (loud ? 0.1 : 0.003));
                }
            }
            sf_writef_float(out, samples.data(), chunk);
        }
        sf_close(out);
        return file.string();
    }();
    return path;
}

void run(benchmark::State& state, std::vector<std::string> settings)
{
    const std::string out =
        (std::filesystem::temp_directory_path() / "tarvello-bench-hour-out.wav").string();
    std::vector<std::string> args = {TARVELLO_EXE, "process", hour(), out, "-q"};
    args.insert(args.end(), settings.begin(), settings.end());
    for (auto _ : state)
    {
        std::filesystem::remove(out);
        if (!bench::runCommand(args))
        {
            state.SkipWithError("tarvello process failed");
            break;
        }
    }
    std::filesystem::remove(out);
}

void fixedSettings(benchmark::State& state)
{
    run(state, {"--frequency", "50", "--harmonics", "8", "--gain", "74"});
}

void frequencyAuto(benchmark::State& state)
{
    run(state, {"--frequency", "auto"});
}
} // namespace

BENCHMARK(fixedSettings)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(frequencyAuto)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
