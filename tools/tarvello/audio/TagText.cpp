/*
 * Checks and converts tag text for containers that need UTF-8. recodedAsUtf8 leaves good text
 * alone and otherwise walks the bytes, keeping each sequence that sequenceAt accepts and sending
 * other bytes singly through latin1ToUtf8. The check of the whole text and the check of one
 * sequence both go through isUtf8, so they agree on what is refused.
 */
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
            // Two bytes hold all eight bits: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

namespace
{
// The length of the well-formed UTF-8 sequence that starts at `at`, or 0 when none does.
std::size_t sequenceAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<uint8_t>(text[at]);
    // The lead byte only suggests a length; a stray 0x80 gets 1 here and is then refused by
    // isUtf8.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return at + length <= text.size() && TagText::isUtf8(text.substr(at, length)) ? length : 0;
}
} // namespace

std::optional<std::string> TagText::recodedAsUtf8(std::string_view text)
{
    if (isUtf8(text))
        return std::nullopt;
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t at = 0; at < text.size();)
    {
        const std::size_t length = sequenceAt(text, at);
        const std::size_t taken = length ? length : 1;
        out += length ? std::string(text.substr(at, length)) : latin1ToUtf8(text.substr(at, 1));
        at += taken;
    }
    return out;
}
