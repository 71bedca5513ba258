#pragma once
// Copying texts into the fixed-capacity, NUL-terminated fields of the description records.

#include <cstddef>
#include <string_view>

// Copies text into field (capacity bytes including the NUL). A text that does not fit is cut
// before the character that would overrun, so a multi-byte UTF-8 sequence is never split.
void copyFixedText(char* field, std::size_t capacity, std::string_view text);

template <std::size_t N> void copyFixedText(char (&field)[N], std::string_view text)
{
    copyFixedText(field, N, text);
}

// The text of a field, up to its NUL or its capacity, whichever comes first.
template <std::size_t N> std::string_view fixedTextOf(const char (&field)[N])
{
    std::size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return {field, length};
}
