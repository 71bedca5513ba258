#pragma once
// Writes an audio file under a temporary name in the target's folder and renames it into
// place on commit, so a failed or interrupted run never leaves a partial file behind.

#include "tools/tarvello/OutputFile.h"

#include <cstdint>
#include <string>

typedef struct sf_private_tag SNDFILE;

class AudioWriter
{
public:
    // format: a libsndfile format (see outputFormatFor). Throws RunError.
    AudioWriter(const std::string& path, int format, int channels, int sampleRate);
    ~AudioWriter(); // removes the temporary file unless committed
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    // Throws RunError on a write error and on a sample that is not a finite number.
    void write(const float* interleaved, int64_t frames);
    void commit(); // throws RunError

private:
    OutputFile output_;
    SNDFILE* file_ = nullptr;
    int channels_;
    int64_t written_ = 0; // frames
};
