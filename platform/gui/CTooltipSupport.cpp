/*
 * Opens a tooltip window once the pointer has stayed in a view with a tooltip text for the delay.
 * The mouse callbacks record the hovered view and the entry time or take the window down, while
 * onIdle does the waiting and opens the window. The delay is therefore measured only as finely as
 * onIdle is called.
 */
#include "platform/gui/CTooltipSupport.h"

#include "platform/gui/CFrame.h"
#include "platform/gui/TooltipWindow.h"

namespace VSTGUI
{
namespace
{

// Below the pointer, clear of a typical cursor.
constexpr int32_t pointerGapY = 20;

} // namespace

CTooltipSupport::CTooltipSupport(CFrame* frame, int32_t delayMilliseconds)
    : delay(delayMilliseconds > 0 ? delayMilliseconds : 0)
{
    if (frame != nullptr)
        frame->setMouseObserver(this);
}

// Defined here because the unique_ptr needs the complete TooltipWindow type, which the header only
// declares.
CTooltipSupport::~CTooltipSupport() = default;

bool CTooltipSupport::isShowing() const
{
    return window != nullptr && window->isOpen();
}

void CTooltipSupport::hide()
{
    window.reset();
    shownText.clear();
}

void CTooltipSupport::onMouseEntered(CView* view, CFrame* /*frame*/)
{
    hide();
    hoveredView = view->getTooltipText() != nullptr ? view : nullptr;
    hoverStart = std::chrono::steady_clock::now();
}

void CTooltipSupport::onMouseExited(CView* view, CFrame* /*frame*/)
{
    if (view == hoveredView)
        hoveredView = nullptr;
    hide();
}

void CTooltipSupport::onMouseDown(CFrame* /*frame*/, const CPoint& /*where*/)
{
    // A click ends the hover: no tooltip until the pointer enters a view again.
    hoveredView = nullptr;
    hide();
}

void CTooltipSupport::onIdle(CFrame* frame)
{
    if (window != nullptr)
    {
        window->handleEvents();
        return;
    }
    // The time runs from entering the view; movement inside it does not restart the delay.
    if (hoveredView == nullptr || std::chrono::steady_clock::now() - hoverStart < delay)
        return;
    const char* text = hoveredView->getTooltipText();
    if (text == nullptr)
        return;
    CPoint where = frame->getCurrentMouseLocation();
    int32_t rootX = 0;
    int32_t rootY = 0;
    // The hover is kept on failure, so the next idle tries again.
    if (!frame->toScreen(where, rootX, rootY))
        return;
    shownText = text;
    window = std::make_unique<TooltipWindow>(shownText, rootX, rootY + pointerGapY);
}

} // namespace VSTGUI
