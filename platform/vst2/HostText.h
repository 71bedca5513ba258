#pragma once
// Writing texts into buffers the host owns. The host passes no size, so every text is cut
// to the capacity the interface's hosts are known to provide (the limits in vst2abi.h).
// Texts are UTF-8; a cut never splits a character. Thread: any.

#include <cstddef>

namespace vst2
{
// The length to keep of a text whose bytes text[0..cut] can be read, when it must end
// before text[cut]: cut itself, or less so that a UTF-8 character running across cut is
// dropped whole. Bytes that are not UTF-8 (a malformed run, another 8-bit code page) are cut
// where they stand.
size_t characterBoundary(const char* text, size_t cut);

// Copies source into destination with a terminating zero, at most capacity - 1 bytes of it,
// cut at a character boundary; a null destination is left alone, a null source writes an
// empty text.
void copyHostText(char* destination, const char* source, size_t capacity);

// The interface layer's float display: the value with as many decimals as fit into
// maxLength characters, "Huge!" when even the whole part does not fit.
void floatToText(float value, char* text, size_t maxLength);
} // namespace vst2
