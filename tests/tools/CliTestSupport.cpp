/*
 * Runs the command-line programs as child processes and gives the tests audio to feed them. A test
 * typically builds samples with makeSignal, stores them with writeAudio inside its TempFolder,
 * then starts a program and reads the exit status and captured text from RunResult. Output is
 * captured through temporary files, so a child that writes a lot cannot block on a full pipe. The
 * fixture's folder exists only between SetUp and TearDown.
 */
#include "CliTestSupport.h"

#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>

extern char** environ;

namespace
{
std::string slurp(const std::string& path)
{
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& input)
{
    char outName[] = "/tmp/tarvello-test-out-XXXXXX";
    char errName[] = "/tmp/tarvello-test-err-XXXXXX";
    // mkstemp overwrites the XXXXXX in the array, so outName and errName hold the real paths for
    // slurp and unlink below.
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(),
                                     O_RDONLY, 0);
    std::vector<char*> argv;
    // These pointers borrow from program and args, which outlive the spawn. The list must end in a
    // null pointer.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    RunResult result;
    // If the spawn fails, status keeps its initial -1, which no finished child can give.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal reports 128 plus its number, as shells do: signal 11 gives
        // 139.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(outFd);
    close(errFd);
    // Reading by name starts at the beginning of the file, wherever the child left the shared
    // descriptor's offset.
    result.out = slurp(outName);
    result.err = slurp(errName);
    unlink(outName);
    unlink(errName);
    return result;
}

void writeAudio(const std::string& path, const Audio& audio, int format)
{
    SF_INFO info{};
    info.channels = audio.channels;
    info.samplerate = audio.sampleRate;
    info.format = format ? format : (SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(sf_writef_float(file, audio.samples.data(), audio.frames()), audio.frames());
    sf_close(file);
}

Audio readAudio(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Audio audio;
    if (!file)
    {
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded and an Audio with no channels and no frames goes back.
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return audio;
    }
    audio.channels = info.channels;
    audio.sampleRate = info.samplerate;
    audio.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, audio.samples.data(), info.frames);
    sf_close(file);
    return audio;
}

Audio makeSignal(int sampleRate, int channels, double seconds, const std::vector<Tone>& tones,
                 double noiseRms)
{
    Audio audio{channels, sampleRate, {}};
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    audio.samples.resize(frames * static_cast<std::size_t>(channels));
    std::mt19937 random(7);
    // The distribution needs a positive deviation, so 1.0 stands in when no noise is wanted; the
    // sample loop then draws nothing from it.
    std::normal_distribution<double> noise(0.0, noiseRms > 0.0 ? noiseRms : 1.0);
    for (std::size_t i = 0; i < frames; ++i)
    {
        double value = 0.0;
        const double t = static_cast<double>(i) / sampleRate;
        for (std::size_t k = 0; k < tones.size(); ++k)
            value += tones[k].amplitude * std::sin(2.0 * M_PI * tones[k].frequency * t + double(k));
        // Noise is drawn anew for each channel, so channels share the tones but not the noise.
        for (int c = 0; c < channels; ++c)
            audio.samples[i * channels + c] =
                static_cast<float>(value + (noiseRms > 0.0 ? noise(random) : 0.0));
    }
    return audio;
}

std::vector<Tone> humTones(double fundamental, int count, double amplitude)
{
    std::vector<Tone> tones;
    for (int k = 1; k <= count; ++k)
        tones.push_back({k * fundamental, amplitude});
    return tones;
}

bool pluginAvailable(const std::string& path)
{
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

void TempFolder::SetUp()
{
    char name[] = "/tmp/tarvello-cli-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
}

void TempFolder::TearDown()
{
    std::filesystem::remove_all(folder_);
}

std::vector<std::string> TempFolder::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}
