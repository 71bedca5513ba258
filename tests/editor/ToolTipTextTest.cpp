/*
 * Runs toolTipToUtf8 over a table of short tool tips, some read as code page text and one as
 * UTF-8, then over a text too long for the buffer once converted.
 */
#include "editor/ToolTipText.h"

#include <gtest/gtest.h>

#include <string>

TEST(ToolTipText, ConvertsWindows1252OrCopiesUtf8)
{
    // The literal holding \x81 is split because a hex escape would also take the b after it as a
    // digit.
    const struct
    {
        const char* toolTip;
        bool isUtf8;
        const char* shown;
    } cases[] = {
        {"Caf\xE9\nOk", false, "Caf\xC3\xA9\nOk"},
        {"\x80 \x9F \xFF", false, "\xE2\x82\xAC \xC5\xB8 \xC3\xBF"},
        {"a\x81"
         "b",
         false, "ab"}, // no character in the code page
        {"Caf\xC3\xA9", true, "Caf\xC3\xA9"},
        {"", false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.toolTip);
        char shown[kToolTipTextCapacity];
        toolTipToUtf8(c.toolTip, c.isUtf8, shown);
        EXPECT_STREQ(shown, c.shown);
    }
}

TEST(ToolTipText, LongTextsAreCutAtWholeCharacters)
{
    // 300 accented letters need 600 bytes: 255 whole ones fit in 511.
    const std::string accents(300, '\xE9');
    char shown[kToolTipTextCapacity];
    toolTipToUtf8(accents.c_str(), false, shown);
    std::string expected;
    for (int i = 0; i < 255; ++i)
        expected += "\xC3\xA9";
    EXPECT_EQ(std::string(shown), expected);
}
