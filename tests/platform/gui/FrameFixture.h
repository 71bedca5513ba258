/*
 * Gives each test an X host, a parent window and an open frame that shows the test background.
 * Tests send pointer and key input through the host, and the frame handles it while idle or
 * idleUntil pumps the two together. Gestures come back through the recording editor, whose list
 * also tells drag when a gesture is over. A test may close the frame early, but must then set the
 * pointer to null, because the clean-up forgets whatever frame is still there.
 */
#pragma once
// A test host window with a frame inside, as an editor would open it.

#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/VSTGUIEditorInterface.h"
#include "tests/platform/gui/TestResources.h"
#include "tests/platform/gui/TestViews.h"
#include "tests/platform/gui/XTestHost.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace guitest
{

// Keeps gestures in the order they arrive, with 43 for a begin and 44 for an end, the numbers the
// host callback sees in the editor tests. A full gesture on tag 3 reads {43, 3}, {44, 3}.
struct RecordingEditor : VSTGUI::VSTGUIEditorInterface
{
    int32_t getKnobMode() const override { return knobMode; }
    void beginEdit(int32_t index) override { edits.emplace_back(43, index); }
    void endEdit(int32_t index) override { edits.emplace_back(44, index); }
    std::vector<std::pair<int, int32_t>> edits;
    int32_t knobMode = VSTGUI::kLinearMode;
};

class FrameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.ok()) << host.errorText();
        parent = host.createWindow(100, 100, frameWidth, frameHeight);
        frame = openFrame(parent);
    }

    void TearDown() override
    {
        // The pointer is null when a test closed the frame itself, and also when SetUp stopped at
        // its first check, since the clean-up runs even then.
        if (frame != nullptr)
            frame->forget();
    }

    // The caller owns the returned frame and ends it with forget(). All frames opened here report
    // to the same editor, so gestures from two of them land in one list.
    VSTGUI::CFrame* openFrame(uint32_t window)
    {
        auto* opened = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, frameWidth, frameHeight),
                                          XTestHost::asParent(window), &editor);
        auto* background = new VSTGUI::CBitmap(backgroundPng);
        opened->setBackground(background);
        background->forget();
        return opened;
    }

    static uint32_t windowOf(const VSTGUI::CFrame* opened)
    {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(opened->getSystemWindow()));
    }
    uint32_t frameWindow() const { return windowOf(frame); }

    // Only the fixture's own frame is driven, and it must not be null. A test with a second frame
    // has to pump with a function that idles both.
    void idle(int count = 5)
    {
        host.pump([this] { frame->idle(); }, count);
    }
    bool idleUntil(const std::function<bool()>& condition)
    {
        return host.pumpUntil([this] { frame->idle(); }, condition);
    }

    Image capture() { return host.capture(frameWindow()); }

    struct Point
    {
        int x;
        int y;
    };

    // Presses at the first point, moves through the others (each handled on its own) and
    // releases, with a modifier key held throughout; waits until the gesture has ended.
    void drag(const std::vector<Point>& points, uint32_t modifierKey = 0)
    {
        // The wait at the end is relative to this count, so earlier gestures cannot satisfy it:
        // with 2 entries before, it waits for 4. A drag that starts no edit therefore fails here.
        const size_t editsBefore = editor.edits.size();
        host.moveTo(frameWindow(), points[0].x, points[0].y);
        if (modifierKey != 0)
            host.keyDown(modifierKey);
        host.press(1);
        for (size_t i = 1; i < points.size(); ++i)
        {
            host.moveTo(frameWindow(), points[i].x, points[i].y);
            idle(3);
        }
        host.release(1);
        if (modifierKey != 0)
            host.keyUp(modifierKey);
        ASSERT_TRUE(idleUntil([&] { return editor.edits.size() >= editsBefore + 2; }))
            << "the drag's gesture did not end";
    }

    // Nothing is idled in here, so the caller has to pump before it looks for the effect of the
    // click.
    void clickWith(uint32_t modifierKey, int x, int y, int button = 1)
    {
        host.moveTo(frameWindow(), x, y);
        if (modifierKey != 0)
            host.keyDown(modifierKey);
        host.click(frameWindow(), x, y, button);
        if (modifierKey != 0)
            host.keyUp(modifierKey);
    }

    // Lets double-click time pass so the next press is a single click.
    void settle() { idle(45); }

    XTestHost host;
    RecordingEditor editor;
    uint32_t parent = 0;
    VSTGUI::CFrame* frame = nullptr;
};

} // namespace guitest
