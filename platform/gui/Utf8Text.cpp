/*
 * Turns arbitrary zero-terminated bytes into UTF-8 that cairo will draw. A first pass checks the
 * text sequence by sequence; only if that finds a bad one does a second pass build a repaired copy
 * in the caller's storage.
 */
#include "platform/gui/Utf8Text.h"

#include <cstddef>
#include <cstdint>

namespace VSTGUI
{
namespace
{

constexpr char replacement[] = "\xef\xbf\xbd";

// cairo also refuses the surrogates and the noncharacters U+FDD0..U+FDEF and U+xxFFFE/F.
bool acceptable(uint32_t codePoint)
{
    // The first mask catches the whole range 0xd800 to 0xdfff; the last ignores the lowest bit and
    // the plane, so 0x1fffe and 0x1ffff both fail.
    return codePoint < 0x110000 && (codePoint & 0xfffff800) != 0xd800 &&
           (codePoint < 0xfdd0 || codePoint > 0xfdef) && (codePoint & 0xfffe) != 0xfffe;
}

// The length of the well-formed sequence at text, or 0.
size_t sequenceLength(const unsigned char* text)
{
    const unsigned char lead = text[0];
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    uint32_t codePoint = 0;
    if ((lead & 0xe0) == 0xc0)
    {
        length = 2;
        codePoint = lead & 0x1fu;
    }
    else if ((lead & 0xf0) == 0xe0)
    {
        length = 3;
        codePoint = lead & 0x0fu;
    }
    else if ((lead & 0xf8) == 0xf0)
    {
        length = 4;
        codePoint = lead & 0x07u;
    }
    else
    {
        return 0;
    }
    for (size_t i = 1; i < length; ++i)
    {
        // The terminating zero is no continuation byte, so a cut sequence stops here.
        if ((text[i] & 0xc0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (text[i] & 0x3fu);
    }
    // Indexed by length, this rejects overlong forms: c0 80 decodes to 0, below the 0x80 that two
    // bytes must reach.
    constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || !acceptable(codePoint))
        return 0;
    return length;
}

} // namespace

// Returns text itself when it is all drawable, leaving storage untouched; otherwise the pointer is
// into storage and lasts only until that string changes or goes.
const char* drawableUtf8(const char* text, std::string& storage)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t at = 0;
    while (bytes[at] != 0)
    {
        const size_t length = sequenceLength(bytes + at);
        if (length == 0)
            break;
        at += length;
    }
    if (bytes[at] == 0)
        return text;
    storage.assign(text, at);
    while (bytes[at] != 0)
    {
        const size_t length = sequenceLength(bytes + at);
        if (length == 0)
        {
            // Only one byte is skipped, so a valid character right after a bad byte survives; two
            // bad bytes in a row give two replacements.
            storage += replacement;
            ++at;
        }
        else
        {
            storage.append(text + at, length);
            at += length;
        }
    }
    return storage.c_str();
}

} // namespace VSTGUI
