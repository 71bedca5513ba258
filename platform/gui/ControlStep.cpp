/*
 * Turns a wheel notch or an arrow key into a step scaled by the control's increment, then applies
 * a step to the control's own field and reports a real change as one complete edit.
 */
#include "platform/gui/ControlStep.h"

#include "platform/gui/CControl.h"
#include "platform/gui/CControlListener.h"

#include <algorithm>

namespace VSTGUI
{
namespace
{

constexpr float fineDivisor = 10.0f;

} // namespace

void stepControlValue(CControl& control, float& valueField, float step)
{
    const float before = valueField;
    // The range may run backwards, and std::clamp needs its lower bound first.
    const float low = std::min(control.getMin(), control.getMax());
    const float high = std::max(control.getMin(), control.getMax());
    valueField = std::clamp(valueField + step, low, high);
    // At 0.95 in a range of 0 to 1, a step of 0.1 lands on 1; the next one changes nothing and
    // sends no edit.
    if (valueField == before)
        return;
    control.beginEdit();
    if (control.getListener() != nullptr)
        control.getListener()->valueChanged(&control);
    control.endEdit();
}

float wheelStep(const CControl& control, float distance, const CButtonState& buttons)
{
    const float increment = control.getWheelInc() * distance;
    return (buttons & kShift) != 0 ? increment / fineDivisor : increment;
}

float arrowKeyStep(const CControl& control, const VstKeyCode& key)
{
    float direction = 0.0f;
    if (key.virt == VKEY_UP || key.virt == VKEY_RIGHT)
        direction = 1.0f;
    else if (key.virt == VKEY_DOWN || key.virt == VKEY_LEFT)
        direction = -1.0f;
    const float increment = control.getWheelInc() * direction;
    return (key.modifier & MODIFIER_SHIFT) != 0 ? increment / fineDivisor : increment;
}

} // namespace VSTGUI
