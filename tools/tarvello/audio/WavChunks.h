#pragma once
// What libsndfile cannot read whole from a WAV file (RIFF, RIFX, RF64, BW64), read from its
// chunks: the LIST/INFO tags (libsndfile drops one of 2 KiB or more, and the ones it has no
// name for), the broadcast extension (dropped from 10 KiB on) and the channel mask of
// WAVE_FORMAT_EXTENSIBLE. And what libsndfile writes its own way, set right in a finished
// file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct InfoTag
{
    std::string id; // "ICMT"
    std::string text;
};

struct WavChunks
{
    bool bigEndian; // RIFX
    std::vector<InfoTag> info;
    std::optional<std::string> broadcast; // the bext chunk's bytes
    std::optional<uint32_t> channelMask;
};

// Nothing for a file that is not WAV.
std::optional<WavChunks> readWavChunks(int descriptor);

// The size of an entry in a LIST chunk that would make libsndfile's reader go round for ever
// (its 32-bit count of the list's bytes wraps around and it reads the entry again); nothing
// for a file without one.
std::optional<uint64_t> endlessListEntry(int descriptor);

// What libsndfile wrote differently from the input.
struct WavHeaderFix
{
    std::optional<uint16_t> broadcastVersion; // libsndfile writes 2
    std::optional<uint32_t> channelMask;      // libsndfile writes the usual one for the count
};

// Sets `fix` in the WAV file libsndfile finished writing to `descriptor` (nothing in another
// file). Returns false when the file could not be written.
bool applyWavHeaderFix(int descriptor, const WavHeaderFix& fix);
