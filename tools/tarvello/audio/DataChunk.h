#pragma once
// The audio data of a file as its header declares it, and how much of it the file really
// holds. libsndfile quietly shortens a truncated file to what is there, so the reader
// compares the two.

#include <cstdint>
#include <optional>
#include <string>

struct DataChunkSize
{
    uint64_t declared; // bytes
    uint64_t held;
    std::string declaredBy; // "its data chunk", "its header"
};

// The files built of chunks, known by their first bytes: WAV (RIFF, RIFX, RF64, BW64,
// Wave64), AIFF, 8SVX and CAF. Nothing for other containers (see SimpleHeaders.h), for a header
// that gives no length (a recorder's "unknown" marker) and for a chunk list that ends before
// the data chunk.
std::optional<DataChunkSize> readDataChunkSize(int descriptor);
