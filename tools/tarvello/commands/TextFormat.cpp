/*
 * Formats in two vsnprintf passes, the first measuring the length and the second filling a string
 * of that size.
 */
#include "tools/tarvello/commands/TextFormat.h"

#include <cstdarg>
#include <cstdio>

std::string formatted(const char* format, ...)
{
    va_list values;
    va_start(values, format);
    // The first pass uses up its va_list, so the second needs its own copy.
    va_list again;
    va_copy(again, values);
    const int length = std::vsnprintf(nullptr, 0, format, values);
    va_end(values);
    // A formatting error gives a negative length and ends as an empty string.
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}
