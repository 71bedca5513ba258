#include "tools/tarvello/audio/SimpleHeaders.h"

#include "tools/tarvello/audio/HeaderBytes.h"

#include <sndfile.h>
#include <sys/stat.h>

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

// Psion WVE: "ALawSoundFile**", a version and the data's length; the data from byte 32.
std::optional<DataChunkSize> wveDataSize(int descriptor, uint64_t fileSize)
{
    const HeaderBytes header(descriptor, true);
    constexpr uint64_t start = 32;
    uint64_t size = 0;
    if (!header.is(0, "ALawSoundFile**") || !header.number(18, 4, size) || fileSize < start)
        return std::nullopt;
    return DataChunkSize{size, fileSize - start, byHeader};
}

// Akai MPC 2000: a 42-byte little-endian header with the frame count; 16-bit samples.
std::optional<DataChunkSize> mpc2kDataSize(int descriptor, uint64_t fileSize)
{
    const HeaderBytes header(descriptor, false);
    constexpr uint64_t start = 42;
    uint64_t stereo = 0;
    uint64_t frames = 0;
    if (!header.is(0, "\x01\x04") || !header.number(21, 1, stereo) ||
        !header.number(30, 4, frames) || frames == 0 || fileSize < start)
        return std::nullopt;
    return DataChunkSize{frames * (stereo ? 2 : 1) * 2, fileSize - start, byHeader};
}

// MATLAB 4: matrices of a 20-byte header (type, rows, columns, imaginary flag, name length),
// the name and the data; the audio is the last one. The type's thousands give the byte
// order, its tens the number type.
std::optional<DataChunkSize> mat4DataSize(int descriptor, uint64_t fileSize)
{
    uint64_t type = 0;
    if (!HeaderBytes(descriptor, false).number(0, 4, type))
        return std::nullopt;
    const bool bigEndian = type >= 1000;
    const HeaderBytes header(descriptor, bigEndian);
    std::optional<DataChunkSize> last;
    for (uint64_t position = 0; position + 20 <= fileSize;)
    {
        uint64_t rows = 0, columns = 0, imaginary = 0, name = 0;
        if (!header.number(position, 4, type) || !header.number(position + 4, 4, rows) ||
            !header.number(position + 8, 4, columns) ||
            !header.number(position + 12, 4, imaginary) || !header.number(position + 16, 4, name) ||
            type % 1000 > 59 || imaginary != 0 || name > fileSize)
            break;
        constexpr uint64_t sizes[] = {8, 4, 4, 2, 2, 1}; // double, float, int32, ... uint8
        const uint64_t body = position + 20 + name;
        if (body > fileSize)
            break;
        const uint64_t size = rows * columns * sizes[(type % 100) / 10];
        last = DataChunkSize{size, fileSize - body, byHeader};
        if (size > fileSize - body)
            break;
        position = body + size;
    }
    return last;
}
// MIDI Sample Dump: a 21-byte header with the length in frames (three 7-bit bytes), then
// packets of 127 bytes, each with 120 bytes of samples in 7-bit bytes.
std::optional<DataChunkSize> sdsDataSize(int descriptor, uint64_t fileSize)
{
    const HeaderBytes header(descriptor, false);
    constexpr uint64_t start = 21;
    constexpr uint64_t packet = 127;
    constexpr uint64_t samplesInPacket = 120;
    uint64_t bits = 0;
    uint64_t length = 0;
    if (!header.is(0, "\xF0\x7E") || !header.number(6, 1, bits) || bits < 2 ||
        !header.number(10, 3, length) || fileSize < start)
        return std::nullopt;
    const uint64_t frames = (length & 0x7F) | ((length & 0x7F00) >> 1) | ((length & 0x7F0000) >> 2);
    const uint64_t framesInPacket = samplesInPacket / ((bits + 6) / 7);
    const uint64_t packets = (frames + framesInPacket - 1) / framesInPacket;
    return DataChunkSize{packets * packet, fileSize - start, byHeader};
}
} // namespace

std::optional<DataChunkSize> simpleHeaderDataSize(int descriptor, int container)
{
    struct stat status
    {
    };
    if (fstat(descriptor, &status) != 0)
        return std::nullopt;
    const auto fileSize = static_cast<uint64_t>(status.st_size);
    switch (container)
    {
    case SF_FORMAT_AU:
        return auDataSize(descriptor, fileSize);
    case SF_FORMAT_NIST:
        return nistDataSize(descriptor, fileSize);
    case SF_FORMAT_AVR:
        return avrDataSize(descriptor, fileSize);
    case SF_FORMAT_MAT4:
        return mat4DataSize(descriptor, fileSize);
    case SF_FORMAT_MAT5:
        return mat5DataSize(descriptor, fileSize);
    case SF_FORMAT_VOC:
        return vocDataSize(descriptor, fileSize);
    case SF_FORMAT_XI:
        return xiDataSize(descriptor, fileSize);
    case SF_FORMAT_WVE:
        return wveDataSize(descriptor, fileSize);
    case SF_FORMAT_MPC2K:
        return mpc2kDataSize(descriptor, fileSize);
    case SF_FORMAT_SDS:
        return sdsDataSize(descriptor, fileSize);
    default:
        return std::nullopt;
    }
}

std::optional<uint64_t> headerlessAudioStart(int descriptor, int container)
{
    const HeaderBytes header(descriptor, true);
    switch (container)
    {
    case SF_FORMAT_IRCAM:
        return 1024;
    case SF_FORMAT_PAF:
        return 2048;
    case SF_FORMAT_PVF:
    {
        // "PVF1\n", then the channels, rate and bits on one line.
        char line[64] = {};
        if (!header.is(0, "PVF1\n") || !header.read(5, line, sizeof(line)))
            return std::nullopt;
        for (std::size_t i = 0; i < sizeof(line); ++i)
            if (line[i] == '\n')
                return 5 + i + 1;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}
