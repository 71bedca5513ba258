#pragma once
// The base of everything in a frame: a rectangle in its parent's coordinates that draws itself
// and may take mouse, wheel and key input. Views are reference counted; a container owns the
// reference it was given. Thread: the user-interface thread (controls keep more state beside
// the dirty mark, so no thread but that one may mark them).

#include "platform/gui/CBaseObject.h"
#include "platform/gui/CButtonState.h"
#include "platform/gui/CKeyCode.h"
#include "platform/gui/CRect.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace VSTGUI
{

class CBitmap;
class CDrawContext;
class CFrame;
class VSTGUIEditorInterface;

using CViewAttributeID = uint32_t;
// The tooltip text of a view: UTF-8 with its terminating zero.
inline constexpr CViewAttributeID kCViewTooltipAttribute = 0x63767474; // 'cvtt'

class CView : public CBaseObject
{
public:
    explicit CView(const CRect& size);
    CView(const CView& other);
    ~CView() override;
    CView& operator=(const CView&) = delete;

    // A new view like this one, not attached to any parent.
    virtual CView* newCopy() const;
    // True for this class's name and the names of its bases ("CView" here).
    virtual bool isTypeOf(const char* type) const;

    // Drawing. drawRect is what containers call, with the area to repaint in this view's
    // coordinates; its default draws the whole view. draw clears the dirty mark.
    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);

    // Mouse: where is in this view's coordinates (the system of its size).
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    // Wheel: distance in notches, positive away from the user. True when used.
    virtual bool onWheel(const CPoint& where, float distance, const CButtonState& buttons);
    // Keys: true when used; a view answers false for keys it does not use.
    virtual bool onKeyDown(CKeyCode& key);
    virtual bool onKeyUp(CKeyCode& key);
    // A command notification of the frame's window (identifier in the low 16 bits of
    // wParam, notification code in the high 16): 0 when this view answers it, else non-zero.
    virtual int32_t onCommand(CDrawContext* context, uint32_t wParam, intptr_t lParam);
    // Called at every frame idle while this view has the focus (caret blinking and so on).
    virtual void onIdle() {}

    // Whether a click at where (this view's coordinates) with these buttons is this view's.
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = 0);

    // Focus: a view that wants it becomes the frame's focus view on a click and then gets
    // the keys, the X ones included.
    void setWantsFocus(bool state) { focusWanted = state; }
    bool wantsFocus() const { return focusWanted; }
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    // Parent notifications; true when the view accepts.
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    bool isAttached() const { return parentView != nullptr; }

    // Dirty mark: the frame redraws dirty views at its next idle.
    virtual void setDirty(bool state = true);
    virtual bool isDirty() const;
    // Marks the view's area for redrawing at the next idle.
    void invalid();

    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setTransparency(bool state) { transparent = state; }
    bool getTransparency() const { return transparent; }
    void setVisible(bool state);
    bool isVisible() const { return visible; }

    const CRect& getViewSize() const { return size; }
    void getViewSize(CRect& rect) const { rect = size; }
    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    CCoord getWidth() const { return size.width(); }
    CCoord getHeight() const { return size.height(); }
    const CRect& getMouseableArea() const { return mouseableArea; }
    void getMouseableArea(CRect& rect) const { rect = mouseableArea; }
    void setMouseableArea(const CRect& rect) { mouseableArea = rect; }

    // The background picture; the view remembers it.
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

    // Attributes: typed blobs by identifier (the tooltip is one).
    bool setAttribute(CViewAttributeID id, int32_t byteSize, const void* data);
    bool getAttributeSize(CViewAttributeID id, int32_t& byteSize) const;
    bool getAttribute(CViewAttributeID id, int32_t byteSize, void* data, int32_t& outSize) const;
    bool removeAttribute(CViewAttributeID id);
    // The tooltip attribute as text, nullptr when there is none.
    const char* getTooltipText() const;

    CView* getParentView() const { return parentView; }
    CFrame* getFrame() const { return parentFrame; }
    VSTGUIEditorInterface* getEditor() const;
    // Point conversion between this view's coordinates and the frame's.
    CPoint& localToFrame(CPoint& point) const;
    CPoint& frameToLocal(CPoint& point) const;
    // The view's rectangle in frame coordinates.
    CRect getFrameRect() const;

    // Set by containers when the view is added or removed.
    void setParentView(CView* parent) { parentView = parent; }
    virtual void setFrame(CFrame* frame) { parentFrame = frame; }

protected:
    CRect size;
    CRect mouseableArea;

private:
    CView* parentView = nullptr;
    CFrame* parentFrame = nullptr;
    CBitmap* background = nullptr;
    std::atomic<bool> dirty{false};
    bool mouseEnabled = true;
    bool transparent = false;
    bool visible = true;
    bool focusWanted = false;
    std::map<CViewAttributeID, std::vector<uint8_t>> attributes;
};

} // namespace VSTGUI
