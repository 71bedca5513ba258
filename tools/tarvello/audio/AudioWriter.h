#pragma once
// Writes an audio file under a temporary name in the target's folder and renames it into
// place on commit, so a failed or interrupted run never leaves a partial file behind.
// Integer formats get their samples rounded (and dithered) here rather than cut off by
// libsndfile, and the samples beyond full scale are counted; a sample that is not a number
// is never written.

#include "tools/tarvello/audio/AudioMetadata.h"
#include "tools/tarvello/audio/OutputFile.h"
#include "tools/tarvello/audio/Quantiser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

enum class Dither
{
    automatic, // TPDF at 16 bits and below, plain rounding above
    none,
    tpdf
};

class AudioWriter
{
public:
    // format: a libsndfile format (see outputFormatFor). Throws AudioError.
    AudioWriter(const std::string& path, int format, int channels, int sampleRate, Dither dither,
                const AudioMetadata& metadata);
    ~AudioWriter(); // removes the temporary file unless committed
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    const std::string& path() const { return output_.path(); }
    // What of the input's metadata the output's container cannot carry, or carries changed.
    const MetadataWritten& metadataWritten() const { return metadataWritten_; }

    // Throws AudioError on a write error and on a sample that is not a finite number.
    void write(const float* interleaved, int64_t frames);
    void commit(); // throws AudioError

    const ClipCount& clipped() const;

private:
    OutputFile output_;
    SNDFILE* file_ = nullptr;
    int channels_;
    bool floatEncoding_;
    std::optional<Quantiser> quantiser_; // integer PCM encodings
    std::vector<int32_t> integers_;
    MetadataWritten metadataWritten_;
    int64_t written_ = 0; // frames
    ClipCount clipped_;   // compressed encodings: samples beyond full scale
};
