/*
 * Formats with std::to_chars, which ignores the process locale, then appends the suffix and cuts
 * the result to the buffer.
 */
#include "editor/ValueText.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

void writeFixedValue(float value, int decimals, const char* suffix, char* text,
                     std::size_t capacity)
{
    if (capacity == 0)
        return;
    char digits[64];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    // If the number does not fit into digits, only the suffix is written.
    std::string written(digits, result.ec == std::errc() ? result.ptr : digits);
    written += suffix;
    const std::size_t length = std::min(written.size(), capacity - 1);
    std::memcpy(text, written.data(), length);
    text[length] = '\0';
}
