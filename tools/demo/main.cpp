// tarvello_demo: writes the demo recording (plucked strings with mains hum) as a 24-bit WAV.

#include "tools/demo/DemoRecording.h"
#include "tools/tarvello/audio/AudioMetadata.h"
#include "tools/tarvello/audio/AudioWriter.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"

#include <sndfile.h>

#include <cstdio>

// The whole run sits inside the try, so an exception derived from std::exception, such as the
// UsageError below, ends as one line on stderr and the exit status that failureOf picks for it.
int main(int argc, char** argv)
{
    try
    {
        CommandLine line("demo OUT.wav [options]",
                         "Writes the reproducible demo recording: plucked-string arpeggios\n"
                         "with drifting mains hum (fundamental and 15 harmonics) and hiss.",
                         {{"seconds", 0, "S", "length (default 20)"},
                          {"rate", 0, "HZ", "sample rate (default 48000)"},
                          {"hum", 0, "HZ", "nominal mains frequency (default 50)"},
                          {"seed", 0, "N", "random seed (default 20240601)"}},
                         1, 1);
        line.parse(std::vector<std::string>(argv + 1, argv + argc));
        if (line.answerHelpOrVersion())
            return ExitStatus::success;
        // Starts from the struct's own defaults; an option that was not given leaves its field
        // untouched.
        DemoRecordingSettings settings;
        if (const auto seconds = line.value("seconds"))
            settings.seconds = parseNumber("seconds", *seconds);
        if (const auto rate = line.value("rate"))
            settings.sampleRate = static_cast<int>(parseNumber("rate", *rate));
        if (const auto hum = line.value("hum"))
            settings.humFrequency = parseNumber("hum", *hum);
        if (const auto seed = line.value("seed"))
            settings.seed = static_cast<uint64_t>(parseNumber("seed", *seed));
        // Checked before any rendering. The rate has already been cut to an int, so 7999.9 arrives
        // as 7999 and is refused, while 8000 and 384000 themselves pass.
        if (settings.seconds <= 0.0 || settings.seconds > 3600.0 || settings.sampleRate < 8000 ||
            settings.sampleRate > 384000)
            throw UsageError("--seconds must be above 0 (at most 3600) and --rate 8000 to 384000");

        const std::vector<float> samples = renderDemoRecording(settings);
        AudioWriter writer(line.positional()[0], SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2,
                           settings.sampleRate, Dither::automatic, AudioMetadata());
        // The samples are interleaved stereo and the writer counts frames, hence the half: 96000
        // floats are 48000 frames, one second at 48000 Hz.
        writer.write(samples.data(), static_cast<int64_t>(samples.size() / 2));
        // Reached only if write() has not thrown, so a failed write is never committed.
        writer.commit();
        return ExitStatus::success;
    }
    catch (const std::exception& error)
    {
        const Failure failure = failureOf(error);
        std::fprintf(stderr, "tarvello_demo: %s\n", failure.message.c_str());
        return failure.exitStatus;
    }
}
