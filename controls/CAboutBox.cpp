/*
 * Leaves the picture and its closing to the splash screen base and adds only an invisible click
 * area, with the control's value deciding which points hit.
 */
#include "controls/CAboutBox.h"

#include <cstring>

using namespace VSTGUI;

CAboutBox::CAboutBox(const CRect& rect, CControlListener* controlListener, int32_t controlTag,
                     CBitmap* image, const CRect& displayArea, const CPoint& offset)
    : CSplashScreen(rect, controlListener, controlTag, image, displayArea, offset)
{
}

CAboutBox::~CAboutBox() = default;

bool CAboutBox::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CAboutBox") == 0 || CSplashScreen::isTypeOf(type);
}

void CAboutBox::draw(CDrawContext* /*context*/)
{
    // The click area is invisible; the image is drawn by the splash view.
    setDirty(false);
}

bool CAboutBox::hitTest(const CPoint& where, const CButtonState& buttons)
{
    if (value != 0.0f)
        return true;
    // A mask test, so a left click still counts when other button or modifier bits are set.
    return (buttons & kLButton) != 0 && getMouseableArea().pointInside(where);
}
