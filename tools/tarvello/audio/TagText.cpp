#include "tools/tarvello/audio/TagText.h"

#include "tools/tarvello/audio/Utf8Text.h"

#include <cstdint>

bool TagText::isUtf8(std::string_view text)
{
    return Utf8Text::isWellFormed(text, U"\uFFFE\uFFFF");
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
