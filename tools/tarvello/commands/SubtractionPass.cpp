#include "tools/tarvello/commands/SubtractionPass.h"

#include "tools/tarvello/audio/AudioReader.h"
#include "tools/tarvello/audio/AudioWriter.h"
#include "tools/tarvello/audio/BlockEngine.h"
#include "tools/tarvello/audio/BlockPipeline.h"
#include "tools/tarvello/commands/Progress.h"
#include "tools/tarvello/engine/HumSubtractor.h"

namespace
{
constexpr int64_t chunkFrames = BlockPipeline::defaultBlockFrames;

// The first pass as a pipeline's engine: every block into the engine's analysis, as the
// reader thread reads the next ones.
class AnalysisBlocks : public BlockEngine
{
public:
    explicit AnalysisBlocks(HumSubtractor& engine) : engine_(engine) {}

    void process(float* interleaved, int64_t frames) override
    {
        engine_.analyse(interleaved, frames);
    }

private:
    HumSubtractor& engine_;
};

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

// A pass's progress as part of the whole's, which counts both passes: counted on from the
// frames before it, and finished with the last pass.
class PassProgress : public ProgressReport
{
public:
    PassProgress(Progress& whole, int64_t before, bool last)
        : whole_(whole), before_(before), last_(last)
    {
    }

    void setTotal(int64_t) override {}
    void update(int64_t done) override { whole_.update(before_ + done); }
    void finish() override
    {
        if (last_)
            whole_.finish();
    }

private:
    Progress& whole_;
    int64_t before_;
    bool last_;
};
} // namespace

int64_t runSubtraction(AudioReader& reader, HumSubtractor* engine, AudioWriter& writer,
                       Progress& progress, AudioWriter* residual)
{
    const int64_t passes = engine ? 2 : 1;
    progress.setTotal(passes * reader.frames());
    int64_t done = 0;
    if (engine)
    {
        AnalysisBlocks analysis(*engine);
        PassProgress first(progress, 0, false);
        done = BlockPipeline::readThrough(reader, analysis, first, chunkFrames);
        engine->finishAnalysis();
        reader.seek(0);
    }
    SubtractionBlocks blocks(engine);
    PassProgress second(progress, done, true);
    return BlockPipeline::run(reader, writer, blocks, second, residual, chunkFrames);
}
