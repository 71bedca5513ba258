#include "tools/tarvello/audio/DataChunk.h"

#include "tools/tarvello/audio/ChunkFile.h"
#include "tools/tarvello/audio/HeaderBytes.h"

#include <sys/stat.h>

namespace
{
// Sony Wave64: 16-byte chunk identifiers (the first four are the RIFF name) and 64-bit
// sizes that count the chunk's own 24-byte header; chunks start on 8-byte boundaries.
std::optional<DataChunkSize> wave64DataChunkSize(const HeaderBytes& header, uint64_t fileSize)
{
    constexpr uint64_t chunkHeader = 24;
    uint64_t position = 40;
    while (position + chunkHeader <= fileSize)
    {
        uint64_t size = 0;
        if (!header.number(position + 16, 8, size) || size < chunkHeader)
            return std::nullopt;
        const uint64_t body = position + chunkHeader;
        if (header.is(position, "data"))
            return DataChunkSize{size - chunkHeader, fileSize - body, "its data chunk"};
        if (size > fileSize - position)
            return std::nullopt;
        position += (size + 7) / 8 * 8;
    }
    return std::nullopt;
}
// Apple CAF: "caff", a version and flags, then chunks of a 4-byte type and a signed 64-bit
// big-endian size (-1 for a data chunk of unknown length).
std::optional<DataChunkSize> cafDataChunkSize(const HeaderBytes& header, uint64_t fileSize)
{
    constexpr uint64_t chunkHeader = 12;
    constexpr uint64_t unknownLength = ~uint64_t{0};
    uint64_t position = 8;
    while (position + chunkHeader <= fileSize)
    {
        uint64_t size = 0;
        if (!header.number(position + 4, 8, size))
            return std::nullopt;
        const uint64_t body = position + chunkHeader;
        if (header.is(position, "data"))
        {
            if (size == unknownLength)
                return std::nullopt;
            return DataChunkSize{size, fileSize - body, "its data chunk"};
        }
        if (size > fileSize - body)
            return std::nullopt;
        position = body + size;
    }
    return std::nullopt;
}
} // namespace

std::optional<DataChunkSize> readDataChunkSize(int descriptor)
{
    struct stat status
    {
    };
    if (fstat(descriptor, &status) != 0)
        return std::nullopt;
    const auto fileSize = static_cast<uint64_t>(status.st_size);
    const HeaderBytes littleEndian(descriptor, false);
    if (littleEndian.is(0, "riff") && littleEndian.is(24, "wave"))
        return wave64DataChunkSize(littleEndian, fileSize);
    if (littleEndian.is(0, "caff"))
        return cafDataChunkSize(HeaderBytes(descriptor, true), fileSize);
    if (const auto file = readChunkFile(descriptor))
    {
        const bool aiff = file->form == "AIFF" || file->form == "AIFC";
        const bool svx = file->form == "8SVX" || file->form == "16SV";
        const Chunk* data = file->find(aiff ? "SSND" : svx ? "BODY" : "data");
        constexpr uint64_t unknownLength = 0xFFFFFFFF;
        if (!data || data->size == unknownLength || data->size == 0)
            return std::nullopt;
        return DataChunkSize{data->size, fileSize - data->body, "its data chunk"};
    }
    return std::nullopt;
}
