#pragma once
// A click area that shows a picture over a larger display area until the picture is clicked.
// While shown, the picture's view is the frame's modal view and gets all mouse input; the
// splash screen's value is 1 then, 0 while hidden. The listener hears both the opening and
// the closing. Thread: the user-interface thread.

#include "platform/gui/CControl.h"
#include "platform/gui/CControlListener.h"

namespace VSTGUI
{

class CDefaultSplashScreenView;

class CSplashScreen : public CControl, public CControlListener
{
public:
    // size: the click area; toDisplay: where the picture appears (frame coordinates);
    // offset: where the picture is read from.
    CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* picture,
                  const CRect& toDisplay, const CPoint& offset = CPoint());
    CSplashScreen(const CSplashScreen&) = delete;
    CSplashScreen& operator=(const CSplashScreen&) = delete;
    ~CSplashScreen() override;

    bool isTypeOf(const char* type) const override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool removed(CView* parent) override;

    // The splash view reports a click: close, then tell the listener.
    void valueChanged(CControl* control) override;

    // Hides the picture: value 0, and the splash view stops being the modal view.
    virtual void unSplash();

    CDefaultSplashScreenView* getSplashView() const { return splashView; }
    const CRect& getDisplayArea() const { return toDisplay; }

protected:
    CRect toDisplay;
    CDefaultSplashScreenView* splashView;
};

} // namespace VSTGUI
