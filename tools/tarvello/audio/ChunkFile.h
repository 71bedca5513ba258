#pragma once
// The chunk list of a file built of chunks with 8-byte headers (a 4-byte name and a 4-byte
// size): WAV (RIFF, RIFX, RF64, BW64), AIFF and the IFF 8SVX. The audio data and the
// metadata libsndfile cannot read whole are found here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Chunk
{
    std::string id; // 4 bytes
    uint64_t body;  // offset of the chunk's contents
    uint64_t size;  // as declared (an RF64 data chunk's from its ds64 chunk); 0xFFFFFFFF unknown
};

struct ChunkFile
{
    std::string form; // "WAVE", "AIFF", "AIFC", "8SVX", "16SV"
    bool bigEndian;
    bool rf64;
    uint64_t fileSize;
    // In file order, up to the first chunk that reaches beyond the file's end (included).
    std::vector<Chunk> chunks;

    const Chunk* find(const std::string& id) const;
};

// Nothing for a file of another kind.
std::optional<ChunkFile> readChunkFile(int descriptor);
