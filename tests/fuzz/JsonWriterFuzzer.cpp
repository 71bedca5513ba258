// The --json writer and the terminal's text on any strings: file names and plug-in names are
// bytes in whatever encoding they came in. Whatever the keys and values, the writer's text
// parses as JSON (RFC 8259) and is UTF-8 throughout; a string that was UTF-8 reads back
// unchanged, any other reads back as UTF-8. What is shown on a terminal is UTF-8 without a
// control character (line feeds only where lines are kept). The checks here are written
// apart from the code under test.

#include "tests/fuzz/Promise.h"
#include "tools/tarvello/audio/Utf8Text.h"
#include "tools/tarvello/commands/JsonWriter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace fuzzing;

namespace
{
// Caps the scopes build() opens, the outer object included. With 64 open, the innermost is read at
// depth 63 and its values at depth 64, inside the reader's own limit of 65.
constexpr int maxDepth = 64;

// The length of the UTF-8 sequence at `at` (RFC 3629: no overlong forms, no surrogates,
// nothing beyond U+10FFFF), 0 when it is ill-formed; its code point in `codePoint`.
std::size_t utf8Sequence(std::string_view text, std::size_t at, char32_t& codePoint)
{
    // The caller must pass an `at` inside the text, since this byte is read before any length
    // test.
    const auto lead = static_cast<unsigned char>(text[at]);
    // Bytes 0x80 to 0xBF only continue a sequence, so they cannot lead one.
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC0 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF8 ? 4
                                             : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    // The shifted mask drops the length marker from the lead: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. C3 A9 gives 3 from its lead, then (3 << 6) | 0x29 = 0xE9.
    codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
    {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Indexed by sequence length, the least code point that needs that many bytes. C0 80 decodes
    // to 0, below the 0x80 for two bytes, and is refused as overlong.
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// An empty text counts as UTF-8, because the loop finds nothing to refuse.
bool isUtf8(std::string_view text)
{
    char32_t codePoint = 0;
    for (std::size_t at = 0; at < text.size();)
    {
        const std::size_t length = utf8Sequence(text, at, codePoint);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

// Encodes without checking `c`; string() has already refused lone surrogates, and a joined pair
// cannot exceed 0x10FFFF. For example, 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
        out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
        out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    else
        out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
}

// A strict JSON reader (RFC 8259) that keeps the strings it reads, keys and values in order.
class JsonReader
{
public:
    // Keeps a view, not a copy, so the text must outlive the reader.
    explicit JsonReader(std::string_view text) : text_(text) {}

    // Succeeds only if one value, with white space around it, uses up the whole text. The position
    // is not reset, so a reader serves for one call.
    bool document()
    {
        space();
        if (!value(0))
            return false;
        space();
        return at_ == text_.size();
    }

    // Filled as each closing quote is reached, so a key comes before its value and before anything
    // nested in that value. This is the order in which build() records them.
    std::vector<std::string> strings;

private:
    bool more() const { return at_ < text_.size(); }
    // The zero given at the end matches no token, so callers can test for a character without
    // asking first whether there is one.
    char peek() const { return more() ? text_[at_] : '\0'; }

    void space()
    {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++at_;
    }

    bool literal(std::string_view word)
    {
        // substr() shortens its result at the end of the text, so a cut-off word such as "tru"
        // simply fails to match.
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    bool value(int depth)
    {
        // Bounds the recursion between value() and members(), so runaway nesting is a parse
        // failure and not an exhausted stack.
        if (depth > maxDepth + 1)
            return false;
        switch (peek())
        {
        case '{':
            return members('}', depth);
        case '[':
            return members(']', depth);
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    // Reads an object or an array, told apart by the closing character; only an object's entries
    // have a key and a colon. It is entered at the opening bracket.
    bool members(char close, int depth)
    {
        ++at_;
        space();
        if (peek() == close)
        {
            ++at_;
            return true;
        }
        // Handling the empty case above lets each round demand an entry. A comma before the
        // closing bracket therefore fails: in [1,] the next value starts at ']' and number() finds
        // no digits.
        for (;;)
        {
            space();
            if (close == '}')
            {
                if (peek() != '"' || !string())
                    return false;
                space();
                if (peek() != ':')
                    return false;
                ++at_;
                space();
            }
            if (!value(depth + 1))
                return false;
            space();
            if (peek() == close)
            {
                ++at_;
                return true;
            }
            if (peek() != ',')
                return false;
            ++at_;
        }
    }

    bool digits()
    {
        const std::size_t start = at_;
        while (more() && peek() >= '0' && peek() <= '9')
            ++at_;
        return at_ > start;
    }

    // Also reached for any character that starts no other value, which then fails for want of
    // digits.
    bool number()
    {
        if (peek() == '-')
            ++at_;
        // A leading zero stands alone. For 01 this stops after the 0 and succeeds, and the caller
        // then refuses the 1, where it expects a comma, a closing bracket or the end.
        if (peek() == '0')
            ++at_;
        else if (!digits())
            return false;
        if (peek() == '.')
        {
            ++at_;
            if (!digits())
                return false;
        }
        if (peek() == 'e' || peek() == 'E')
        {
            ++at_;
            if (peek() == '+' || peek() == '-')
                ++at_;
            if (!digits())
                return false;
        }
        return true;
    }

    bool hex4(char32_t& unit)
    {
        if (at_ + 4 > text_.size())
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char c = text_[at_++];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            unit = unit * 16 + static_cast<char32_t>(digit);
        }
        return true;
    }

    // Entered at the opening quote, which the callers have checked. The decoded text is stored
    // only once the closing quote is found.
    bool string()
    {
        ++at_;
        std::string decoded;
        for (;;)
        {
            if (!more())
                return false;
            const auto c = static_cast<unsigned char>(peek());
            if (c == '"')
            {
                ++at_;
                strings.push_back(decoded);
                return true;
            }
            // JSON allows these characters in a string only as escapes.
            if (c < 0x20)
                return false;
            if (c != '\\')
            {
                char32_t codePoint = 0;
                const std::size_t length = utf8Sequence(text_, at_, codePoint);
                if (length == 0)
                    return false; // not UTF-8
                decoded += text_.substr(at_, length);
                at_ += length;
                continue;
            }
            ++at_;
            const char escape = peek();
            // If the text ends at the backslash, this steps beyond the end, but the zero from
            // peek() is no valid escape, so the string is refused before the text is read again.
            ++at_;
            // The two lists run in parallel: n at index 5 stands for the line feed at index 5 of
            // the other.
            const std::string_view simple = "\"\\/bfnrt";
            const std::string_view meant = "\"\\/\b\f\n\r\t";
            if (const std::size_t k = simple.find(escape); k != std::string_view::npos)
            {
                decoded += meant[k];
                continue;
            }
            char32_t unit = 0;
            if (escape != 'u' || !hex4(unit))
                return false;
            // A high surrogate must be followed at once by an escaped low one. D83D and DE00 join
            // as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (unit >= 0xD800 && unit <= 0xDBFF)
            {
                char32_t low = 0;
                if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                    return false;
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            else if (unit >= 0xDC00 && unit <= 0xDFFF)
                return false; // a lone surrogate is no character
            appendUtf8(decoded, unit);
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// No control character (C0, DEL, C1) and no bidirectional control; line feeds when `lines`.
bool isPrintable(std::string_view text, bool lines)
{
    for (std::size_t at = 0; at < text.size();)
    {
        char32_t c = 0;
        const std::size_t length = utf8Sequence(text, at, c);
        if (length == 0)
            return false;
        at += length;
        // Code points are compared, not bytes: C2 85 is the control U+0085, while a byte 85 inside
        // another character is harmless.
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
        // These characters can reorder the text shown around them, so they are refused even where
        // line feeds are allowed.
        const bool bidi = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
                          c == 0x200E || c == 0x200F || c == 0x061C;
        if ((control && !(lines && c == '\n')) || bidi)
            return false;
    }
    return true;
}

void checkShownOnATerminal(const std::string& text)
{
    const std::string line = Utf8Text::printable(text);
    const std::string lines = Utf8Text::printableLines(text);
    check(isPrintable(line, false), "a line for the terminal holds no control character");
    check(isPrintable(lines, true), "lines for the terminal hold no control but line feeds");
    // A text with a line feed is left out here, since the single-line form cannot keep it.
    if (isUtf8(text) && isPrintable(text, false))
        check(line == text && lines == text, "printable text is shown unchanged");
}

// Writes what the input asks for; `written` gets every key and string value in order.
void build(FuzzedDataProvider& input, JsonWriter& json, std::vector<std::string>& written)
{
    std::vector<bool> inObject; // one per open scope
    // Writes a key only when the innermost scope is an object, as array entries have none. Each
    // case calls it before its value, which keeps `written` in reading order.
    const auto key = [&]
    {
        if (!inObject.empty() && inObject.back())
        {
            written.push_back(input.ConsumeRandomLengthString(64));
            json.key(written.back());
        }
    };
    json.beginObject();
    inObject.push_back(true);
    // Closing the outer object ends the loop too, because a document holds a single top-level
    // value.
    while (input.remaining_bytes() > 0 && !inObject.empty())
    {
        switch (input.ConsumeIntegralInRange(0, 7))
        {
        case 0:
            // At the limit the round writes nothing, but the choice has already used up input, so
            // the loop still ends.
            if (inObject.size() < maxDepth)
            {
                key();
                json.beginObject();
                inObject.push_back(true);
            }
            break;
        case 1:
            if (inObject.size() < maxDepth)
            {
                key();
                json.beginArray();
                inObject.push_back(false);
            }
            break;
        case 2:
            // The closing call has to match the kind of scope that was opened last.
            inObject.back() ? json.endObject() : json.endArray();
            inObject.pop_back();
            break;
        case 3:
            key();
            written.push_back(input.ConsumeRandomLengthString(64));
            json.value(written.back());
            break;
        case 4:
            key();
            json.value(input.ConsumeFloatingPoint<double>());
            break;
        case 5:
            key();
            json.value(input.ConsumeIntegral<int64_t>());
            break;
        case 6:
            key();
            if (input.ConsumeBool())
                json.value(input.ConsumeBool());
            else
                json.null();
            break;
        default:
            key();
            written.push_back(input.ConsumeRandomLengthString(64));
            json.value(written.back().c_str());
            // c_str() passes no length, so the writer sees the text only up to its first zero. The
            // expected string is cut there as well: "ab", a zero and "c" count as "ab".
            written.back().resize(written.back().find('\0') == std::string::npos
                                      ? written.back().size()
                                      : written.back().find('\0'));
            break;
        }
    }
    // Input may run out with scopes still open; closing them from the innermost outwards completes
    // the document.
    while (!inObject.empty())
    {
        inObject.back() ? json.endObject() : json.endArray();
        inObject.pop_back();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    JsonWriter json;
    std::vector<std::string> written;
    build(input, json, written);

    const std::string& text = json.text();
    check(isUtf8(text), "the JSON text is UTF-8 throughout");
    JsonReader reader(text);
    check(reader.document(), "the JSON text parses (RFC 8259)");
    // Equal counts let the loop below compare both lists by the same index.
    check(reader.strings.size() == written.size(), "every key and string is read back");
    // The replacement character is looked for anywhere in the string, so how many the writer puts
    // in for a run of bad bytes is left open.
    for (std::size_t i = 0; i < written.size(); ++i)
    {
        if (isUtf8(written[i]))
            check(reader.strings[i] == written[i], "a UTF-8 string reads back unchanged");
        else
            check(reader.strings[i].find("\xEF\xBF\xBD") != std::string::npos,
                  "a string that is not UTF-8 reads back with U+FFFD in it");
        checkShownOnATerminal(written[i]);
    }
    return 0;
}
