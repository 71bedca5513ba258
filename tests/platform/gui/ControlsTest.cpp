// The kit's controls in a real X server: input through XTest, pictures read back.

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CDefaultSplashScreenView.h"
#include "platform/gui/CHorizontalSlider.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/CParamDisplay.h"
#include "platform/gui/CSplashScreen.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/CVerticalSlider.h"
#include "platform/gui/CVuMeter.h"
#include "tests/platform/gui/FrameFixture.h"
#include "tests/platform/gui/TestPictures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace VSTGUI;
using namespace guitest;

namespace
{

constexpr uint32_t shiftKey = 0xffe1;
constexpr uint32_t controlKey = 0xffe3;
constexpr uint32_t returnKey = 0xff0d;
constexpr uint32_t escapeKey = 0xff1b;
constexpr uint32_t backSpaceKey = 0xff08;

constexpr Rgb green{0, 255, 0};
constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};

// What a listener heard: the control's tag and value at the moment it was told.
struct ValueLog : CControlListener
{
    struct Entry
    {
        int32_t tag;
        float value;
    };
    void valueChanged(CControl* control) override
    {
        entries.push_back({control->getTag(), control->getValue()});
    }
    std::vector<Entry> entries;
};

} // namespace

class ControlFixture : public FrameFixture
{
protected:
    bool waitForValue(const CControl* control, float expected)
    {
        return idleUntil([&] { return std::fabs(control->getValue() - expected) < 1e-4f; });
    }

    ValueLog log;
};

TEST_F(ControlFixture, AnimKnobShowsTheFilmStripPictureOfItsValue)
{
    CBitmap* strip = stripPicture(30, 30, {kRedCColor, kGreenCColor, kBlueCColor});
    auto* knob = new CAnimKnob(CRect(10, 20, 40, 50), &log, 1, strip);
    strip->forget();
    frame->addView(knob);
    EXPECT_EQ(knob->getNumSubPixmaps(), 3);
    const struct
    {
        float value;
        bool inverse;
        Rgb shown;
    } cases[] = {
        {0.0f, false, {255, 0, 0}}, {0.2f, false, {255, 0, 0}}, {0.5f, false, {0, 255, 0}},
        {1.0f, false, {0, 0, 255}}, {1.0f, true, {255, 0, 0}},  {0.0f, true, {0, 0, 255}},
    };
    for (const auto& c : cases)
    {
        knob->setInverseBitmap(c.inverse);
        knob->setValue(c.value);
        idle(2);
        EXPECT_EQ(capture().at(25, 35), c.shown) << c.value << (c.inverse ? " inverse" : "");
    }
}

// ---------------------------------------------------------------- text edit

class TextEditFixture : public ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        edit = new CTextEdit(CRect(10, 30, 110, 50), &log, 4, "12");
        edit->setFrameColor(kGreenCColor);
        frame->addView(edit);
        idle(2);
    }

    void openByClick()
    {
        host.click(frameWindow(), 60, 40);
        ASSERT_TRUE(idleUntil([&] { return edit->isEditing(); })) << "the click opens the field";
    }

    CTextEdit* edit = nullptr;
};

TEST_F(TextEditFixture, TypingReplacesTheSelectedTextEnterCommitsEscapeCancels)
{
    struct Key
    {
        const char* text; // typed as it stands, or nullptr for the key below
        uint32_t keysym;
    };
    const struct
    {
        const char* what;
        std::vector<Key> keys;
        const char* expected;
        bool told;
    } cases[] = {
        {"Enter commits", {{"42.5", 0}, {nullptr, returnKey}}, "42.5", true},
        {"Escape cancels", {{"99", 0}, {nullptr, escapeKey}}, "12", false},
        {"Backspace erases",
         {{"425", 0}, {nullptr, backSpaceKey}, {"0", 0}, {nullptr, returnKey}},
         "420",
         true},
        {"the same text again is no change", {{"12", 0}, {nullptr, returnKey}}, "12", false},
    };
    for (const auto& c : cases)
    {
        edit->setText("12");
        log.entries.clear();
        openByClick();
        for (const Key& key : c.keys)
        {
            if (key.text != nullptr)
                host.typeText(key.text);
            else
                host.typeKey(key.keysym);
        }
        ASSERT_TRUE(idleUntil([&] { return !edit->isEditing(); })) << c.what;
        idle(3);
        EXPECT_STREQ(edit->getText(), c.expected) << c.what;
        EXPECT_EQ(log.entries.size(), c.told ? 1u : 0u) << c.what;
        EXPECT_EQ(frame->getFocusView(), nullptr) << c.what << ": the focus goes back";
        settle();
    }
}

TEST_F(TextEditFixture, AClickElsewhereCommitsAndTheConversionShapesTheText)
{
    edit->setTextEditConvert(
        [](const char* input, char* output, void* data) {
            std::snprintf(output, kDisplayTextSize, "%s %s", input, static_cast<const char*>(data));
        },
        const_cast<char*>("Hz"));
    openByClick();
    host.typeText("7");
    idle();
    host.click(frameWindow(), 150, 90);
    ASSERT_TRUE(idleUntil([&] { return !edit->isEditing(); })) << "losing the focus closes it";
    EXPECT_STREQ(edit->getText(), "7 Hz");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].tag, 4);
    EXPECT_EQ(editor.edits, (std::vector<std::pair<int, int32_t>>{{43, 4}, {44, 4}}));
}

TEST_F(TextEditFixture, TheOpenFieldIsDrawnInTheWindowAndTakesTheKeyOpcodes)
{
    EXPECT_EQ(capture().at(10, 30), green) << "closed: the display's frame";
    openByClick();
    idle();
    EXPECT_NE(capture().at(10, 30), green) << "open: the edit field's own frame";

    // The editor's key opcodes reach the focus view too; unused keys are declined.
    CKeyCode five{'5', VirtualKey::none, 0};
    EXPECT_TRUE(frame->onKeyDown(five));
    CKeyCode f1{0, VirtualKey::f1, 0};
    EXPECT_FALSE(frame->onKeyDown(f1)) << "the host gets the keys the field does not use";
    CKeyCode enter{0, VirtualKey::returnKey, 0};
    EXPECT_TRUE(frame->onKeyDown(enter));
    EXPECT_STREQ(edit->getText(), "5");
    idle();
    EXPECT_EQ(capture().at(10, 30), green);
}

// ---------------------------------------------------------------- splash screen

TEST_F(ControlFixture, SplashScreenCapturesAllMouseInputUntilClosed)
{
    auto* knob = new CKnob(CRect(10, 20, 70, 80), &log, 1, nullptr, nullptr);
    knob->setDefaultValue(0.3f);
    knob->setValue(0.8f);
    frame->addView(knob);
    CBitmap* picture = solidPicture(120, 60, kCyanCColor);
    auto* splash =
        new CSplashScreen(CRect(120, 60, 150, 90), &log, 9, picture, CRect(20, 20, 140, 80));
    picture->forget();
    frame->addView(splash);
    idle();

    host.click(frameWindow(), 135, 85);
    ASSERT_TRUE(idleUntil([&] { return splash->getValue() == 1.0f; }));
    EXPECT_EQ(frame->getModalView(), static_cast<CView*>(splash->getSplashView()));
    idle();
    EXPECT_EQ(capture().at(30, 30), (Rgb{0, 255, 255}));
    settle();

    // The knob's strip left of the picture: its clicks and drags go nowhere.
    clickWith(controlKey, 15, 50);
    settle();
    host.moveTo(frameWindow(), 15, 50);
    host.press(1);
    host.moveTo(frameWindow(), 140, 50);
    idle(3);
    host.release(1);
    host.moveTo(frameWindow(), 40, 50);
    host.wheel(1);
    host.click(frameWindow(), 150, 95); // outside the picture: nobody's
    idle(10);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.8f) << "nothing reaches the knob under the picture";
    EXPECT_EQ(splash->getValue(), 1.0f);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].tag, 9);
    settle();

    host.click(frameWindow(), 100, 40);
    ASSERT_TRUE(idleUntil([&] { return splash->getValue() == 0.0f; })) << "a click closes it";
    EXPECT_EQ(frame->getModalView(), nullptr);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].value, 0.0f);
    idle();
    EXPECT_EQ(capture().at(30, 30), darkRed) << "the window under it again";

    settle();
    clickWith(controlKey, 15, 50);
    EXPECT_TRUE(waitForValue(knob, 0.3f)) << "the window works again";
}

// ---------------------------------------------------------------- sliders

TEST_F(ControlFixture, SliderDragMovesTheValueForEveryAnchoring)
{
    CBitmap* wide = solidPicture(10, 20, kWhiteCColor);
    CBitmap* tall = solidPicture(20, 10, kWhiteCColor);
    const struct
    {
        const char* what;
        bool vertical;
        int32_t style;
        Point grab;
        Point to;
    } cases[] = {
        {"left-anchored", false, kLeft, {25, 50}, {70, 50}},
        {"right-anchored", false, kRight, {115, 50}, {70, 50}},
        {"bottom-anchored", true, kBottom, {140, 90}, {140, 50}},
        {"top-anchored", true, kTop, {140, 10}, {140, 50}},
    };
    for (const auto& c : cases)
    {
        // Horizontal: 100 wide at x 20, handle travels 20..110; vertical: 90 high at y 5,
        // handle travels 5..85. Both start at 0 and are dragged to the middle.
        CSlider* slider =
            c.vertical
                ? static_cast<CSlider*>(new CVerticalSlider(CRect(130, 5, 150, 95), &log, 5, 5, 85,
                                                            tall, nullptr, CPoint(), c.style))
                : new CHorizontalSlider(CRect(20, 40, 120, 60), &log, 5, 20, 110, wide, nullptr,
                                        CPoint(), c.style);
        slider->setValue(0.0f);
        frame->addView(slider);
        idle(2);
        EXPECT_EQ(capture().at(c.grab.x, c.grab.y), white) << c.what << ": handle at the minimum";
        editor.edits.clear();
        drag({c.grab, c.to});
        EXPECT_NEAR(slider->getValue(), 0.5f, 1e-4f) << c.what;
        EXPECT_EQ(editor.edits.size(), 2u) << c.what;
        idle();
        const Image image = capture();
        EXPECT_EQ(image.at(c.to.x, c.to.y), white) << c.what << ": handle drawn at the middle";
        EXPECT_NE(image.at(c.grab.x, c.grab.y), white) << c.what;
        frame->removeView(slider);
        settle();
    }
    wide->forget();
    tall->forget();
}

TEST_F(ControlFixture, ClickBesideTheSliderHandleBringsItThereAndShiftIsFine)
{
    auto* slider =
        new CHorizontalSlider(CRect(20, 40, 120, 60), &log, 5, 20, 110, nullptr, nullptr);
    CBitmap* handle = solidPicture(10, 20, kWhiteCColor);
    slider->setHandle(handle);
    handle->forget();
    frame->addView(slider);
    idle();
    // The handle's middle comes under x 95: its left edge at 90, 70 of 90 pixels of travel.
    drag({{95, 50}});
    EXPECT_NEAR(slider->getValue(), 70.0f / 90.0f, 1e-4f);
    settle();
    drag({{95, 50}, {5, 50}}, shiftKey);
    EXPECT_NEAR(slider->getValue(), 61.0f / 90.0f, 1e-4f) << "90 pixels with Shift: 9";
}

// ---------------------------------------------------------------- buttons

TEST_F(ControlFixture, OnOffButtonTogglesAndShowsItsState)
{
    CBitmap* states = stripPicture(40, 20, {kRedCColor, kGreenCColor});
    auto* button = new COnOffButton(CRect(20, 30, 60, 50), &log, 6, states);
    states->forget();
    frame->addView(button);
    idle();
    EXPECT_EQ(capture().at(40, 40), (Rgb{255, 0, 0}));
    for (const float expected : {1.0f, 0.0f})
    {
        host.click(frameWindow(), 40, 40);
        EXPECT_TRUE(waitForValue(button, expected));
        idle();
        const Rgb off{255, 0, 0};
        EXPECT_EQ(capture().at(40, 40), expected == 1.0f ? green : off);
        settle();
    }
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].value, 1.0f);
    EXPECT_EQ(log.entries[1].value, 0.0f);
    EXPECT_EQ(editor.edits.size(), 4u);
}

TEST_F(ControlFixture, KickButtonIsPressedWhileHeldAndReturns)
{
    CBitmap* states = stripPicture(40, 20, {kGreyCColor, kWhiteCColor});
    auto* button = new CKickButton(CRect(80, 30, 120, 50), &log, 8, states);
    states->forget();
    frame->addView(button);
    idle();
    host.moveTo(frameWindow(), 100, 40);
    host.press(1);
    EXPECT_TRUE(waitForValue(button, 1.0f));
    idle();
    EXPECT_EQ(capture().at(100, 40), white) << "drawn pressed";
    host.release(1);
    EXPECT_TRUE(waitForValue(button, 0.0f)) << "back when released";
    idle();
    EXPECT_EQ(capture().at(100, 40), (Rgb{127, 127, 127}));
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].value, 1.0f);
    EXPECT_EQ(log.entries[1].value, 0.0f);
    EXPECT_EQ(editor.edits, (std::vector<std::pair<int, int32_t>>{{43, 8}, {44, 8}}));
}

// ---------------------------------------------------------------- VU meter

TEST_F(ControlFixture, VuMeterLightsThePartProportionalToTheValue)
{
    CBitmap* litTall = solidPicture(10, 80, kGreenCColor);
    CBitmap* unlitTall = solidPicture(10, 80, kGreyCColor);
    CBitmap* litWide = solidPicture(80, 10, kGreenCColor);
    CBitmap* unlitWide = solidPicture(80, 10, kGreyCColor);
    // One LED per pixel upwards; eight LEDs of ten pixels to the right.
    auto* vertical = new CVuMeter(CRect(20, 10, 30, 90), litTall, unlitTall, 80, kVertical);
    auto* horizontal = new CVuMeter(CRect(40, 10, 120, 20), litWide, unlitWide, 8, kHorizontal);
    for (CBitmap* picture : {litTall, unlitTall, litWide, unlitWide})
        picture->forget();
    frame->addView(vertical);
    frame->addView(horizontal);

    const Rgb grey{127, 127, 127};
    vertical->setValue(0.25f);
    horizontal->setValue(0.26f); // rounds to two LEDs
    idle();
    Image image = capture();
    EXPECT_EQ(image.at(25, 89), green);
    EXPECT_EQ(image.at(25, 70), green) << "the bottom 20 pixels are lit";
    EXPECT_EQ(image.at(25, 69), grey);
    EXPECT_EQ(image.at(59, 15), green);
    EXPECT_EQ(image.at(60, 15), grey) << "whole LEDs only";

    horizontal->setValue(1.0f);
    idle();
    EXPECT_EQ(capture().at(119, 15), green);

    vertical->setDecreaseStepValue(0.05f);
    vertical->setValue(0.0f);
    idle(1);
    EXPECT_GT(vertical->getLitLeds(), 0) << "a falling level sinks, it does not drop";
    ASSERT_TRUE(idleUntil([&] { return vertical->getLitLeds() == 0; }));
    idle();
    EXPECT_EQ(capture().at(25, 89), grey);
}

// ---------------------------------------------------------------- value display

namespace
{

int countWhitePixels(const Image& image, const CRect& area)
{
    int count = 0;
    for (int y = area.top + 1; y < area.bottom - 1; ++y)
    {
        for (int x = area.left + 1; x < area.right - 1; ++x)
        {
            const Rgb pixel = image.at(x, y);
            if (pixel.red > 200 && pixel.green > 200 && pixel.blue > 200)
                ++count;
        }
    }
    return count;
}

struct Conversion
{
    float value = 0.0f;
    void* data = nullptr;
};
Conversion lastConversion;

} // namespace

TEST_F(ControlFixture, ParamDisplayShowsTheConvertedTextInItsStyle)
{
    const CRect area(10, 30, 110, 50);
    auto* display = new CParamDisplay(area);
    display->setFrameColor(kGreenCColor);
    display->setStringConvert(
        [](float value, char* text, void* data)
        {
            lastConversion = {value, data};
            std::snprintf(text, kDisplayTextSize, "%.2f dB", static_cast<double>(value));
        },
        display);
    display->setValue(-3.5f);
    frame->addView(display);
    idle();
    EXPECT_FLOAT_EQ(lastConversion.value, -3.5f);
    EXPECT_EQ(lastConversion.data, display);

    const struct
    {
        int32_t style;
        const char* what;
        Rgb border;
        bool text;
    } cases[] = {
        {0, "plain", green, true},
        {kNoFrame, "no frame", black, true},
        {kNoTextStyle, "no text", green, false},
        {k3DIn, "sunken: dark top edge", {0, 127, 0}, true},
        {k3DOut, "raised: bright top edge", green, true},
        {kNoDrawStyle, "not drawn", darkRed, false},
        {0x8000, "a caller's own flag changes nothing", green, true},
    };
    for (const auto& c : cases)
    {
        display->setStyle(c.style);
        idle();
        const Image image = capture();
        EXPECT_EQ(image.at(50, 30), c.border) << c.what;
        EXPECT_EQ(countWhitePixels(image, area) > 0, c.text) << c.what;
    }

    display->setStyle(kNoFrame);
    display->setFontColor(kBlackCColor);
    display->setBackColor(kWhiteCColor);
    idle();
    const Image inverted = capture();
    EXPECT_EQ(inverted.at(12, 32), white) << "back colour";
    EXPECT_LT(countWhitePixels(inverted, area), (area.width() - 2) * (area.height() - 2))
        << "the text in its colour";
}
