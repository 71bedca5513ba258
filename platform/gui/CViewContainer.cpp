/*
 * Keeps an ordered list of child views and passes drawing and input on to them. Points and
 * rectangles arrive in the parent's coordinates and are shifted by this container's top-left
 * before a child sees them. Drawing walks the list forwards and mouse and wheel input walks it
 * backwards, so the child painted last is asked first. A child that handles a mouse down is
 * remembered and gets the following moves and the up, until the up arrives or the child is
 * removed.
 */
#include "platform/gui/CViewContainer.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

#include <algorithm>
#include <cstring>

namespace VSTGUI
{

CViewContainer::CViewContainer(const CRect& rect, CFrame* frame, CBitmap* backgroundBitmap)
    : CView(rect)
{
    // A container learns its frame when it joins the frame's tree; holding it earlier would
    // leave a dangling pointer in a container that outlives a frame it never joined.
    if (static_cast<CView*>(frame) == this)
        setFrame(frame);
    setBackground(backgroundBitmap);
}

CViewContainer::~CViewContainer()
{
    // Children still in the list lose the container's reference here; a caller that wants to keep
    // one must hold its own reference or remove it first without forget.
    removeAll(true);
}

bool CViewContainer::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CViewContainer") == 0 || CView::isTypeOf(type);
}

bool CViewContainer::addView(CView* view)
{
    return addView(view, nullptr);
}

// Refusing a view that already has a parent keeps it in one tree at a time; on false the caller
// still owns its reference. With children A and B, adding C before B gives A, C, B, and a null or
// unknown before appends at the end.
bool CViewContainer::addView(CView* view, CView* before)
{
    if (view == nullptr || view == this || isChild(view) || view->getParentView() != nullptr)
        return false;
    auto position = std::find(children.begin(), children.end(), before);
    children.insert(position, view);
    // Frame and parent must both be set before invalid, which needs the frame to report to and the
    // parent chain to find the rectangle.
    view->setFrame(getFrame());
    view->attached(this);
    view->invalid();
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto found = std::find(children.begin(), children.end(), view);
    if (found == children.end())
        return false;
    // The area is invalidated and the frame told while the view is still linked; after the
    // pointers are cleared, its frame rectangle could no longer be worked out.
    view->invalid();
    if (getFrame() != nullptr)
        getFrame()->onViewRemoved(view);
    clearMouseDownView(view);
    children.erase(found);
    view->removed(this);
    view->setParentView(nullptr);
    view->setFrame(nullptr);
    // The reference goes last because this may destroy the view.
    if (withForget)
        view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    while (!children.empty())
        removeView(children.back(), withForget);
    return true;
}

bool CViewContainer::isChild(const CView* view) const
{
    return std::find(children.begin(), children.end(), view) != children.end();
}

CView* CViewContainer::getView(int32_t index) const
{
    if (index < 0 || index >= getNbViews())
        return nullptr;
    return children[static_cast<size_t>(index)];
}

// Tests the children but not this container's own bounds. In a deep search a child container that
// has nothing under the point is itself the answer, so the search does not go on to siblings below
// it.
CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    const CPoint local = toLocal(where);
    for (auto child = children.rbegin(); child != children.rend(); ++child)
    {
        CView* view = *child;
        if (!view->isVisible() || !view->getViewSize().pointInside(local))
            continue;
        if (deep)
        {
            if (auto* container = dynamic_cast<CViewContainer*>(view))
            {
                CView* inner = container->getViewAt(local, true);
                return inner != nullptr ? inner : container;
            }
        }
        return view;
    }
    return nullptr;
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    backgroundColor = color;
    setDirty(true);
}

void CViewContainer::setBackgroundOffset(const CPoint& offset)
{
    backgroundOffset = offset;
    setDirty(true);
}

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, size);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    if (!getTransparency())
    {
        context->setFillColor(backgroundColor);
        context->fillRect(updateRect);
    }
    if (getBackground() != nullptr)
    {
        if (getTransparency())
            getBackground()->drawTransparent(context, size, backgroundOffset);
        else
            getBackground()->draw(context, size, backgroundOffset);
    }
}

// Coordinates change halfway through: the background is drawn in the parent's system, the children
// in this container's. For a container at left 100, top 50 and an area from (100, 60) to (200,
// 80), the children see (0, 10) to (100, 30).
void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CRect area = updateRect;
    area.bound(size);
    if (area.isEmpty())
        return;
    const CRect savedClip = context->getClipRect();
    context->setClipRect(area);
    drawBackgroundRect(context, area);

    const CPoint savedOffset = context->getOffset();
    context->setOffset(savedOffset + size.getTopLeft());
    CRect local = area;
    local.offset(-size.left, -size.top);
    for (CView* child : children)
    {
        if (!child->isVisible())
            continue;
        CRect childArea = child->getViewSize();
        childArea.bound(local);
        if (childArea.isEmpty())
            continue;
        // Each child is clipped to its visible part, so it can't paint over its siblings or
        // outside the container.
        context->setClipRect(childArea);
        child->drawRect(context, childArea);
    }
    // The offset is restored before the clip, because the saved clip was read under the old
    // offset.
    context->setOffset(savedOffset);
    context->setClipRect(savedClip);
    // Clears the container's own mark; the children look after theirs in their own drawing.
    CView::setDirty(false);
}

CPoint CViewContainer::toLocal(const CPoint& where) const
{
    return {where.x - size.left, where.y - size.top};
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CPoint local = toLocal(where);
    for (auto child = children.rbegin(); child != children.rend(); ++child)
    {
        CView* view = *child;
        if (!view->isVisible() || !view->getMouseEnabled() || !view->hitTest(local, buttons))
            continue;
        // Each child gets a fresh copy, since it may change the point and decline, and the next
        // child below must still see the original.
        CPoint point = local;
        const CMouseEventResult result = view->onMouseDown(point, buttons);
        if (result == kMouseEventHandled)
        {
            // A view that left the tree while handling its click gets no moves or up.
            if (!isChild(view))
                return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
            mouseDownView = view;
            return result;
        }
        if (result == kMouseDownEventHandledButDontNeedMovedOrUpEvents)
            return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    CView* view = mouseDownView;
    if (view == nullptr)
        return kMouseEventNotHandled;
    // Cleared before the call, so the press is already over if the handler removes the view or
    // starts something new.
    mouseDownView = nullptr;
    CPoint point = toLocal(where);
    return view->onMouseUp(point, buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CPoint point = toLocal(where);
    // The pressed child gets the moves even when the pointer has left its rectangle, which lets a
    // drag continue outside it.
    if (mouseDownView != nullptr)
        return mouseDownView->onMouseMoved(point, buttons);
    for (auto child = children.rbegin(); child != children.rend(); ++child)
    {
        CView* view = *child;
        // Without a press, the topmost child under the pointer gives the final answer; a refusal
        // does not pass the move to a child below, unlike a mouse down or the wheel.
        if (view->isVisible() && view->getMouseEnabled() && view->getViewSize().pointInside(point))
            return view->onMouseMoved(point, buttons);
    }
    return kMouseEventNotHandled;
}

bool CViewContainer::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    const CPoint local = toLocal(where);
    for (auto child = children.rbegin(); child != children.rend(); ++child)
    {
        CView* view = *child;
        if (view->isVisible() && view->getMouseEnabled() &&
            view->getViewSize().pointInside(local) && view->onWheel(local, distance, buttons))
            return true;
    }
    return false;
}

int32_t CViewContainer::onCommand(CDrawContext* context, uint32_t wParam, intptr_t lParam)
{
    // A view may remove itself while answering; walk a snapshot.
    const std::vector<CView*> snapshot = children;
    for (CView* view : snapshot)
    {
        // The isChild test comes first because it merely compares pointers: a view removed by an
        // earlier answer may already be destroyed and must not be called.
        if (isChild(view) && view->getMouseEnabled() &&
            view->onCommand(context, wParam, lParam) == 0)
            return 0;
    }
    return 1;
}

bool CViewContainer::hitTest(const CPoint& where, const CButtonState& buttons)
{
    return CView::hitTest(where, buttons);
}

bool CViewContainer::isDirty() const
{
    if (CView::isDirty())
        return true;
    return std::any_of(children.begin(), children.end(),
                       [](const CView* view) { return view->isDirty(); });
}

// Passes the frame down the whole subtree, so a container can be filled before it joins a frame
// and its children learn the frame with it.
void CViewContainer::setFrame(CFrame* frame)
{
    CView::setFrame(frame);
    for (CView* child : children)
        child->setFrame(frame);
}

void CViewContainer::collectDirtyRects(std::vector<CRect>& rects)
{
    for (CView* child : children)
    {
        if (!child->isVisible())
            continue;
        if (auto* container = dynamic_cast<CViewContainer*>(child))
        {
            // The base version is asked on purpose: the container's own isDirty is also true for a
            // dirty child, and would have the whole container repainted for one small view. Hidden
            // views are skipped above and keep their marks. The mark of the container this is
            // called on is left to the caller.
            if (container->CView::isDirty())
            {
                rects.push_back(container->getFrameRect());
                container->CView::setDirty(false);
            }
            container->collectDirtyRects(rects);
        }
        else if (child->isDirty())
        {
            rects.push_back(child->getFrameRect());
            child->setDirty(false);
        }
    }
}

void CViewContainer::clearMouseDownView(const CView* view)
{
    if (mouseDownView == view)
        mouseDownView = nullptr;
}

} // namespace VSTGUI
