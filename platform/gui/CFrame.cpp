/*
 * Roots the view tree in a native window and routes input to it. The handle methods record the
 * pointer state and choose a receiver: the view holding a drag, then the modal view if there is
 * one, then the tree. A press answered with kMouseEventHandled starts a drag, and endDrag delivers
 * its up at most once, whether the button is released or cancelDrag ends it early. The frame
 * remembers the focus, hover and modal views between events, so onViewRemoved has to run for a
 * view leaving the tree before that view is destroyed.
 */
#include "platform/gui/CFrame.h"

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CMouseObserver.h"
#include "platform/gui/FrameWindow.h"
#include "platform/gui/NativeButtonWindow.h"
#include "platform/gui/VSTGUIEditorInterface.h"

#include <algorithm>
#include <cstring>

namespace VSTGUI
{
namespace
{

// A view counts as inside itself, and a null view is inside nothing, so callers pass unset
// pointers without a check.
bool isInside(const CView* view, const CView* ancestor)
{
    for (; view != nullptr; view = view->getParentView())
    {
        if (view == ancestor)
            return true;
    }
    return false;
}

CRect originRect(const CRect& rect)
{
    return CRect(0, 0, rect.width(), rect.height());
}

} // namespace

CFrame::CFrame(const CRect& rect, void* parent, VSTGUIEditorInterface* owner)
    : CViewContainer(originRect(rect), this), editor(owner), parentWindow(parent)
{
    // The parent handle is an X window id carried in a pointer; it is not dereferenced here.
    const auto parentId = static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(parent));
    window = std::make_unique<FrameWindow>(*this, parentId, rect.width(), rect.height());
}

CFrame::~CFrame()
{
    // Comes first, while the pressed view and the window still exist to take the up.
    cancelDrag();
    mouseObserver.reset();
    // The views go while the window still exists (a view may own native windows in it).
    setFocusView(nullptr);
    if (modalView != nullptr)
        setModalView(nullptr);
    removeAll(true);
    // Iterates over a copy, since a child may take itself off the list while closing.
    for (NativeButtonWindow* child : std::vector<NativeButtonWindow*>(nativeChildren))
        child->frameClosing();
    nativeChildren.clear();
    window.reset();
}

bool CFrame::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CFrame") == 0 || CViewContainer::isTypeOf(type);
}

bool CFrame::isOpen() const
{
    return window->isOpen();
}

void* CFrame::getSystemWindow() const
{
    return isOpen() ? reinterpret_cast<void*>(static_cast<uintptr_t>(window->id())) : nullptr;
}

void CFrame::idle()
{
    if (!isOpen())
        return;
    window->handleEvents();
    // A child's click may remove other children (or the child itself) from the frame.
    for (NativeButtonWindow* child : std::vector<NativeButtonWindow*>(nativeChildren))
    {
        if (std::find(nativeChildren.begin(), nativeChildren.end(), child) != nativeChildren.end())
            child->handleEvents();
    }
    if (mouseObserver != nullptr)
        mouseObserver->onIdle(this);
    if (focusView != nullptr)
        focusView->onIdle();
    update();
}

void CFrame::update()
{
    window->redraw();
}

bool CFrame::setSize(CCoord width, CCoord height)
{
    if (width <= 0 || height <= 0)
        return false;
    // The base method is named explicitly: the frame's own setViewSize calls back into setSize and
    // would recurse without end.
    CViewContainer::setViewSize(CRect(0, 0, width, height), false);
    window->resize(width, height);
    return true;
}

void CFrame::setViewSize(const CRect& rect, bool /*invalidate*/)
{
    setSize(rect.width(), rect.height());
}

bool CFrame::setModalView(CView* view)
{
    if (view == modalView)
        return true;
    if (view != nullptr && modalView != nullptr)
        return false;
    // Has to precede any change of modalView, because endDrag sends the up of a modal drag to
    // whatever modalView holds.
    cancelDrag();
    if (view == nullptr)
    {
        CView* previous = modalView;
        // Cleared before the removal, so onViewRemoved no longer finds a modal view to handle.
        modalView = nullptr;
        removeView(previous, true);
        coverNativeChildren(false);
        return true;
    }
    view->remember();
    if (!addView(view))
    {
        view->forget();
        return false;
    }
    modalView = view;
    coverNativeChildren(true);
    // The views under the modal view get no moves from now on, so the hovered one is told of its
    // exit here.
    setMouseOverView(nullptr, mouseLocation, mouseButtons);
    return true;
}

void CFrame::coverNativeChildren(bool covered)
{
    for (NativeButtonWindow* child : nativeChildren)
        child->setCovered(covered);
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView || changingFocus)
        return;
    // looseFocus and takeFocus may call back into setFocusView; the guard ignores such calls
    // instead of nesting one change in another.
    changingFocus = true;
    CView* previous = focusView;
    focusView = view;
    if (previous != nullptr)
        previous->looseFocus();
    if (view != nullptr)
        view->takeFocus();
    changingFocus = false;
    // The window's keyboard focus moves only between no focus view and some; passing from one view
    // to another leaves it alone.
    if (view != nullptr && previous == nullptr)
        window->takeKeyboardFocus();
    else if (view == nullptr && previous != nullptr)
        window->returnKeyboardFocus();
}

void CFrame::beginEdit(int32_t tag)
{
    if (editor != nullptr)
        editor->beginEdit(tag);
}

void CFrame::endEdit(int32_t tag)
{
    if (editor != nullptr)
        editor->endEdit(tag);
}

int32_t CFrame::getKnobMode() const
{
    return editor != nullptr ? editor->getKnobMode() : kCircularMode;
}

bool CFrame::onKeyDown(CKeyCode& key)
{
    if (focusView != nullptr && focusView->onKeyDown(key))
        return true;
    if (modalView != nullptr)
        return modalView->onKeyDown(key);
    // Climbs from the view under the pointer and stops before the frame, whose onKeyDown is this
    // very method and would recurse.
    for (CView* view = getViewAt(mouseLocation, true); view != nullptr && view != this;
         view = view->getParentView())
    {
        if (view->onKeyDown(key))
            return true;
    }
    return false;
}

bool CFrame::onKeyUp(CKeyCode& key)
{
    if (focusView != nullptr && focusView->onKeyUp(key))
        return true;
    if (modalView != nullptr)
        return modalView->onKeyUp(key);
    for (CView* view = getViewAt(mouseLocation, true); view != nullptr && view != this;
         view = view->getParentView())
    {
        if (view->onKeyUp(key))
            return true;
    }
    return false;
}

bool CFrame::onWheel(float distance)
{
    return handleWheel(mouseLocation, distance, mouseButtons);
}

int32_t CFrame::sendCommand(uint16_t identifier, uint16_t code, intptr_t lParam)
{
    // Identifier 5 with code 2 packs to 0x00020005: the code in the high half, the identifier in
    // the low half.
    const uint32_t wParam = identifier | (static_cast<uint32_t>(code) << 16);
    // While a modal view is up, the views under it get no input, commands included.
    CView* receiver = modalView != nullptr ? modalView : this;
    const auto deliver = [&](CDrawContext* context)
    {
        return receiver == this ? CViewContainer::onCommand(context, wParam, lParam)
                                : receiver->onCommand(context, wParam, lParam);
    };
    if (!window->isOpen())
        return deliver(nullptr);
    cairo_t* cairo = window->createContext();
    int32_t answer = 1;
    {
        // The inner block ends the drawing context before the cairo context it borrows is
        // destroyed.
        CDrawContext context(cairo, size);
        answer = deliver(&context);
    }
    cairo_destroy(cairo);
    return answer;
}

bool CFrame::toScreen(const CPoint& where, int32_t& screenX, int32_t& screenY) const
{
    return window->toRoot(where, screenX, screenY);
}

void CFrame::invalidRect(const CRect& rect)
{
    window->invalidate(rect);
}

void CFrame::setMouseObserver(CMouseObserver* observer)
{
    mouseObserver.reset(observer);
}

// Removing a container also affects the views below it, so each remembered view is tested by
// climbing its parent links; those inside the leaving subtree must still be intact here.
void CFrame::onViewRemoved(CView* view)
{
    // A gesture on a view that leaves the tree ends now: the host sees its end, and moves with
    // the button still held do not drag whatever lies under the pointer instead.
    if (dragging && isInside(pressedView(), view))
        cancelDrag();
    if (isInside(focusView, view))
        setFocusView(nullptr);
    if (isInside(mouseOverView, view))
    {
        if (mouseObserver != nullptr)
            mouseObserver->onMouseExited(mouseOverView, this);
        mouseOverView = nullptr;
    }
    if (isInside(modalView, view))
    {
        // Reached when the modal view is removed by another way than setModalView, which has
        // already cleared the pointer.
        modalView = nullptr;
        coverNativeChildren(false);
    }
}

void CFrame::addNativeChild(NativeButtonWindow* child)
{
    nativeChildren.push_back(child);
}

void CFrame::removeNativeChild(NativeButtonWindow* child)
{
    std::erase(nativeChildren, child);
}

void CFrame::handleMouseDown(CPoint where, CButtonState buttons)
{
    mouseLocation = where;
    // The buttons are reused for later wheel and hover events, which must not look like double
    // clicks.
    mouseButtons = buttons & ~kDoubleClick;
    if (mouseObserver != nullptr)
        mouseObserver->onMouseDown(this, where);
    if (dragging)
        return;
    CMouseEventResult result = kMouseEventNotHandled;
    if (modalView != nullptr)
    {
        CView* modal = modalView;
        if (modal->getMouseEnabled() && modal->hitTest(where, buttons))
        {
            CPoint point = where;
            result = modal->onMouseDown(point, buttons);
        }
        // The click may have closed or replaced the modal view; then there is nothing left to
        // drag. Only the pointers are compared, as modal may be gone.
        dragging = result == kMouseEventHandled && modalView == modal;
        dragInModal = true;
        return;
    }
    CView* clicked = getViewAt(where, true);
    // Focus moves before the click is delivered, so the old focus view has been told of its loss
    // when the clicked one reacts.
    if (clicked != nullptr && clicked->wantsFocus() && clicked->getMouseEnabled())
        setFocusView(clicked);
    else if (focusView != nullptr && clicked != focusView)
        setFocusView(nullptr);
    CPoint point = where;
    result = CViewContainer::onMouseDown(point, buttons);
    dragging = result == kMouseEventHandled;
    dragInModal = false;
}

void CFrame::handleMouseUp(CPoint where, CButtonState buttons)
{
    mouseLocation = where;
    mouseButtons = buttons & kModifierKeys;
    endDrag(where, buttons);
}

void CFrame::endDrag(CPoint where, CButtonState buttons)
{
    if (!dragging)
        return;
    // Cleared first: if the up handler removes the view, onViewRemoved sees no drag and sends no
    // second up.
    dragging = false;
    CPoint point = where;
    if (!dragInModal)
        CViewContainer::onMouseUp(point, buttons);
    else if (modalView != nullptr)
        modalView->onMouseUp(point, buttons);
}

void CFrame::handleMouseMoved(CPoint where, CButtonState buttons)
{
    mouseLocation = where;
    mouseButtons = buttons;
    CPoint point = where;
    if (dragging)
    {
        if (!dragInModal)
            CViewContainer::onMouseMoved(point, buttons);
        else if (modalView != nullptr)
            modalView->onMouseMoved(point, buttons);
        return;
    }
    // A button held down without a tracked press (it began elsewhere, or its drag was
    // cancelled) must not drag anything: such moves are plain hovering.
    const CButtonState hover = buttons & ~kMouseButtons;
    CView* hovered = getViewAt(where, true);
    if (modalView != nullptr && !isInside(hovered, modalView))
        hovered = nullptr;
    setMouseOverView(hovered, where, hover);
    if (modalView != nullptr)
    {
        if (hovered != nullptr)
            modalView->onMouseMoved(point, hover);
        return;
    }
    CViewContainer::onMouseMoved(point, hover);
}

void CFrame::handleMouseLeft()
{
    cancelDrag();
    setMouseOverView(nullptr, mouseLocation, mouseButtons);
    // Keys from the opcodes then reach only the focus view.
    mouseLocation = CPoint(-1, -1);
}

bool CFrame::handleWheel(CPoint where, float distance, CButtonState buttons)
{
    mouseLocation = where;
    if (modalView != nullptr)
        return modalView->onWheel(where, distance, buttons);
    return CViewContainer::onWheel(where, distance, buttons);
}

void CFrame::handleFocusLost()
{
    cancelDrag();
    setFocusView(nullptr);
}

CView* CFrame::pressedView() const
{
    CView* pressed = dragInModal ? modalView : getMouseDownView();
    // Each container knows only its own pressed child, so the walk goes down until a leaf or a
    // container without a pressed child.
    while (auto* container = dynamic_cast<CViewContainer*>(pressed))
    {
        if (container->getMouseDownView() == nullptr)
            break;
        pressed = container->getMouseDownView();
    }
    return pressed;
}

void CFrame::cancelDrag()
{
    // The pressed view gets its up, so a gesture it began ends (the host sees end edit).
    endDrag(mouseLocation, (mouseButtons & kModifierKeys) | kLButton);
}

void CFrame::setMouseOverView(CView* view, CPoint where, CButtonState buttons)
{
    // Moves within one view cause no events; on a change the old view's exit comes before the new
    // one's enter.
    if (view == mouseOverView)
        return;
    if (mouseOverView != nullptr)
    {
        CPoint local = where;
        mouseOverView->frameToLocal(local);
        mouseOverView->onMouseExited(local, buttons);
        if (mouseObserver != nullptr)
            mouseObserver->onMouseExited(mouseOverView, this);
    }
    mouseOverView = view;
    if (view != nullptr)
    {
        CPoint local = where;
        view->frameToLocal(local);
        view->onMouseEntered(local, buttons);
        if (mouseObserver != nullptr)
            mouseObserver->onMouseEntered(view, this);
    }
}

} // namespace VSTGUI
