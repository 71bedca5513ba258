#pragma once
// A frame in a test host window for the custom controls, with the input gestures the tests
// use and a listener that notes what it was told.

#include "tests/platform/gui/FrameFixture.h"

#include <functional>

namespace controlstest
{

inline constexpr uint32_t controlKey = 0xffe3;
inline constexpr uint32_t altKey = 0xffe9;
inline constexpr uint32_t returnKey = 0xff0d;
inline constexpr uint32_t backSpaceKey = 0xff08;

using guitest::ValueLog;

class ControlsFixture : public guitest::FrameFixture
{
protected:
    bool waitFor(const std::function<bool()>& condition) { return idleUntil(condition); }

    ValueLog log;
};

} // namespace controlstest
