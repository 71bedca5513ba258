/*
 * Opens and closes a picture by making its view the frame's modal view. A click on the area
 * toggles the value, while a click on the picture arrives through valueChanged; both ways of
 * closing run through unSplash before the listener is told, so it reads the new value.
 */
#include "platform/gui/CSplashScreen.h"

#include "platform/gui/CDefaultSplashScreenView.h"
#include "platform/gui/CFrame.h"

#include <cstring>

namespace VSTGUI
{

CSplashScreen::CSplashScreen(const CRect& rect, CControlListener* controlListener,
                             int32_t controlTag, CBitmap* picture, const CRect& displayArea,
                             const CPoint& offset)
    : CControl(rect, controlListener, controlTag), toDisplay(displayArea),
      splashView(new CDefaultSplashScreenView(displayArea, this, picture, offset))
{
}

CSplashScreen::~CSplashScreen()
{
    // The frame must let go of the view before the reference held here is given up.
    if (getFrame() != nullptr && getFrame()->getModalView() == splashView)
        getFrame()->setModalView(nullptr);
    splashView->forget();
}

bool CSplashScreen::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CSplashScreen") == 0 || CControl::isTypeOf(type);
}

void CSplashScreen::draw(CDrawContext* /*context*/)
{
    // The click area has no look of its own; only the dirty mark needs clearing.
    setDirty(false);
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    value = value == 0.0f ? 1.0f : 0.0f;
    if (value != 0.0f)
    {
        if (getFrame() != nullptr && getFrame()->setModalView(splashView))
        {
            splashView->setDirty();
            if (listener != nullptr)
                listener->valueChanged(this);
        }
        else
        {
            // Without a frame, or when it does not accept the modal view, the value falls back to
            // 0 and the listener hears nothing.
            value = 0.0f;
        }
    }
    else
    {
        unSplash();
        if (listener != nullptr)
            listener->valueChanged(this);
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CSplashScreen::valueChanged(CControl* control)
{
    // Only the splash view's own report closes the picture.
    if (control != splashView)
        return;
    unSplash();
    if (listener != nullptr)
        listener->valueChanged(this);
}

void CSplashScreen::unSplash()
{
    setDirty();
    value = 0.0f;
    CFrame* frame = getFrame();
    if (frame != nullptr && frame->getModalView() == splashView)
    {
        splashView->invalid();
        frame->setModalView(nullptr);
    }
}

bool CSplashScreen::removed(CView* parent)
{
    // A splash view left open would hold the frame's mouse input for good.
    CFrame* frame = getFrame();
    if (frame != nullptr && frame->getModalView() == splashView)
    {
        // Closes without calling the listener, unlike a click.
        value = 0.0f;
        frame->setModalView(nullptr);
    }
    return CControl::removed(parent);
}

} // namespace VSTGUI
