#include "platform/vst2/HostText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vst2
{
void copyHostText(char* destination, const char* source, size_t capacity)
{
    if (!destination || capacity == 0)
        return;
    const size_t length = source ? strnlen(source, capacity - 1) : 0;
    if (length)
        std::memcpy(destination, source, length);
    destination[length] = '\0';
}

void floatToText(float value, char* text, size_t maxLength)
{
    if (!text)
        return;
    char digits[64];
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
