#pragma once
// Numbers and bytes read from an audio file's header at given offsets, in the file's byte
// order, without moving the descriptor's position (libsndfile may be reading it).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

class HeaderBytes
{
public:
    HeaderBytes(int descriptor, bool bigEndian) : descriptor_(descriptor), bigEndian_(bigEndian) {}

    bool read(uint64_t offset, void* out, std::size_t size) const
    {
        return pread(descriptor_, out, size, static_cast<off_t>(offset)) ==
               static_cast<ssize_t>(size);
    }

    // An unsigned number of `size` bytes (1 to 8).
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

    // Whether the bytes at `offset` are `expected` (a string literal's characters).
    bool is(uint64_t offset, const char* expected) const
    {
        char bytes[32] = {};
        const std::size_t size = std::strlen(expected);
        return size <= sizeof(bytes) && read(offset, bytes, size) &&
               std::memcmp(bytes, expected, size) == 0;
    }

private:
    int descriptor_;
    bool bigEndian_;
};
