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
        vst2::floatToText(c.value, text, 8);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}
} // namespace
