/*
 * Recognises a chunk file by the names in its first twelve bytes, then walks from header to header
 * and lists each chunk's name, offset and size. The form settles the byte order in which the sizes
 * are read. Of the chunk bodies, only the ds64 chunk's is looked into, for the length a 32-bit
 * size field cannot hold.
 */
#include "tools/tarvello/audio/ChunkFile.h"

#include "tools/tarvello/audio/HeaderBytes.h"

#include <sys/stat.h>

namespace
{
// A damaged file of tiny chunks ends the list here rather than take the memory.
constexpr std::size_t maxChunks = 10000;
constexpr uint64_t unknownLength = 0xFFFFFFFF;
} // namespace

const Chunk* ChunkFile::find(const std::string& id) const
{
    // With several chunks of one name, the first in the file wins. The pointer leads into this
    // object's list and lives no longer than it.
    for (const Chunk& chunk : chunks)
        if (chunk.id == id)
            return &chunk;
    return nullptr;
}

std::optional<ChunkFile> readChunkFile(int descriptor)
{
    struct stat status
    {
    };
    if (fstat(descriptor, &status) != 0)
        return std::nullopt;
    const HeaderBytes probe(descriptor, false);
    const bool riff = probe.is(0, "RIFF") && probe.is(8, "WAVE");
    const bool rifx = probe.is(0, "RIFX") && probe.is(8, "WAVE");
    const bool rf64 = (probe.is(0, "RF64") || probe.is(0, "BW64")) && probe.is(8, "WAVE");
    const bool iff = probe.is(0, "FORM") && (probe.is(8, "AIFF") || probe.is(8, "AIFC") ||
                                             probe.is(8, "8SVX") || probe.is(8, "16SV"));
    if (!riff && !rifx && !rf64 && !iff)
        return std::nullopt;
    ChunkFile file;
    char form[4] = {};
    probe.read(8, form, 4);
    file.form.assign(form, 4);
    file.bigEndian = rifx || iff;
    file.rf64 = rf64;
    file.fileSize = static_cast<uint64_t>(status.st_size);
    const HeaderBytes header(descriptor, file.bigEndian);

    std::optional<uint64_t> rf64DataSize; // from the ds64 chunk
    uint64_t position = 12;
    while (position + 8 <= file.fileSize && file.chunks.size() < maxChunks)
    {
        char id[4] = {};
        uint64_t size = 0;
        if (!header.read(position, id, 4) || !header.number(position + 4, 4, size))
            break;
        Chunk chunk{std::string(id, 4), position + 8, size};
        if (rf64 && chunk.id == "ds64")
        {
            uint64_t dataSize = 0;
            if (header.number(chunk.body + 8, 8, dataSize))
                rf64DataSize = dataSize;
        }
        // The ds64 chunk must come before the data chunk to count; otherwise the size stays
        // unknown and the walk ends here.
        if (chunk.id == "data" && size == unknownLength && rf64DataSize)
            chunk.size = *rf64DataSize;
        file.chunks.push_back(chunk);
        // The loop's condition keeps the body's offset within the file, so this subtraction cannot
        // wrap, whereas adding a huge 64-bit size to the offset could.
        if (chunk.size == unknownLength || chunk.size > file.fileSize - chunk.body)
            break;
        // A 5-byte body at offset 20 ends at 25, and the next header is at 26.
        position = chunk.body + chunk.size + (chunk.size & 1); // padded to an even length
    }
    return file;
}
