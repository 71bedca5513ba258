#pragma once
// How the kit's controls put a picture on screen: with the picture's transparent colour left
// out when the control is transparent, as it stands otherwise.

#include "platform/gui/CBitmap.h"

namespace VSTGUI
{

inline void drawBitmap(CBitmap& bitmap, CDrawContext* context, const CRect& dest,
                       const CPoint& offset, bool transparent)
{
    if (transparent)
        bitmap.drawTransparent(context, dest, offset);
    else
        bitmap.draw(context, dest, offset);
}

} // namespace VSTGUI
