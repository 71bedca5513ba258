#include "tools/tarvello/audio/BlockPipeline.h"

#include "tools/tarvello/analysis/ProgressReport.h"
#include "tools/tarvello/audio/AudioError.h"
#include "tools/tarvello/audio/AudioReader.h"
#include "tools/tarvello/audio/AudioWriter.h"
#include "tools/tarvello/audio/BlockEngine.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace
{
struct Block
{
    std::vector<float> samples; // interleaved; processed in place
    std::vector<float> input;   // with a residual: the samples as read
    int64_t frames = 0;
    bool last = false;     // nothing follows this block
    int sharesRunning = 0; // of the engine's shares, those not done with it
};

// Blocks waiting for the next stage, first in first out. It never holds more than the
// blocks there are, so a push never waits; a pop waits for a block or for the pipeline to
// stop. Thread: one stage pushes (or every share arrives), the next pops.
class BlockQueue
{
public:
    BlockQueue() : ring_(BlockPipeline::blocksInFlight) {}

    void push(Block* block)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            enqueue(block);
        }
        ready_.notify_one();
    }

    // One share is done with `block`; the last one done queues it. Blocks reach the queue
    // in file order, as every share is done with them in that order.
    void arrive(Block* block)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (--block->sharesRunning > 0)
                return;
            enqueue(block);
        }
        ready_.notify_one();
    }

    // The oldest block, or nullptr once the pipeline has stopped.
    Block* pop()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return count_ > 0 || stopped_; });
        if (stopped_)
            return nullptr;
        Block* block = ring_[head_];
        head_ = (head_ + 1) % ring_.size();
        --count_;
        return block;
    }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        ready_.notify_all();
    }

private:
    void enqueue(Block* block)
    {
        ring_[(head_ + count_) % ring_.size()] = block;
        ++count_;
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Block*> ring_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    bool stopped_ = false;
};

// The input frames not yet matched by output frames, for the residual: the engine's latency
// and one block at most.
class PendingInput
{
public:
    PendingInput(int channels, int64_t capacityFrames)
        : channels_(channels), samples_(static_cast<std::size_t>(capacityFrames * channels))
    {
    }

    void append(const float* interleaved, int64_t frames)
    {
        std::copy_n(interleaved, frames * channels_, samples_.data() + frames_ * channels_);
        frames_ += frames;
    }

    // The oldest `frames` input frames minus `output`, into the oldest frames' place; they
    // are gone with the next take().
    const float* subtract(const float* output, int64_t frames)
    {
        float* const input = samples_.data();
        for (int64_t i = 0; i < frames * channels_; ++i)
            input[i] -= output[i];
        return input;
    }

    void take(int64_t frames)
    {
        frames_ -= frames;
        std::memmove(samples_.data(), samples_.data() + frames * channels_,
                     static_cast<std::size_t>(frames_ * channels_) * sizeof(float));
    }

private:
    int channels_;
    std::vector<float> samples_;
    int64_t frames_ = 0;
};

// What a pipeline runs: a plain engine, in place, or a shared one.
struct Engine
{
    BlockEngine* plain = nullptr;
    SharedBlockEngine* shared = nullptr;

    int64_t latency() const { return plain ? plain->latency() : shared->latency(); }
    int shares() const { return plain ? 1 : shared->shares(); }
};

class Pipeline
{
public:
    // Without a writer, the blocks only pass through the engine (which reads them).
    Pipeline(AudioReader& reader, AudioWriter* writer, Engine engine, ProgressReport& progress,
             AudioWriter* residual, int64_t blockFrames)
        : reader_(reader), writer_(writer), engine_(engine), progress_(progress),
          residual_(residual), channels_(reader.channels()), blockFrames_(blockFrames),
          latency_(engine.latency()), shares_(engine.shares()),
          blocks_(BlockPipeline::blocksInFlight), toShares_(static_cast<std::size_t>(shares_))
    {
        const auto samples = static_cast<std::size_t>(blockFrames * channels_);
        for (Block& block : blocks_)
        {
            block.samples.resize(samples);
            if (residual)
                block.input.resize(samples);
            free_.push(&block);
        }
        for (auto& queue : toShares_)
            queue = std::make_unique<BlockQueue>();
        if (residual)
            pending_.emplace(channels_, latency_ + blockFrames);
    }

    ~Pipeline()
    {
        stop();
        for (std::thread& thread : threads_)
            if (thread.joinable())
                thread.join();
    }

    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    int64_t run()
    {
        threads_.emplace_back([this] { guarded([this] { read(); }); });
        threads_.emplace_back([this] { guarded([this] { write(); }); });
        for (int share = 1; share < shares_; ++share)
            threads_.emplace_back([this, share] { guarded([this, share] { runShare(share); }); });
        if (engine_.shared)
            threads_.emplace_back([this] { guarded([this] { finishBlocks(); }); });
        guarded([this] { runShare(0); });
        for (std::thread& thread : threads_)
            thread.join();
        if (failure_)
            std::rethrow_exception(failure_);
        return written_;
    }

private:
    // Runs a stage; its error stops the others and, when it is the first, is kept for run().
    template <typename Stage> void guarded(Stage stage)
    {
        try
        {
            stage();
        }
        catch (...)
        {
            {
                const std::lock_guard<std::mutex> lock(failureMutex_);
                if (!failure_)
                    failure_ = std::current_exception();
            }
            stop();
        }
    }

    void stop()
    {
        free_.stop();
        for (auto& queue : toShares_)
            queue->stop();
        toFinisher_.stop();
        toWriter_.stop();
    }

    int slotOf(const Block* block) const { return static_cast<int>(block - blocks_.data()); }

    // Thread: the reader's. The file, then the engine's latency in silence.
    void read()
    {
        bool inputEnded = false;
        int64_t silenceToFeed = latency_;
        while (Block* block = free_.pop())
        {
            float* const samples = block->samples.data();
            int64_t frames = inputEnded ? 0 : reader_.read(samples, blockFrames_);
            if (frames == 0)
            {
                inputEnded = true;
                frames = std::min(silenceToFeed, blockFrames_);
                silenceToFeed -= frames;
                std::fill_n(samples, frames * channels_, 0.0f);
            }
            block->frames = frames;
            block->last = inputEnded && silenceToFeed == 0;
            block->sharesRunning = shares_;
            if (engine_.shared && frames > 0)
                engine_.shared->prepare(slotOf(block), samples, frames);
            if (residual_)
                std::copy_n(samples, frames * channels_, block->input.data());
            const bool last = block->last;
            for (auto& queue : toShares_)
                queue->push(block);
            if (last)
                return;
        }
    }

    // Thread: the caller's for share 0, one of its own for each other.
    void runShare(int share)
    {
        BlockQueue& queue = *toShares_[static_cast<std::size_t>(share)];
        while (Block* block = queue.pop())
        {
            if (block->frames > 0)
            {
                if (engine_.plain)
                    engine_.plain->process(block->samples.data(), block->frames);
                else
                    engine_.shared->processShare(share, slotOf(block), block->samples.data(),
                                                 block->frames);
            }
            const bool last = block->last;
            (engine_.shared ? toFinisher_ : toWriter_).arrive(block);
            if (last)
                return;
        }
    }

    // Thread: the finisher's, for a shared engine. A stage of its own, as the writer's
    // encoder may be the slowest stage, and the shares may be.
    void finishBlocks()
    {
        while (Block* block = toFinisher_.pop())
        {
            if (block->frames > 0)
                engine_.shared->finish(slotOf(block), block->samples.data(), block->frames);
            const bool last = block->last;
            toWriter_.push(block);
            if (last)
                return;
        }
    }

    // Thread: the writer's. The output without the latency's frames at its start.
    void write()
    {
        int64_t delayToDrop = latency_;
        while (Block* block = toWriter_.pop())
        {
            const int64_t skipped = std::min(delayToDrop, block->frames);
            delayToDrop -= skipped;
            const int64_t kept = block->frames - skipped;
            const float* const output = block->samples.data() + skipped * channels_;
            if (kept > 0 && writer_)
                writer_->write(output, kept);
            if (pending_)
            {
                // The input frames these output frames line up with are the oldest pending.
                pending_->append(block->input.data(), block->frames);
                if (kept > 0)
                    residual_->write(pending_->subtract(output, kept), kept);
                pending_->take(kept);
            }
            written_ += kept;
            progress_.update(written_);
            const bool last = block->last;
            free_.push(block);
            if (last)
                return;
        }
    }

    AudioReader& reader_;
    AudioWriter* writer_;
    const Engine engine_;
    ProgressReport& progress_;
    AudioWriter* residual_;
    const int channels_;
    const int64_t blockFrames_;
    const int64_t latency_;
    const int shares_;
    std::vector<Block> blocks_;
    BlockQueue free_;                                   // reader: blocks to fill
    std::vector<std::unique_ptr<BlockQueue>> toShares_; // each share: blocks read
    BlockQueue toFinisher_; // a shared engine's finisher: blocks every share is done with
    BlockQueue toWriter_;   // writer: blocks processed
    std::optional<PendingInput> pending_;
    int64_t written_ = 0; // the writer's until the threads are joined
    std::mutex failureMutex_;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

int64_t checkedRun(Pipeline&& pipeline, AudioReader& reader, ProgressReport& progress)
{
    const int64_t written = pipeline.run();
    progress.finish();
    const int64_t total = reader.frames();
    if (written != total && total > 0)
        throw AudioError(reader.path() + ": read " + std::to_string(written) + " of " +
                         std::to_string(total) + " frames; the file is truncated");
    return written;
}
} // namespace

int64_t BlockPipeline::run(AudioReader& reader, AudioWriter& writer, BlockEngine& engine,
                           ProgressReport& progress, AudioWriter* residual, int64_t blockFrames)
{
    return checkedRun(
        Pipeline(reader, &writer, {&engine, nullptr}, progress, residual, blockFrames), reader,
        progress);
}

int64_t BlockPipeline::run(AudioReader& reader, AudioWriter& writer, SharedBlockEngine& engine,
                           ProgressReport& progress, AudioWriter* residual, int64_t blockFrames)
{
    return checkedRun(
        Pipeline(reader, &writer, {nullptr, &engine}, progress, residual, blockFrames), reader,
        progress);
}

int64_t BlockPipeline::readThrough(AudioReader& reader, BlockEngine& engine,
                                   ProgressReport& progress, int64_t blockFrames)
{
    return checkedRun(Pipeline(reader, nullptr, {&engine, nullptr}, progress, nullptr, blockFrames),
                      reader, progress);
}
