/*
 * Checks the conversion of UTF-8 text to a named code page, both for content and for limits. Bytes
 * that are malformed and characters the target lacks are left out while the rest is kept, and an
 * unknown code page is the case that reports failure.
 */
#include "platform/win/textConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Expects success, so failure cases call the conversion directly. The capacity must not exceed the
// 512 bytes of the local buffer.
std::string convert(const char* utf8, const char* codePage, size_t capacity = 64)
{
    char out[512];
    EXPECT_TRUE(textConversion::utf8ToCodePage(utf8, codePage, out, capacity));
    return out;
}

TEST(TextConversion, ToTheHostCodePageAndToWindows1252)
{
    EXPECT_EQ(convert("dB", textConversion::kHostCodePage), "dB");
    EXPECT_EQ(convert("\xC2\xB0"
                      "C",
                      textConversion::kHostCodePage),
              "\xC2\xB0"
              "C");
    EXPECT_EQ(convert("\xC2\xB0"
                      "C",
                      "WINDOWS-1252"),
              "\xB0"
              "C");
    EXPECT_EQ(convert("\xE2\x82\xAC", "WINDOWS-1252"), "\x80") << "the euro sign";
    EXPECT_EQ(convert(nullptr, textConversion::kHostCodePage), "");
}

TEST(TextConversion, MalformedBytesAndMissingCharactersAreDropped)
{
    EXPECT_EQ(convert("a\xFF"
                      "b\xC2",
                      textConversion::kHostCodePage),
              "ab");
    EXPECT_EQ(convert("x\xE2\x88\x9Ay", "ISO-8859-1"), "xy") << "no square root in Latin-1";
}

// Three two-byte characters meet a room of four: two would leave no byte for the terminator, so
// one is kept.
TEST(TextConversion, WholeCharactersWithinTheCapacityAndTheWideLimit)
{
    // Four bytes of room: two-byte characters must not be cut in half.
    EXPECT_EQ(convert("\xC2\xB5\xC2\xB5\xC2\xB5", textConversion::kHostCodePage, 4), "\xC2\xB5");
    // The output room exceeds the 300 letters, so the shortening can only come from the limit on
    // wide characters.
    const std::string longText(300, 'a');
    EXPECT_EQ(convert(longText.c_str(), textConversion::kHostCodePage, 512).size(),
              textConversion::kMaxWideCharacters);
}

TEST(TextConversion, UnknownCodePageWritesAnEmptyText)
{
    // Starts with text in the buffer, so the empty result proves that a failed call overwrites it.
    char out[8] = "keep";
    EXPECT_FALSE(textConversion::utf8ToCodePage("dB", "NO-SUCH-CODE-PAGE", out, sizeof out));
    EXPECT_STREQ(out, "");
}
} // namespace
