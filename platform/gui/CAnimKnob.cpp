/*
 * Picks one picture out of a vertical film strip and draws it for the knob's current value.
 * getFrameIndex turns the value into a picture number, and draw multiplies that by the picture
 * height to find where in the background bitmap to copy from. The setters change the strip's
 * layout or direction and mark the view dirty.
 */
#include "platform/gui/CAnimKnob.h"

#include "platform/gui/BitmapDrawing.h"
#include "platform/gui/CBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI
{

CAnimKnob::CAnimKnob(const CRect& rect, CControlListener* controlListener, int32_t controlTag,
                     int32_t pictures, CCoord pictureHeight, CBitmap* backgroundBitmap,
                     const CPoint& backgroundOffset)
    : CKnob(rect, controlListener, controlTag, backgroundBitmap, nullptr, backgroundOffset),
      subPixmaps(pictures), heightOfOneImage(pictureHeight)
{
}

CAnimKnob::CAnimKnob(const CRect& rect, CControlListener* controlListener, int32_t controlTag,
                     CBitmap* backgroundBitmap, const CPoint& backgroundOffset)
    : CAnimKnob(rect, controlListener, controlTag,
                backgroundBitmap != nullptr && rect.height() > 0
                    ? backgroundBitmap->getHeight() / rect.height()
                    : 0,
                rect.height(), backgroundBitmap, backgroundOffset)
{
}

CAnimKnob::~CAnimKnob() = default;

CView* CAnimKnob::newCopy() const
{
    return new CAnimKnob(*this);
}

bool CAnimKnob::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CAnimKnob") == 0 || CKnob::isTypeOf(type);
}

void CAnimKnob::setNumSubPixmaps(int32_t count)
{
    subPixmaps = count;
    setDirty();
}

void CAnimKnob::setHeightOfOneImage(CCoord height)
{
    heightOfOneImage = height;
    setDirty();
}

void CAnimKnob::setInverseBitmap(bool inverse)
{
    inverseBitmap = inverse;
    setDirty();
}

// The value's place in its range is spread over the gaps between pictures and rounded to the
// nearest one. With 64 pictures, range 0 to 1 and value 0.25, 0.25 * 63 = 15.75 gives picture 16;
// inverted, 0.75 * 63 = 47.25 gives 47. An empty range would divide by zero, so it yields picture
// 0.
int32_t CAnimKnob::getFrameIndex() const
{
    if (subPixmaps <= 1 || vmax == vmin)
        return 0;
    float position = std::clamp((value - vmin) / (vmax - vmin), 0.0f, 1.0f);
    if (inverseBitmap)
        position = 1.0f - position;
    const auto last = static_cast<float>(subPixmaps - 1);
    return static_cast<int32_t>(std::lround(position * last));
}

void CAnimKnob::draw(CDrawContext* context)
{
    CBitmap* strip = getBackground();
    if (strip != nullptr)
    {
        const CPoint source(offset.x, offset.y + getFrameIndex() * heightOfOneImage);
        drawBitmap(*strip, context, size, source, getTransparency());
    }
    setDirty(false);
}

} // namespace VSTGUI
