// The knobs in a real X server, one table over the knob types: the knob mode the editor gives
// through the frame decides how a drag through XTest turns the knob. The laws themselves are
// tested without a window (KnobLawTest.cpp).

#include "platform/gui/CButtonState.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/controls/KnobKinds.h"

#include <cmath>
#include <string>

using namespace VSTGUI;
using namespace controlstest;

class KnobInput : public ControlsFixture, public ::testing::WithParamInterface<KnobKind>
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        knob = makeKnob(GetParam(), &log);
        frame->addView(knob);
        idle(2);
    }

    float position() const { return positionOf(*knob); }
    void placeAt(float at)
    {
        knob->setValue(valueAt(*knob, at));
        idle(2);
        log.clear();
        editor.edits.clear();
    }
    bool waitForPosition(float expected)
    {
        return waitFor([&] { return std::fabs(position() - expected) < 1e-3f; });
    }

    // Presses at from with Alt or without, and checks the position after each move of the
    // path.
    struct Step
    {
        Point to;
        float expected;
        const char* what;
    };
    void turn(Point from, bool alt, const std::vector<Step>& steps)
    {
        host.moveTo(frameWindow(), from.x, from.y);
        if (alt)
            host.keyDown(altKey);
        host.press(1);
        for (const Step& step : steps)
        {
            host.moveTo(frameWindow(), step.to.x, step.to.y);
            EXPECT_TRUE(waitForPosition(step.expected)) << step.what << ": " << position();
        }
        host.release(1);
        if (alt)
            host.keyUp(altKey);
        ASSERT_TRUE(waitFor([&] { return editor.edits.size() == 2; })) << "one gesture";
    }

    CKnob* knob = nullptr;
};

INSTANTIATE_TEST_SUITE_P(KnobTypes, KnobInput, ::testing::ValuesIn(knobKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(KnobInput, InTheLinearKnobModeADragIsLinearAndAltMakesItCircular)
{
    ASSERT_EQ(editor.knobMode, kLinearMode);
    placeAt(0.25f);
    turn({20, 50}, false, {{{120, 50}, 0.75f, "100 pixels right: half the travel"}});
    EXPECT_NEAR(log.entries.back().value, valueAt(*knob, 0.75f), 1e-4f);
    settle();
    placeAt(0.1f);
    turn({15, 50}, true, {{{40, 25}, 0.5f, "with Alt: to the pointer at twelve o'clock"}});
}

TEST_P(KnobInput, RelativeCircularDragTurnsByTheAngleMoved)
{
    editor.knobMode = kRelativCircularMode;
    placeAt(0.5f);
    turn({15, 50}, false,
         {
             {{40, 25}, 0.5f + 1.0f / 3.0f, "nine to twelve o'clock: a third of the travel on"},
             {{65, 50}, 1.0f, "twelve to three o'clock: held at the end"},
             {{40, 25}, 2.0f / 3.0f, "and back by a third at once"},
         });
    ASSERT_EQ(log.entries.size(), 3u) << "one notification per change";
    EXPECT_NEAR(log.entries.back().value, valueAt(*knob, 2.0f / 3.0f), 1e-3f);
}
