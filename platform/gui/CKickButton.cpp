/*
 * Turns a held left button into a value that is either vmax or vmin. A press opens an edit, moves
 * switch the value as the pointer leaves and re-enters the button, and the release restores vmin
 * and closes the edit. The tracking flag links the three handlers, and press() is where they
 * change the value.
 */
#include "platform/gui/CKickButton.h"

#include "platform/gui/BitmapDrawing.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CControlListener.h"

#include <cstring>

namespace VSTGUI
{

CKickButton::CKickButton(const CRect& rect, CControlListener* controlListener, int32_t controlTag,
                         CCoord pictureHeight, CBitmap* backgroundBitmap,
                         const CPoint& backgroundOffset)
    : CControl(rect, controlListener, controlTag, backgroundBitmap),
      heightOfOneImage(pictureHeight), offset(backgroundOffset)
{
}

CKickButton::CKickButton(const CRect& rect, CControlListener* controlListener, int32_t controlTag,
                         CBitmap* backgroundBitmap, const CPoint& backgroundOffset)
    : CKickButton(rect, controlListener, controlTag, rect.height(), backgroundBitmap,
                  backgroundOffset)
{
}

CKickButton::~CKickButton() = default;

CView* CKickButton::newCopy() const
{
    return new CKickButton(*this);
}

bool CKickButton::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CKickButton") == 0 || CControl::isTypeOf(type);
}

void CKickButton::draw(CDrawContext* context)
{
    if (CBitmap* picture = getBackground())
    {
        // The exact comparison works because press() assigns vmax itself; a value in between shows
        // the released picture. With a picture height of 20 and no offset, rows are read from 0
        // when released and from 20 when pressed.
        const CPoint source(offset.x, offset.y + (value == vmax ? heightOfOneImage : 0));
        drawBitmap(*picture, context, size, source, getTransparency());
    }
    setDirty(false);
}

void CKickButton::press(bool pressed)
{
    const float target = pressed ? vmax : vmin;
    // Moves that stay on the same side of the edge end here, so the listener hears changes only.
    if (value == target)
        return;
    value = target;
    if (listener != nullptr)
        listener->valueChanged(this);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    tracking = true;
    beginEdit();
    press(true);
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Sliding off the button lets it go; sliding back presses it again.
    if (tracking && (buttons & kLButton) != 0)
        press(size.pointInside(where));
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (!tracking)
        return kMouseEventHandled;
    tracking = false;
    // Comes before endEdit() so that the release is reported inside the edit. If the pointer had
    // already slid off, the value is vmin and nothing more is sent.
    press(false);
    endEdit();
    return kMouseEventHandled;
}

} // namespace VSTGUI
