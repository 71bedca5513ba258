/*
 * Maps a value to an angle and back through one linear relation, and builds both drawing and
 * dragging on it. compute() derives the coefficients, valueToPoint() uses them to place the
 * handle, and valueFromPoint() uses them to read the pointer. A drag runs from onMouseDown()
 * through onMouseMoved() to onMouseUp(), inside one beginEdit()/endEdit() pair. Each move picks
 * linear, relative circular or absolute circular handling afresh, so Alt can switch the method in
 * mid-drag.
 */
#include "platform/gui/CKnob.h"

#include "platform/gui/BitmapDrawing.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CControlListener.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace VSTGUI
{
namespace
{

constexpr float twoPi = 6.2831855f;
constexpr float pi = std::numbers::pi_v<float>;
// Pixels of linear movement that sweep the whole range.
constexpr float linearPixelRange = 200.0f;

} // namespace

CKnob::CKnob(const CRect& rect, CControlListener* controlListener, int32_t controlTag,
             CBitmap* backgroundBitmap, CBitmap* handleBitmap, const CPoint& backgroundOffset)
    : CContinuousControl(rect, controlListener, controlTag, backgroundBitmap),
      offset(backgroundOffset), startAngle(5.0f * pi / 4.0f), rangeAngle(-3.0f * pi / 2.0f)
{
    setHandleBitmap(handleBitmap);
    compute();
}

// The copied handle pointer needs a reference of its own, because each knob's destructor forgets
// one. The drag state is left at its defaults, so a copy made during a drag is not itself being
// dragged.
CKnob::CKnob(const CKnob& other)
    : CContinuousControl(other), offset(other.offset), handle(other.handle),
      startAngle(other.startAngle), rangeAngle(other.rangeAngle), halfAngle(other.halfAngle),
      aCoef(other.aCoef), bCoef(other.bCoef), zoomFactor(other.zoomFactor), inset(other.inset),
      handleLineWidth(other.handleLineWidth), colorHandle(other.colorHandle),
      colorShadowHandle(other.colorShadowHandle)
{
    if (handle != nullptr)
        handle->remember();
}

CKnob::~CKnob()
{
    if (handle != nullptr)
        handle->forget();
}

CView* CKnob::newCopy() const
{
    return new CKnob(*this);
}

bool CKnob::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CKnob") == 0 || CControl::isTypeOf(type);
}

// Must run after any change to vmin, vmax, startAngle or rangeAngle. For values 0 to 1 and the
// default travel, aCoef is about -0.212 and bCoef about 0.833: 225 degrees (3.927) gives 0 and -45
// degrees (-0.785) gives 1. halfAngle is then 45 degrees.
void CKnob::compute()
{
    aCoef = (vmax - vmin) / rangeAngle;
    bCoef = vmin - aCoef * startAngle;
    halfAngle = (twoPi - std::fabs(rangeAngle)) / 2.0f;
    setDirty();
}

void CKnob::setMin(float minimum)
{
    // The new limit has to be stored first, since compute() reads it.
    CControl::setMin(minimum);
    compute();
}

void CKnob::setMax(float maximum)
{
    CControl::setMax(maximum);
    compute();
}

void CKnob::setStartAngle(float angle)
{
    startAngle = angle;
    compute();
}

void CKnob::setRangeAngle(float angle)
{
    rangeAngle = angle;
    compute();
}

void CKnob::setHandleBitmap(CBitmap* bitmap)
{
    if (exchangeReference(handle, bitmap))
        setDirty();
}

void CKnob::setColorHandle(const CColor& color)
{
    colorHandle = color;
    setDirty();
}

void CKnob::setColorShadowHandle(const CColor& color)
{
    colorShadowHandle = color;
    setDirty();
}

void CKnob::setHandleLineWidth(int32_t width)
{
    handleLineWidth = width;
    setDirty();
}

void CKnob::setInsetValue(int32_t pixels)
{
    inset = pixels;
    setDirty();
}

void CKnob::setBackgroundOffset(const CPoint& point)
{
    offset = point;
    setDirty();
}

float CKnob::valueFromPoint(const CPoint& point) const
{
    const float dx = static_cast<float>(point.x) - static_cast<float>(getWidth()) / 2.0f;
    // Subtracted the other way round from dx because y grows downwards while angles run
    // counter-clockwise.
    const float dy = static_cast<float>(getHeight()) / 2.0f - static_cast<float>(point.y);
    const float middle = startAngle + rangeAngle / 2.0f;
    // Angle from the middle of the travel, in (-pi, pi].
    float relative = std::atan2(dy, dx) - middle;
    // Takes out whole turns. In a 40 by 40 knob with the default travel, the point (10, 40) is
    // first about -3.61 from the middle and becomes 2.68, which places it on the side of the start
    // angle.
    relative -= twoPi * std::round(relative / twoPi);
    // This equals half the travel, so points in the gap stop at the nearer end: the 2.68 above is
    // cut to 2.36, which gives vmin.
    const float limit = pi - halfAngle;
    relative = std::clamp(relative, -limit, limit);
    const float result = aCoef * (middle + relative) + bCoef;
    return std::clamp(result, std::min(vmin, vmax), std::max(vmin, vmax));
}

CPoint CKnob::valueToPoint() const
{
    // Inverts the line from compute(). Equal limits make aCoef zero and a zero travel makes it
    // non-finite; the handle then rests at the start angle instead of dividing by it.
    const float alpha =
        aCoef != 0.0f && std::isfinite(aCoef) ? (value - bCoef) / aCoef : startAngle;
    int32_t handleExtent = 0;
    if (handle != nullptr)
        handleExtent = std::max(handle->getWidth(), handle->getHeight()) / 2;
    // Half the handle's larger side is taken off so that the picture, centred on this point, keeps
    // its distance from the edge. A 40 by 40 knob without a picture and with inset 3 has radius
    // 17, so the middle value lies at (20, 3).
    const float radius =
        static_cast<float>(std::min(getWidth(), getHeight()) / 2 - handleExtent - inset);
    const float centreX = static_cast<float>(getWidth()) / 2.0f;
    const float centreY = static_cast<float>(getHeight()) / 2.0f;
    return {static_cast<CCoord>(std::lround(centreX + std::cos(alpha) * radius)),
            static_cast<CCoord>(std::lround(centreY - std::sin(alpha) * radius))};
}

void CKnob::drawBackground(CDrawContext* context)
{
    CBitmap* picture = getBackground();
    if (picture == nullptr)
        return;
    drawBitmap(*picture, context, size, offset, getTransparency());
}

void CKnob::drawHandle(CDrawContext* context)
{
    const CPoint tip = valueToPoint() + size.getTopLeft();
    if (handle != nullptr)
    {
        const CRect where(CPoint(tip.x - handle->getWidth() / 2, tip.y - handle->getHeight() / 2),
                          handle->getWidth(), handle->getHeight());
        handle->drawTransparent(context, where);
        return;
    }
    const CPoint centre(size.left + getWidth() / 2, size.top + getHeight() / 2);
    context->setLineWidth(handleLineWidth);
    context->setFrameColor(colorShadowHandle);
    // The shadow goes first, one pixel right and down, so the handle line covers it where they
    // overlap.
    context->drawLine(centre + CPoint(1, 1), tip + CPoint(1, 1));
    context->setFrameColor(colorHandle);
    context->drawLine(centre, tip);
}

void CKnob::draw(CDrawContext* context)
{
    drawBackground(context);
    drawHandle(context);
    setDirty(false);
}

bool CKnob::isLinearDrag(const CButtonState& buttons) const
{
    const int32_t mode = getFrame() != nullptr ? getFrame()->getKnobMode() : kCircularMode;
    const bool alt = (buttons & kAlt) != 0;
    // The inequality acts as an exclusive or: Alt turns linear into circular and circular into
    // linear. A knob outside a frame counts as circular.
    return (mode == kLinearMode) != alt;
}

float CKnob::circularDragReference(bool /*firstMove*/) const
{
    return value;
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    // Control-click: back to the default, without a gesture (no up follows).
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    firstPoint = where;
    lastPoint = where;
    dragging = true;
    turned = false;
    beginEdit();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (dragging)
    {
        dragging = false;
        endEdit();
    }
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging || !getMouseEnabled() || (buttons & kLButton) == 0)
        return kMouseEventHandled;
    if (where == lastPoint)
        return kMouseEventHandled;
    const float before = value;
    const float range = vmax - vmin;
    if (isLinearDrag(buttons))
    {
        // Each step is taken from the previous event, so a knob pushed against an end turns
        // back as soon as the pointer reverses.
        const float pixels =
            (buttons & kShift) != 0 ? linearPixelRange * zoomFactor : linearPixelRange;
        // Right and up both add. Moving 10 right and 10 up makes 20 pixels, a tenth of the range,
        // or a hundredth with Shift at the default zoom factor.
        const auto moved = static_cast<float>((where.x - lastPoint.x) + (lastPoint.y - where.y));
        value += moved * range / pixels;
        bounceValue();
    }
    else
    {
        const CPoint origin = size.getTopLeft();
        // Mouse points and size share the parent's coordinates, while valueFromPoint() expects a
        // point relative to the knob's corner.
        const float atPoint = valueFromPoint(where - origin);
        const bool relative =
            getFrame() != nullptr && getFrame()->getKnobMode() == kRelativCircularMode;
        if (relative)
        {
            // Turning by the angle moved since the last event; a step across the gap is
            // not a turn.
            const float step = atPoint - valueFromPoint(lastPoint - origin);
            // With a range of 0 to 1, a step from 0.95 to 0.05 is dropped, yet lastPoint still
            // advances, so turning resumes from the far side.
            if (std::fabs(step) <= std::fabs(range) / 2.0f)
                value += step;
            bounceValue();
        }
        else
        {
            const float reference = circularDragReference(!turned);
            // With a range of 0 to 1 and a reference of 0.9, a pointer at 0.1 is 0.8 away, so the
            // value stays pinned at 1 rather than dropping to 0.1.
            if (reference - atPoint > range / 2.0f)
                value = vmax;
            else if (atPoint - reference > range / 2.0f)
                value = vmin;
            else
                value = atPoint;
        }
        turned = true;
    }
    lastPoint = where;
    // Movement that leaves the value unchanged, such as pushing on at a pinned end, is not
    // reported.
    if (value != before && listener != nullptr)
        listener->valueChanged(this);
    return kMouseEventHandled;
}

} // namespace VSTGUI
