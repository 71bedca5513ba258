// The editor base as hosts drive it: rectangle, the odd call orders, and gestures reaching the
// host callback.

#include "platform/vst2/AEffGUIEditor.h"
#include "platform/vst2/AudioEffect.h"
#include "tests/platform/gui/FrameFixture.h"

using namespace VSTGUI;
using namespace guitest;

namespace
{

// The host callback is a plain function with no link to the fixture, so its record lives at file
// scope. It outlasts a single test, which is why SetUp empties it.
std::vector<std::pair<int32_t, int32_t>> hostCalls; // opcode, index

// Only the start and the end of an edit are recorded, so other requests the editor makes of the
// host do not disturb the counts. Everything but the version query is answered with 0.
intptr_t recordingHost(vst2::EffectRecord*, int32_t opcode, int32_t index, intptr_t, void*, float)
{
    if (opcode == vst2::HostOpcode::beginEdit || opcode == vst2::HostOpcode::endEdit)
        hostCalls.emplace_back(opcode, index);
    return opcode == 1 ? 2400 : 0; // version query
}

// An editor with a single control, built anew at each open. The control's tag, 7, is the index the
// host callback is expected to receive.
class TestEditor : public AEffGUIEditor
{
public:
    explicit TestEditor(AudioEffect* effect) : AEffGUIEditor(effect)
    {
        // The members are in the order top, left, bottom, right, so the height comes before the
        // width. Setting them in the constructor lets getRect answer before the first open.
        rect = vst2::Rect{0, 0, frameHeight, frameWidth};
    }
    bool open(void* parentWindow) override
    {
        // The base's open has to run before the frame pointer is overwritten: on a second open
        // without a close it is the only step here that can still reach the earlier frame.
        AEffGUIEditor::open(parentWindow);
        frame = new CFrame(CRect(0, 0, frameWidth, frameHeight), parentWindow, this);
        control = new RecordingControl(CRect(10, 20, 60, 60), nullptr, 7);
        frame->addView(control);
        ++opens;
        return true;
    }
    // The frame owns the control once it is added, so this pointer is good only while the editor
    // is open.
    RecordingControl* control = nullptr;
    int opens = 0;
};

} // namespace

class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.ok()) << host.errorText();
        parent = host.createWindow(100, 300, frameWidth, frameHeight);
        hostCalls.clear();
    }
    void idle(int count = 5)
    {
        host.pump([this] { editor.idle(); }, count);
    }

    // Members are destroyed in reverse order: the editor goes first, then the effect it points to,
    // and the X connection last. Reordering them would leave the editor holding on to something
    // already gone.
    XTestHost host;
    uint32_t parent = 0;
    AudioEffect effect{recordingHost, 1, 1};
    TestEditor editor{&effect};
};

TEST_F(EditorFixture, RectangleIsTheSameBeforeDuringAndAfterOpen)
{
    vst2::Rect* before = nullptr;
    ASSERT_TRUE(editor.getRect(&before));
    EXPECT_EQ(before->right - before->left, frameWidth);
    EXPECT_EQ(before->bottom - before->top, frameHeight);
    ASSERT_TRUE(editor.open(XTestHost::asParent(parent)));
    vst2::Rect* during = nullptr;
    ASSERT_TRUE(editor.getRect(&during));
    // This compares the pointers, not the numbers: a host may keep the rectangle it was handed
    // before open, so it has to stay the editor's same object.
    EXPECT_EQ(during, before);
    editor.close();
    vst2::Rect* after = nullptr;
    ASSERT_TRUE(editor.getRect(&after));
    EXPECT_EQ(after->right, frameWidth);
}

TEST_F(EditorFixture, OddCallOrdersAreHarmless)
{
    editor.idle();  // before any open
    editor.close(); // close when closed
    ASSERT_TRUE(editor.open(XTestHost::asParent(parent)));
    ASSERT_TRUE(editor.open(XTestHost::asParent(parent))); // again without close
    EXPECT_EQ(editor.opens, 2);
    // The X server works through requests asynchronously, so the connection is synchronised before
    // the child windows are counted.
    host.sync();
    EXPECT_EQ(host.children(parent).size(), 1u) << "the second open closed the first window";
    idle();
    editor.close();
    editor.close();
    editor.idle(); // after close
    host.sync();
    EXPECT_TRUE(host.children(parent).empty());
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.getFrame(), nullptr);
}

TEST_F(EditorFixture, GesturesReachTheHostCallback)
{
    ASSERT_TRUE(editor.open(XTestHost::asParent(parent)));
    idle(2);
    // The system window is an X window number carried in a pointer. It goes through uintptr_t
    // because a pointer cannot be cast straight to a narrower integer.
    const auto window =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(editor.getFrame()->getSystemWindow()));
    host.click(window, 30, 40);
    ASSERT_TRUE(host.pumpUntil([this] { editor.idle(); }, [] { return hostCalls.size() >= 2; }));
    // The click falls inside the control (10 to 60 by 20 to 60), so the callback sees 43 for the
    // begin and 44 for the end, both with tag 7.
    EXPECT_EQ(hostCalls, (std::vector<std::pair<int32_t, int32_t>>{{43, 7}, {44, 7}}));

    // Closing in the middle of a drag ends the gesture.
    host.moveTo(window, 30, 40);
    host.press(1);
    ASSERT_TRUE(host.pumpUntil([this] { editor.idle(); }, [] { return hostCalls.size() >= 3; }));
    editor.close();
    // The button is let go only after the close, so the end of the gesture must have come from the
    // close itself. The total is four: two calls from the click and two from the broken-off drag.
    host.release(1);
    EXPECT_EQ(hostCalls.back(), (std::pair<int32_t, int32_t>{44, 7}));
    EXPECT_EQ(hostCalls.size(), 4u);
}

TEST_F(EditorFixture, KnobModeIsLibraryWideAndKeysAreDeclinedWhenUnused)
{
    // This second editor is never opened and never given a mode; it only reads what the first one
    // set. Both modes are tried because one of them could be the default and pass by itself.
    TestEditor other(&effect);
    EXPECT_TRUE(editor.setKnobMode(kLinearMode));
    EXPECT_EQ(other.getKnobMode(), kLinearMode);
    EXPECT_TRUE(editor.setKnobMode(kCircularMode));
    EXPECT_EQ(other.getKnobMode(), kCircularMode);

    VstKeyCode key{'a', 0, 0};
    EXPECT_FALSE(editor.onKeyDown(key)) << "closed: nothing uses keys";
    ASSERT_TRUE(editor.open(XTestHost::asParent(parent)));
    editor.control->usesKeys = false;
    EXPECT_FALSE(editor.onKeyDown(key));
    EXPECT_FALSE(editor.onWheel(1.0f));
}

TEST_F(EditorFixture, HostKeysReachTheViewsAsTheKitsKeys)
{
    ASSERT_TRUE(editor.open(XTestHost::asParent(parent)));
    idle(2);
    const auto window =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(editor.getFrame()->getSystemWindow()));
    // No view is given the focus here, so the pointer is first placed over the control. The frame
    // must have noticed the move before the key is sent, hence the wait on its mouse location.
    host.moveTo(window, 30, 40);
    ASSERT_TRUE(
        host.pumpUntil([this] { editor.idle(); }, [this]
                       { return editor.getFrame()->getCurrentMouseLocation() == CPoint(30, 40); }));
    // One key with a character, a virtual key and modifiers; the whole translation is tested
    // without a window (KitKeyCodeTest.cpp).
    VstKeyCode key{'+', VKEY_ADD, MODIFIER_SHIFT};
    EXPECT_TRUE(editor.onKeyDown(key));
    // This has to be a fatal check, since back() on an empty vector is undefined.
    ASSERT_FALSE(editor.control->keys.empty());
    const CKeyCode& seen = editor.control->keys.back();
    EXPECT_EQ(seen.character, '+');
    EXPECT_EQ(seen.virt, VirtualKey::add);
    EXPECT_EQ(seen.modifier, kKeyShift);
}
