#pragma once
// A button whose face is a native child window of the frame's window, drawn and clicked by
// the window system, with a tooltip. A click reaches the control as a command notification
// of the frame (identifier = the tag, code 0) and toggles the value between 0 and 1.
// Per kind the value shows as the pushed state (push), as a check mark (check box, radio
// button) or not at all (kick, which is drawn pressed only while the mouse button is held).
// The window is shown while the control is in the frame and hidden while it is not.
// Thread: the user-interface thread.

#include "platform/gui/CControl.h"

#include <memory>
#include <string>

namespace VSTGUI
{
class NativeButtonWindow;
}

class CVstWButton : public VSTGUI::CControl
{
public:
    enum Kind : int32_t
    {
        kPushButton = 0,
        kCheckBox = 1,
        kRadioButton = 2,
        kKickButton = 3,
    };

    // kind: one of Kind (other numbers make a push button). The window is made at once as a
    // child of the frame's window (none when the frame has no window); toolTipUtf8 may be
    // empty or nullptr for no tooltip.
    CVstWButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener,
                VSTGUI::CFrame* frame, int32_t tag, const char* caption, int32_t kind,
                const char* toolTipUtf8);
    ~CVstWButton() override;
    CVstWButton& operator=(const CVstWButton&) = delete;

    VSTGUI::CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
    // The window draws itself.
    void draw(VSTGUI::CDrawContext* context) override;
    bool isDirty() const override;
    bool attached(VSTGUI::CView* parent) override;
    bool removed(VSTGUI::CView* parent) override;
    // The window follows the control's place in the frame.
    void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;
    void setFrame(VSTGUI::CFrame* frame) override;
    // A click of this button (identifier = tag, code 0) toggles the value, tells the
    // listener inside a gesture and answers 0; other codes answer 0 without effect; other
    // identifiers answer 1.
    int32_t onCommand(VSTGUI::CDrawContext* context, uint32_t wParam, intptr_t lParam) override;
    // Shows the value (truncated to 0 or 1) as pushed state or check mark, per kind.
    void setValue(float newValue) override;

    // width 0: the face's natural width.
    virtual void setFont(const char* face, int32_t height, int32_t width = 0);
    // A disabled button is greyed and ignores clicks.
    virtual void enable(bool state);

    int32_t getKind() const { return kind; }
    // The native window, nullptr when it could not be made.
    VSTGUI::NativeButtonWindow* getButtonWindow() const { return buttonWindow.get(); }

private:
    CVstWButton(const CVstWButton& other);
    void createWindow(const VSTGUI::CRect& frameRect);
    void showValue();
    // Moves the window to the control's rectangle in the frame, once it is in one.
    void followPlace();

    int32_t kind;
    bool showsState;
    bool showsCheck;
    std::unique_ptr<VSTGUI::NativeButtonWindow> buttonWindow;
    VSTGUI::CFrame* ownerFrame;
    std::string caption;
    std::string fontFace;
    int32_t fontHeight = 0;
    int32_t fontWidth = 0;
};
