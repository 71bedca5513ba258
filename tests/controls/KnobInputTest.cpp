// The knobs in a real X server, one table over the knob types: the kit's knob and the
// logarithmic knobs share the kit knob's handling of drags, Control-click, wheel and arrow
// keys, all of it acting on the position along the travel; for the kit knob the position is
// the value, for a logarithmic knob the listener reads the value of the law. The film strip
// of the logarithmic knob shows the picture of the position.

#include "controls/CAnimLogKnob.h"
#include "controls/CLogKnob.h"
#include "platform/gui/CButtonState.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/platform/gui/TestPictures.h"

#include <cmath>
#include <ostream>
#include <string>

using namespace VSTGUI;
using namespace controlstest;

namespace
{

using Edits = std::vector<std::pair<int, int32_t>>;
using guitest::Rgb;

constexpr uint32_t upKey = 0xff52;
constexpr uint32_t leftKey = 0xff51;
constexpr Rgb green{0, 255, 0};

struct KnobKind
{
    const char* name;
    // Law factor of a logarithmic knob; 0 for the kit's own knob.
    float factor;
    // Position after an absolute circular drag's first move to a point far (more than half
    // the travel) from the knob's position: the kit knob measures the move from its position
    // and so pins itself to the end it came from, a logarithmic knob jumps to the pointer.
    float afterFarFirstMove;
};

void PrintTo(const KnobKind& kind, std::ostream* out)
{
    *out << kind.name;
}

const KnobKind knobKinds[] = {
    {"CKnob", 0.0f, 1.0f},
    {"CLogKnob2", 2.0f, 1.0f / 6.0f},
    {"CLogKnob10", 10.0f, 1.0f / 6.0f},
};

} // namespace

class KnobInput : public ControlsFixture, public ::testing::WithParamInterface<KnobKind>
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        const CRect rect(10, 20, 70, 80);
        if (GetParam().factor == 0.0f)
            knob = new CKnob(rect, &log, 3, nullptr, nullptr);
        else
            knob = logKnob =
                new CLogKnob(rect, &log, 3, nullptr, nullptr, CPoint(), GetParam().factor);
        // No background: the frame's dark red shows through, the handle is a green line.
        knob->setColorHandle(kGreenCColor);
        knob->setColorShadowHandle(kTransparentCColor);
        knob->setHandleLineWidth(4);
        frame->addView(knob);
        idle(2);
    }

    // The value a listener reads at a position of the travel.
    float valueAt(float position) const
    {
        return logKnob != nullptr ? logKnob->toValue(position) : position;
    }
    float position() const
    {
        return logKnob != nullptr ? logKnob->toPosition(knob->getValue()) : knob->getValue();
    }
    void placeAt(float at)
    {
        knob->setValue(valueAt(at));
        idle(2);
    }
    bool waitForPosition(float expected)
    {
        return waitFor([&] { return std::fabs(position() - expected) < 1e-3f; });
    }

    // The pixel 12 pixels out from the centre (40, 50) at the handle angle of a position.
    static std::pair<int, int> handlePixel(float at)
    {
        const double angle = (225.0 - 270.0 * at) * std::acos(-1.0) / 180.0;
        return {static_cast<int>(std::floor(40.0 + 12.0 * std::cos(angle))),
                static_cast<int>(std::floor(50.0 - 12.0 * std::sin(angle)))};
    }

    // Presses at from with Alt (circular dragging in the linear knob mode, linear in the
    // others) or without, and checks the position after each move of the path.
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
    CLogKnob* logKnob = nullptr;
};

INSTANTIATE_TEST_SUITE_P(KnobTypes, KnobInput, ::testing::ValuesIn(knobKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(KnobInput, LinearDragMovesThePositionEvenlyOver200PixelsAndShiftATenthAsFar)
{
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
        {"100 pixels right: half", 0.25f, {{20, 50}, {120, 50}}, 0, 0.75f},
        {"60 pixels up", 0.25f, {{40, 75}, {40, 15}}, 0, 0.55f},
        {"100 pixels down and left: half back", 0.75f, {{60, 30}, {10, 80}}, 0, 0.25f},
        {"Shift: 2000 pixels for the travel", 0.25f, {{20, 50}, {120, 50}}, shiftKey, 0.3f},
        {"pushed past the end, back at once", 0.9f, {{20, 50}, {120, 50}, {100, 50}}, 0, 0.9f},
    };
    for (const Case& c : cases)
    {
        placeAt(c.start);
        log.entries.clear();
        editor.edits.clear();
        drag(c.path, c.modifier);
        EXPECT_NEAR(position(), c.expected, 1e-4f) << c.what;
        ASSERT_FALSE(log.entries.empty()) << c.what;
        EXPECT_NEAR(log.entries.back().value, valueAt(c.expected), 1e-4f)
            << c.what << ": the listener reads the value at the position";
        EXPECT_EQ(editor.edits, (Edits{{43, 3}, {44, 3}})) << c.what << ": one gesture";
        settle();
    }
}

TEST_P(KnobInput, CircularDragFollowsThePointerButNotAcrossTheGap)
{
    placeAt(0.1f);
    turn({15, 50}, true,
         {
             {{14, 50}, 1.0f / 6.0f, "the first move goes to the pointer at nine o'clock"},
             {{40, 25}, 0.5f, "twelve o'clock"},
             {{65, 50}, 5.0f / 6.0f, "three o'clock: more than half the travel in one drag"},
             {{22, 68}, 1.0f, "across the gap to the start: stays at the end it came from"},
             {{15, 50}, 1.0f, "still pinned on the start's side"},
             {{65, 50}, 5.0f / 6.0f, "back on the end's side"},
         });
}

TEST_P(KnobInput, TheFirstCircularMoveFarFromThePositionFollowsTheKnobTypesRule)
{
    placeAt(0.9f);
    turn({15, 50}, true, {{{14, 50}, GetParam().afterFarFirstMove, "first move at nine o'clock"}});
}

TEST_P(KnobInput, RelativeCircularDragTurnsByTheAngleMoved)
{
    editor.knobMode = kRelativCircularMode;
    placeAt(0.5f);
    log.entries.clear();
    turn({15, 50}, false,
         {
             {{40, 25}, 0.5f + 1.0f / 3.0f, "nine to twelve o'clock: a third of the travel on"},
             {{65, 50}, 1.0f, "twelve to three o'clock: held at the end"},
             {{40, 25}, 2.0f / 3.0f, "and back by a third at once"},
         });
    ASSERT_EQ(log.entries.size(), 3u) << "one notification per change";
    EXPECT_NEAR(log.entries.back().value, valueAt(2.0f / 3.0f), 1e-3f);
}

TEST_P(KnobInput, ControlClickReturnsToTheDefaultPositionWithoutAGesture)
{
    knob->setDefaultValue(valueAt(0.3f));
    placeAt(0.8f);
    clickWith(controlKey, 40, 50);
    EXPECT_TRUE(waitForPosition(0.3f)) << position();
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_NEAR(log.entries[0].value, valueAt(0.3f), 1e-4f);
    EXPECT_TRUE(editor.edits.empty());

    settle();
    clickWith(controlKey, 40, 50);
    idle(10);
    EXPECT_EQ(log.entries.size(), 1u) << "already at the default: nobody is told";
    EXPECT_TRUE(editor.edits.empty());

    settle();
    clickWith(0, 40, 50, 3);
    idle(10);
    EXPECT_TRUE(editor.edits.empty()) << "a right click starts no gesture";
}

TEST_P(KnobInput, WheelAndArrowKeysStepThePositionByTheIncrement)
{
    knob->setWheelInc(0.05f);
    placeAt(0.5f);
    // The keys go where a host puts the keyboard focus: its window, with the knob's frame in it.
    host.setFocus(parent);
    host.moveTo(frameWindow(), 40, 50);
    idle();

    host.wheel(2);
    EXPECT_TRUE(waitForPosition(0.6f)) << position();
    host.wheel(-1);
    EXPECT_TRUE(waitForPosition(0.55f)) << position();
    host.keyDown(shiftKey);
    host.wheel(1);
    host.keyUp(shiftKey);
    EXPECT_TRUE(waitForPosition(0.555f)) << "Shift: a tenth " << position();

    host.typeKey(upKey);
    EXPECT_TRUE(waitForPosition(0.605f)) << position();
    host.typeKey(leftKey);
    EXPECT_TRUE(waitForPosition(0.555f)) << position();
    host.keyDown(shiftKey);
    host.typeKey(upKey);
    host.keyUp(shiftKey);
    EXPECT_TRUE(waitForPosition(0.56f)) << position();

    ASSERT_EQ(log.entries.size(), 7u) << "one notch, one step";
    EXPECT_NEAR(log.entries.back().value, valueAt(0.56f), 1e-4f);
    EXPECT_EQ(editor.edits.size(), 14u) << "every step is a gesture of its own";

    placeAt(1.0f);
    log.entries.clear();
    host.wheel(1);
    idle();
    EXPECT_NEAR(position(), 1.0f, 1e-6f);
    EXPECT_TRUE(log.entries.empty()) << "a step against the end changes nothing";
}

TEST_P(KnobInput, TheHandleIsDrawnAtTheAngleOfThePosition)
{
    for (const float at : {0.0f, 0.5f, 1.0f})
    {
        placeAt(at);
        idle();
        const guitest::Image image = capture();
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

TEST_F(ControlsFixture, AnimLogKnobShowsThePictureOfTheTruncatedPosition)
{
    CBitmap* strip = guitest::stripPicture(20, 20, {kRedCColor, kGreenCColor, kBlueCColor});
    auto* knob = new CAnimLogKnob(CRect(100, 20, 120, 40), &log, 1, 3, 20, strip, CPoint(), 10.0f);
    strip->forget();
    frame->addView(knob);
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
        idle(2);
        EXPECT_EQ(capture().at(110, 30), c.shown) << c.position << (c.inverse ? " inverse" : "");
    }
}
