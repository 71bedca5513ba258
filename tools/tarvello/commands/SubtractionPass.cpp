#include "tools/tarvello/commands/SubtractionPass.h"

#include "tools/tarvello/audio/AudioReader.h"
#include "tools/tarvello/audio/AudioWriter.h"
#include "tools/tarvello/audio/BlockEngine.h"
#include "tools/tarvello/audio/BlockPipeline.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/Progress.h"
#include "tools/tarvello/engine/HumSubtractor.h"

#include <vector>

namespace
{
constexpr int64_t chunkFrames = BlockPipeline::defaultBlockFrames;

// The second pass as a pipeline's engine: the hum subtracted in place, or nothing (a copy).
class SubtractionBlocks : public BlockEngine
{
public:
    explicit SubtractionBlocks(HumSubtractor* engine) : engine_(engine) {}

    void process(float* interleaved, int64_t frames) override
    {
        if (engine_)
            engine_->subtract(interleaved, interleaved, frames);
    }

private:
    HumSubtractor* engine_;
};

// The second pass's progress, counted on from the first's.
class SecondPassProgress : public ProgressReport
{
public:
    SecondPassProgress(Progress& whole, int64_t firstPass) : whole_(whole), firstPass_(firstPass) {}

    void setTotal(int64_t) override {} // the whole's total counts both passes
    void update(int64_t done) override { whole_.update(firstPass_ + done); }
    void finish() override { whole_.finish(); }

private:
    Progress& whole_;
    int64_t firstPass_;
};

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
    const int64_t passes = engine ? 2 : 1;
    progress.setTotal(passes * reader.frames());
    int64_t done = 0;
    if (engine)
    {
        std::vector<float> input(static_cast<std::size_t>(chunkFrames * reader.channels()));
        for (int64_t frames; (frames = reader.read(input.data(), chunkFrames)) > 0;)
        {
            engine->analyse(input.data(), frames);
            progress.update(done += frames);
        }
        requireWhole(reader, done);
        engine->finishAnalysis();
        reader.seek(0);
    }
    SubtractionBlocks blocks(engine);
    SecondPassProgress second(progress, done);
    return BlockPipeline::run(reader, writer, blocks, second, residual, chunkFrames);
}
