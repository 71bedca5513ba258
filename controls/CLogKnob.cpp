/*
 * Keeps the current, old and default values as knob positions and converts them to and from real
 * values by an exponential law in the setters and getters. Position and value share the range
 * vmin..vmax and meet at both ends; between them the factor sets the curve. The law's constants
 * are cached, so any change of range or factor must be followed by computeLaw().
 */
#include "controls/CLogKnob.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace VSTGUI;

namespace
{

float usableFactor(float factor)
{
    // A factor of 1 would make the logarithm in computeLaw zero and its inverse infinite; NaN and
    // infinity also fall back to 2.
    return std::isfinite(factor) && factor > 1.0f ? factor : 2.0f;
}

} // namespace

CLogKnob::CLogKnob(const CRect& rect, CControlListener* controlListener, int32_t controlTag,
                   CBitmap* backgroundBitmap, CBitmap* handleBitmap, const CPoint& backgroundOffset,
                   float lawFactor)
    : CKnob(rect, controlListener, controlTag, backgroundBitmap, handleBitmap, backgroundOffset),
      factor(usableFactor(lawFactor))
{
    computeLaw();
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
    // Scales the span of the powers to the span of the values. Factor 10 over 0..1 gives 1 / (10 -
    // 1), so position 0.5 becomes (3.162 - 1) / 9, about 0.24.
    k = (vmax - vmin) / spread;
    inverseK = 1.0f / k;
}

float CLogKnob::toValue(float position) const
{
    return (std::pow(factor, position) - factorPowMin) * k + vmin;
}

float CLogKnob::toPosition(float knobValue) const
{
    // The exact inverse of toValue; dividing by log10(factor) turns the result into a logarithm to
    // that base.
    return std::log10((knobValue - vmin) * inverseK + factorPowMin) * inverseLog;
}

float CLogKnob::clampToRange(float knobValue) const
{
    // std::clamp needs its lower bound first, so the ends are sorted in case the range is
    // reversed.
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
    CKnob::setMin(minimum);
    computeLaw();
}

void CLogKnob::setMax(float maximum)
{
    CKnob::setMax(maximum);
    computeLaw();
}

void CLogKnob::setFactor(float newFactor)
{
    // Both values are read under the old law before the factor changes, then stored again as
    // positions under the new one, so the knob moves but its value stays.
    const float current = getValue();
    const float defaultVal = getDefaultValue();
    factor = usableFactor(newFactor);
    computeLaw();
    setValue(current);
    setDefaultValue(defaultVal);
}

float CLogKnob::circularDragReference(bool firstMove) const
{
    // A drag's first move is measured from the angle where the mouse went down, later ones from
    // the current position. Both are positions, not converted values.
    return firstMove ? valueFromPoint(dragStart() - size.getTopLeft()) : value;
}
