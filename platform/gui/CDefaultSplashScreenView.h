#pragma once
// The view a splash screen shows: its picture over the display area, read from an offset.
// A click on it tells its listener (the splash screen) that it wants to close.
// Thread: the user-interface thread.

#include "platform/gui/CControl.h"

namespace VSTGUI
{

class CDefaultSplashScreenView : public CControl
{
public:
    CDefaultSplashScreenView(const CRect& size, CControlListener* listener, CBitmap* picture,
                             const CPoint& offset = CPoint());
    CDefaultSplashScreenView(const CDefaultSplashScreenView& other) = default;
    ~CDefaultSplashScreenView() override;

    CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    const CPoint& getOffset() const { return offset; }

private:
    CPoint offset;
};

} // namespace VSTGUI
