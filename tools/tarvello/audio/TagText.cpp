#include "tools/tarvello/audio/TagText.h"

#include <cstdint>

bool TagText::isUtf8(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size())
    {
        const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
        const uint8_t lead = byte(at);
        std::size_t continuations = 0;
        uint8_t low = 0x80; // the range of the first continuation byte
        uint8_t high = 0xBF;
        if (lead < 0x80)
            continuations = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            continuations = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            continuations = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            continuations = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF; // nothing beyond U+10FFFF
        }
        else
            return false;
        if (at + continuations >= text.size())
            return false; // cut off
        for (std::size_t i = 1; i <= continuations; ++i)
        {
            if (byte(at + i) < low || byte(at + i) > high)
                return false;
            low = 0x80;
            high = 0xBF;
        }
        if (lead == 0xEF && byte(at + 1) == 0xBF && (byte(at + 2) & 0xFE) == 0xBE)
            return false; // U+FFFE, U+FFFF
        at += continuations + 1;
    }
    return true;
}

std::string TagText::latin1ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text)
    {
        const auto code = static_cast<uint8_t>(c);
        if (code < 0x80)
            out += c;
        else
        {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::optional<std::string> TagText::recodedAsUtf8(std::string_view text)
{
    if (isUtf8(text))
        return std::nullopt;
    return latin1ToUtf8(text);
}
