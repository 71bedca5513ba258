/*
 * Turns the knob's stored position into a vertical offset in a film strip and draws the part of
 * the strip found there. The logarithmic law, dragging and value handling stay in the base class.
 * Drawing uses the raw position, not getValue(), so the pictures advance evenly with the knob's
 * travel.
 */
#include "controls/CAnimLogKnob.h"

#include "platform/gui/BitmapDrawing.h"
#include "platform/gui/CBitmap.h"

#include <algorithm>
#include <cstring>

using namespace VSTGUI;

CAnimLogKnob::CAnimLogKnob(const CRect& rect, CControlListener* controlListener, int32_t controlTag,
                           int32_t pictures, int32_t pictureHeight, CBitmap* backgroundBitmap,
                           const CPoint& backgroundOffset, float lawFactor)
    : CLogKnob(rect, controlListener, controlTag, backgroundBitmap, nullptr, backgroundOffset,
               lawFactor),
      frameCount(pictures), frameHeight(pictureHeight)
{
}

CAnimLogKnob::~CAnimLogKnob() = default;

CView* CAnimLogKnob::newCopy() const
{
    return new CAnimLogKnob(*this);
}

bool CAnimLogKnob::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CAnimLogKnob") == 0 || CLogKnob::isTypeOf(type);
}

void CAnimLogKnob::setInverseBitmap(bool inverse)
{
    inverseDrawing = inverse;
    setDirty();
}

int32_t CAnimLogKnob::pictureTop(float position) const
{
    // Negative (and NaN) positions show the first picture; a strip without pictures too.
    if (!(position >= 0.0f) || frameCount <= 1 || frameHeight <= 0)
        return 0;
    // With 5 pictures of 10 pixels the last top is 40. Position 0.625 gives distance 25, cut to
    // 20, the third picture; inverted, 0.375 gives 15, cut to 10, the second.
    const int32_t lastTop = (frameCount - 1) * frameHeight;
    const float x = std::min(position, 1.0f);
    const float share = inverseDrawing ? 1.0f - x : x;
    const auto distance = static_cast<int32_t>(share * static_cast<float>(lastTop));
    // The whole frame heights in the distance: the last picture only at the very end.
    return distance / frameHeight * frameHeight;
}

void CAnimLogKnob::draw(CDrawContext* context)
{
    if (CBitmap* strip = getBackground())
    {
        // The strip's own start offset is added last, so pictureTop can count from zero.
        const CPoint source(offset.x, offset.y + pictureTop(value));
        drawBitmap(*strip, context, size, source, getTransparency());
    }
    setDirty(false);
}
