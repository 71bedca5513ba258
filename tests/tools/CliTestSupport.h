#pragma once
// Helpers for the command-line tests: a private temporary folder, audio files written and
// read back with libsndfile, test signals, and running the real executables.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Audio
{
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples; // interleaved

    int64_t frames() const
    {
        return channels ? static_cast<int64_t>(samples.size()) / channels : 0;
    }
};

struct RunResult
{
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `args`; standard output and error are captured (not a terminal), and
// standard input reads the file `input` (nothing when empty).
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& input = "");
inline RunResult runTarvello(const std::vector<std::string>& args, const std::string& input = "")
{
    return runProgram(TARVELLO_EXE, args, input);
}

void writeAudio(const std::string& path, const Audio& audio,
                int format = 0); // float WAV by default
Audio readAudio(const std::string& path);

struct Tone
{
    double frequency;
    double amplitude;
};

// Sum of sines (the same on every channel, phase k radians for the k-th tone) plus seeded
// white noise of the given RMS.
Audio makeSignal(int sampleRate, int channels, double seconds, const std::vector<Tone>& tones,
                 double noiseRms = 0.0);

// Hum: `count` harmonics of `fundamental`, each of `amplitude`.
std::vector<Tone> humTones(double fundamental, int count, double amplitude);

bool pluginAvailable(const std::string& path);

class TempFolder : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::string file(const std::string& name) const { return (folder_ / name).string(); }
    std::vector<std::string> entries() const; // names in the folder, sorted

    std::filesystem::path folder_;
};
