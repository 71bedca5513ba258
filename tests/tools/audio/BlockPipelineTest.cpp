#include "tools/tarvello/audio/BlockPipeline.h"
#include "CliTestSupport.h"
#include "tools/tarvello/analysis/ProgressReport.h"
#include "tools/tarvello/audio/AudioMetadata.h"
#include "tools/tarvello/audio/AudioReader.h"
#include "tools/tarvello/audio/AudioWriter.h"
#include "tools/tarvello/audio/BlockEngine.h"

#include <sndfile.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace
{
constexpr int channels = 2;
constexpr int sampleRate = 48000;
constexpr int64_t frames = 100003; // not a whole number of blocks
constexpr int64_t blockFrames = 1000;

// Halves the signal and delays it by `latency` frames, as an effect with look-ahead would;
// at block `failAt` it throws, or puts a NaN into its output.
class DelayingEngine : public BlockEngine
{
public:
    enum class Fault
    {
        none,
        throws,
        notANumber
    };

    DelayingEngine(int64_t latency, Fault fault = Fault::none, int failAt = 7)
        : latency_(latency), line_(static_cast<std::size_t>(latency * channels)), fault_(fault),
          failAt_(failAt)
    {
    }

    int64_t latency() const override { return latency_; }

    void process(float* interleaved, int64_t count) override
    {
        if (fault_ == Fault::throws && block_ == failAt_)
            throw std::runtime_error("the engine gave up");
        for (int64_t i = 0; i < count * channels; ++i)
        {
            const float now = interleaved[i] * 0.5f;
            if (line_.empty())
                interleaved[i] = now;
            else
            {
                interleaved[i] = line_[next_];
                line_[next_] = now;
                next_ = (next_ + 1) % line_.size();
            }
        }
        if (fault_ == Fault::notANumber && block_ == failAt_)
            interleaved[3] = std::numeric_limits<float>::quiet_NaN();
        ++block_;
    }

private:
    int64_t latency_;
    std::vector<float> line_;
    std::size_t next_ = 0;
    Fault fault_;
    int failAt_;
    int block_ = 0;
};

// DelayingEngine's work with a share per channel: prepare() halves each channel into the
// storage of the block's slot, each share delays its channel there, and finish() interleaves
// them. Share 1 can throw at block `failAt`.
class SharedDelayingEngine : public SharedBlockEngine
{
public:
    explicit SharedDelayingEngine(int64_t latency, bool failing = false, int failAt = 7)
        : latency_(latency), failing_(failing), failAt_(failAt)
    {
        for (Share& share : shares_)
        {
            share.line.resize(static_cast<std::size_t>(latency));
            for (auto& kept : share.slots)
                kept.resize(static_cast<std::size_t>(blockFrames));
        }
    }

    int64_t latency() const override { return latency_; }
    int shares() const override { return channels; }

    void prepare(int slot, const float* interleaved, int64_t count) override
    {
        for (int c = 0; c < channels; ++c)
        {
            std::vector<float>& kept = shares_[c].slots[static_cast<std::size_t>(slot)];
            for (int64_t i = 0; i < count; ++i)
                kept[i] = interleaved[i * channels + c] * 0.5f;
        }
    }

    void processShare(int index, int slot, const float*, int64_t count) override
    {
        Share& share = shares_[static_cast<std::size_t>(index)];
        if (failing_ && index == 1 && share.blocks == failAt_)
            throw std::runtime_error("share 1 gave up");
        std::vector<float>& kept = share.slots[static_cast<std::size_t>(slot)];
        for (int64_t i = 0; i < count; ++i)
        {
            const float now = kept[i];
            if (share.line.empty())
                kept[i] = now;
            else
            {
                kept[i] = share.line[share.next];
                share.line[share.next] = now;
                share.next = (share.next + 1) % share.line.size();
            }
        }
        ++share.blocks;
    }

    void finish(int slot, float* interleaved, int64_t count) override
    {
        for (int c = 0; c < channels; ++c)
        {
            const std::vector<float>& kept = shares_[c].slots[static_cast<std::size_t>(slot)];
            for (int64_t i = 0; i < count; ++i)
                interleaved[i * channels + c] = kept[i];
        }
    }

private:
    struct Share
    {
        std::vector<float> line;
        std::size_t next = 0;
        int blocks = 0;
        std::array<std::vector<float>, BlockPipeline::blocksInFlight> slots;
    };

    int64_t latency_;
    bool failing_;
    int failAt_;
    std::array<Share, channels> shares_;
};

// Keeps every sample it is handed, in order.
class RecordingEngine : public BlockEngine
{
public:
    void process(float* interleaved, int64_t count) override
    {
        seen.insert(seen.end(), interleaved, interleaved + count * channels);
    }

    std::vector<float> seen;
};

// What the pipeline reported, from the writer's thread; read after run() returned.
class RecordedProgress : public ProgressReport
{
public:
    void setTotal(int64_t) override {}
    void update(int64_t done) override
    {
        ordered = ordered && done >= last;
        last = done;
    }
    void finish() override { finished = true; }

    int64_t last = 0;
    bool ordered = true;
    bool finished = false;
};

class BlockPipelineTest : public TempFolder
{
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        std::mt19937 random(5);
        std::uniform_real_distribution<float> level(-0.5f, 0.5f);
        input_.channels = channels;
        input_.sampleRate = sampleRate;
        for (int64_t i = 0; i < frames * channels; ++i)
            input_.samples.push_back(level(random));
        writeAudio(file("in.wav"), input_);
    }

    // Runs the pipeline from in.wav into out.wav and removed.wav; throws what it threw.
    template <typename Engine> void run(Engine& engine, RecordedProgress& progress)
    {
        AudioReader reader(file("in.wav"));
        const auto writer = [&](const std::string& name)
        {
            return std::make_unique<AudioWriter>(file(name), SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                                 channels, sampleRate, Dither::none,
                                                 AudioMetadata());
        };
        const auto output = writer("out.wav");
        const auto residual = writer("removed.wav");
        EXPECT_EQ(
            BlockPipeline::run(reader, *output, engine, progress, residual.get(), blockFrames),
            frames);
        output->commit();
        residual->commit();
    }

    Audio input_;
};

// The output lines up with the input whatever the engine's latency (here more than a
// block), every frame comes out once and in order, and the residual is input minus output;
// the same when the engine's work runs in shares side by side.
TEST_F(BlockPipelineTest, OutputAndResidualLineUpWithTheInput)
{
    for (const bool shared : {false, true})
        for (const int64_t latency : {int64_t{0}, int64_t{1}, blockFrames * 3 / 2})
        {
            SCOPED_TRACE(std::string(shared ? "shared" : "plain") + " engine, latency " +
                         std::to_string(latency));
            DelayingEngine plain(latency);
            SharedDelayingEngine inShares(latency);
            RecordedProgress progress;
            if (shared)
                run(inShares, progress);
            else
                run(plain, progress);
            const Audio output = readAudio(file("out.wav"));
            const Audio residual = readAudio(file("removed.wav"));
            ASSERT_EQ(output.frames(), frames);
            ASSERT_EQ(residual.frames(), frames);
            for (std::size_t i = 0; i < input_.samples.size(); ++i)
            {
                const float half = input_.samples[i] * 0.5f;
                ASSERT_EQ(output.samples[i], half) << "sample " << i;
                ASSERT_EQ(residual.samples[i], half) << "sample " << i;
            }
            EXPECT_TRUE(progress.ordered);
            EXPECT_EQ(progress.last, frames);
            EXPECT_TRUE(progress.finished);
        }
}

// Reading through hands the engine every frame once, in order, and writes nothing.
TEST_F(BlockPipelineTest, ReadThroughHandsOverEveryFrameInOrder)
{
    AudioReader reader(file("in.wav"));
    RecordingEngine engine;
    RecordedProgress progress;
    EXPECT_EQ(BlockPipeline::readThrough(reader, engine, progress, blockFrames), frames);
    EXPECT_TRUE(engine.seen == input_.samples);
    EXPECT_TRUE(progress.ordered);
    EXPECT_EQ(progress.last, frames);
    EXPECT_TRUE(progress.finished);
    EXPECT_EQ(entries(), std::vector<std::string>{"in.wav"});
}

// An error in the reader, the engine (also in a share on a thread of its own) or the writer
// ends the run with that error, and no output is left behind.
TEST_F(BlockPipelineTest, AFailingStageStopsTheRunWithItsError)
{
    struct Case
    {
        const char* stage;
        DelayingEngine::Fault fault;
        int64_t damagedFrame; // in the input; -1: none
        const char* message;
    };
    const Case cases[] = {
        {"reader", DelayingEngine::Fault::none, 54321,
         "the sample at frame 54321 is not a number (NaN or infinity); the file is damaged"},
        {"engine", DelayingEngine::Fault::throws, -1, "the engine gave up"},
        {"share", DelayingEngine::Fault::none, -1, "share 1 gave up"},
        {"writer", DelayingEngine::Fault::notANumber, -1,
         "the processed audio is not a number (NaN or infinity) at frame 7001"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.stage);
        Audio input = input_;
        if (test.damagedFrame >= 0)
            input.samples[static_cast<std::size_t>(test.damagedFrame * channels)] =
                std::numeric_limits<float>::infinity();
        writeAudio(file("in.wav"), input);
        DelayingEngine engine(0, test.fault);
        SharedDelayingEngine failingShare(0, true);
        const bool shared = std::string(test.stage) == "share";
        RecordedProgress progress;
        try
        {
            if (shared)
                run(failingShare, progress);
            else
                run(engine, progress);
            ADD_FAILURE() << "the run did not fail";
        }
        catch (const std::exception& error)
        {
            EXPECT_NE(std::string(error.what()).find(test.message), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(entries(), std::vector<std::string>{"in.wav"});
    }
}
} // namespace
