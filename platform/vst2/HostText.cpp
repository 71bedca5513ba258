/*
 * Cuts and formats text for buffers of fixed capacity. copyHostText limits the length and asks
 * characterBoundary to move a cut that would split a character; floatToText formats by itself and
 * uses copyHostText for its fallback.
 */
#include "platform/vst2/HostText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vst2
{
namespace
{
bool continuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}
} // namespace

size_t characterBoundary(const char* text, size_t cut)
{
    if (!text || !continuationByte(text[cut]))
        return cut;
    // A UTF-8 character has at most three continuation bytes after its lead byte.
    size_t start = cut;
    // For the bytes 61 C3 A9 and cut 2, this steps back from A9 to C3. The two-byte character
    // there ends at 3, past the cut, so 1 is returned.
    while (start > 0 && cut - start < 3 && continuationByte(text[start]))
        --start;
    // The lead byte tells the character's length: 110xxxxx two bytes, 1110xxxx three,
    // 11110xxx four.
    const auto lead = static_cast<unsigned char>(text[start]);
    size_t length = 0;
    if (lead >= 0xC0u && lead < 0xE0u)
        length = 2;
    else if (lead >= 0xE0u && lead < 0xF0u)
        length = 3;
    else if (lead >= 0xF0u && lead < 0xF8u)
        length = 4;
    return length != 0 && start + length > cut ? start : cut;
}

void copyHostText(char* destination, const char* source, size_t capacity)
{
    if (!destination || capacity == 0)
        return;
    size_t length = source ? strnlen(source, capacity - 1) : 0;
    // Only a text that goes on past the limit needs the boundary check; one that fits exactly is
    // kept whole.
    if (length == capacity - 1 && source[length] != '\0')
        length = characterBoundary(source, length);
    if (length)
        std::memcpy(destination, source, length);
    destination[length] = '\0';
}

void floatToText(float value, char* text, size_t maxLength)
{
    if (!text)
        return;
    char digits[64];
    // Decimals are dropped until the text fits: 1234.5 with maxLength 7 ends at two decimals,
    // "1234.50". The buffer needs maxLength + 1 bytes for the terminating zero.
    for (int decimals = 6; decimals >= 0; --decimals)
    {
        const auto result = std::to_chars(digits, digits + sizeof digits, value,
                                          std::chars_format::fixed, decimals);
        const size_t length = static_cast<size_t>(result.ptr - digits);
        if (result.ec == std::errc() && length <= maxLength)
        {
            std::memcpy(text, digits, length);
            text[length] = '\0';
            return;
        }
    }
    copyHostText(text, "Huge!", maxLength + 1);
}
} // namespace vst2
