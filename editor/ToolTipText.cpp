/*
 * Turns tooltip bytes into bounded UTF-8 text. UTF-8 input is copied; otherwise each byte is
 * mapped to its code point, through the table for 0x80 to 0x9F and unchanged elsewhere, and then
 * encoded in one to three bytes.
 */
#include "editor/ToolTipText.h"

#include "uidesc/FixedText.h"

#include <cstdint>

namespace
{
// Code points of the bytes 0x80..0x9F in Windows-1252; 0 where the code page has none.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Bytes of code point c in UTF-8 (at most 3 for the Basic Multilingual Plane).
std::size_t encodeUtf8(char32_t c, char* bytes)
{
    if (c < 0x80)
    {
        bytes[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800)
    {
        bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}
} // namespace

void toolTipToUtf8(const char* toolTip, bool isUtf8, char* out)
{
    constexpr std::size_t room = kToolTipTextCapacity - 1;
    std::size_t length = 0;
    if (isUtf8)
    {
        copyFixedText(out, kToolTipTextCapacity, toolTip);
        return;
    }
    for (const char* p = toolTip; *p != '\0'; ++p)
    {
        const auto byte = static_cast<unsigned char>(*p);
        char32_t c = byte;
        if (byte >= 0x80 && byte < 0xA0)
            c = windows1252High[byte - 0x80];
        // A byte the code page leaves undefined is dropped and the text goes on after it.
        if (c == 0)
            continue;
        char bytes[3];
        const std::size_t size = encodeUtf8(c, bytes);
        // Tested for the whole character, so none is cut in half: the euro sign, byte 0x80,
        // becomes E2 82 AC and needs three free bytes.
        if (length + size > room)
            break;
        for (std::size_t i = 0; i < size; ++i)
            out[length++] = bytes[i];
    }
    out[length] = '\0';
}
