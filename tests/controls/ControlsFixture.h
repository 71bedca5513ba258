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
inline constexpr uint32_t backSpaceKey = 0xff08;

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

class ControlsFixture : public guitest::FrameFixture
{
protected:
    bool waitFor(const std::function<bool()>& condition) { return idleUntil(condition); }

    ValueLog log;
};

} // namespace controlstest
