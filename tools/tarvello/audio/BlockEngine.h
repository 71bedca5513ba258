#pragma once
// What a file pipeline runs between reading and writing: an engine that changes blocks of
// interleaved samples in place, in file order, all on one thread; or one whose work on a
// block splits into shares that run side by side.

#include <cstdint>

class BlockEngine
{
public:
    virtual ~BlockEngine() = default;

    // Frames by which the output lags the input: the pipeline feeds as many silent frames
    // after the input's end and drops as many from the output's start, so the file written
    // lines up with the file read.
    virtual int64_t latency() const { return 0; }

    // Processes `frames` frames (at most the pipeline's block size) in place. May throw;
    // the pipeline then stops and hands the error on.
    virtual void process(float* interleaved, int64_t frames) = 0;
};

// An engine whose work on each block is cut into shares, each run on a thread of its own and
// seeing the blocks in file order. prepare() sees each block first, on the reader's thread;
// a share only reads the block and keeps what it makes with the block's slot (which of the
// pipeline's blocks in flight it is); once every share is done, finish() writes that into
// the block, on a thread of its own. A slot comes round again only after its block was
// finished. Any of them may throw, as process() above.
class SharedBlockEngine
{
public:
    virtual ~SharedBlockEngine() = default;

    virtual int64_t latency() const { return 0; }
    virtual int shares() const = 0;
    virtual void prepare(int slot, const float* interleaved, int64_t frames) = 0;
    virtual void processShare(int share, int slot, const float* interleaved, int64_t frames) = 0;
    virtual void finish(int slot, float* interleaved, int64_t frames) = 0;
};
