/*
 * Checks the three readers of attribute values on complete, partial and useless texts. None of
 * them reports an error: the number readers fall back to 0, and the list reader returns how many
 * values it read.
 */
#include "uidesc/ValueSyntax.h"

#include <gtest/gtest.h>

TEST(ValueSyntax, NumbersUseTheLongestValidPrefix)
{
    // Reading stops where the text no longer forms a number: "7e" has no exponent digits and gives
    // 7, "1,5" stops at the comma, and "0x10" stops after the 0. A value too large for a double,
    // such as 1e999, gives 0 and not infinity.
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"1.5", 1.5},    {"  -30", -30.0},  {"+2.25dB", 2.25}, {"5.", 5.0},  {".5", 0.5},
        {"1e3", 1000.0}, {"2.5E-1x", 0.25}, {"7e", 7.0},       {"3e+", 3.0}, {"1,5", 1.0},
        {"", 0.0},       {"abc", 0.0},      {"-", 0.0},        {".", 0.0},   {"0x10", 0.0},
        {"inf", 0.0},    {"nan", 0.0},      {"1e999", 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readNumber(c.text), c.value);
    }
}

TEST(ValueSyntax, IntegersStopAtTheFirstNonDigit)
{
    const struct
    {
        const char* text;
        int32_t value;
    } cases[] = {
        {"1005", 1005},
        {" -3", -3},
        {"+7", 7},
        {"12.9", 12},
        {"4px", 4},
        {"", 0},
        {"x1", 0},
        {"- 1", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readInteger(c.text), c.value);
    }
}

TEST(ValueSyntax, IntegerListsReadLikeTheCommaPattern)
{
    const struct
    {
        const char* text;
        int read;
        int32_t values[4];
    } cases[] = {
        {"10,20,-1,-1", 4, {10, 20, -1, -1}},
        {" 1, 2,3,4", 4, {1, 2, 3, 4}},
        {"1 ,2,3,4", 1, {1, 9, 9, 9}},
        {"5,6", 2, {5, 6, 9, 9}},
        {"", 0, {9, 9, 9, 9}},
        {"1,2,3,4,5", 4, {1, 2, 3, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The nines show which places were not written. A space may follow a comma but not precede
        // it, so "1 ,2,3,4" ends after one value.
        int32_t values[4] = {9, 9, 9, 9};
        EXPECT_EQ(readIntegerList(c.text, values, 4), c.read);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(values[i], c.values[i]) << "component " << i;
    }
}
