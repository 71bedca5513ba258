#pragma once
// A view that holds child views in its own coordinates (its top-left is their origin), draws
// a background colour or picture under them, and routes mouse, wheel, key and command input to
// them; later children lie on top. Thread: the user-interface thread.

#include "platform/gui/CColor.h"
#include "platform/gui/CView.h"

#include <vector>

namespace VSTGUI
{

class CViewContainer : public CView
{
public:
    CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
    ~CViewContainer() override;
    CViewContainer(const CViewContainer&) = delete;
    CViewContainer& operator=(const CViewContainer&) = delete;

    bool isTypeOf(const char* type) const override;

    // Adds a child and takes over the caller's reference.
    bool addView(CView* view);
    // Adds a child below another one (or on top when before is not a child).
    bool addView(CView* view, CView* before);
    // Removes a child; withForget drops the reference the container held.
    bool removeView(CView* view, bool withForget = true);
    bool removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    int32_t getNbViews() const { return static_cast<int32_t>(children.size()); }
    CView* getView(int32_t index) const;
    // The topmost visible child under where (this container's parent coordinates); deep
    // descends into child containers. nullptr when none.
    CView* getViewAt(const CPoint& where, bool deep = false) const;

    void setBackgroundColor(const CColor& color);
    CColor getBackgroundColor() const { return backgroundColor; }
    void setBackgroundOffset(const CPoint& offset);
    CPoint getBackgroundOffset() const { return backgroundOffset; }

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Draws the container's own background into the part of updateRect it covers.
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& updateRect);

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    // Asks the children that take mouse input, in order, until one answers 0.
    int32_t onCommand(CDrawContext* context, uint32_t wParam, intptr_t lParam) override;
    bool hitTest(const CPoint& where, const CButtonState& buttons = 0) override;

    bool isDirty() const override;
    void setFrame(CFrame* frame) override;
    // Appends the frame rectangles of the dirty visible views below this container and
    // clears their marks.
    void collectDirtyRects(std::vector<CRect>& rects);
    // The child that got the last mouse down and receives the moves and the up.
    CView* getMouseDownView() const { return mouseDownView; }
    // Forgets the pressed child without telling it (it was removed).
    void clearMouseDownView(const CView* view);

protected:
    // The container's coordinates of a point given in its parent's.
    CPoint toLocal(const CPoint& where) const;

private:
    std::vector<CView*> children;
    CView* mouseDownView = nullptr;
    CColor backgroundColor = kBlackCColor;
    CPoint backgroundOffset;
};

} // namespace VSTGUI
