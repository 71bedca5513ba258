#pragma once
// A SampleSource over interleaved samples held in memory: for callers that already hold the
// audio, and for tests that feed the analysis an array.

#include "tools/tarvello/analysis/SampleSource.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

class MemorySource : public SampleSource
{
public:
    MemorySource(std::vector<float> interleaved, int channels, int sampleRate)
        : samples_(std::move(interleaved)), channels_(channels), sampleRate_(sampleRate)
    {
    }

    int channels() const override { return channels_; }
    int sampleRate() const override { return sampleRate_; }
    int64_t frames() const override { return static_cast<int64_t>(samples_.size()) / channels_; }

    int64_t read(float* interleaved, int64_t maxFrames) override
    {
        const int64_t count = std::clamp<int64_t>(frames() - position_, 0, maxFrames);
        const auto begin = samples_.begin() + static_cast<std::ptrdiff_t>(position_ * channels_);
        std::copy(begin, begin + static_cast<std::ptrdiff_t>(count * channels_), interleaved);
        position_ += count;
        return count;
    }

    void seek(int64_t frame) override { position_ = std::clamp<int64_t>(frame, 0, frames()); }

private:
    std::vector<float> samples_;
    int channels_;
    int sampleRate_;
    int64_t position_ = 0;
};
