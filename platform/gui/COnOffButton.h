#pragma once
// A button that toggles between its minimum (off) and maximum (on) with each left click.
// The background holds the off picture above the on picture, each of the button's height.
// Thread: the user-interface thread.

#include "platform/gui/CControl.h"

namespace VSTGUI
{

class COnOffButton : public CControl
{
public:
    COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background);
    COnOffButton(const COnOffButton& other) = default;
    ~COnOffButton() override;

    CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    bool isOn() const { return value > (vmin + vmax) / 2.0f; }
};

} // namespace VSTGUI
