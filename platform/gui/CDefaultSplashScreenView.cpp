/*
 * Draws one picture in its rectangle and turns a left press into a valueChanged call, without
 * changing the value, so that the listener decides what the click does.
 */
#include "platform/gui/CDefaultSplashScreenView.h"

#include "platform/gui/BitmapDrawing.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CControlListener.h"

#include <cstring>

namespace VSTGUI
{

CDefaultSplashScreenView::CDefaultSplashScreenView(const CRect& rect,
                                                   CControlListener* controlListener,
                                                   CBitmap* picture, const CPoint& pictureOffset)
    : CControl(rect, controlListener, 0, picture), offset(pictureOffset)
{
}

CDefaultSplashScreenView::~CDefaultSplashScreenView() = default;

CView* CDefaultSplashScreenView::newCopy() const
{
    return new CDefaultSplashScreenView(*this);
}

bool CDefaultSplashScreenView::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CDefaultSplashScreenView") == 0 || CControl::isTypeOf(type);
}

void CDefaultSplashScreenView::draw(CDrawContext* context)
{
    if (CBitmap* picture = getBackground())
    {
        drawBitmap(*picture, context, size, offset, getTransparency());
    }
    // Cleared even without a picture, so a view with nothing to draw does not stay dirty.
    setDirty(false);
}

CMouseEventResult CDefaultSplashScreenView::onMouseDown(CPoint& /*where*/,
                                                        const CButtonState& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    if (listener != nullptr)
        listener->valueChanged(this);
    // CFrame starts a drag only for kMouseEventHandled, so this answer leaves no drag pointing at
    // a view the listener may just have removed.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace VSTGUI
