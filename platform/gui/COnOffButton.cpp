/*
 * Flips a two-state value on a left press and reports it as a complete edit at once, so no drag
 * state is kept. Drawing and clicking both rely on isOn(), so they agree on values between the
 * limits.
 */
#include "platform/gui/COnOffButton.h"

#include "platform/gui/BitmapDrawing.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CControlListener.h"

#include <cstring>

namespace VSTGUI
{

COnOffButton::COnOffButton(const CRect& rect, CControlListener* controlListener, int32_t controlTag,
                           CBitmap* backgroundBitmap)
    : CControl(rect, controlListener, controlTag, backgroundBitmap)
{
}

COnOffButton::~COnOffButton() = default;

CView* COnOffButton::newCopy() const
{
    return new COnOffButton(*this);
}

bool COnOffButton::isTypeOf(const char* type) const
{
    return std::strcmp(type, "COnOffButton") == 0 || CControl::isTypeOf(type);
}

void COnOffButton::draw(CDrawContext* context)
{
    if (CBitmap* picture = getBackground())
    {
        // With limits 0 and 1, a value of 0.7 counts as on: the lower picture is shown and the
        // next click gives 0.
        const CPoint source(0, isOn() ? getHeight() : 0);
        drawBitmap(*picture, context, size, source, getTransparency());
    }
    setDirty(false);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    value = isOn() ? vmin : vmax;
    beginEdit();
    if (listener != nullptr)
        listener->valueChanged(this);
    // The edit closes here because the result returned below asks for no move or up events.
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace VSTGUI
