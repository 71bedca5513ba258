/*
 * Keeps a control's value and a native child window in step. The window is made once, in a
 * constructor, and only if the owner frame is open; without one the control still holds and
 * toggles its value, so each use of the window tests for null first. Attaching, resizing and frame
 * changes move the window to the control's rectangle, while clicks come back through onCommand,
 * which flips the value, shows it and then tells the listener.
 */
#include "controls/CVstWButton.h"

#include "platform/gui/CControlListener.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/NativeButtonWindow.h"

#include <cstring>

using VSTGUI::NativeButtonWindow;

namespace
{

constexpr uint32_t identifierMask = 0xffff;
constexpr uint32_t clickedCode = 0;

int32_t knownKind(int32_t kind)
{
    switch (kind)
    {
    case CVstWButton::kCheckBox:
    case CVstWButton::kRadioButton:
    case CVstWButton::kKickButton:
        return kind;
    default:
        return CVstWButton::kPushButton;
    }
}

// A kick button falls to the push style as well; it differs from a push button only in that
// showValue leaves its window alone.
NativeButtonWindow::Style styleOf(int32_t kind)
{
    switch (kind)
    {
    case CVstWButton::kCheckBox:
        return NativeButtonWindow::Style::checkBox;
    case CVstWButton::kRadioButton:
        return NativeButtonWindow::Style::radioButton;
    default:
        return NativeButtonWindow::Style::push;
    }
}

} // namespace

// The kind is mapped before showsState and showsCheck are derived from it, which relies on the
// order the fields are declared in. Kind 7, for example, becomes kPushButton and so shows a pushed
// state.
CVstWButton::CVstWButton(const VSTGUI::CRect& rect, VSTGUI::CControlListener* buttonListener,
                         VSTGUI::CFrame* frame, int32_t buttonTag, const char* text,
                         int32_t buttonKind, const char* toolTipUtf8)
    : CControl(rect, buttonListener, buttonTag, nullptr), kind(knownKind(buttonKind)),
      showsState(kind == kPushButton), showsCheck(kind == kCheckBox || kind == kRadioButton),
      ownerFrame(frame), caption(text != nullptr ? text : "")
{
    if (toolTipUtf8 != nullptr && toolTipUtf8[0] != '\0')
        setAttribute(VSTGUI::kCViewTooltipAttribute,
                     static_cast<int32_t>(std::strlen(toolTipUtf8) + 1), toolTipUtf8);
    // Until the control is placed, its rectangle is taken as the frame's.
    createWindow(rect);
}

// The window is not shared: the copy makes its own, then gives it the font and the shown state
// again.
CVstWButton::CVstWButton(const CVstWButton& other)
    : CControl(other), kind(other.kind), showsState(other.showsState), showsCheck(other.showsCheck),
      ownerFrame(other.ownerFrame), caption(other.caption), fontFace(other.fontFace),
      fontHeight(other.fontHeight), fontWidth(other.fontWidth)
{
    createWindow(other.getFrame() != nullptr ? other.getFrameRect() : other.size);
    if (buttonWindow != nullptr && fontHeight != 0)
        buttonWindow->setFont(fontFace.c_str(), fontHeight, fontWidth);
    showValue();
}

CVstWButton::~CVstWButton() = default;

void CVstWButton::createWindow(const VSTGUI::CRect& frameRect)
{
    if (ownerFrame == nullptr || !ownerFrame->isOpen())
        return;
    auto window = std::make_unique<NativeButtonWindow>(*ownerFrame, frameRect, caption.c_str(),
                                                       styleOf(kind), static_cast<uint16_t>(tag));
    // A window that failed to open is dropped here, so a non-null buttonWindow means an open one.
    if (window->isOpen())
        buttonWindow = std::move(window);
}

VSTGUI::CView* CVstWButton::newCopy() const
{
    return new CVstWButton(*this);
}

bool CVstWButton::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CVstWButton") == 0 || CControl::isTypeOf(type);
}

void CVstWButton::draw(VSTGUI::CDrawContext* /*context*/)
{
    setDirty(false);
}

bool CVstWButton::isDirty() const
{
    return CView::isDirty();
}

bool CVstWButton::attached(VSTGUI::CView* parent)
{
    CControl::attached(parent);
    // Moved before it is shown, so that the window does not appear at its earlier place.
    followPlace();
    if (buttonWindow != nullptr)
        buttonWindow->show();
    return true;
}

bool CVstWButton::removed(VSTGUI::CView* parent)
{
    if (buttonWindow != nullptr)
        buttonWindow->hide();
    return CControl::removed(parent);
}

void CVstWButton::setViewSize(const VSTGUI::CRect& rect, bool invalidate)
{
    CControl::setViewSize(rect, invalidate);
    followPlace();
}

void CVstWButton::setFrame(VSTGUI::CFrame* frame)
{
    CControl::setFrame(frame);
    // A container reaches the frame after its children were added to it.
    followPlace();
}

void CVstWButton::followPlace()
{
    if (buttonWindow != nullptr && getFrame() != nullptr)
        buttonWindow->move(getFrameRect());
}

int32_t CVstWButton::onCommand(VSTGUI::CDrawContext* /*context*/, uint32_t wParam,
                               intptr_t /*lParam*/)
{
    // Only the low 16 bits are compared, so tags must differ within them: 0x10005 would answer to
    // the same clicks as 5.
    if ((wParam & identifierMask) != (static_cast<uint32_t>(tag) & identifierMask))
        return 1;
    if ((wParam >> 16) != clickedCode)
        return 0;
    value = value == 0.0f ? 1.0f : 0.0f;
    // A click must not keep the keys from the host (a text field of ours may hold them).
    if (getFrame() != nullptr)
        getFrame()->setFocusView(nullptr);
    // The new value is stored and shown before the listener is called, so a listener that reads
    // the control sees the state after the click.
    showValue();
    beginEdit();
    if (listener != nullptr)
        listener->valueChanged(this);
    endEdit();
    return 0;
}

// Stores the value as given, without limiting it, and does not call the listener.
void CVstWButton::setValue(float newValue)
{
    value = newValue;
    showValue();
    setDirty(false);
}

void CVstWButton::showValue()
{
    if (buttonWindow == nullptr)
        return;
    // The cast drops the fraction: 0.99 shows as off, 1.0 as on.
    const bool on = static_cast<int32_t>(value) != 0;
    if (showsState)
        buttonWindow->setState(on);
    if (showsCheck)
        buttonWindow->setCheck(on);
}

void CVstWButton::setFont(const char* face, int32_t height, int32_t width)
{
    // Kept even without a window, because the copy constructor reads these fields.
    fontFace = face != nullptr ? face : "";
    fontHeight = height;
    fontWidth = width;
    if (buttonWindow != nullptr)
        buttonWindow->setFont(fontFace.c_str(), height, width);
}

void CVstWButton::enable(bool state)
{
    if (buttonWindow != nullptr)
        buttonWindow->enable(state);
}
