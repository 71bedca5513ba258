#pragma once
// The top of a view tree: an X window of our own inside the host's parent window, drawn
// double-buffered and only where something changed. idle() handles every pending event of the
// window and redraws the dirty areas; nothing else delivers events. While a modal view is set
// all mouse input goes to it; the focus view gets the keys. Thread: the user-interface thread
// (the one that calls the editor's open, idle and close).

#include "platform/gui/CViewContainer.h"

#include <memory>
#include <vector>

namespace VSTGUI
{

class CMouseObserver;
class FrameWindow;
class NativeButtonWindow;

class CFrame : public CViewContainer
{
public:
    // Creates, maps and flushes the window as a child of parentWindow (an X window id cast to
    // a pointer) with the size of rect. isOpen() says whether that worked.
    CFrame(const CRect& rect, void* parentWindow, VSTGUIEditorInterface* editor);
    ~CFrame() override;
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    bool isTypeOf(const char* type) const override;

    bool isOpen() const;
    // Handles the window's pending events, then redraws what is dirty.
    void idle();
    // Redraws what is dirty now, without handling events.
    void update();

    VSTGUIEditorInterface* getEditor() const { return editor; }
    // Our own X window id as a pointer (nullptr when the window could not be made).
    void* getSystemWindow() const;
    void* getParentWindow() const { return parentWindow; }
    bool setSize(CCoord width, CCoord height);
    void setViewSize(const CRect& rect, bool invalidate = true) override;

    // Fails (false) while another modal view is set. The frame holds a reference to the
    // modal view and shows it on top, native child windows hidden, and while it is set the
    // command notifications go to it alone; nullptr removes it and shows the children again.
    bool setModalView(CView* view);
    CView* getModalView() const { return modalView; }
    // The focus view gets the keys; while one is set the window asks for the X keyboard
    // focus, and gives it back to the parent window when it is cleared.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }

    // Passed on to the editor, which tells the host.
    void beginEdit(int32_t tag);
    void endEdit(int32_t tag);
    int32_t getKnobMode() const;

    // Keys from the editor's key opcodes and from X: to the focus view, else to the view under
    // the pointer. False for keys nobody used.
    bool onKeyDown(CKeyCode& key) override;
    bool onKeyUp(CKeyCode& key) override;
    // A wheel step from the editor's opcode, at the pointer's last position.
    bool onWheel(float distance);
    using CViewContainer::onWheel;

    // Passes a command notification (identifier, notification code) down the view tree until
    // a view answers; answers 0 when one did.
    int32_t sendCommand(uint16_t identifier, uint16_t code, intptr_t lParam = 0);

    // Marks a frame-space rectangle for redrawing at the next idle.
    void invalidRect(const CRect& rect);
    CPoint getCurrentMouseLocation() const { return mouseLocation; }
    // The screen (root window) position of a frame point; false without a window.
    bool toScreen(const CPoint& where, int32_t& screenX, int32_t& screenY) const;
    CButtonState getCurrentMouseButtons() const { return mouseButtons; }

    // The frame owns the observer from now on and deletes the previous one.
    void setMouseObserver(CMouseObserver* observer);
    CMouseObserver* getMouseObserver() const { return mouseObserver.get(); }

    // Containers call this when a view leaves the tree, so no reference to it survives.
    void onViewRemoved(CView* view);

    // Native child windows of the frame's window: their events are handled at each idle,
    // and those still here when the frame closes let go of their windows first.
    void addNativeChild(NativeButtonWindow* child);
    void removeNativeChild(NativeButtonWindow* child);

    // Input as the window delivers it; where in frame coordinates.
    void handleMouseDown(CPoint where, CButtonState buttons);
    void handleMouseUp(CPoint where, CButtonState buttons);
    void handleMouseMoved(CPoint where, CButtonState buttons);
    void handleMouseLeft();
    bool handleWheel(CPoint where, float distance, CButtonState buttons);
    void handleFocusLost();

private:
    void coverNativeChildren(bool covered);
    void cancelDrag();
    // The innermost view that got the press being tracked.
    CView* pressedView() const;
    void setMouseOverView(CView* view, CPoint where, CButtonState buttons);
    void endDrag(CPoint where, CButtonState buttons);

    VSTGUIEditorInterface* editor;
    void* parentWindow;
    std::unique_ptr<FrameWindow> window;
    std::unique_ptr<CMouseObserver> mouseObserver;
    std::vector<NativeButtonWindow*> nativeChildren;
    CView* modalView = nullptr;
    CView* focusView = nullptr;
    CView* mouseOverView = nullptr;
    CPoint mouseLocation;
    CButtonState mouseButtons = 0;
    // A button press is being tracked (implicit grab); dragInModal: it went to the modal view.
    bool dragging = false;
    bool dragInModal = false;
    bool changingFocus = false;
};

} // namespace VSTGUI
