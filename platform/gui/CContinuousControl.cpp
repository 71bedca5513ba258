/*
 * Moves a control's value by mouse wheel and arrow keys. Both handlers turn their input into a
 * signed step based on wheelInc, a tenth as large with shift held, and pass it to stepValue.
 */
#include "platform/gui/CContinuousControl.h"

#include "platform/gui/CControlListener.h"

#include <algorithm>

namespace VSTGUI
{
namespace
{

constexpr float fineDivisor = 10.0f;

float fine(float step, bool shift)
{
    return shift ? step / fineDivisor : step;
}

} // namespace

void CContinuousControl::stepValue(float step)
{
    const float before = value;
    // The range may run backwards, with vmin above vmax, so its ends are sorted before clamping. A
    // step that changes nothing, as at the end of the range, starts no edit and notifies nobody.
    value = std::clamp(value + step, std::min(vmin, vmax), std::max(vmin, vmax));
    if (value == before)
        return;
    beginEdit();
    if (listener != nullptr)
        listener->valueChanged(this);
    endEdit();
}

bool CContinuousControl::onWheel(const CPoint& /*where*/, float distance,
                                 const CButtonState& buttons)
{
    if (!getMouseEnabled())
        return false;
    stepValue(fine(wheelInc * distance, (buttons & kShift) != 0));
    return true;
}

bool CContinuousControl::onKeyDown(CKeyCode& key)
{
    float direction = 0.0f;
    if (key.virt == VirtualKey::up || key.virt == VirtualKey::right)
        direction = 1.0f;
    else if (key.virt == VirtualKey::down || key.virt == VirtualKey::left)
        direction = -1.0f;
    if (direction == 0.0f || !getMouseEnabled())
        return false;
    stepValue(fine(wheelInc * direction, (key.modifier & kKeyShift) != 0));
    return true;
}

} // namespace VSTGUI
