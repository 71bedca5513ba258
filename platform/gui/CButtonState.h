#pragma once
// Mouse buttons and modifier keys as one bit set, and what a mouse handler answers.

#include <cstdint>

namespace VSTGUI
{

using CButtonState = int32_t;

enum CButton : int32_t
{
    kLButton = 1 << 0,
    kMButton = 1 << 1,
    kRButton = 1 << 2,
    kShift = 1 << 3,
    kControl = 1 << 4,
    kAlt = 1 << 5,
    kApple = 1 << 6,
    kDoubleClick = 1 << 7,
};

inline constexpr CButtonState kMouseButtons = kLButton | kMButton | kRButton;
inline constexpr CButtonState kModifierKeys = kShift | kControl | kAlt | kApple;

enum CMouseEventResult : int32_t
{
    kMouseEventNotImplemented = 0,
    kMouseEventHandled,
    kMouseEventNotHandled,
    // The view took the click and wants no moved or up event of this press.
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
};

// The library-wide knob mode (AEffGUIEditor::setKnobMode).
enum CKnobMode : int32_t
{
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2,
};

} // namespace VSTGUI
