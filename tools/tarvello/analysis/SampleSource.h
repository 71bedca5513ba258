#pragma once
// Where an analysis reads its samples: a file, or audio already in memory. Interleaved
// 32-bit floats, one frame per sample instant; the analysis seeks and reads the source as
// often as it needs.

#include <cstdint>

class SampleSource
{
public:
    virtual ~SampleSource() = default;
    virtual int channels() const = 0;
    virtual int sampleRate() const = 0;
    virtual int64_t frames() const = 0;
    // Reads up to maxFrames interleaved frames from the current position; returns the number
    // read, 0 at the end.
    virtual int64_t read(float* interleaved, int64_t maxFrames) = 0;
    virtual void seek(int64_t frame) = 0;
};
