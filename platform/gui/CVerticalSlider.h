#pragma once
// A slider whose handle travels up and down; style kBottom (default) puts the minimum at the
// bottom, kTop at the top. Thread: the user-interface thread.

#include "platform/gui/CControlStyles.h"
#include "platform/gui/CSlider.h"

namespace VSTGUI
{

class CVerticalSlider : public CSlider
{
public:
    // minY, maxY: the handle's top edge at the two ends, in the parent's coordinates.
    CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, CCoord minY,
                    CCoord maxY, CBitmap* handle, CBitmap* background,
                    const CPoint& offset = CPoint(), int32_t style = kBottom);
    CVerticalSlider(const CVerticalSlider& other) = default;
    ~CVerticalSlider() override;

    CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
};

} // namespace VSTGUI
