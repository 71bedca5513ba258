// The numeric edit field without a window: normalised values in and out, the texts it shows,
// how it reads a typed number, and what it draws (drawn into memory, beside a kit display
// showing the expected text in the same font and colours).

#include "controls/CNumberEdit.h"
#include "platform/gui/CParamDisplay.h"
#include "tests/controls/CommaLocale.h"
#include "tests/platform/gui/Offscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <memory>

using namespace VSTGUI;

namespace
{

void hertz(float value, char* text, void* /*data*/)
{
    // The size limit keeps the text, terminator included, within the buffer that the field hands
    // to its formatter.
    std::snprintf(text, kDisplayTextSize, "%.2f Hz", static_cast<double>(value));
}

// The range is 40 to 70, so a normalised value n stands for 40 + 30 * n in the field's own units:
// 0.5 is 55 Hz.
class NumberEdit : public ::testing::Test
{
protected:
    NumberEdit()
    {
        edit.setMin(40.0f);
        edit.setMax(70.0f);
        edit.setFormatterWithData(hertz, nullptr);
    }

    // parseText() answers in own units, whereas getValue() answers between 0 and 1, so the tests
    // can check both sides of the conversion.
    float ownValue() { return edit.parseText(); }

    CNumberEdit edit{CRect(0, 0, 60, 16), nullptr, 2, nullptr, nullptr, 0};
};

} // namespace

TEST_F(NumberEdit, SetValueStoresOwnUnitsAndShowsTheFormattedText)
{
    edit.setValue(0.5f);
    EXPECT_STREQ(edit.getText(), "55.00 Hz");
    EXPECT_FLOAT_EQ(edit.getValue(), 0.5f);
    EXPECT_FLOAT_EQ(ownValue(), 55.0f);

    // Both setters limit their input before the text is made: 1.4 would be 82 Hz and shows as 70,
    // and 12 Hz is below the range and shows as 40.
    edit.setValue(1.4f);
    EXPECT_STREQ(edit.getText(), "70.00 Hz") << "clamped to the maximum";
    edit.setOwnUnitValue(12.0f);
    EXPECT_STREQ(edit.getText(), "40.00 Hz") << "clamped to the minimum";
}

TEST_F(NumberEdit, ReadsTheLeadingNumberOfTheTypedText)
{
    // The normalised column is (own - 40) / 30, so 62.25 gives 22.25 / 30 = 0.741667. Numbers
    // outside the range are limited first, which turns 100 and 1e9 into 70.
    const struct
    {
        const char* typed;
        float own;
        float normalised;
    } cases[] = {
        {"62,25", 62.25f, 0.741667f},  {"62.25", 62.25f, 0.741667f},
        {"55.5 Hz", 55.5f, 0.516667f}, {"  45", 45.0f, 0.166667f},
        {"100", 70.0f, 1.0f},          {"-5", 40.0f, 0.0f},
        {"Hz", 50.0f, 1.0f / 3.0f}, // no number: the value stays
        {"", 50.0f, 1.0f / 3.0f},      {",", 50.0f, 1.0f / 3.0f},
        {"nan", 50.0f, 1.0f / 3.0f}, // no value a parameter can take
        {"1e9", 70.0f, 1.0f},          {"5.5e1", 55.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        // Each row starts from 50, which normalises to 1/3. A text without a usable number has to
        // leave exactly that, and not the result of the row before.
        edit.setOwnUnitValue(50.0f);
        edit.setText(c.typed);
        EXPECT_NEAR(edit.getValue(), c.normalised, 1e-5f) << '"' << c.typed << '"';
        EXPECT_FLOAT_EQ(ownValue(), c.own) << '"' << c.typed << '"';
    }
    edit.setText("62,25");
    // Called for its effect: reading the value parses the typed text and puts the corrected
    // spelling back into the field.
    edit.getValue();
    EXPECT_STREQ(edit.getText(), "62.25") << "the comma becomes a full stop in the field";
}

TEST_F(NumberEdit, ReadsAFullStopUnderADecimalCommaLocale)
{
    const locale_t comma = controlstest::newCommaLocale();
    // uselocale() given a null locale changes nothing, so without this check the test could pass
    // under the ordinary locale.
    ASSERT_NE(comma, static_cast<locale_t>(nullptr)) << "the build makes a decimal-comma locale";
    const locale_t previous = uselocale(comma);
    edit.setText("62.25 Hz");
    const float normalised = edit.getValue();
    // The probe is printed while the locale is in force and compared after it is restored, because
    // a failed assertion returns at once and would leave the locale set for later tests. A parser
    // that followed the locale would stop at the full stop and read 62.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    uselocale(previous);
    freelocale(comma);
    ASSERT_STREQ(probe, "1,5") << "the locale in force uses a decimal comma";
    EXPECT_NEAR(normalised, 0.741667f, 1e-5f);
}

TEST_F(NumberEdit, TheFormatterWithoutDataWinsAndNoFormatterLeavesTheTextEmpty)
{
    // The fixture has already set a formatter with data, so both kinds are present and the text
    // shows which one is used. Normalised 0 is 40 in own units.
    edit.setStringConvert(
        [](float value, char* text)
        { std::snprintf(text, kDisplayTextSize, "<%g>", static_cast<double>(value)); });
    edit.setValue(0.0f);
    EXPECT_STREQ(edit.getText(), "<40>");

    CNumberEdit bare(CRect(0, 0, 60, 16), nullptr, 2, "typed", nullptr, 0);
    bare.setMin(40.0f);
    bare.setMax(70.0f);
    // Setting a value replaces the initial text "typed" even with no formatter to supply a new
    // one.
    bare.setValue(0.5f);
    EXPECT_STREQ(bare.getText(), "");
    EXPECT_FLOAT_EQ(bare.parseText(), 55.0f) << "the empty text keeps the value";
}

TEST_F(NumberEdit, TheTextOfAValueIsCutToFifteenCharactersWithoutSplittingOne)
{
    // The 14 digits are followed by a letter of two bytes. A cut after 15 bytes would keep half of
    // it, so the text ends after the digits.
    edit.setFormatterWithData(
        [](float, char* text, void* data)
        { std::snprintf(text, kDisplayTextSize, "%s", static_cast<const char*>(data)); },
        const_cast<char*>("12345678901234\xc3\xa9xyz"));
    edit.setValue(0.5f);
    EXPECT_STREQ(edit.getText(), "12345678901234")
        << "the two-byte letter would be the 15th and 16th";
    // This formatter writes no terminator, so the length has to be limited without relying on one.
    edit.setFormatterWithData(
        [](float, char* text, void*) { std::memset(text, 'x', kDisplayTextSize); }, nullptr);
    edit.setValue(0.5f);
    EXPECT_EQ(std::strlen(edit.getText()), 15u) << "a formatter that fills its whole buffer";
}

// With both ends at 40 the normalised value would be 0 / 0.
TEST_F(NumberEdit, AnEmptyRangeGivesZeroInsteadOfNaN)
{
    edit.setMax(40.0f);
    edit.setText("40");
    EXPECT_EQ(edit.getValue(), 0.0f);
}

TEST_F(NumberEdit, TypesAndCopiesKeepTheFormatter)
{
    for (const char* type : {"CNumberEdit", "CTextEdit", "CParamDisplay", "CControl", "CView"})
        EXPECT_TRUE(edit.isTypeOf(type)) << type;
    edit.setValue(0.5f);
    const std::unique_ptr<CView> copy(edit.newCopy());
    auto* field = dynamic_cast<CNumberEdit*>(copy.get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->formatterWithData, &hertz);
    // Changing the copy must leave the original's text alone, so the two share the formatter but
    // not the text.
    field->setValue(1.0f);
    EXPECT_STREQ(field->getText(), "70.00 Hz");
    EXPECT_STREQ(edit.getText(), "55.00 Hz");
}

TEST(NumberEditPicture, DrawsTheFormatterTextOrTwoDecimalsUnderAnyLocale)
{
    guitest::BackgroundWindow window;
    const CRect fieldArea(10, 60, 110, 80);
    const CRect displayArea(10, 30, 110, 50);
    auto* field = new CNumberEdit(fieldArea, nullptr, 5, nullptr, nullptr, 0);
    field->setMin(40.0f);
    field->setMax(70.0f);
    field->setOwnUnitValue(55.0f);
    window.add(field);
    auto* reference = new CParamDisplay(displayArea);
    // The reference prints a fixed text with a literal full stop, so the locale cannot change it.
    // Both areas are 100 by 20 pixels, which lets their pixels be compared one to one.
    reference->setStringConvert([](float, char* text) { std::snprintf(text, 256, "55.00"); });
    window.add(reference);

    const locale_t comma = controlstest::newCommaLocale();
    ASSERT_NE(comma, static_cast<locale_t>(nullptr)) << "the build makes a decimal-comma locale";
    const locale_t previous = uselocale(comma);
    // Drawing has to happen while the decimal-comma locale is in force, since that is when the
    // field turns its number into text.
    const guitest::Image image = window.draw();
    uselocale(previous);
    freelocale(comma);
    const auto drawn = image.pixelsIn(fieldArea);
    EXPECT_EQ(drawn, image.pixelsIn(displayArea)) << "\"55.00\" without a formatter";
    // Two blank areas would be equal as well, so some white text pixels must be present.
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), guitest::Rgb{255, 255, 255}), 0)
        << "a text is drawn";

    field->setFormatterWithData(hertz, nullptr);
    reference->setStringConvert([](float, char* text) { std::snprintf(text, 256, "55.00 Hz"); });
    const guitest::Image formatted = window.draw();
    EXPECT_EQ(formatted.pixelsIn(fieldArea), formatted.pixelsIn(displayArea))
        << "the formatter's text";
    // The field had no formatter when its value was set, so its text is empty. Drawing makes its
    // own text from the value and does not store it.
    EXPECT_STREQ(field->getText(), "") << "drawing leaves the text alone";
}
