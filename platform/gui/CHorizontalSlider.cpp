/*
 * Narrows CSlider to left-to-right travel: the constructor settles the orientation and passes the
 * rest on, and only copying and the type test are answered here.
 */
#include "platform/gui/CHorizontalSlider.h"

#include <cstring>

namespace VSTGUI
{

// The kVertical bit is cleared before kHorizontal is set, so a style that asks for vertical still
// gives a horizontal slider.
CHorizontalSlider::CHorizontalSlider(const CRect& rect, CControlListener* controlListener,
                                     int32_t controlTag, CCoord minX, CCoord maxX,
                                     CBitmap* handleBitmap, CBitmap* backgroundBitmap,
                                     const CPoint& backgroundOffset, int32_t sliderStyle)
    : CSlider(rect, controlListener, controlTag, minX, maxX, handleBitmap, backgroundBitmap,
              backgroundOffset, (sliderStyle & ~kVertical) | kHorizontal)
{
}

CHorizontalSlider::~CHorizontalSlider() = default;

CView* CHorizontalSlider::newCopy() const
{
    return new CHorizontalSlider(*this);
}

bool CHorizontalSlider::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CHorizontalSlider") == 0 || CSlider::isTypeOf(type);
}

} // namespace VSTGUI
