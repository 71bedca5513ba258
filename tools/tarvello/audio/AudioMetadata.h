#pragma once
// What a file carries besides its samples, as far as libsndfile reads and writes it: the
// text tags (title, artist, ... in LIST/INFO, Vorbis comments, AIFF text chunks), the
// broadcast extension (bext: description, originator, time reference, coding history),
// cue points and the instrument chunk with its loop points. Processing keeps every frame
// in place, so the positions stay valid in the output.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct sf_private_tag SNDFILE;

class AudioMetadata
{
public:
    static AudioMetadata read(SNDFILE* file);

    AudioMetadata();
    ~AudioMetadata();
    AudioMetadata(AudioMetadata&&) noexcept;
    AudioMetadata& operator=(AudioMetadata&&) noexcept;

    // Writes everything to a file opened for writing, before its first sample; returns the
    // names of what the output's container cannot carry ("the broadcast (bext) chunk").
    std::vector<std::string> writeTo(SNDFILE* file) const;

private:
    struct Chunks;

    std::vector<std::pair<int, std::string>> strings_; // SF_STR_* type, text
    std::unique_ptr<Chunks> chunks_;
};
