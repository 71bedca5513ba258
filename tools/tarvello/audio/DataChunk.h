#pragma once
// The audio data chunk of a WAV (RIFF, RIFX, RF64, Wave64) or AIFF file, read from its
// header: how many bytes it declares and how many the file really holds after its start.
// libsndfile quietly shortens a truncated file to what is there, so the reader compares the
// two.

#include <cstdint>
#include <optional>

struct DataChunkSize
{
    uint64_t declared;
    uint64_t held;
};

// Nothing for other containers, for a header that gives no length (a recorder's "unknown"
// marker) and for a chunk list that ends before the data chunk.
std::optional<DataChunkSize> readDataChunkSize(int descriptor);
