#include "tools/tarvello/commands/SubtractionPass.h"

#include "tools/tarvello/audio/AudioReader.h"
#include "tools/tarvello/audio/AudioWriter.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/Progress.h"
#include "tools/tarvello/engine/HumSubtractor.h"

#include <vector>

namespace
{
constexpr int64_t chunkFrames = 1 << 16;

void requireWhole(const AudioReader& reader, int64_t frames)
{
    if (frames != reader.frames() && reader.frames() > 0)
        throw RunError(reader.path() + ": read " + std::to_string(frames) + " of " +
                       std::to_string(reader.frames()) + " frames; the file is truncated");
}
} // namespace

int64_t runSubtraction(AudioReader& reader, HumSubtractor* engine, AudioWriter& writer,
                       Progress& progress, AudioWriter* residual)
{
    const auto samples = static_cast<std::size_t>(chunkFrames * reader.channels());
    std::vector<float> input(samples), output(samples);
    const int64_t passes = engine ? 2 : 1;
    progress.setTotal(passes * reader.frames());
    int64_t done = 0;
    if (engine)
    {
        for (int64_t frames; (frames = reader.read(input.data(), chunkFrames)) > 0;)
        {
            engine->analyse(input.data(), frames);
            progress.update(done += frames);
        }
        requireWhole(reader, done);
        engine->finishAnalysis();
        reader.seek(0);
    }
    int64_t written = 0;
    for (int64_t frames; (frames = reader.read(input.data(), chunkFrames)) > 0;)
    {
        const auto count = static_cast<std::size_t>(frames * reader.channels());
        if (engine)
            engine->subtract(input.data(), output.data(), frames);
        else
            std::copy(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count),
                      output.begin());
        writer.write(output.data(), frames);
        if (residual)
        {
            for (std::size_t i = 0; i < count; ++i)
                input[i] -= output[i];
            residual->write(input.data(), frames);
        }
        written += frames;
        progress.update(done + written);
    }
    progress.finish();
    requireWhole(reader, written);
    return written;
}
