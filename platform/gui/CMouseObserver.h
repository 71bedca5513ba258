#pragma once
// Watches the pointer over a frame (the tooltip support is one). Thread: the user-interface
// thread.

#include "platform/gui/CPoint.h"

namespace VSTGUI
{

class CFrame;
class CView;

class CMouseObserver
{
public:
    virtual ~CMouseObserver() = default;
    // where: frame coordinates.
    virtual void onMouseEntered(CView* view, CFrame* frame) = 0;
    virtual void onMouseExited(CView* view, CFrame* frame) = 0;
    virtual void onMouseDown(CFrame* frame, const CPoint& where) = 0;
    // Once per frame idle.
    virtual void onIdle(CFrame* frame) = 0;
};

} // namespace VSTGUI
