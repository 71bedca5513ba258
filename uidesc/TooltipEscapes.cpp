/*
 * Replaces escape pairs by single bytes in one pass over the text, looking each position up in a
 * fixed table. The text can only shrink, so the caller's buffer is always large enough.
 */
#include "uidesc/TooltipEscapes.h"

namespace
{
struct Escape
{
    char first;
    char second;
    unsigned char byte;
};

// The first character selects the accent and the second the letter, in its own case.
constexpr Escape escapes[] = {
    {'\\', 'n', 0x0A}, {'\\', 'e', 0xE8}, {'\\', 'E', 0xC8}, {'\\', 'a', 0xE0}, {'\\', 'A', 0xC0},
    {'\\', 'u', 0xF9}, {'\\', 'U', 0xD9},

    {'/', 'e', 0xE9},  {'/', 'E', 0xC9},  {'/', 'a', 0xE1},  {'/', 'A', 0xC1},  {'/', 'u', 0xFB},
    {'/', 'U', 0xDB},  {'/', 'o', 0xF4},  {'/', 'O', 0xD4},  {'/', 'c', 0xE7},  {'/', 'C', 0xC7},

    {'!', 'e', 0xEA},  {'!', 'E', 0xCA},

    {'%', 'e', 0xEB},  {'%', 'E', 0xCB},  {'%', 'i', 0xEF},  {'%', 'I', 0xCF},  {'%', 'a', 0xE4},
    {'%', 'A', 0xC4},  {'%', 'o', 0xF6},  {'%', 'O', 0xD6},  {'%', 'u', 0xFC},  {'%', 'U', 0xDC},
};

const Escape* escapeAt(const char* pair)
{
    for (const Escape& escape : escapes)
    {
        if (pair[0] == escape.first && pair[1] == escape.second)
            return &escape;
    }
    return nullptr;
}
} // namespace

void applyTooltipEscapes(char* text)
{
    // Both pointers walk the same buffer. A pair moves read by two and write by one, so write
    // never overtakes unread text: "caf/e" goes from five characters to four bytes.
    const char* read = text;
    char* write = text;
    while (*read != '\0')
    {
        // A pair needs both characters inside the text; the NUL never matches a second one.
        if (const Escape* escape = escapeAt(read))
        {
            *write++ = static_cast<char>(escape->byte);
            read += 2;
        }
        else
        {
            *write++ = *read++;
        }
    }
    *write = '\0';
}
