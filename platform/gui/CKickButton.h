#pragma once
// A momentary button: pressed (maximum) while the left button is held over it, back at its
// minimum when released. The listener hears the press and the release. The background holds
// the released picture above the pressed one, each heightOfOneImage pixels high.
// Thread: the user-interface thread.

#include "platform/gui/CControl.h"

namespace VSTGUI
{

class CKickButton : public CControl
{
public:
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint());
    // Pictures of the button's height.
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                const CPoint& offset = CPoint());
    CKickButton(const CKickButton& other) = default;
    ~CKickButton() override;

    CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

private:
    // Sets the value and tells the listener when that changed it.
    void press(bool pressed);

    CCoord heightOfOneImage;
    CPoint offset;
    bool tracking = false;
};

} // namespace VSTGUI
