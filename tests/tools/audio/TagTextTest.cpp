#include "tools/tarvello/audio/TagText.h"

#include <gtest/gtest.h>

namespace
{
// What libFLAC takes as a comment value must be exactly what passes as UTF-8 here, or a
// subset of it: libsndfile frees a refused value twice.
TEST(TagText, OnlyWellFormedUtf8GoesIntoAVorbisCommentAsItIs)
{
    const struct
    {
        const char* text;
        bool utf8;
    } cases[] = {
        {"", true},
        {"Take 3", true},
        {"Caf\xC3\xA9", true},
        {"\xE2\x82\xAC 5", true},        // U+20AC
        {"\xF0\x9F\x8E\xB8", true},      // U+1F3B8
        {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
        {"Caf\xE9", false},              // Latin-1
        {"\xC3", false},                 // cut off
        {"\xE2\x82", false},             // cut off
        {"\xC0\xAF", false},             // overlong
        {"\xE0\x80\xAF", false},         // overlong
        {"\xF0\x80\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},         // surrogate
        {"\xF4\x90\x80\x80", false},     // beyond U+10FFFF
        {"\xEF\xBF\xBE", false},         // U+FFFE
        {"\xEF\xBF\xBF", false},         // U+FFFF
        {"\x80", false},                 // a lone continuation byte
        {"\xF8\x88\x80\x80\x80", false}, // five bytes
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(TagText::isUtf8(c.text), c.utf8);
        EXPECT_EQ(TagText::recodedAsUtf8(c.text).has_value(), !c.utf8);
    }
    EXPECT_EQ(TagText::latin1ToUtf8("Caf\xE9 \xA9\xFF"), "Caf\xC3\xA9 \xC2\xA9\xC3\xBF");
    const struct
    {
        const char* text;
        const char* recoded;
    } recodings[] = {
        {"Caf\xE9 \xA9", "Caf\xC3\xA9 \xC2\xA9"},                   // Latin-1
        {"Caf\xE9 na\xC3\xAFve", "Caf\xC3\xA9 na\xC3\xAFve"},       // mixed
        {"\xE2\x82\xAC \xE2\x82", "\xE2\x82\xAC \xC3\xA2\xC2\x82"}, // cut off
        {"\xEF\xBF\xBE\xC3", "\xC3\xAF\xC2\xBF\xC2\xBE\xC3\x83"},   // U+FFFE
    };
    for (const auto& c : recodings)
        EXPECT_EQ(TagText::recodedAsUtf8(c.text), c.recoded) << c.text;
    EXPECT_TRUE(TagText::isUtf8(TagText::latin1ToUtf8("\x80\x9F\xA0\xFF")));
}
} // namespace
