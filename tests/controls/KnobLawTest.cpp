// The knobs' laws without a window, one table over the knob types: drags, Control-click,
// wheel and arrow keys through the event methods as the frame calls them, and the handle and
// film strip drawn into memory. Without a frame the knob mode is circular, and Alt makes a
// drag linear; the knob mode from the editor is tested in X (KnobInputTest.cpp).

#include "controls/CAnimLogKnob.h"
#include "platform/gui/CButtonState.h"
#include "tests/controls/KnobKinds.h"
#include "tests/platform/gui/Offscreen.h"
#include "tests/platform/gui/TestPictures.h"
#include "tests/platform/gui/TestResources.h"
#include "tests/platform/gui/TestViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace VSTGUI;
using namespace controlstest;
using guitest::Rgb;

namespace
{

using Edits = std::vector<std::pair<int, int32_t>>;

constexpr Rgb green{0, 255, 0};

} // namespace

// Runs each test once per knob type. Expectations are written as positions along the travel and
// converted with the type's own law, so one table of numbers serves the linear and the logarithmic
// knobs alike.
class KnobLaw : public ::testing::TestWithParam<KnobKind>
{
protected:
    void SetUp() override
    {
        knob = makeKnob(GetParam(), &log);
        window.add(knob);
    }

    float valueAt(float at) const { return controlstest::valueAt(*knob, at); }
    float position() const { return positionOf(*knob); }
    // Clears the log after setting the value, so the counts that follow cover just the gesture
    // under test.
    void placeAt(float at)
    {
        knob->setValue(valueAt(at));
        log.clear();
    }

    // Presses at from with the buttons, and checks the position after each move of the path.
    struct Step
    {
        CPoint to;
        float expected;
        const char* what;
    };
    // Plays one whole drag. Positions are checked after each move and not just at the end, because
    // a circular drag depends on the path: the same point can give different positions.
    void turn(CPoint from, CButtonState buttons, const std::vector<Step>& steps)
    {
        CPoint where = from;
        ASSERT_EQ(knob->onMouseDown(where, kLButton | buttons), kMouseEventHandled);
        for (const Step& step : steps)
        {
            where = step.to;
            knob->onMouseMoved(where, kLButton | buttons);
            EXPECT_NEAR(position(), step.expected, 1e-3f) << step.what;
        }
        knob->onMouseUp(where, kLButton | buttons);
        // However many moves the path has, the listener must see exactly one pair of edits, both
        // with the knob's tag 3.
        EXPECT_EQ(log.edits, (Edits{{43, 3}, {44, 3}})) << "one gesture";
    }

    // The pixel 12 pixels out from the centre (40, 50) at the handle angle of a position.
    static std::pair<int, int> handlePixel(float at)
    {
        // The travel covers 270 degrees, from 225 at position 0 through 90 in the middle to -45 at
        // position 1. The sine is subtracted because y grows downwards. Position 0.5 gives the
        // pixel (40, 38), straight above the centre, and position 0 gives (31, 58), below and to
        // the left.
        const double angle = (225.0 - 270.0 * at) * std::acos(-1.0) / 180.0;
        return {static_cast<int>(std::floor(40.0 + 12.0 * std::cos(angle))),
                static_cast<int>(std::floor(50.0 - 12.0 * std::sin(angle)))};
    }

    guitest::ValueLog log;
    guitest::BackgroundWindow window;
    CKnob* knob = nullptr;
};

INSTANTIATE_TEST_SUITE_P(KnobTypes, KnobLaw, ::testing::ValuesIn(knobKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(KnobLaw, LinearDragMovesThePositionEvenlyOver200PixelsAndShiftATenthAsFar)
{
    // With a zoom factor of 10, Shift stretches the 200 pixels of the travel to 2000.
    knob->setZoomFactor(10.0f);
    struct Case
    {
        const char* what;
        float start;
        std::initializer_list<CPoint> path;
        CButtonState modifier;
        float expected;
    };
    // Pixels to the right and upwards add up, and 200 of them make the whole travel. The first
    // path goes 140 right and 60 up, which is 200; 60 up alone gives 60/200 = 0.3, so 0.25 becomes
    // 0.55. In the last case the knob stops at 1.0 and the overshoot is not remembered: going back
    // 20 pixels takes off 0.1 at once and leaves 0.9.
    const Case cases[] = {
        {"200 pixels right and up: the whole travel", 0.0f, {{10, 79}, {150, 19}}, 0, 1.0f},
        {"100 pixels right: half", 0.25f, {{20, 50}, {120, 50}}, 0, 0.75f},
        {"60 pixels up", 0.25f, {{40, 75}, {40, 15}}, 0, 0.55f},
        {"100 pixels down and left: half back", 0.75f, {{60, 30}, {10, 80}}, 0, 0.25f},
        {"Shift: 2000 pixels for the travel", 0.25f, {{20, 50}, {120, 50}}, kShift, 0.3f},
        {"pushed past the end, back at once", 0.9f, {{20, 50}, {120, 50}, {100, 50}}, 0, 0.9f},
    };
    for (const Case& c : cases)
    {
        placeAt(c.start);
        guitest::drag(*knob, c.path, kAlt | c.modifier);
        EXPECT_NEAR(position(), c.expected, 1e-4f) << c.what;
        ASSERT_FALSE(log.entries.empty()) << c.what;
        EXPECT_NEAR(log.entries.back().value, valueAt(c.expected), 1e-4f)
            << c.what << ": the listener reads the value at the position";
        EXPECT_EQ(log.edits, (Edits{{43, 3}, {44, 3}})) << c.what << ": one gesture";
    }
}

TEST_P(KnobLaw, CircularDragFollowsThePointerButNotAcrossTheGap)
{
    // Starting at 0.1 keeps the first target, 1/6, within half the travel, where the knob types
    // behave alike.
    placeAt(0.1f);
    // Nine o'clock is 45 degrees into the 270 of the travel, hence 1/6; twelve o'clock is 135 and
    // three o'clock 225, hence 1/2 and 5/6. The point (22, 68) lies at the angle of position 0,
    // but the drag comes from 5/6, so the knob is held at 1.0 until the pointer returns to the
    // side it left.
    turn({15, 50}, 0,
         {
             {{14, 50}, 1.0f / 6.0f, "the first move goes to the pointer at nine o'clock"},
             {{40, 25}, 0.5f, "twelve o'clock"},
             {{65, 50}, 5.0f / 6.0f, "three o'clock: more than half the travel in one drag"},
             {{22, 68}, 1.0f, "across the gap to the start: stays at the end it came from"},
             {{15, 50}, 1.0f, "still pinned on the start's side"},
             {{65, 50}, 5.0f / 6.0f, "back on the end's side"},
         });
}

TEST_P(KnobLaw, TheFirstCircularMoveFarFromThePositionFollowsTheKnobTypesRule)
{
    // From 0.9 to nine o'clock at 1/6 is about 0.73 of the travel, more than half, so here the
    // types part: the kit's knob ends at 1.0, the logarithmic ones at 1/6.
    placeAt(0.9f);
    turn({15, 50}, 0, {{{14, 50}, GetParam().afterFarFirstMove, "first move at nine o'clock"}});
}

TEST_P(KnobLaw, ControlClickReturnsToTheDefaultPositionWithoutAGesture)
{
    // The default is stored as a value, not a position, so it has to pass through the law first.
    knob->setDefaultValue(valueAt(0.3f));
    placeAt(0.8f);
    CPoint where(40, 50);
    EXPECT_EQ(knob->onMouseDown(where, kLButton | kControl),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents)
        << "no moves and no release follow";
    EXPECT_NEAR(position(), 0.3f, 1e-4f);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_NEAR(log.entries[0].value, valueAt(0.3f), 1e-4f);
    EXPECT_TRUE(log.edits.empty());

    window.draw(); // as the frame's next idle does
    knob->onMouseDown(where, kLButton | kControl);
    EXPECT_EQ(log.entries.size(), 1u) << "already at the default: nobody is told";
    EXPECT_EQ(knob->onMouseDown(where, kRButton), kMouseEventNotHandled);
    EXPECT_TRUE(log.edits.empty()) << "a right click starts no gesture";
}

TEST_P(KnobLaw, WheelAndArrowKeysStepThePositionByTheIncrement)
{
    // The arrow keys take their step from this increment too, and Shift cuts it to 0.005 for both
    // kinds of input.
    knob->setWheelInc(0.05f);
    placeAt(0.5f);
    const CPoint where(40, 50);
    // The frame hands each wheel notch over as a step of its own.
    knob->onWheel(where, 1.0f, 0);
    knob->onWheel(where, 1.0f, 0);
    EXPECT_NEAR(position(), 0.6f, 1e-4f);
    knob->onWheel(where, -1.0f, 0);
    EXPECT_NEAR(position(), 0.55f, 1e-4f);
    EXPECT_TRUE(knob->onWheel(where, 1.0f, kShift));
    EXPECT_NEAR(position(), 0.555f, 1e-4f) << "Shift: a tenth";

    const auto key = [this](VirtualKey virt, uint8_t modifier = 0)
    {
        CKeyCode code{0, virt, modifier};
        return knob->onKeyDown(code);
    };
    EXPECT_TRUE(key(VirtualKey::up));
    EXPECT_NEAR(position(), 0.605f, 1e-4f);
    EXPECT_TRUE(key(VirtualKey::left));
    EXPECT_NEAR(position(), 0.555f, 1e-4f);
    EXPECT_TRUE(key(VirtualKey::up, kKeyShift));
    EXPECT_NEAR(position(), 0.56f, 1e-4f);
    EXPECT_FALSE(key(VirtualKey::f1)) << "keys it does not use go back to the host";

    // Four wheel calls and three used keys make seven notifications; the refused key adds none.
    // With two edits for each step that gives the 14 below.
    ASSERT_EQ(log.entries.size(), 7u) << "one notch, one step";
    EXPECT_NEAR(log.entries.back().value, valueAt(0.56f), 1e-4f);
    EXPECT_EQ(log.edits.size(), 14u) << "every step is a gesture of its own";

    // At the upper end a step up cannot move the position, and then neither a notification nor an
    // edit may come out.
    placeAt(1.0f);
    knob->onWheel(where, 1.0f, 0);
    key(VirtualKey::right);
    EXPECT_NEAR(position(), 1.0f, 1e-6f);
    EXPECT_TRUE(log.entries.empty()) << "a step against the end changes nothing";
    EXPECT_TRUE(log.edits.empty());
}

TEST_P(KnobLaw, TheHandleIsDrawnAtTheAngleOfThePosition)
{
    for (const float at : {0.0f, 0.5f, 1.0f})
    {
        placeAt(at);
        const guitest::Image image = window.draw();
        // Looks at all three handle places for every position: the handle must appear at its own
        // and leave the background colour at the other two, so a leftover or doubled handle fails
        // as well.
        for (const float other : {0.0f, 0.5f, 1.0f})
        {
            const auto [x, y] = handlePixel(other);
            if (other == at)
                EXPECT_EQ(image.at(x, y), green) << "handle of " << at << " at " << x << "," << y;
            else
                EXPECT_EQ(image.at(x, y), guitest::darkRed)
                    << "no handle of " << other << " at position " << at;
        }
    }
}

TEST(AnimLogKnob, ShowsThePictureOfTheTruncatedPosition)
{
    guitest::BackgroundWindow window;
    CBitmap* strip = guitest::stripPicture(20, 20, {kRedCColor, kGreenCColor, kBlueCColor});
    auto* knob =
        new CAnimLogKnob(CRect(100, 20, 120, 40), nullptr, 1, 3, 20, strip, CPoint(), 10.0f);
    strip->forget();
    window.add(knob);
    // With three pictures the index is the position times 2, cut to a whole number: 0.49 gives
    // 0.98 and so picture 0, 0.5 gives picture 1, and the last picture appears only at exactly
    // 1.0. Inverse reverses the order, so position 1.0 shows the red first picture.
    const struct
    {
        float position;
        bool inverse;
        Rgb shown;
    } cases[] = {
        {0.0f, false, {255, 0, 0}},  {0.49f, false, {255, 0, 0}}, {0.5f, false, {0, 255, 0}},
        {0.99f, false, {0, 255, 0}}, {1.0f, false, {0, 0, 255}},  {1.0f, true, {255, 0, 0}},
        {0.0f, true, {0, 0, 255}},
    };
    for (const auto& c : cases)
    {
        knob->setInverseBitmap(c.inverse);
        knob->setValue(knob->toValue(c.position));
        EXPECT_EQ(window.draw().at(110, 30), c.shown)
            << c.position << (c.inverse ? " inverse" : "");
    }
}
