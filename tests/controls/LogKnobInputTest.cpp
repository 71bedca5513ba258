// The logarithmic knobs in a real X server: drags, Control-click and wheel act on the
// position, evenly along the travel; the film strip shows the picture of the position.

#include "controls/CAnimLogKnob.h"
#include "controls/CLogKnob.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/platform/gui/TestPictures.h"

#include <cmath>

using namespace VSTGUI;
using namespace controlstest;

namespace
{

using Edits = std::vector<std::pair<int, int32_t>>;

} // namespace

// Drives a knob of law factor 2 with real pointer and key events. Events arrive some time after
// they are sent, so the tests wait for a position instead of reading it straight away.
class LogKnobInput : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        knob = new CLogKnob(CRect(10, 20, 70, 80), &log, 3, nullptr, nullptr, CPoint(), 2.0f);
        frame->addView(knob);
        idle(2);
    }

    // Places the knob at a position of its travel.
    void placeAt(float position)
    {
        // The knob stores the value of the law, so a position has to be converted on the way in,
        // and back again in position().
        knob->setValue(knob->toValue(position));
        idle(2);
    }
    float position() const { return knob->toPosition(knob->getValue()); }
    bool waitForPosition(float expected)
    {
        return waitFor([&] { return std::fabs(position() - expected) < 1e-3f; });
    }

    CLogKnob* knob = nullptr;
};

TEST_F(LogKnobInput, LinearDragMovesThePositionEvenly)
{
    // Makes the Shift case below ten times finer: 100 pixels are then 100/2000 = 0.05 of the
    // travel, from 0.25 to 0.3.
    knob->setZoomFactor(10.0f);
    struct Case
    {
        const char* what;
        float start;
        std::vector<Point> path;
        uint32_t modifier;
        float expected;
    };
    const Case cases[] = {
        {"200 pixels right and up: the whole travel", 0.0f, {{10, 79}, {150, 19}}, 0, 1.0f},
        {"100 pixels down and left: half", 0.75f, {{60, 30}, {10, 80}}, 0, 0.25f},
        {"Shift: 2000 pixels for the travel", 0.25f, {{20, 50}, {120, 50}}, shiftKey, 0.3f},
        {"pushed past the end, back at once", 0.9f, {{20, 50}, {120, 50}, {100, 50}}, 0, 0.9f},
    };
    for (const Case& c : cases)
    {
        placeAt(c.start);
        // Placing the knob does not empty the logs here, so both are cleared before the drag;
        // otherwise edits of the case before would be counted too.
        log.entries.clear();
        editor.edits.clear();
        drag(c.path, c.modifier);
        EXPECT_NEAR(position(), c.expected, 1e-4f) << c.what;
        ASSERT_FALSE(log.entries.empty()) << c.what;
        EXPECT_NEAR(log.entries.back().value, knob->toValue(c.expected), 1e-4f)
            << c.what << ": the listener reads the value of the law";
        EXPECT_EQ(editor.edits, (Edits{{43, 3}, {44, 3}})) << c.what << ": one gesture";
        settle();
    }
}

TEST_F(LogKnobInput, CircularDragFollowsThePointerButNotAcrossTheGap)
{
    placeAt(0.1f);
    host.moveTo(frameWindow(), 15, 50);
    // The editor's knob mode is linear in this fixture, so Alt is what makes the drag circular. It
    // goes down before the press so that the drag has it from its start.
    host.keyDown(altKey);
    host.press(1);
    const struct
    {
        Point to;
        float expected;
        const char* what;
    } steps[] = {
        {{14, 50}, 1.0f / 6.0f, "the first move jumps to the pointer at nine o'clock"},
        {{40, 25}, 0.5f, "twelve o'clock"},
        {{65, 50}, 5.0f / 6.0f, "three o'clock: more than half the travel in one drag"},
        {{22, 68}, 1.0f, "across the gap to the start: stays at the end it came from"},
        {{15, 50}, 1.0f, "still pinned on the start's side"},
        {{65, 50}, 5.0f / 6.0f, "back on the end's side"},
    };
    for (const auto& step : steps)
    {
        host.moveTo(frameWindow(), step.to.x, step.to.y);
        // Each position is awaited before the pointer moves on. Whether the knob is held at an end
        // depends on the points passed on the way, so a skipped one could change the results after
        // it.
        EXPECT_TRUE(waitForPosition(step.expected)) << step.what << ": " << position();
    }
    host.release(1);
    host.keyUp(altKey);
    ASSERT_TRUE(waitFor([&] { return editor.edits.size() == 2; }));
}

TEST_F(LogKnobInput, ControlClickReturnsToTheDefaultPositionWithoutAGesture)
{
    // With factor 2 the value is 2 to the power of the position, minus 1. The square root of 2
    // minus 1 is 0.41421, so this default stands at position 0.5.
    knob->setDefaultValue(0.41421f);
    placeAt(0.9f);
    clickWith(controlKey, 40, 50);
    EXPECT_TRUE(waitForPosition(0.5f)) << position();
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_NEAR(log.entries[0].value, 0.41421f, 1e-4f);
    EXPECT_TRUE(editor.edits.empty());

    settle();
    clickWith(controlKey, 40, 50);
    // Nothing should happen here, so the test idles a fixed number of rounds before it counts.
    idle(10);
    EXPECT_EQ(log.entries.size(), 1u) << "already at the default: nobody is told";
    EXPECT_TRUE(editor.edits.empty());

    settle();
    clickWith(0, 40, 50, 3);
    idle(10);
    EXPECT_TRUE(editor.edits.empty()) << "a right click starts no gesture";
}

TEST_F(LogKnobInput, TheWheelStepsThePosition)
{
    placeAt(0.5f);
    host.moveTo(frameWindow(), 40, 50);
    idle();
    // Two notches of 0.1 each take the position from 0.5 to 0.7, where the law gives a value of
    // about 0.6245. Evenness is along the travel, not in the value.
    host.wheel(2);
    EXPECT_TRUE(waitForPosition(0.7f)) << position();
    EXPECT_NEAR(knob->getValue(), std::pow(2.0f, 0.7f) - 1.0f, 1e-4f);
    // The notches are not merged: each one notifies the listener by itself.
    EXPECT_EQ(log.entries.size(), 2u);
}

TEST_F(ControlsFixture, AnimLogKnobShowsThePictureOfTheTruncatedPosition)
{
    CBitmap* strip = guitest::stripPicture(20, 20, {kRedCColor, kGreenCColor, kBlueCColor});
    auto* knob = new CAnimLogKnob(CRect(100, 20, 120, 40), &log, 1, 3, 20, strip, CPoint(), 10.0f);
    strip->forget();
    frame->addView(knob);
    // The cases sit on both sides of each change of picture. Position 0.99 times 2 is 1.98, which
    // is cut to 1 and still shows green; rounding would show blue.
    const struct
    {
        float position;
        bool inverse;
        guitest::Rgb shown;
    } cases[] = {
        {0.0f, false, {255, 0, 0}},  {0.49f, false, {255, 0, 0}}, {0.5f, false, {0, 255, 0}},
        {0.99f, false, {0, 255, 0}}, {1.0f, false, {0, 0, 255}},  {1.0f, true, {255, 0, 0}},
        {0.0f, true, {0, 0, 255}},
    };
    for (const auto& c : cases)
    {
        knob->setInverseBitmap(c.inverse);
        knob->setValue(knob->toValue(c.position));
        // The new picture reaches the window only once the frame has redrawn, so the capture has
        // to come after some idling.
        idle(2);
        EXPECT_EQ(capture().at(110, 30), c.shown) << c.position << (c.inverse ? " inverse" : "");
    }
}
