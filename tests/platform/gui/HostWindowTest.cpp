// The frame when the host misbehaves around it: the parent window destroyed before the editor
// closes, views taken away in the middle of a gesture, keys handed back, a remapped keyboard,
// the keyboard focus.

#include "platform/gui/CTooltipSupport.h"
#include "tests/platform/gui/FrameFixture.h"

using namespace VSTGUI;
using namespace guitest;

TEST_F(FrameFixture, ParentDestroyedBeforeCloseDisturbsNoOtherFrame)
{
    auto* orphaned = new CountingControl(CRect(10, 20, 40, 50));
    orphaned->setWantsFocus(true);
    frame->addView(orphaned);
    frame->setFocusView(orphaned);
    const uint32_t secondParent = host.createWindow(300, 100, frameWidth, frameHeight);
    CFrame* second = openFrame(secondParent);
    auto* control = new CountingControl(CRect(10, 20, 40, 50));
    second->addView(control);
    auto idleBoth = [&]
    {
        if (frame != nullptr)
            frame->idle();
        second->idle();
    };
    host.pump(idleBoth);

    host.destroyWindow(parent);
    orphaned->setValue(1.0f);
    frame->invalid();
    control->setValue(1.0f);
    host.pump(idleBoth, 10);
    EXPECT_EQ(host.capture(windowOf(second)).at(20, 30), (Rgb{255, 0, 0}));

    // The host closes the editor afterwards: the focus goes back to a window that is gone.
    frame->forget();
    frame = nullptr;
    control->setValue(0.0f);
    host.pump(idleBoth);
    EXPECT_EQ(host.capture(windowOf(second)).at(20, 30), (Rgb{0, 0, 255}));

    // The last close releases the connection; a new editor opens on a fresh one.
    second->forget();
    parent = host.createWindow(100, 100, frameWidth, frameHeight);
    frame = openFrame(parent);
    ASSERT_TRUE(frame->isOpen());
    idle();
    EXPECT_EQ(capture().at(5, 5), yellow);
}

namespace
{

// Takes itself out of its container when clicked, as a button whose action rebuilds the editor.
class SelfRemovingControl : public RecordingControl
{
public:
    using RecordingControl::RecordingControl;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        RecordingControl::onMouseDown(where, buttons);
        if (auto* container = dynamic_cast<CViewContainer*>(getParentView()))
            container->removeView(this, false);
        return kMouseEventHandled;
    }
};

} // namespace

TEST_F(FrameFixture, AViewRemovedDuringItsGestureEndsItAndGetsNoMoreInput)
{
    auto* container = new CViewContainer(CRect(20, 20, 140, 90), frame);
    container->setTransparency(true);
    auto* pressed = new RecordingControl(CRect(10, 10, 50, 50), nullptr, 3);
    auto* neighbour = new RecordingControl(CRect(60, 10, 100, 50), nullptr, 4);
    container->addView(pressed);
    container->addView(neighbour);
    frame->addView(container);
    idle(2);

    // Hidden in the middle of a drag, as an editor hides a control.
    host.moveTo(frameWindow(), 40, 40);
    host.press(1);
    ASSERT_TRUE(idleUntil([&] { return !pressed->mouse.empty(); }));
    container->removeView(pressed, false);
    EXPECT_EQ(editor.edits, (std::vector<std::pair<int, int32_t>>{{43, 3}, {44, 3}}))
        << "the host sees the gesture end";
    host.moveTo(frameWindow(), 90, 40);
    idle();
    host.release(1);
    idle();
    EXPECT_EQ(pressed->mouse.back().what, "up");
    EXPECT_TRUE(neighbour->mouse.empty()) << "the held button drags nothing else";
    EXPECT_EQ(editor.edits.size(), 2u);
    pressed->forget();

    // Taken out while handling its own click.
    auto* leaving = new SelfRemovingControl(CRect(10, 10, 50, 50), nullptr, 5);
    container->addView(leaving);
    idle();
    host.moveTo(frameWindow(), 40, 40);
    host.press(1);
    ASSERT_TRUE(idleUntil([&] { return !leaving->mouse.empty(); }));
    host.moveTo(frameWindow(), 45, 45);
    host.release(1);
    idle();
    ASSERT_EQ(leaving->mouse.size(), 1u) << "no moves or up after it left";
    EXPECT_FALSE(leaving->isAttached());
    leaving->forget();
}

TEST_F(FrameFixture, UnusedKeysGoBackToTheHostButNotTheOnesItSentItself)
{
    constexpr uint32_t keyQ = 'q';
    using Receivers = std::vector<uint32_t>;
    host.listenForKeys(parent);
    idle(2);
    host.takeKeyPresses();

    host.moveTo(frameWindow(), 50, 50);
    host.typeKey(keyQ);
    idle();
    EXPECT_EQ(host.takeKeyPresses(), Receivers{parent}) << "a key nobody here uses is the host's";

    // A host that forwards its keys to the editor's window would get them back for ever.
    host.sendKey(frameWindow(), keyQ);
    idle();
    EXPECT_EQ(host.takeKeyPresses(), Receivers{});

    // A host that moved the editor into another window of its own gets them there.
    const uint32_t moved = host.createWindow(300, 100, frameWidth, frameHeight);
    host.listenForKeys(moved);
    host.reparent(frameWindow(), moved);
    idle();
    host.moveTo(frameWindow(), 50, 50);
    host.typeKey(keyQ);
    idle();
    EXPECT_EQ(host.takeKeyPresses(), Receivers{moved});
}

TEST_F(FrameFixture, HiddenAndShownAgainWithoutCloseTheFrameKeepsWorking)
{
    auto* control = new CountingControl(CRect(10, 20, 60, 60));
    const char text[] = "Gain in dB";
    control->setAttribute(kCViewTooltipAttribute, sizeof text, text);
    frame->addView(control);
    new CTooltipSupport(frame, 50);
    idle();
    host.moveTo(frameWindow(), 20, 30);
    ASSERT_TRUE(idleUntil([&] { return host.findPopup(text) != 0; }));

    host.unmap(parent);
    EXPECT_TRUE(idleUntil([&] { return host.findPopup(text) == 0; })) << "no tooltip left behind";
    control->setValue(1.0f);
    idle();
    host.map(parent);
    idle();
    const Image image = capture();
    EXPECT_EQ(image.at(5, 5), yellow);
    EXPECT_EQ(image.at(20, 30), (Rgb{255, 0, 0})) << "a change made while hidden shows";
}

TEST_F(FrameFixture, KeysFollowAKeyboardRemappedWhileTheEditorIsOpen)
{
    auto* field = new RecordingControl(CRect(10, 20, 60, 60));
    field->setWantsFocus(true);
    frame->addView(field);
    idle();
    host.click(frameWindow(), 20, 30);
    host.typeKey('q');
    ASSERT_TRUE(idleUntil([&] { return !field->keys.empty(); }));
    EXPECT_EQ(field->keys.back().character, 'q');

    const uint8_t spare = host.mapSpareKey('w');
    ASSERT_NE(spare, 0) << "the X server has no keycode without symbols to remap";
    idle();
    host.typeKeycode(spare);
    const bool arrived = idleUntil([&] { return field->keys.size() >= 2; });
    host.unmapKey(spare);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(field->keys.back().character, 'w');
}

TEST_F(FrameFixture, KeyboardFocusGoesBackToTheHostWindowThatHadIt)
{
    auto* field = new RecordingControl(CRect(10, 20, 60, 60));
    field->setWantsFocus(true);
    frame->addView(field);
    idle();
    // The host keeps the keys in a window of its own beside the editor's parent.
    const uint32_t hostFocus = host.createWindow(300, 100, 40, 40);
    host.setFocus(hostFocus);

    host.click(frameWindow(), 20, 30);
    ASSERT_TRUE(idleUntil([&] { return frame->getFocusView() == field; }));
    EXPECT_TRUE(idleUntil([&] { return host.focusedWindow() == frameWindow(); }))
        << "the field takes the keys";
    host.click(frameWindow(), 120, 30);
    ASSERT_TRUE(idleUntil([&] { return frame->getFocusView() == nullptr; }));
    EXPECT_TRUE(idleUntil([&] { return host.focusedWindow() == hostFocus; }));

    // That window gone meanwhile: the parent gets the keys.
    host.click(frameWindow(), 20, 30);
    ASSERT_TRUE(idleUntil([&] { return host.focusedWindow() == frameWindow(); }));
    host.destroyWindow(hostFocus);
    frame->setFocusView(nullptr);
    EXPECT_TRUE(idleUntil([&] { return host.focusedWindow() == parent; }));
}
