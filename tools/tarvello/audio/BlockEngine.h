#pragma once
// What a file pipeline runs between reading and writing: an engine that changes blocks of
// interleaved samples in place, in file order, all on one thread.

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
