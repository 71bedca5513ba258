#pragma once
// Reads a mono or stereo audio file of any kind libsndfile knows, block by block, as
// interleaved 32-bit floats. Rejects files the tools cannot use with a message that names
// the file and the problem, a truncated file among them. "-" reads standard input; it or a
// FIFO is first copied to a temporary file, so the analysis can go over it more than once.

#include "tools/tarvello/analysis/SampleSource.h"
#include "tools/tarvello/audio/DataChunk.h"

#include <cstdint>
#include <optional>
#include <string>

typedef struct sf_private_tag SNDFILE;

class AudioReader : public SampleSource
{
public:
    // The rates at which a hum analysis and a notch at 40 to 70 Hz mean something: the
    // 16th harmonic lies below half the lowest one.
    static constexpr int minSampleRate = 8000;
    static constexpr int maxSampleRate = 768000;

    explicit AudioReader(const std::string& path); // throws AudioError
    ~AudioReader() override;
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    const std::string& path() const { return path_; } // as given, or "standard input"
    int channels() const override { return channels_; }
    int sampleRate() const override { return sampleRate_; }
    int64_t frames() const override { return frames_; }
    int format() const { return format_; }
    SNDFILE* file() const { return file_; }        // for the metadata
    int descriptor() const { return descriptor_; } // to read chunks beside libsndfile (pread)
    // What the reader let pass and the user should hear of: a stream that ended before the
    // length its header declares. Empty when there is nothing to say.
    const std::string& note() const { return note_; }

    // Reads up to maxFrames frames into `interleaved` (channels() floats per frame); returns
    // the number read, 0 at the end. Throws AudioError on a read error or a sample that is not
    // a finite number, so damaged audio never reaches a plug-in or an analysis.
    int64_t read(float* interleaved, int64_t maxFrames) override;

    void seek(int64_t frame) override; // throws AudioError when the file cannot seek

private:
    void check();               // throws AudioError for files the tools cannot use
    void checkDeclaredLength(); // throws AudioError for a cut file of a simple header
    // A header that declares more audio than follows: a cut file is refused (AudioError), a
    // cut stream noted.
    void judgeDeclaredLength(const std::optional<DataChunkSize>& data);

    std::string path_;
    SNDFILE* file_ = nullptr;
    int descriptor_ = -1; // the file's, or its temporary copy's; libsndfile closes it
    int channels_ = 0;
    int sampleRate_ = 0;
    int64_t frames_ = 0;
    int format_ = 0;
    int64_t position_ = 0;
    bool stream_ = false; // standard input or a FIFO, copied to a temporary file
    std::string note_;
};
