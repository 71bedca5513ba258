#pragma once
// The editor's about screen: an invisible click area (usually over a logo in the background)
// that shows a picture over the display area until the picture is clicked. While the picture
// is shown every point hits the about box, so nothing under it takes a click.
// Closing is the splash screen's own: value 0, and the splash view stops being the frame's
// modal view and has its area redrawn. Thread: the user-interface thread.

#include "platform/gui/CSplashScreen.h"

class CAboutBox : public VSTGUI::CSplashScreen
{
public:
    // size: the click area; displayArea: where the image appears (frame coordinates);
    // offset: where the image is read from.
    CAboutBox(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
              VSTGUI::CBitmap* image, const VSTGUI::CRect& displayArea,
              const VSTGUI::CPoint& offset);
    ~CAboutBox() override;

    bool isTypeOf(const char* type) const override;
    void draw(VSTGUI::CDrawContext* context) override;
    // While the image is shown every point hits; otherwise a left click in the click area.
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
};
