// The kit's controls without a window: their laws driven through the event methods as the
// frame calls them, and their pictures drawn into memory by the frame's drawing pass.

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CHorizontalSlider.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/CParamDisplay.h"
#include "platform/gui/CVerticalSlider.h"
#include "platform/gui/CVuMeter.h"
#include "tests/platform/gui/Offscreen.h"
#include "tests/platform/gui/TestPictures.h"
#include "tests/platform/gui/TestResources.h"
#include "tests/platform/gui/TestViews.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace VSTGUI;
using namespace guitest;

namespace
{

using Edits = std::vector<std::pair<int, int32_t>>;

constexpr Rgb green{0, 255, 0};
constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb grey{127, 127, 127};

} // namespace

TEST(AnimKnob, ShowsTheFilmStripPictureOfItsValue)
{
    BackgroundWindow window;
    CBitmap* strip = stripPicture(30, 30, {kRedCColor, kGreenCColor, kBlueCColor});
    auto* knob = new CAnimKnob(CRect(10, 20, 40, 50), nullptr, 1, strip);
    // The knob holds its own reference to the strip, so the test gives up the one it got from
    // stripPicture.
    strip->forget();
    window.add(knob);
    EXPECT_EQ(knob->getNumSubPixmaps(), 3);
    // Three pictures stand for 0, 0.5 and 1. The value 0.2 lies nearer to 0 and still shows the
    // first one; inverse runs the strip backwards, so 1 shows red and 0 shows blue.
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
        EXPECT_EQ(window.draw().at(25, 35), c.shown) << c.value << (c.inverse ? " inverse" : "");
    }
}

TEST(Slider, DragMovesTheValueForEveryAnchoringAndTheHandleFollows)
{
    CBitmap* wide = solidPicture(10, 20, kWhiteCColor);
    CBitmap* tall = solidPicture(20, 10, kWhiteCColor);
    // Each grab point is the middle of the handle at value 0. Right-anchored, the 10 pixel handle
    // then covers 110 to 120, hence 115. Moving to 70 is 45 of the 90 pixels of travel, and the
    // vertical cases move 40 of 80, so both end at 0.5.
    const struct
    {
        const char* what;
        bool vertical;
        int32_t style;
        CPoint grab;
        CPoint to;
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
        BackgroundWindow window;
        ValueLog log;
        // The cast to the base gives the conditional operator a common type; pointers to two
        // sibling classes do not convert to each other.
        CSlider* slider =
            c.vertical
                ? static_cast<CSlider*>(new CVerticalSlider(CRect(130, 5, 150, 95), &log, 5, 5, 85,
                                                            tall, nullptr, CPoint(), c.style))
                : new CHorizontalSlider(CRect(20, 40, 120, 60), &log, 5, 20, 110, wide, nullptr,
                                        CPoint(), c.style);
        slider->setValue(0.0f);
        window.add(slider);
        // White at the grab point shows that the style put the minimum at the expected end, and
        // that the drag below starts on the handle and not beside it.
        EXPECT_EQ(window.draw().at(c.grab.x, c.grab.y), white) << c.what << ": at the minimum";
        drag(*slider, {c.grab, c.to});
        EXPECT_NEAR(slider->getValue(), 0.5f, 1e-4f) << c.what;
        // Calling back() on an empty vector is undefined, so an empty log has to end the test
        // here.
        ASSERT_FALSE(log.entries.empty()) << c.what;
        EXPECT_NEAR(log.entries.back().value, 0.5f, 1e-4f) << c.what;
        // A gesture is logged as 43 and then 44, each with the control's tag. However many values
        // the drag reports, there must be one such pair.
        EXPECT_EQ(log.edits, (Edits{{43, 5}, {44, 5}})) << c.what << ": one gesture";
        const Image image = window.draw();
        EXPECT_EQ(image.at(c.to.x, c.to.y), white) << c.what << ": handle drawn at the middle";
        EXPECT_NE(image.at(c.grab.x, c.grab.y), white) << c.what;
    }
    wide->forget();
    tall->forget();
}

TEST(Slider, AClickBesideTheHandleBringsItThereAndShiftIsFine)
{
    ValueLog log;
    CHorizontalSlider slider(CRect(20, 40, 120, 60), &log, 5, 20, 110, nullptr, nullptr);
    CBitmap* handle = solidPicture(10, 20, kWhiteCColor);
    // The handle's size matters even though nothing is drawn: its width of 10 gives the half width
    // of 5 by which a click is centred.
    slider.setHandle(handle);
    handle->forget();
    // The handle's middle comes under x 95: its left edge at 90, 70 of 90 pixels of travel.
    drag(slider, {{95, 50}});
    EXPECT_NEAR(slider.getValue(), 70.0f / 90.0f, 1e-4f);
    // The press lands on the handle, which covers 90 to 100 after the first click, so the value
    // does not jump; only the move counts, 70 - 9 = 61.
    drag(slider, {{95, 50}, {5, 50}}, kShift);
    EXPECT_NEAR(slider.getValue(), 61.0f / 90.0f, 1e-4f) << "90 pixels with Shift: 9";
    EXPECT_EQ(log.edits.size(), 4u) << "a gesture per press";
}

TEST(OnOffButton, TogglesAtEachPressAndShowsItsState)
{
    BackgroundWindow window;
    ValueLog log;
    CBitmap* states = stripPicture(40, 20, {kRedCColor, kGreenCColor});
    auto* button = new COnOffButton(CRect(20, 30, 60, 50), &log, 6, states);
    states->forget();
    window.add(button);
    const Rgb off{255, 0, 0};
    EXPECT_EQ(window.draw().at(40, 40), off);
    for (const float expected : {1.0f, 0.0f})
    {
        click(*button, {40, 40}, kLButton);
        EXPECT_EQ(button->getValue(), expected);
        EXPECT_EQ(window.draw().at(40, 40), expected == 1.0f ? green : off);
    }
    click(*button, {40, 40}, kRButton);
    EXPECT_EQ(button->getValue(), 0.0f) << "the right button does not toggle";
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].value, 1.0f);
    EXPECT_EQ(log.entries[1].value, 0.0f);
    EXPECT_EQ(log.edits, (Edits{{43, 6}, {44, 6}, {43, 6}, {44, 6}}));
}

TEST(KickButton, IsPressedWhileHeldOverItAndReturns)
{
    BackgroundWindow window;
    ValueLog log;
    CBitmap* states = stripPicture(40, 20, {kGreyCColor, kWhiteCColor});
    auto* button = new CKickButton(CRect(80, 30, 120, 50), &log, 8, states);
    states->forget();
    window.add(button);
    // The events are sent one by one instead of through click, so that the state between press and
    // release can be checked.
    CPoint where(100, 40);
    ASSERT_EQ(button->onMouseDown(where, kLButton), kMouseEventHandled);
    EXPECT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(window.draw().at(100, 40), white) << "drawn pressed";
    CPoint off(130, 40);
    button->onMouseMoved(off, kLButton);
    EXPECT_EQ(button->getValue(), 0.0f) << "sliding off lets it go";
    button->onMouseMoved(where, kLButton);
    EXPECT_EQ(button->getValue(), 1.0f) << "and sliding back presses it again";
    button->onMouseUp(where, kLButton);
    EXPECT_EQ(button->getValue(), 0.0f) << "back when released";
    EXPECT_EQ(window.draw().at(100, 40), grey);
    // The four changes are 1, 0, 1, 0: press, slide off, slide back, release.
    ASSERT_EQ(log.entries.size(), 4u);
    EXPECT_EQ(log.entries.back().value, 0.0f);
    // Sliding off and back stays inside the gesture that the press began, so four values still
    // make one pair.
    EXPECT_EQ(log.edits, (Edits{{43, 8}, {44, 8}}));
}

TEST(VuMeter, LightsThePartProportionalToTheValueAndSinksWhenItFalls)
{
    BackgroundWindow window;
    CBitmap* litTall = solidPicture(10, 80, kGreenCColor);
    CBitmap* unlitTall = solidPicture(10, 80, kGreyCColor);
    CBitmap* litWide = solidPicture(80, 10, kGreenCColor);
    CBitmap* unlitWide = solidPicture(80, 10, kGreyCColor);
    // One LED per pixel upwards; eight LEDs of ten pixels to the right.
    auto* vertical = new CVuMeter(CRect(20, 10, 30, 90), litTall, unlitTall, 80, kVertical);
    auto* horizontal = new CVuMeter(CRect(40, 10, 120, 20), litWide, unlitWide, 8, kHorizontal);
    for (CBitmap* picture : {litTall, unlitTall, litWide, unlitWide})
        picture->forget();
    window.add(vertical);
    window.add(horizontal);

    // 0.25 of 80 LEDs is 20, so the rows 70 to 89 are lit; the bottom edge, 90, is already outside
    // the meter.
    vertical->setValue(0.25f);
    horizontal->setValue(0.26f); // rounds to two LEDs
    Image image = window.draw();
    EXPECT_EQ(image.at(25, 89), green);
    EXPECT_EQ(image.at(25, 70), green) << "the bottom 20 pixels are lit";
    EXPECT_EQ(image.at(25, 69), grey);
    EXPECT_EQ(image.at(59, 15), green);
    EXPECT_EQ(image.at(60, 15), grey) << "whole LEDs only";

    horizontal->setValue(1.0f);
    EXPECT_EQ(window.draw().at(119, 15), green);

    vertical->setDecreaseStepValue(0.05f);
    vertical->setValue(0.0f);
    window.draw();
    EXPECT_GT(vertical->getLitLeds(), 0) << "a falling level sinks, it does not drop";
    EXPECT_TRUE(vertical->isDirty()) << "it asks to be drawn again while it falls";
    // The fall runs on the clock; each frame idle draws it again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The loop ends when the meter comes to rest; the two seconds only keep a meter that never
    // rests from hanging the test, and the check after the loop tells the two apart.
    while (vertical->isDirty() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        image = window.draw();
    }
    EXPECT_FALSE(vertical->isDirty()) << "at rest it asks for nothing more";
    EXPECT_EQ(vertical->getLitLeds(), 0);
    EXPECT_EQ(image.at(25, 89), grey);
}

namespace
{

// Counts text pixels. Near white is enough, since the edges of glyphs may be blended with the
// background, and a rim of one pixel is left out so that the frame is not counted. For 10..110 by
// 30..50, 98 by 18 pixels are looked at.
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
// The converter below captures nothing, so it leaves its arguments here for the test to read.
Conversion lastConversion;

} // namespace

TEST(ParamDisplay, ShowsTheConvertedTextInItsStyle)
{
    BackgroundWindow window;
    const CRect area(10, 30, 110, 50);
    auto* display = new CParamDisplay(area);
    display->setFrameColor(kGreenCColor);
    // The display itself is given as data, a pointer the test can recognise when it comes back
    // through the converter.
    display->setStringConvert(
        [](float value, char* text, void* data)
        {
            lastConversion = {value, data};
            std::snprintf(text, kDisplayTextSize, "%.2f dB", static_cast<double>(value));
        },
        display);
    display->setValue(-3.5f);
    window.add(display);
    window.draw();
    EXPECT_FLOAT_EQ(lastConversion.value, -3.5f);
    EXPECT_EQ(lastConversion.data, display);

    // The sunken style's top edge is the frame colour at half strength, 255 to 127. Undrawn, the
    // display lets the window's dark red through; without a frame, its black back colour reaches
    // the edge.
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
        const Image image = window.draw();
        EXPECT_EQ(image.at(50, 30), c.border) << c.what;
        EXPECT_EQ(countWhitePixels(image, area) > 0, c.text) << c.what;
    }

    display->setStyle(kNoFrame);
    display->setFontColor(kBlackCColor);
    display->setBackColor(kWhiteCColor);
    const Image inverted = window.draw();
    EXPECT_EQ(inverted.at(12, 32), white) << "back colour";
    // With a white back the count changes its meaning: all 98 by 18 = 1764 inner pixels would be
    // white if no text were drawn, so a smaller count proves that there is text.
    EXPECT_LT(countWhitePixels(inverted, area), (area.width() - 2) * (area.height() - 2))
        << "the text in its colour";
}
