#include "controls/CLogKnob.h"

#include "platform/gui/CControlListener.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace VSTGUI;

namespace
{

// Pixels of linear movement that sweep the whole travel (times the zoom factor with Shift).
constexpr float linearPixelRange = 200.0f;

float usableFactor(float factor)
{
    return std::isfinite(factor) && factor > 1.0f ? factor : 2.0f;
}

} // namespace

CLogKnob::CLogKnob(const CRect& rect, CControlListener* controlListener, int32_t controlTag,
                   CBitmap* backgroundBitmap, CBitmap* handleBitmap, const CPoint& backgroundOffset,
                   float lawFactor)
    : CKnob(rect, controlListener, controlTag, backgroundBitmap, handleBitmap, backgroundOffset),
      factor(usableFactor(lawFactor))
{
    rangeChanged();
}

CLogKnob::~CLogKnob() = default;

CView* CLogKnob::newCopy() const
{
    return new CLogKnob(*this);
}

bool CLogKnob::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CLogKnob") == 0 || CKnob::isTypeOf(type);
}

void CLogKnob::computeLaw()
{
    inverseLog = 1.0f / std::log10(factor);
    factorPowMin = std::pow(factor, vmin);
    const float spread = std::pow(factor, vmax) - factorPowMin;
    // An empty range maps everything to its one value instead of dividing by zero.
    if (vmax == vmin || spread == 0.0f)
    {
        k = 0.0f;
        inverseK = 0.0f;
        return;
    }
    k = (vmax - vmin) / spread;
    inverseK = 1.0f / k;
}

void CLogKnob::rangeChanged()
{
    computeLaw();
    compute();
}

float CLogKnob::toValue(float position) const
{
    return (std::pow(factor, position) - factorPowMin) * k + vmin;
}

float CLogKnob::toPosition(float knobValue) const
{
    return std::log10((knobValue - vmin) * inverseK + factorPowMin) * inverseLog;
}

float CLogKnob::clampToRange(float knobValue) const
{
    return std::clamp(knobValue, std::min(vmin, vmax), std::max(vmin, vmax));
}

void CLogKnob::setValue(float newValue)
{
    value = toPosition(clampToRange(newValue));
}

float CLogKnob::getValue() const
{
    return toValue(value);
}

void CLogKnob::setOldValue(float previous)
{
    oldValue = toPosition(clampToRange(previous));
}

float CLogKnob::getOldValue() const
{
    return toValue(oldValue);
}

void CLogKnob::setDefaultValue(float defaultVal)
{
    defaultValue = toPosition(clampToRange(defaultVal));
}

float CLogKnob::getDefaultValue() const
{
    return toValue(defaultValue);
}

void CLogKnob::setMin(float minimum)
{
    vmin = minimum;
    rangeChanged();
}

void CLogKnob::setMax(float maximum)
{
    vmax = maximum;
    rangeChanged();
}

void CLogKnob::setFactor(float newFactor)
{
    const float current = getValue();
    const float defaultVal = getDefaultValue();
    factor = usableFactor(newFactor);
    computeLaw();
    setValue(current);
    setDefaultValue(defaultVal);
}

CMouseEventResult CLogKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    // Control-click: back to the default position, without a gesture (no up follows).
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    firstPoint = where;
    lastPoint = where;
    dragging = true;
    turned = false;
    beginEdit();
    return kMouseEventHandled;
}

CMouseEventResult CLogKnob::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (dragging)
    {
        dragging = false;
        endEdit();
    }
    return kMouseEventHandled;
}

CMouseEventResult CLogKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging || !getMouseEnabled() || (buttons & kLButton) == 0)
        return kMouseEventHandled;
    if (where != lastPoint)
    {
        const float range = vmax - vmin;
        if (isLinearDrag(buttons))
        {
            // Each step is taken from the previous event, so a knob pushed against an end
            // turns back as soon as the pointer reverses.
            const float pixels =
                (buttons & kShift) != 0 ? linearPixelRange * zoomFactor : linearPixelRange;
            const auto moved =
                static_cast<float>((where.x - lastPoint.x) + (lastPoint.y - where.y));
            value += moved * (range / pixels);
            bounceValue();
        }
        else
        {
            const CPoint origin = size.getTopLeft();
            const float atPoint = valueFromPoint(where - origin);
            // The first move jumps to the pointer; later ones follow it but never across
            // the gap between the ends.
            const float reference = turned ? value : valueFromPoint(firstPoint - origin);
            if (reference - atPoint > range / 2.0f)
                value = vmax;
            else if (atPoint - reference > range / 2.0f)
                value = vmin;
            else
                value = atPoint;
            turned = true;
        }
    }
    if (isDirty() && listener != nullptr)
        listener->valueChanged(this);
    lastPoint = where;
    return kMouseEventHandled;
}
