// The numeric edit field in a real X server: the editing cycle through the kit's field, and
// the text it draws.

#include "controls/CNumberEdit.h"
#include "platform/gui/CParamDisplay.h"
#include "tests/controls/CommaLocale.h"
#include "tests/controls/ControlsFixture.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <locale.h>

using namespace VSTGUI;
using namespace controlstest;

namespace
{

void hertz(float value, char* text, void* /*data*/)
{
    std::snprintf(text, kDisplayTextSize, "%.2f Hz", static_cast<double>(value));
}

// The pixels of an area of an image, row by row.
std::vector<guitest::Rgb> pixelsOf(const guitest::Image& image, const CRect& area)
{
    std::vector<guitest::Rgb> pixels;
    for (CCoord y = area.top; y < area.bottom; ++y)
        for (CCoord x = area.left; x < area.right; ++x)
            pixels.push_back(image.at(x, y));
    return pixels;
}

} // namespace

class NumberEditInput : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        edit = new CNumberEdit(CRect(10, 30, 110, 50), &log, 4, nullptr, nullptr, 0);
        edit->setMin(40.0f);
        edit->setMax(70.0f);
        edit->setFormatterWithData(hertz, edit);
        edit->setValue(0.5f);
        frame->addView(edit);
        idle(2);
    }

    void typeIntoTheField(const char* typed)
    {
        host.click(frameWindow(), 60, 40);
        ASSERT_TRUE(waitFor([&] { return edit->isEditing(); })) << "the click opens the field";
        host.typeText(typed);
        idle();
    }

    CNumberEdit* edit = nullptr;
};

TEST_F(NumberEditInput, TheTypedNumberIsTheValueTheListenerReads)
{
    const struct
    {
        const char* typed;
        bool byEnter;
        float normalised;
        const char* text;
    } cases[] = {
        {"62,25", true, 0.741667f, "62.25"},
        {"100", false, 1.0f, "100"},
        {"55.5 Hz", true, 0.516667f, "55.5 Hz"},
    };
    for (const auto& c : cases)
    {
        edit->setValue(0.5f);
        log.entries.clear();
        typeIntoTheField(c.typed);
        if (c.byEnter)
            host.typeKey(returnKey);
        else
            edit->commitText();
        ASSERT_TRUE(waitFor([&] { return !edit->isEditing(); })) << c.typed;
        ASSERT_EQ(log.entries.size(), 1u) << c.typed;
        EXPECT_EQ(log.entries[0].tag, 4);
        EXPECT_NEAR(log.entries[0].value, c.normalised, 1e-5f) << c.typed;
        EXPECT_STREQ(edit->getText(), c.text) << c.typed;
        settle();
    }
}

TEST_F(NumberEditInput, DrawsTheFormatterTextOrTwoDecimalsUnderAnyLocale)
{
    // A kit display showing the expected text in the same font and colours beside the field.
    const CRect fieldArea(10, 60, 110, 80);
    const CRect displayArea(10, 30, 110, 50);
    auto* bare = new CNumberEdit(fieldArea, nullptr, 5, nullptr, nullptr, 0);
    bare->setMin(40.0f);
    bare->setMax(70.0f);
    bare->setOwnUnitValue(55.0f);
    frame->addView(bare);
    frame->removeView(edit, true);
    auto* reference = new CParamDisplay(displayArea);
    reference->setStringConvert([](float, char* text) { std::snprintf(text, 256, "55.00"); });
    frame->addView(reference);

    const locale_t comma = controlstest::newCommaLocale();
    ASSERT_NE(comma, static_cast<locale_t>(nullptr)) << "the build makes a decimal-comma locale";
    const locale_t previous = uselocale(comma);
    bare->setDirty();
    idle();
    const guitest::Image image = capture();
    uselocale(previous);
    freelocale(comma);
    const auto drawn = pixelsOf(image, fieldArea);
    EXPECT_EQ(drawn, pixelsOf(image, displayArea)) << "\"55.00\" without a formatter";
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), guitest::Rgb{255, 255, 255}), 0)
        << "a text is drawn";

    bare->setFormatterWithData(hertz, nullptr);
    reference->setStringConvert([](float, char* text) { std::snprintf(text, 256, "55.00 Hz"); });
    idle();
    const guitest::Image formatted = capture();
    EXPECT_EQ(pixelsOf(formatted, fieldArea), pixelsOf(formatted, displayArea))
        << "the formatter's text";
    EXPECT_STREQ(bare->getText(), "") << "drawing leaves the text alone";
}
