#pragma once
// A control whose value travels continuously over its range (the knobs and the sliders): the
// wheel adds distance x the wheel increment, the arrow keys add or take one increment (up and
// right add), a tenth of that with Shift; the value is clamped, and when that changed it the
// listener is told inside a begin/end edit pair. The steps act on the value field itself, not
// through setValue, so controls whose accessors translate the value (a knob with a value law)
// still step their travel evenly. Thread: the user-interface thread.

#include "platform/gui/CControl.h"

namespace VSTGUI
{

class CContinuousControl : public CControl
{
public:
    using CControl::CControl;

    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    bool onKeyDown(CKeyCode& key) override;

private:
    void stepValue(float step);
};

} // namespace VSTGUI
