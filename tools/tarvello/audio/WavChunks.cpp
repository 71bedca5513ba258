/*
 * Reads tags, the bext chunk and the channel mask straight from a WAV file's chunks, looks for
 * LIST entries that libsndfile would loop on, and patches two header fields in place. The public
 * functions each get their own chunk table from readChunkFile and leave a file alone whose form is
 * not WAVE; HeaderBytes then reads numbers in the file's byte order. Sizes in the table are claims
 * by the file, so they are compared with the real file size or the enclosing list before data is
 * read by them.
 */
#include "tools/tarvello/audio/WavChunks.h"

#include "tools/tarvello/audio/ChunkFile.h"
#include "tools/tarvello/audio/HeaderBytes.h"

#include <algorithm>

namespace
{
constexpr uint64_t extensibleFormat = 0xFFFE;
// The version in a bext chunk: after the description, the originator and its reference, the
// date, the time and the time reference.
constexpr uint64_t broadcastVersionOffset = 256 + 32 + 32 + 10 + 8 + 8;
constexpr uint64_t channelMaskOffset = 20; // in the fmt chunk: after the format and cbSize
// A chunk read whole is held in memory: what no tag or coding history needs is skipped.
constexpr uint64_t largestChunk = 16 << 20;

bool isWave(const ChunkFile& file)
{
    return file.form == "WAVE";
}

std::vector<InfoTag> infoTags(const HeaderBytes& header, const Chunk& list)
{
    std::vector<InfoTag> tags;
    // The 4 bytes of the list type come first. A list shorter than that yields no tags, as
    // `position` then lies past `end`.
    uint64_t position = list.body + 4;
    const uint64_t end = list.body + list.size;
    while (position + 8 <= end)
    {
        char id[4] = {};
        uint64_t size = 0;
        // Subtracting from `end` keeps the size comparison from overflowing; the loop condition
        // has already made sure that the 8 bytes of the entry's header fit.
        if (!header.read(position, id, 4) || !header.number(position + 4, 4, size) ||
            size > end - position - 8)
            break;
        // An oversized entry is passed over, yet the ones after it are still read.
        if (size <= largestChunk)
        {
            std::string text(size, '\0');
            if (!header.read(position + 8, text.data(), text.size()))
                break;
            // The text ends at its first NUL; whatever follows inside the entry is dropped.
            text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
            if (!text.empty())
                tags.push_back({std::string(id, 4), text});
        }
        // Entries start at even distances: one of 5 bytes takes 8 + 5 + 1 = 14.
        position += 8 + size + (size & 1);
    }
    return tags;
}
} // namespace

std::optional<WavChunks> readWavChunks(int descriptor)
{
    const auto file = readChunkFile(descriptor);
    if (!file || !isWave(*file))
        return std::nullopt;
    const HeaderBytes header(descriptor, file->bigEndian);
    WavChunks chunks;
    chunks.bigEndian = file->bigEndian;
    for (const Chunk& chunk : file->chunks)
    {
        const bool whole = chunk.size <= file->fileSize - chunk.body;
        if (chunk.id == "LIST" && whole && header.is(chunk.body, "INFO"))
        {
            const std::vector<InfoTag> tags = infoTags(header, chunk);
            // Several INFO lists add up in file order, while a later bext chunk replaces an
            // earlier one.
            chunks.info.insert(chunks.info.end(), tags.begin(), tags.end());
        }
        else if (chunk.id == "bext" && whole && chunk.size <= largestChunk)
        {
            std::string bytes(chunk.size, '\0');
            if (header.read(chunk.body, bytes.data(), bytes.size()))
                chunks.broadcast = bytes;
        }
        else if (chunk.id == "fmt ")
        {
            uint64_t format = 0;
            uint64_t mask = 0;
            // The mask belongs to the extensible layout of 40 bytes, so both the size and the
            // format number have to match before it is read.
            if (chunk.size >= 40 && header.number(chunk.body, 2, format) &&
                format == extensibleFormat &&
                header.number(chunk.body + channelMaskOffset, 4, mask))
                chunks.channelMask = static_cast<uint32_t>(mask);
        }
    }
    return chunks;
}

std::optional<uint64_t> endlessListEntry(int descriptor)
{
    const auto file = readChunkFile(descriptor);
    if (!file || !isWave(*file))
        return std::nullopt;
    const HeaderBytes header(descriptor, file->bigEndian);
    constexpr uint64_t countLimit = 0xFFFFFFFF;
    for (const Chunk& list : file->chunks)
    {
        if (list.id != "LIST")
            continue;
        // As libsndfile reads it: a list's type is one more name without a size, and the
        // list ends at the file's end.
        const uint64_t length = std::min(list.size, file->fileSize - list.body);
        for (uint64_t position = list.body; position + 8 <= list.body + length;)
        {
            if (header.is(position, "INFO") || header.is(position, "adtl"))
            {
                position += 4;
                continue;
            }
            uint64_t size = 0;
            if (header.is(position, "data") || header.is(position, "exif") ||
                !header.number(position + 4, 4, size))
                break;
            // With a list of 100 bytes, an entry is reported once its padded size exceeds
            // 4294967195, because the 32-bit sum of the two would pass 4294967295.
            if (size + (size & 1) > countLimit - length)
                return size;
            position += 8 + size + (size & 1);
        }
    }
    return std::nullopt;
}

bool applyWavHeaderFix(int descriptor, const WavHeaderFix& fix)
{
    if (!fix.broadcastVersion && !fix.channelMask)
        return true;
    const auto file = readChunkFile(descriptor);
    if (!file || !isWave(*file))
        return true;
    const auto put = [&](uint64_t offset, uint64_t value, std::size_t size)
    {
        unsigned char bytes[4] = {};
        // The lowest byte goes first, or last in a big-endian file: 0x0102 in 2 bytes is 02 01 in
        // RIFF and 01 02 in RIFX.
        for (std::size_t i = 0; i < size; ++i)
            bytes[file->bigEndian ? size - 1 - i : i] =
                static_cast<unsigned char>(value >> (8 * i));
        return pwrite(descriptor, bytes, size, static_cast<off_t>(offset)) ==
               static_cast<ssize_t>(size);
    };
    const HeaderBytes header(descriptor, file->bigEndian);
    bool written = true;
    // The version sits at offset 346, so the chunk needs at least 348 bytes. put() stands before
    // `&& written` so that the mask is still tried after the version could not be written.
    if (const Chunk* bext = file->find("bext");
        bext && fix.broadcastVersion && bext->size >= broadcastVersionOffset + 2)
        written = put(bext->body + broadcastVersionOffset, *fix.broadcastVersion, 2) && written;
    uint64_t format = 0;
    if (const Chunk* fmt = file->find("fmt "); fmt && fix.channelMask && fmt->size >= 40 &&
                                               header.number(fmt->body, 2, format) &&
                                               format == extensibleFormat)
        written = put(fmt->body + channelMaskOffset, *fix.channelMask, 4) && written;
    return written;
}
