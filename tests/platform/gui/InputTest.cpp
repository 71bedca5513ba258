// Input through the X server (XTest): buttons and modifiers, drags and their cancelling,
// wheel, keys and focus, the modal view; and command notifications down the view tree.

#include "tests/platform/gui/FrameFixture.h"

using namespace VSTGUI;
using namespace guitest;

namespace
{

constexpr uint32_t shiftKey = 0xffe1;
constexpr uint32_t controlKey = 0xffe3;
constexpr uint32_t altKey = 0xffe9;
constexpr uint32_t returnKey = 0xff0d;
constexpr uint32_t upKey = 0xff52;
constexpr uint32_t leftKey = 0xff51;

} // namespace

// Puts one RecordingControl with tag 7 inside a container that is itself in the frame. The tests
// send input through host, idle until the control has recorded it, then check those records and
// the gestures in editor.edits.
class InputFixture : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function, so without this
        // check the code below would go on with a frame that may not exist.
        if (HasFatalFailure())
            return;
        // A control inside a container, so points must arrive in the container's system.
        auto* container = new CViewContainer(CRect(20, 20, 120, 90), frame);
        container->setTransparency(true);
        // At 30..80 by 30..70 in the frame, since the container starts at (20, 20). The container
        // takes over the reference, so no test forgets this control.
        control = new RecordingControl(CRect(10, 10, 60, 50), nullptr, 7);
        container->addView(control);
        frame->addView(container);
        idle(2);
    }

    // Frame coordinates of the control's inside.
    static constexpr int insideX = 45;
    // The point (45, 45) is (25, 25) for the container, inside the control's 10..60 by 10..50.
    static constexpr int insideY = 45;

    RecordingControl* control = nullptr;
};

TEST_F(InputFixture, ButtonsAndModifiersArriveAsTheKitsBits)
{
    struct Case
    {
        int button;
        uint32_t modifierKey;
        CButtonState expected;
    };
    const Case cases[] = {
        {1, 0, kLButton},
        {3, 0, kRButton},
        {1, shiftKey, kLButton | kShift},
        {1, controlKey, kLButton | kControl},
        {1, altKey, kLButton | kAlt},
    };
    for (const Case& c : cases)
    {
        // Each case starts empty, so records 0 and 1 are its own press and release; the move
        // before them adds none, as the control notes moves only with the left button down.
        control->mouse.clear();
        host.moveTo(frameWindow(), insideX, insideY);
        if (c.modifierKey != 0)
            host.keyDown(c.modifierKey);
        host.press(c.button);
        host.release(c.button);
        if (c.modifierKey != 0)
            host.keyUp(c.modifierKey);
        ASSERT_TRUE(idleUntil([&] { return control->mouse.size() >= 2; })) << "button " << c.button;
        EXPECT_EQ(control->mouse[0].what, "down");
        EXPECT_EQ(control->mouse[0].buttons & ~kDoubleClick, c.expected) << "button " << c.button;
        EXPECT_EQ(control->mouse[0].where, CPoint(insideX - 20, insideY - 20))
            << "the container's coordinates";
        EXPECT_EQ(control->mouse[1].what, "up");
        host.pump([this] { frame->idle(); }, 30); // keep presses apart: no double clicks
    }
}

TEST_F(InputFixture, DragFollowsThePointerAndTellsTheEditorOfTheGesture)
{
    host.moveTo(frameWindow(), insideX, insideY);
    host.press(1);
    host.moveTo(frameWindow(), insideX + 30, insideY - 40); // beyond the control: still its drag
    // The pointer is now at (75, 5) in the frame, which is (55, -15) for the container:
    // coordinates stay relative to it even above its top edge.
    ASSERT_TRUE(idleUntil(
        [&]
        {
            return !control->mouse.empty() &&
                   control->mouse.back().where == CPoint(insideX + 10, insideY - 60);
        }));
    EXPECT_EQ(control->mouse.back().what, "drag");
    EXPECT_TRUE((control->mouse.back().buttons & kLButton) != 0);
    host.release(1);
    ASSERT_TRUE(idleUntil([&] { return control->mouse.back().what == "up"; }));
    // 43 is the begin and 44 the end of the gesture, each with the control's tag 7; beginEdit and
    // endEdit in the control's mouse handlers cause them.
    EXPECT_EQ(editor.edits, (std::vector<std::pair<int, int32_t>>{{43, 7}, {44, 7}}));
}

TEST_F(InputFixture, LeavingTheWindowCancelsTheDrag)
{
    host.moveTo(frameWindow(), insideX, insideY);
    host.press(1);
    // x = 210 lies past the frame's 160 while the button is still down, so the "up" awaited next
    // comes without any release.
    host.moveTo(frameWindow(), frameWidth + 50, insideY);
    ASSERT_TRUE(idleUntil([&] { return control->mouse.back().what == "up"; }));
    EXPECT_EQ(editor.edits.size(), 2u) << "the gesture ends for the host too";
    // The button is still held on the way back, so a drag that had survived would add a "drag"
    // record after the "up".
    host.moveTo(frameWindow(), insideX, insideY);
    host.release(1);
    idle();
    EXPECT_EQ(control->mouse.back().what, "up");
    EXPECT_EQ(editor.edits.size(), 2u) << "the late release starts nothing";
}

TEST_F(InputFixture, WheelStepsReachTheViewUnderThePointer)
{
    host.moveTo(frameWindow(), insideX, insideY);
    host.wheel(2);
    host.wheel(-1);
    // wheel(2) arrives as two records and wheel(-1) as one, which makes 3; their distances add up
    // to 2 - 1 = 1.
    ASSERT_TRUE(idleUntil([&] { return control->mouse.size() == 3; }));
    EXPECT_FLOAT_EQ(control->wheelDistance, 1.0f);
    host.keyDown(shiftKey);
    host.wheel(1);
    host.keyUp(shiftKey);
    ASSERT_TRUE(idleUntil([&] { return control->mouse.size() == 4; }));
    EXPECT_EQ(control->mouse.back().buttons & kShift, kShift);

    host.moveTo(frameWindow(), 150, 95);
    host.wheel(1);
    idle();
    EXPECT_EQ(control->mouse.size(), 4u) << "no view under the pointer, no wheel";
}

TEST_F(InputFixture, ModalViewCapturesAllMouseInput)
{
    auto* modal = new RecordingControl(CRect(100, 0, 160, 100), nullptr, 9);
    ASSERT_TRUE(frame->setModalView(modal));
    auto* another = new RecordingControl(CRect(0, 0, 10, 10));
    EXPECT_FALSE(frame->setModalView(another)) << "one modal view at a time";
    // The frame refused this view, so its only reference is still the test's to drop.
    another->forget();

    // This click misses the modal view's 100..160 and is recorded by nobody, whereas the wheel at
    // the same point goes to the modal view; that is why its records start with "wheel".
    host.click(frameWindow(), insideX, insideY);
    host.moveTo(frameWindow(), insideX, insideY);
    host.wheel(1);
    host.click(frameWindow(), 130, 50);
    ASSERT_TRUE(idleUntil([&] { return modal->mouse.size() >= 3; }));
    EXPECT_TRUE(control->mouse.empty()) << "nothing reaches the views under a modal view";
    EXPECT_EQ(modal->mouse[0].what, "wheel") << "the wheel too goes to the modal view";
    EXPECT_EQ(modal->mouse[1].what, "down");
    EXPECT_EQ(modal->mouse[1].where, CPoint(130, 50));

    ASSERT_TRUE(frame->setModalView(nullptr));
    EXPECT_EQ(modal->getNbReference(), 1) << "the frame let go of its reference";
    EXPECT_FALSE(frame->isChild(modal));
    modal->forget();
    host.click(frameWindow(), insideX, insideY);
    ASSERT_TRUE(idleUntil([&] { return control->mouse.size() >= 2; }));
}

TEST_F(InputFixture, FocusViewTakesXKeysAndKeyOpcodesGoToThePointedView)
{
    control->setWantsFocus(true);
    host.click(frameWindow(), insideX, insideY);
    ASSERT_TRUE(idleUntil([&] { return frame->getFocusView() == control; }));
    host.typeText("1,5");
    host.typeKey(returnKey);
    ASSERT_TRUE(idleUntil([&] { return control->keys.size() >= 4; }));
    EXPECT_EQ(control->keys[0].character, '1');
    EXPECT_EQ(control->keys[1].character, ',');
    EXPECT_EQ(control->keys[2].character, '5');
    EXPECT_EQ(control->keys[3].virt, VirtualKey::returnKey);

    host.click(frameWindow(), 150, 95);
    ASSERT_TRUE(idleUntil([&] { return frame->getFocusView() == nullptr; }))
        << "a click elsewhere takes the focus away";

    // The key opcodes: the view under the pointer, and nobody once the pointer has left.
    control->setWantsFocus(false);
    control->keys.clear();
    host.moveTo(frameWindow(), insideX, insideY);
    idle();
    CKeyCode up{0, VirtualKey::up, 0};
    EXPECT_TRUE(frame->onKeyDown(up));
    control->usesKeys = false;
    EXPECT_FALSE(frame->onKeyDown(up)) << "an unused key is declined for the host";
    control->usesKeys = true;
    host.moveTo(frameWindow(), frameWidth + 40, 10);
    idle();
    EXPECT_FALSE(frame->onKeyDown(up));
    // Only the first of the three opcodes was recorded: the second was declined before the control
    // stored it, and the third had no view under the pointer.
    EXPECT_EQ(control->keys.size(), 1u);
}

TEST_F(InputFixture, XKeysWithoutAFocusViewGoToTheViewUnderThePointer)
{
    // The keys go where a host puts the keyboard focus: its window, with the frame in it.
    host.setFocus(parent);
    host.moveTo(frameWindow(), insideX, insideY);
    idle();
    host.typeKey(upKey);
    host.keyDown(shiftKey);
    host.typeKey(leftKey);
    host.keyUp(shiftKey);
    std::vector<CKeyCode> arrows;
    // The list is rebuilt on each poll so that no key counts twice, and is limited to the arrows
    // so that a key event from Shift itself cannot move the indices.
    ASSERT_TRUE(idleUntil(
        [&]
        {
            arrows.clear();
            for (const CKeyCode& key : control->keys)
                if (key.virt == VirtualKey::up || key.virt == VirtualKey::left)
                    arrows.push_back(key);
            return arrows.size() >= 2;
        }));
    EXPECT_EQ(arrows[0].virt, VirtualKey::up);
    EXPECT_EQ(arrows[0].modifier, 0);
    EXPECT_EQ(arrows[1].virt, VirtualKey::left);
    EXPECT_EQ(arrows[1].modifier, kKeyShift) << "the modifier held with it";
    EXPECT_EQ(frame->getFocusView(), nullptr);
}

TEST_F(InputFixture, CommandNotificationsStopAtTheFirstAnsweringView)
{
    // These come after the container in the frame, so a command reaches the control with tag 7
    // first.
    auto* first = new RecordingControl(CRect(0, 0, 5, 5), nullptr, 1);
    auto* mouseless = new RecordingControl(CRect(5, 0, 10, 5), nullptr, 2);
    mouseless->setMouseEnabled(false);
    auto* last = new RecordingControl(CRect(10, 0, 15, 5), nullptr, 3);
    frame->addView(first);
    frame->addView(mouseless);
    frame->addView(last);

    EXPECT_EQ(frame->sendCommand(7, 0), 0) << "the control inside the container answers";
    EXPECT_TRUE(first->commands.empty()) << "later views are not asked once one answered";

    EXPECT_EQ(frame->sendCommand(3, 5), 0);
    // The command number sits in the low 16 bits and the second argument above it: 3 | 5 << 16 is
    // 0x50003. This view compares the low half with its tag 1 and returns 1, so the search goes on
    // to tag 3.
    EXPECT_EQ(first->commands, std::vector<uint32_t>{3u | (5u << 16)});
    EXPECT_TRUE(mouseless->commands.empty()) << "views without mouse input are skipped";
    EXPECT_EQ(last->commands.size(), 1u);

    EXPECT_NE(frame->sendCommand(2, 0), 0) << "only a mouseless view would answer";
    EXPECT_NE(frame->sendCommand(99, 0), 0);
    // Commands 3, 2 and 99 got this far; 7 was answered earlier.
    EXPECT_EQ(last->commands.size(), 3u);
}
