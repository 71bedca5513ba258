#pragma once
// Wheel and arrow-key stepping shared by the kit's knobs and sliders. They act on the value
// field itself, not through setValue, so controls whose accessors translate the value (a
// knob with a value law) still step their travel evenly. Thread: the user-interface thread.

#include "platform/gui/CButtonState.h"
#include "platform/vst2/VstKeyCode.h"

namespace VSTGUI
{

class CControl;

// Adds step to valueField, clamps it to the control's range and, when that changed it, tells
// the listener inside a begin/end edit pair.
void stepControlValue(CControl& control, float& valueField, float step);

// The step of one wheel notch: the increment, a tenth of it with Shift.
float wheelStep(const CControl& control, float distance, const CButtonState& buttons);

// The step of an arrow key: +increment for up and right, -increment for down and left, a
// tenth with Shift; 0 for any other key.
float arrowKeyStep(const CControl& control, const VstKeyCode& key);

} // namespace VSTGUI
