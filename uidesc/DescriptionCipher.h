#pragma once
// CAST-256 in electronic-codebook mode with zero padding: the form in which the library
// carries its UI description. Every 16-byte block is enciphered on its own, and the key and
// the blocks are read as big-endian 32-bit words. The build tool that enciphers the document
// and the editor that deciphers it share this code and the build's key.
// Thread: any; no shared state.

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <vector>

inline constexpr std::size_t kCipherBlockSize = 16;

// The build's key, set by the build setting TARVELLO_DESCRIPTION_KEY.
extern const std::array<uint8_t, 16> descriptionKey;

// Deciphers input to output block by block. A final partial block is zero-padded and
// deciphered whole, so the output is the input's length rounded up to 16 bytes.
// The key is 16, 20, 24, 28 or 32 bytes.
void decipherDescription(std::istream& input, std::ostream& output, std::span<const uint8_t> key);

// The inverse: plainText zero-padded to a multiple of 16 bytes, enciphered block by block.
std::vector<uint8_t> encipherDescription(std::span<const uint8_t> plainText,
                                         std::span<const uint8_t> key);
