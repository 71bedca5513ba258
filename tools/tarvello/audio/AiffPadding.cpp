/*
 * Corrects two size fields in a finished AIFF file, in place. The headers are read first, and
 * unless every figure matches the one case of a counted pad byte, the file stays untouched and the
 * result is true.
 */
#include "tools/tarvello/audio/AiffPadding.h"

#include "tools/tarvello/audio/ChunkFile.h"
#include "tools/tarvello/audio/HeaderBytes.h"

namespace
{
constexpr uint64_t framesOffset = 2;    // in COMM: after the channel count
constexpr uint64_t soundDataHeader = 8; // in SSND: offset and block size

// Writes the low 32 bits of `value`, highest byte first as AIFF stores them; a short write counts
// as failure.
bool putBigEndian(int descriptor, uint64_t offset, uint64_t value)
{
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return pwrite(descriptor, bytes, 4, static_cast<off_t>(offset)) == 4;
}
} // namespace

bool uncountPadFrame(int descriptor, int64_t frames)
{
    const auto file = readChunkFile(descriptor);
    // An even number of one-byte frames needs no pad byte, so only odd counts go on.
    if (!file || (file->form != "AIFF" && file->form != "AIFC") || frames <= 0 || frames % 2 == 0)
        return true;
    const Chunk* common = file->find("COMM");
    const Chunk* sound = file->find("SSND");
    const HeaderBytes header(descriptor, true);
    uint64_t channels = 0;
    uint64_t counted = 0;
    uint64_t offset = 0;
    if (!common || !sound || !header.number(common->body, 2, channels) ||
        !header.number(common->body + framesOffset, 4, counted) ||
        !header.number(sound->body, 4, offset))
        return true;
    const auto written = static_cast<uint64_t>(frames);
    // One byte a frame, and the pad byte taken for one more.
    if (channels != 1 || counted != written + 1 ||
        sound->size != soundDataHeader + offset + written + 1)
        return true;
    // A chunk's size field is the four bytes before its body. With 5 frames written and offset 0,
    // COMM goes from 6 to 5 and SSND from 14 to 13.
    return putBigEndian(descriptor, common->body + framesOffset, written) &&
           putBigEndian(descriptor, sound->body - 4, sound->size - 1);
}
