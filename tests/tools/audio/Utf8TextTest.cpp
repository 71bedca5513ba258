/*
 * Feeds tables of byte strings to the Utf8Text functions and compares the results exactly, then
 * checks that JsonWriter applies the same repair to keys and values. In the printing and JSON
 * cases ill-formed bytes end as U+FFFD while well-formed control characters become escapes.
 */
#include "tools/tarvello/audio/Utf8Text.h"
#include "tools/tarvello/commands/JsonWriter.h"

#include <gtest/gtest.h>

namespace
{
// U+FFFD, the replacement character, as its three UTF-8 bytes.
constexpr const char* fffd = "\xef\xbf\xbd";

// Well-formed UTF-8 passes unchanged; every maximal ill-formed part becomes one U+FFFD.
TEST(Utf8Text, RepairsEachIllFormedPartAndKeepsTheRest)
{
    // A valid beginning that is cut short counts as one part: E2 82 gives one U+FFFD. In E0 80 AF
    // the 80 may not follow E0, so each of the three bytes is replaced by itself. The last case
    // passes its length because a plain literal would end at the zero byte.
    const struct
    {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
        {"Caf\xe9", std::string("Caf") + fffd},                       // Latin-1
        {"\xe9t\xe9", std::string(fffd) + "t" + fffd},                // a lead byte cut short
        {"\xe2\x82", fffd},                                           // cut off at the end
        {"\xe2\x82z", std::string(fffd) + "z"},                       // one part, then z
        {"\xc0\xaf", std::string(fffd) + fffd},                       // overlong '/'
        {"\xe0\x80\xaf", std::string(fffd) + fffd + fffd},            // overlong, 3 bytes
        {"\xed\xa0\x80", std::string(fffd) + fffd + fffd},            // a surrogate
        {"\xf4\x90\x80\x80", std::string(fffd) + fffd + fffd + fffd}, // beyond U+10FFFF
        {"\xf0\x9f\x8e", fffd},                                       // a cut-off 4-byte one
        {"\x80\xbf", std::string(fffd) + fffd},                       // lone continuations
        {"\xff\xfe", std::string(fffd) + fffd},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8Text::repaired(c.in), c.out) << c.in;
}

TEST(Utf8Text, PrintableEscapesWhatATerminalWouldObey)
{
    // The two results differ only for a newline, which printableLines() keeps. Literals such as
    // "\x9b" "31m" are split because a hex escape would swallow the digits after it.
    const struct
    {
        std::string in;
        std::string line;  // printable()
        std::string lines; // printableLines()
    } cases[] = {
        {"\x1b[2J\x1b]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07", "\\x1B[2J\\x1B]0;title\\x07"},
        {"a\nb\tc\rd\x7f", "a\\nb\\tc\\rd\\x7F", "a\nb\\tc\\rd\\x7F"},
        {"\xc2\x9b"
         "31m",
         "\\u009B31m", "\\u009B31m"},                             // C1 CSI
        {"abc\xe2\x80\xaeved", "abc\\u202Eved", "abc\\u202Eved"}, // right-to-left
        {"\x9b"
         "31m\xe9",
         std::string(fffd) + "31m" + fffd, std::string(fffd) + "31m" + fffd},
        {"Caf\xc3\xa9 \xc2\xa0\xe2\x80\x94", "Caf\xc3\xa9 \xc2\xa0\xe2\x80\x94",
         "Caf\xc3\xa9 \xc2\xa0\xe2\x80\x94"}, // no-break space and em dash stay
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Utf8Text::printable(c.in), c.line) << c.in;
        EXPECT_EQ(Utf8Text::printableLines(c.in), c.lines) << c.in;
    }
}

TEST(Utf8Text, JsonStringsAndKeysAreUtf8)
{
    JsonWriter json;
    // EF and E9 announce longer sequences, but the next byte does not continue them, so only they
    // are replaced and "ve" and the escape character survive.
    json.beginObject().key("na\xefve").value("Caf\xe9\x1b\n").endObject();
    EXPECT_EQ(json.text(),
              std::string("{\n  \"na") + fffd + "ve\": \"Caf" + fffd + "\\u001b\\n\"\n}\n");
}
} // namespace
