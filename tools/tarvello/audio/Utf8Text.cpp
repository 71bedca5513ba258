/*
 * Decodes UTF-8 strictly and uses the result to check text, mend it or make it fit to print. The
 * loops advance by the length that sequenceAt returns, which is at least 1 even for ill-formed
 * bytes, so they cannot stand still. isWellFormed stops at the first bad or refused sequence,
 * repaired puts in a replacement character, and escaped also rewrites control characters for
 * printable and printableLines.
 */
#include "tools/tarvello/audio/Utf8Text.h"

#include <cstdint>
#include <cstdio>

namespace
{
constexpr std::string_view replacement = "\xEF\xBF\xBD"; // U+FFFD

struct Sequence
{
    std::size_t length; // bytes taken: the sequence, or the maximal ill-formed part
    char32_t codePoint; // valid only when well formed
    bool wellFormed;
};

// The sequence that starts at `at` (the table of well-formed byte sequences in the Unicode
// standard, chapter 3).
Sequence sequenceAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80)
        return {1, lead, true};
    // Leads 0x80 to 0xC1 and 0xF5 to 0xFF match no branch below and count as one bad byte: 0x80 to
    // 0xBF are continuation bytes, 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upwards
    // would pass U+10FFFF.
    std::size_t continuations = 0;
    uint8_t low = 0x80;  // the range of the first continuation byte
    uint8_t high = 0xBF; // (narrower after some lead bytes)
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        continuations = 1;
        codePoint = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        continuations = 2;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        continuations = 3;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing beyond U+10FFFF
    }
    else
        return {1, 0, false};
    for (std::size_t i = 1; i <= continuations; ++i)
    {
        // The byte that fails is left out of the length, so it is read again as a possible lead:
        // E2 82 41 gives a bad part of 2 bytes, then the letter A.
        if (at + i >= text.size() || byte(at + i) < low || byte(at + i) > high)
            return {i, 0, false};
        // E2 82 AC builds up as 0x2, 0x82, 0x20AC, the euro sign.
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
        // Only the first continuation byte can have a narrowed range.
        low = 0x80;
        high = 0xBF;
    }
    return {continuations + 1, codePoint, true};
}

bool isBidiControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

// The result is for reading, not for decoding: a backslash in the text is copied as it is, so an
// escaped line feed and the two typed characters \n look alike.
std::string escaped(std::string_view text, bool keepLineFeeds)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();)
    {
        const Sequence sequence = sequenceAt(text, at);
        const std::string_view bytes = text.substr(at, sequence.length);
        at += sequence.length;
        if (!sequence.wellFormed)
        {
            out += replacement;
            continue;
        }
        const char32_t c = sequence.codePoint;
        char escape[16];
        if (c == '\n' && keepLineFeeds)
            out += '\n';
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7F)
        {
            std::snprintf(escape, sizeof(escape), "\\x%02X", static_cast<unsigned>(c));
            out += escape;
        }
        else if ((c >= 0x80 && c < 0xA0) || isBidiControl(c))
        {
            std::snprintf(escape, sizeof(escape), "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        }
        else
            out += bytes;
    }
    return out;
}
} // namespace

bool Utf8Text::isWellFormed(std::string_view text, std::u32string_view refused)
{
    for (std::size_t at = 0; at < text.size();)
    {
        const Sequence sequence = sequenceAt(text, at);
        if (!sequence.wellFormed || refused.find(sequence.codePoint) != refused.npos)
            return false;
        at += sequence.length;
    }
    return true;
}

std::string Utf8Text::repaired(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();)
    {
        const Sequence sequence = sequenceAt(text, at);
        if (sequence.wellFormed)
            out += text.substr(at, sequence.length);
        else
            out += replacement;
        at += sequence.length;
    }
    return out;
}

std::string Utf8Text::printable(std::string_view text)
{
    return escaped(text, false);
}

std::string Utf8Text::printableLines(std::string_view text)
{
    return escaped(text, true);
}
