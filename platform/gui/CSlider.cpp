/*
 * Maps a value to a handle position and back, and lets the mouse drag between the two. Drawing
 * goes from value through positionOfValue to getHandleRect; a drag goes the other way, from
 * pointer through dragPosition to valueOfPosition. Positions along the travel are relative to the
 * slider's own left or top edge, and isInverted is applied in both directions so that they stay
 * each other's inverse. The listener is called only when the value has really changed.
 */
#include "platform/gui/CSlider.h"

#include "platform/gui/BitmapDrawing.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CControlListener.h"
#include "platform/gui/CControlStyles.h"
#include "platform/gui/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI
{
namespace
{

// Thickness of the bar drawn when the slider has no handle picture.
constexpr CCoord barThickness = 3;

} // namespace

CSlider::CSlider(const CRect& rect, CControlListener* controlListener, int32_t controlTag,
                 CCoord minPosition, CCoord maxPosition, CBitmap* handleBitmap,
                 CBitmap* backgroundBitmap, const CPoint& backgroundOffset, int32_t sliderStyle)
    : CContinuousControl(rect, controlListener, controlTag, backgroundBitmap),
      offset(backgroundOffset), style(sliderStyle)
{
    // The caller gives parent coordinates, but the travel is stored relative to the slider: with a
    // top of 50, a minimum position of 60 becomes 10.
    const CCoord origin = (style & kVertical) != 0 ? rect.top : rect.left;
    minPos = minPosition - origin;
    maxPos = maxPosition - origin;
    setHandle(handleBitmap);
}

CSlider::CSlider(const CSlider& other)
    : CContinuousControl(other), offset(other.offset), offsetHandle(other.offsetHandle),
      handle(other.handle), colorHandle(other.colorHandle), minPos(other.minPos),
      maxPos(other.maxPos), style(other.style), zoomFactor(other.zoomFactor),
      drawTransparentHandle(other.drawTransparentHandle), handleOffsetSet(other.handleOffsetSet)
{
    // The copy shares the handle picture and takes its own reference, which its destructor gives
    // back. A drag in progress is not copied.
    if (handle != nullptr)
        handle->remember();
}

CSlider::~CSlider()
{
    if (handle != nullptr)
        handle->forget();
}

CView* CSlider::newCopy() const
{
    return new CSlider(*this);
}

bool CSlider::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CSlider") == 0 || CControl::isTypeOf(type);
}

void CSlider::setHandle(CBitmap* bitmap)
{
    if (exchangeReference(handle, bitmap))
        setDirty();
}

void CSlider::setColorHandle(const CColor& color)
{
    colorHandle = color;
    setDirty();
}

void CSlider::setOffsetHandle(const CPoint& point)
{
    offsetHandle = point;
    // A separate flag, so that an offset of 0, 0 also counts as set and replaces the centring.
    handleOffsetSet = true;
    setDirty();
}

void CSlider::setBackgroundOffset(const CPoint& point)
{
    offset = point;
    setDirty();
}

void CSlider::setDrawTransparentHandle(bool state)
{
    drawTransparentHandle = state;
    setDirty();
}

bool CSlider::isInverted() const
{
    // Without kRight or kTop the minimum lies left or at the bottom. Vertical sliders are
    // therefore inverted by default, as y grows downwards.
    return isHorizontal() ? (style & kRight) != 0 : (style & kTop) == 0;
}

CCoord CSlider::handleLength() const
{
    if (handle == nullptr)
        return 0;
    return isHorizontal() ? handle->getWidth() : handle->getHeight();
}

float CSlider::positionOfValue() const
{
    // An empty value range would divide by zero, so it counts as the minimum. With a range of 0 to
    // 1 and a travel of 10 to 110, the value 0.25 lies at 35, or at 85 when inverted.
    float fraction = vmax != vmin ? std::clamp((value - vmin) / (vmax - vmin), 0.0f, 1.0f) : 0.0f;
    if (isInverted())
        fraction = 1.0f - fraction;
    return static_cast<float>(minPos) + fraction * static_cast<float>(maxPos - minPos);
}

float CSlider::valueOfPosition(float position) const
{
    // Without any travel no position can tell a value, so the current one stays.
    if (maxPos == minPos)
        return value;
    float fraction = std::clamp(
        (position - static_cast<float>(minPos)) / static_cast<float>(maxPos - minPos), 0.0f, 1.0f);
    if (isInverted())
        fraction = 1.0f - fraction;
    return vmin + fraction * (vmax - vmin);
}

CRect CSlider::getHandleRect() const
{
    const auto position = static_cast<CCoord>(std::lround(positionOfValue()));
    const CCoord across = isHorizontal() ? getHeight() : getWidth();
    CCoord length = handleLength();
    CCoord thickness = across;
    if (handle != nullptr)
        thickness = isHorizontal() ? handle->getHeight() : handle->getWidth();
    if (length == 0)
        length = barThickness;
    const CCoord travelEnd = (isHorizontal() ? getWidth() : getHeight()) - length;
    // Keeps the handle inside the slider. The inner max holds the upper limit at 0 when the handle
    // is longer than the slider, since std::clamp needs its limits in order.
    const CCoord start = std::clamp<CCoord>(position, 0, std::max<CCoord>(travelEnd, 0));
    // Centres the handle across the travel: 12 pixels in a slider of 20 start at 4.
    CCoord cross = (across - thickness) / 2;
    if (handleOffsetSet)
        cross = isHorizontal() ? offsetHandle.y : offsetHandle.x;
    if (isHorizontal())
        return CRect(CPoint(size.left + start, size.top + cross), length, thickness);
    return CRect(CPoint(size.left + cross, size.top + start), thickness, length);
}

void CSlider::draw(CDrawContext* context)
{
    if (CBitmap* picture = getBackground())
    {
        drawBitmap(*picture, context, size, offset, getTransparency());
    }
    const CRect handleRect = getHandleRect();
    if (handle != nullptr)
    {
        drawBitmap(*handle, context, handleRect, CPoint(), drawTransparentHandle);
    }
    else
    {
        context->setFillColor(colorHandle);
        context->fillRect(handleRect);
    }
    setDirty(false);
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    // Comes before the drag and its beginEdit, as the reply given here says that no release is
    // needed to end an edit.
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    dragging = true;
    beginEdit();
    lastAlong = along(where) - along(size.getTopLeft());
    // Starts from the handle's position and not the pointer's, so that grabbing the handle off its
    // first pixel does not make it jump.
    dragPosition = positionOfValue();
    const float pointer = static_cast<float>(lastAlong);
    const auto length = static_cast<float>(handleLength());
    // The hit range is at least one pixel, because handleLength is 0 without a picture.
    if (pointer < dragPosition || pointer >= dragPosition + std::max(length, 1.0f))
    {
        // A click beside the handle brings the handle's middle under the pointer.
        dragPosition = pointer - length / 2.0f;
        const float before = value;
        value = valueOfPosition(dragPosition);
        if (value != before && listener != nullptr)
            listener->valueChanged(this);
    }
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging || (buttons & kLButton) == 0)
        return kMouseEventHandled;
    const CCoord pointer = along(where) - along(size.getTopLeft());
    float moved = static_cast<float>(pointer - lastAlong);
    // Only this step is scaled, so Shift can be pressed or released in mid-drag without a jump. At
    // a factor of 10, 20 pixels move the handle by 2.
    if ((buttons & kShift) != 0 && zoomFactor > 0.0f)
        moved /= zoomFactor;
    lastAlong = pointer;
    // Not clamped: a pointer that went 30 pixels past the end must come back those 30 before the
    // value changes again.
    dragPosition += moved;
    const float before = value;
    value = valueOfPosition(dragPosition);
    if (value != before && listener != nullptr)
        listener->valueChanged(this);
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // Ends the edit only if a drag began one, which keeps beginEdit and endEdit paired.
    if (dragging)
    {
        dragging = false;
        endEdit();
    }
    return kMouseEventHandled;
}

} // namespace VSTGUI
