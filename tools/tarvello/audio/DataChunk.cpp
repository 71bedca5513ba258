#include "tools/tarvello/audio/DataChunk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace
{
class HeaderBytes
{
public:
    HeaderBytes(int descriptor, bool bigEndian) : descriptor_(descriptor), bigEndian_(bigEndian) {}

    bool read(uint64_t offset, void* out, std::size_t size) const
    {
        return pread(descriptor_, out, size, static_cast<off_t>(offset)) ==
               static_cast<ssize_t>(size);
    }

    // An unsigned number of `size` bytes in the file's byte order.
    bool number(uint64_t offset, std::size_t size, uint64_t& value) const
    {
        unsigned char bytes[8] = {};
        if (size > sizeof(bytes) || !read(offset, bytes, size))
            return false;
        value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= static_cast<uint64_t>(bytes[i]) << (8 * (bigEndian_ ? size - 1 - i : i));
        return true;
    }

private:
    int descriptor_;
    bool bigEndian_;
};

bool is(const char* id, const char* expected)
{
    return std::memcmp(id, expected, 4) == 0;
}

// Sony Wave64: 16-byte chunk identifiers (the first four are the RIFF name) and 64-bit
// sizes that count the chunk's own 24-byte header; chunks start on 8-byte boundaries.
std::optional<DataChunkSize> wave64DataChunkSize(const HeaderBytes& header, uint64_t fileSize)
{
    constexpr uint64_t chunkHeader = 24;
    uint64_t position = 40;
    while (position + chunkHeader <= fileSize)
    {
        char id[4] = {};
        uint64_t size = 0;
        if (!header.read(position, id, 4) || !header.number(position + 16, 8, size) ||
            size < chunkHeader)
            return std::nullopt;
        const uint64_t body = position + chunkHeader;
        if (is(id, "data"))
            return DataChunkSize{size - chunkHeader, fileSize - body};
        if (size > fileSize - position)
            return std::nullopt;
        position += (size + 7) / 8 * 8;
    }
    return std::nullopt;
}
} // namespace

std::optional<DataChunkSize> readDataChunkSize(int descriptor)
{
    struct stat status
    {
    };
    char form[4] = {};
    char kind[4] = {};
    if (fstat(descriptor, &status) != 0 || pread(descriptor, form, 4, 0) != 4 ||
        pread(descriptor, kind, 4, 8) != 4)
        return std::nullopt;
    const auto fileSize = static_cast<uint64_t>(status.st_size);
    const bool riff = is(form, "RIFF") && is(kind, "WAVE");
    const bool rifx = is(form, "RIFX") && is(kind, "WAVE");
    const bool rf64 = (is(form, "RF64") || is(form, "BW64")) && is(kind, "WAVE");
    const bool aiff = is(form, "FORM") && (is(kind, "AIFF") || is(kind, "AIFC"));
    char wave64Kind[4] = {};
    if (is(form, "riff") && pread(descriptor, wave64Kind, 4, 24) == 4 && is(wave64Kind, "wave"))
        return wave64DataChunkSize(HeaderBytes(descriptor, false), fileSize);
    if (!riff && !rifx && !rf64 && !aiff)
        return std::nullopt;
    const HeaderBytes header(descriptor, rifx || aiff);
    const char* const dataId = aiff ? "SSND" : "data";
    constexpr uint64_t unknownLength = 0xFFFFFFFF;

    std::optional<uint64_t> rf64DataSize; // from the ds64 chunk
    uint64_t position = 12;
    while (position + 8 <= fileSize)
    {
        char id[4] = {};
        uint64_t size = 0;
        if (!header.read(position, id, 4) || !header.number(position + 4, 4, size))
            return std::nullopt;
        const uint64_t body = position + 8;
        if (rf64 && is(id, "ds64"))
        {
            uint64_t dataSize = 0;
            if (header.number(body + 8, 8, dataSize))
                rf64DataSize = dataSize;
        }
        if (is(id, dataId))
        {
            if (size == unknownLength && rf64DataSize)
                size = *rf64DataSize;
            if (size == unknownLength || size == 0)
                return std::nullopt;
            return DataChunkSize{size, fileSize - body};
        }
        position = body + size + (size & 1); // chunks are padded to an even length
    }
    return std::nullopt;
}
