#pragma once
// A frame in a test host window for the custom controls, with the input gestures the tests
// use and a listener that notes what it was told.

#include "platform/gui/CControl.h"
#include "platform/gui/CControlListener.h"
#include "tests/platform/gui/FrameFixture.h"

#include <cmath>
#include <functional>
#include <vector>

namespace controlstest
{

inline constexpr uint32_t shiftKey = 0xffe1;
inline constexpr uint32_t controlKey = 0xffe3;
inline constexpr uint32_t altKey = 0xffe9;
inline constexpr uint32_t returnKey = 0xff0d;

// What a listener heard: the control's tag and value (through getValue) when it was told.
struct ValueLog : VSTGUI::CControlListener
{
    struct Entry
    {
        int32_t tag;
        float value;
    };
    void valueChanged(VSTGUI::CControl* control) override
    {
        entries.push_back({control->getTag(), control->getValue()});
    }
    std::vector<Entry> entries;
};

struct Point
{
    int x;
    int y;
};

class ControlsFixture : public guitest::FrameFixture
{
protected:
    // Presses at the first point, moves through the others (each handled on its own) and
    // releases, with a modifier key held throughout; waits until the gesture has ended.
    void drag(const std::vector<Point>& points, uint32_t modifierKey = 0)
    {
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

    bool waitFor(const std::function<bool()>& condition) { return idleUntil(condition); }

    ValueLog log;
};

} // namespace controlstest
