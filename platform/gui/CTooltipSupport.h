#pragma once
// Tooltips: when the pointer rests on a view with a tooltip attribute for the delay, a small
// window with the text appears under the pointer; it goes on leave or click.
// Create it with new CTooltipSupport(frame, delay): it attaches itself to the frame, which
// owns it from then on. Thread: the user-interface thread.

#include "platform/gui/CMouseObserver.h"

#include <chrono>
#include <memory>
#include <string>

namespace VSTGUI
{

class TooltipWindow;

class CTooltipSupport : public CMouseObserver
{
public:
    CTooltipSupport(CFrame* frame, int32_t delayMilliseconds = 1000);
    ~CTooltipSupport() override;
    CTooltipSupport(const CTooltipSupport&) = delete;
    CTooltipSupport& operator=(const CTooltipSupport&) = delete;

    void onMouseEntered(CView* view, CFrame* frame) override;
    void onMouseExited(CView* view, CFrame* frame) override;
    void onMouseDown(CFrame* frame, const CPoint& where) override;
    void onIdle(CFrame* frame) override;

    bool isShowing() const;
    const std::string& getShownText() const { return shownText; }

private:
    void hide();

    std::chrono::milliseconds delay;
    CView* hoveredView = nullptr;
    std::chrono::steady_clock::time_point hoverStart;
    std::unique_ptr<TooltipWindow> window;
    std::string shownText;
};

} // namespace VSTGUI
