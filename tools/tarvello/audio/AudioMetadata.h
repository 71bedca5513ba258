#pragma once
// What a file carries besides its samples, as far as libsndfile reads and writes it, and
// from a WAV file's chunks what libsndfile cannot read whole: the text tags (title, artist,
// ... in LIST/INFO, Vorbis comments, AIFF text chunks), the broadcast extension (bext:
// description, originator, time reference, version, loudness, coding history), the channel
// mask of WAVE_FORMAT_EXTENSIBLE, cue points and the instrument chunk with its loop points.
// Processing keeps every frame in place, so the positions stay valid in the output.

#include "tools/tarvello/audio/WavChunks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct sf_private_tag SNDFILE;
class AudioReader;

// What writing the metadata into an output could not do as it was.
struct MetadataWritten
{
    std::vector<std::string> lost; // what the container cannot carry ("the cue points")
    // Tags that are not UTF-8, written into a container that wants UTF-8 as their Latin-1
    // reading ("the comment tag").
    std::vector<std::string> recoded;
    WavHeaderFix fix; // to set in the finished file
};

class AudioMetadata
{
public:
    static AudioMetadata read(const AudioReader& reader);

    AudioMetadata();
    ~AudioMetadata();
    AudioMetadata(AudioMetadata&&) noexcept;
    AudioMetadata& operator=(AudioMetadata&&) noexcept;

    // Writes everything to a file opened for writing, before its first sample.
    MetadataWritten writeTo(SNDFILE* file) const;

private:
    struct Chunks;

    std::vector<std::pair<int, std::string>> strings_; // SF_STR_* type, text
    std::unique_ptr<Chunks> chunks_;
};
