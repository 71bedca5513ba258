#pragma once
// Writing texts into buffers the host owns. The host passes no size, so every text is cut
// to the capacity the interface's hosts are known to provide (the limits in vst2abi.h).
// Thread: any.

#include <cstddef>

namespace vst2
{
// Copies at most capacity - 1 bytes of source and a terminating zero; a null destination is
// left alone, a null source writes an empty text.
void copyHostText(char* destination, const char* source, size_t capacity);

// The interface layer's float display: the value with as many decimals as fit into
// maxLength characters, "Huge!" when even the whole part does not fit.
void floatToText(float value, char* text, size_t maxLength);
} // namespace vst2
