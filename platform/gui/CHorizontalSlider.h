#pragma once
// A slider whose handle travels from left to right; style kLeft (default) puts the minimum
// at the left, kRight at the right. Thread: the user-interface thread.

#include "platform/gui/CControlStyles.h"
#include "platform/gui/CSlider.h"

namespace VSTGUI
{

class CHorizontalSlider : public CSlider
{
public:
    // minX, maxX: the handle's left edge at the two ends, in the parent's coordinates.
    CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, CCoord minX,
                      CCoord maxX, CBitmap* handle, CBitmap* background,
                      const CPoint& offset = CPoint(), int32_t style = kLeft);
    CHorizontalSlider(const CHorizontalSlider& other) = default;
    ~CHorizontalSlider() override;

    CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
};

} // namespace VSTGUI
