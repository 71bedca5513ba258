#include "tools/tarvello/audio/SimpleHeaders.h"

#include "tools/tarvello/audio/HeaderBytes.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{
constexpr const char* byHeader = "its header";

// Sun/NeXT: ".snd" big-endian or "dns." little-endian; the data's offset and size follow.
std::optional<DataChunkSize> auDataSize(int descriptor, uint64_t fileSize)
{
    const HeaderBytes probe(descriptor, true);
    const bool bigEndian = probe.is(0, ".snd");
    if (!bigEndian && !probe.is(0, "dns."))
        return std::nullopt;
    const HeaderBytes header(descriptor, bigEndian);
    uint64_t offset = 0;
    uint64_t size = 0;
    if (!header.number(4, 4, offset) || !header.number(8, 4, size) || size == 0xFFFFFFFF ||
        offset > fileSize)
        return std::nullopt;
    return DataChunkSize{size, fileSize - offset, byHeader};
}

// NIST SPHERE: a text header of "name -type value" lines, its own length on the second line.
std::optional<DataChunkSize> nistDataSize(int descriptor, uint64_t fileSize)
{
    const HeaderBytes header(descriptor, false);
    if (!header.is(0, "NIST_1A\n"))
        return std::nullopt;
    constexpr std::size_t headerLength = 1024;
    std::string text(headerLength, '\0');
    if (!header.read(0, text.data(), text.size()))
        return std::nullopt;
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    // "name -i 2" or "name -s1 2": the number after the type.
    const auto field = [&](const std::string& name) -> uint64_t
    {
        const std::size_t at = text.find("\n" + name + " -");
        const std::size_t value =
            at == std::string::npos ? at : text.find(' ', at + name.size() + 2);
        return value == std::string::npos ? 0 : std::strtoull(text.c_str() + value, nullptr, 10);
    };
    const uint64_t start = std::strtoull(text.c_str() + 8, nullptr, 10);
    const uint64_t frames = field("sample_count");
    const uint64_t channels = field("channel_count");
    const uint64_t bytes = field("sample_n_bytes");
    if (frames == 0 || channels == 0 || bytes == 0 || start == 0 || start > fileSize)
        return std::nullopt;
    return DataChunkSize{frames * channels * bytes, fileSize - start, byHeader};
}

// Audio Visual Research: a 128-byte big-endian header with the frame count.
std::optional<DataChunkSize> avrDataSize(int descriptor, uint64_t fileSize)
{
    const HeaderBytes header(descriptor, true);
    constexpr uint64_t headerLength = 128;
    uint64_t stereo = 0;
    uint64_t bits = 0;
    uint64_t frames = 0;
    if (!header.is(0, "2BIT") || !header.number(12, 2, stereo) || !header.number(14, 2, bits) ||
        !header.number(26, 4, frames) || frames == 0 || fileSize < headerLength)
        return std::nullopt;
    const uint64_t channels = stereo ? 2 : 1;
    return DataChunkSize{frames * channels * ((bits + 7) / 8), fileSize - headerLength, byHeader};
}

// MATLAB 5: a 128-byte header, then data elements of an 8-byte tag (type, size) each, padded
// to 8 bytes. The audio is the last element of the last one (a matrix); a small element
// packs its data into its tag.
std::optional<DataChunkSize> mat5DataSize(int descriptor, uint64_t fileSize)
{
    const HeaderBytes probe(descriptor, false);
    if (!probe.is(0, "MATLAB 5.0 MAT-file"))
        return std::nullopt;
    const bool littleEndian = probe.is(126, "IM");
    if (!littleEndian && !probe.is(126, "MI"))
        return std::nullopt;
    const HeaderBytes header(descriptor, !littleEndian);
    const auto lastElement = [&](uint64_t from, uint64_t to) -> std::optional<DataChunkSize>
    {
        std::optional<DataChunkSize> last;
        uint64_t position = from;
        while (position + 8 <= std::min(to, fileSize))
        {
            uint64_t type = 0;
            uint64_t size = 0;
            if (!header.number(position, 4, type) || !header.number(position + 4, 4, size))
                break;
            if (type >> 16 != 0)
            {
                position += 8;
                continue;
            }
            const uint64_t body = position + 8;
            last = DataChunkSize{size, fileSize - body, byHeader};
            position = body + (size + 7) / 8 * 8;
        }
        return last;
    };
    const auto matrix = lastElement(128, fileSize);
    if (!matrix)
        return std::nullopt;
    const uint64_t body = fileSize - matrix->held;
    return lastElement(body, body + matrix->declared);
}

// Creative Voice: the header gives the first block's offset; a block is a type byte and a
// 3-byte size.
std::optional<DataChunkSize> vocDataSize(int descriptor, uint64_t fileSize)
{
    const HeaderBytes header(descriptor, false);
    uint64_t offset = 0;
    uint64_t type = 0;
    uint64_t size = 0;
    if (!header.is(0, "Creative Voice File\x1A") || !header.number(20, 2, offset) ||
        !header.number(offset, 1, type) || type == 0 || !header.number(offset + 1, 3, size) ||
        offset + 4 > fileSize)
        return std::nullopt;
    return DataChunkSize{size, fileSize - (offset + 4), byHeader};
}

// FastTracker 2 instrument: up to 16 sample headers of 40 bytes, each starting with its
// length in bytes; the samples follow them.
std::optional<DataChunkSize> xiDataSize(int descriptor, uint64_t fileSize)
{
    const HeaderBytes header(descriptor, false);
    constexpr uint64_t countOffset = 296;
    constexpr uint64_t sampleHeader = 40;
    uint64_t count = 0;
    if (!header.is(0, "Extended Instrument: ") || !header.number(countOffset, 2, count) ||
        count == 0 || count > 16)
        return std::nullopt;
    uint64_t declared = 0;
    for (uint64_t k = 0; k < count; ++k)
    {
        uint64_t size = 0;
        if (!header.number(countOffset + 2 + k * sampleHeader, 4, size))
            return std::nullopt;
        declared += size;
    }
    const uint64_t start = countOffset + 2 + count * sampleHeader;
    if (declared == 0 || start > fileSize) // libsndfile writes no length
        return std::nullopt;
    return DataChunkSize{declared, fileSize - start, byHeader};
}
} // namespace

std::optional<DataChunkSize> simpleHeaderDataSize(int descriptor, uint64_t fileSize)
{
    for (const auto read :
         {auDataSize, nistDataSize, avrDataSize, mat5DataSize, vocDataSize, xiDataSize})
        if (auto size = read(descriptor, fileSize))
            return size;
    return std::nullopt;
}

std::optional<uint64_t> headerlessAudioStart(int descriptor)
{
    const HeaderBytes header(descriptor, true);
    uint64_t marker = 0;
    if (header.number(0, 4, marker) &&
        ((marker & 0xFFFF00FF) == 0x64A30000 || (marker & 0xFF00FFFF) == 0x0000A364))
        return 1024; // IRCAM
    if (header.is(0, " paf") || header.is(0, "fap "))
        return 2048;
    if (header.is(0, "PVF1\n"))
    {
        // "PVF1\n", then the channels, rate and bits on one line.
        char line[64] = {};
        if (!header.read(5, line, sizeof(line)))
            return std::nullopt;
        for (std::size_t i = 0; i < sizeof(line); ++i)
            if (line[i] == '\n')
                return 5 + i + 1;
    }
    return std::nullopt;
}
