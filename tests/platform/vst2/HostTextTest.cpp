/*
 * Checks how text is fitted into the fixed buffers a VST2 host hands over. Copies are cut to a
 * capacity that includes the terminator, and the cut moves back to a whole UTF-8 character where
 * the bytes form one. Numbers are written with as many decimals as the room allows. Buffers are
 * mostly filled with 'x' beforehand, so a missing terminator shows up as trailing letters.
 */
#include "platform/vst2/HostText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
TEST(HostText, CopiesAreCutToTheCapacityAndTerminated)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    vst2::copyHostText(buffer, "Frequency", 8);
    EXPECT_STREQ(buffer, "Frequen");
    vst2::copyHostText(buffer, nullptr, 8);
    EXPECT_STREQ(buffer, "");
    vst2::copyHostText(nullptr, "ignored", 8);
    buffer[0] = 'q';
    vst2::copyHostText(buffer, "none", 0);
    EXPECT_EQ(buffer[0], 'q') << "no room at all: nothing written";
}

// A cut inside a character left a lone lead byte.
TEST(HostText, CutsFallOnCharacterBoundaries)
{
    char buffer[24];
    // Eight ASCII bytes and eight two-byte characters make 24 bytes. With one byte kept for the
    // terminator 23 are left, so seven characters fit, ending at byte 22.
    vst2::copyHostText(buffer,
                       "Gitarre \xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC",
                       sizeof buffer);
    EXPECT_STREQ(buffer, "Gitarre \xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC")
        << "the eighth u-umlaut does not fit whole";

    struct Case
    {
        const char* text;
        size_t capacity;
        const char* kept;
    };
    for (Case c :
         {Case{"ab\xE2\x82\xAC", 5, "ab"},             // euro sign, 3 bytes
          Case{"ab\xE2\x82\xAC", 6, "ab\xE2\x82\xAC"}, // fits whole
          Case{"a\xF0\x9F\x8E\xB8z", 5, "a"},          // guitar, 4 bytes
          Case{"a\xF0\x9F\x8E\xB8z", 6, "a\xF0\x9F\x8E\xB8"}, Case{"abc\xC3\xBC", 5, "abc"},
          Case{"G\xFCnter", 3, "G\xFC"},                 // Latin-1 bytes are cut where they stand
          Case{"a\x80\x80\x80\x80\x80", 4, "a\x80\x80"}, // no lead byte: a byte cut
          Case{"\xC3\xA9\x80x", 3, "\xC3\xA9"}})         // a stray continuation byte
    {
        char out[16];
        std::memset(out, 'x', sizeof out);
        vst2::copyHostText(out, c.text, c.capacity);
        EXPECT_STREQ(out, c.kept) << c.text << " into " << c.capacity;
    }
}

TEST(HostText, FloatTextKeepsAsManyDecimalsAsFit)
{
    struct Case
    {
        float value;
        const char* text;
    };
    for (Case c :
         {Case{0.5f, "0.500000"}, Case{55.0f, "55.00000"}, Case{-15.25f, "-15.2500"},
          Case{1234567.0f, "1234567"}, Case{-1234567.0f, "-1234567"}, Case{123456789.0f, "Huge!"}})
    {
        char text[16];
        std::memset(text, 'x', sizeof text);
        // Here 8 counts characters without the terminator: "0.500000" fills all eight and the null
        // is the ninth byte, so the buffer must be larger than the limit. Nine digits do not fit
        // and give "Huge!".
        vst2::floatToText(c.value, text, 8);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}
} // namespace
