/*
 * Specialises the general slider for vertical travel by fixing the direction in the style; the
 * handle's movement and drawing are left to CSlider.
 */
#include "platform/gui/CVerticalSlider.h"

#include <cstring>

namespace VSTGUI
{

// The horizontal bit is cleared and the vertical one set whatever the caller passes, so a style
// can't turn this slider sideways. Other bits, such as kTop, go through unchanged.
CVerticalSlider::CVerticalSlider(const CRect& rect, CControlListener* controlListener,
                                 int32_t controlTag, CCoord minY, CCoord maxY,
                                 CBitmap* handleBitmap, CBitmap* backgroundBitmap,
                                 const CPoint& backgroundOffset, int32_t sliderStyle)
    : CSlider(rect, controlListener, controlTag, minY, maxY, handleBitmap, backgroundBitmap,
              backgroundOffset, (sliderStyle & ~kHorizontal) | kVertical)
{
}

CVerticalSlider::~CVerticalSlider() = default;

CView* CVerticalSlider::newCopy() const
{
    return new CVerticalSlider(*this);
}

bool CVerticalSlider::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CVerticalSlider") == 0 || CSlider::isTypeOf(type);
}

} // namespace VSTGUI
