/*
 * Supplies the default behaviour of a view: it paints its background, declines input and keeps its
 * attributes as byte blobs. A change reaches the screen in two ways: setDirty leaves a mark for
 * the frame to find, while invalid hands the frame a rectangle directly and so needs the view to
 * have a frame. The view's rectangle is held in its parent's coordinates, and the conversions
 * climb the parent chain to reach the frame's.
 */
#include "platform/gui/CView.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"

#include <cstring>

namespace VSTGUI
{

CView::CView(const CRect& rect) : size(rect), mouseableArea(rect) {}

// Parent, frame and dirty mark are left at their defaults, so the copy starts detached and clean.
// The background is shared, which is why the copy takes a reference of its own for its destructor
// to give back.
CView::CView(const CView& other)
    : CBaseObject(other), size(other.size), mouseableArea(other.mouseableArea),
      background(other.background), mouseEnabled(other.mouseEnabled),
      transparent(other.transparent), visible(other.visible), focusWanted(other.focusWanted),
      attributes(other.attributes)
{
    if (background != nullptr)
        background->remember();
}

CView::~CView()
{
    if (background != nullptr)
        background->forget();
}

CView* CView::newCopy() const
{
    return new CView(*this);
}

bool CView::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CView") == 0;
}

void CView::draw(CDrawContext* context)
{
    if (background != nullptr)
    {
        if (transparent)
            background->drawTransparent(context, size);
        else
            background->draw(context, size);
    }
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect& /*updateRect*/)
{
    draw(context);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
bool CView::onWheel(const CPoint&, float, const CButtonState&)
{
    return false;
}
bool CView::onKeyDown(CKeyCode&)
{
    return false;
}
bool CView::onKeyUp(CKeyCode&)
{
    return false;
}
int32_t CView::onCommand(CDrawContext*, uint32_t, intptr_t)
{
    return 1;
}

bool CView::hitTest(const CPoint& where, const CButtonState&)
{
    return mouseableArea.pointInside(where);
}

bool CView::attached(CView* parent)
{
    parentView = parent;
    return true;
}

// The parent pointer is still set here; CViewContainer::removeView clears it after this call, so
// an override can still reach its parent.
bool CView::removed(CView* /*parent*/)
{
    return true;
}

void CView::setDirty(bool state)
{
    // Relaxed order makes the flag itself atomic but publishes no other data written before it.
    dirty.store(state, std::memory_order_relaxed);
}

bool CView::isDirty() const
{
    return dirty.load(std::memory_order_relaxed);
}

void CView::invalid()
{
    if (parentFrame != nullptr)
        parentFrame->invalidRect(getFrameRect());
}

void CView::setVisible(bool state)
{
    if (visible == state)
        return;
    visible = state;
    invalid();
}

// Invalidates twice so that both the area the view leaves and the one it moves to are repainted.
// The mouseable area is reset to the whole rectangle, so a special one must be set again after
// each resize.
void CView::setViewSize(const CRect& rect, bool invalidate)
{
    if (invalidate)
        invalid();
    size = rect;
    mouseableArea = rect;
    if (invalidate)
        invalid();
}

void CView::setBackground(CBitmap* bitmap)
{
    if (exchangeReference(background, bitmap))
        setDirty(true);
}

// Replaces an earlier value under the same identifier. A size of 0 is valid, even with null data,
// and stores an empty attribute that the getters still find.
bool CView::setAttribute(CViewAttributeID id, int32_t byteSize, const void* data)
{
    if (byteSize < 0 || (byteSize > 0 && data == nullptr))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    attributes[id].assign(bytes, bytes + byteSize);
    return true;
}

bool CView::getAttributeSize(CViewAttributeID id, int32_t& byteSize) const
{
    auto found = attributes.find(id);
    if (found == attributes.end())
        return false;
    byteSize = static_cast<int32_t>(found->second.size());
    return true;
}

// Here byteSize is the room in data. A 5-byte attribute asked for with room for 4 gives false and
// leaves data and outSize untouched.
bool CView::getAttribute(CViewAttributeID id, int32_t byteSize, void* data, int32_t& outSize) const
{
    auto found = attributes.find(id);
    if (found == attributes.end() || byteSize < static_cast<int32_t>(found->second.size()))
        return false;
    std::memcpy(data, found->second.data(), found->second.size());
    outSize = static_cast<int32_t>(found->second.size());
    return true;
}

bool CView::removeAttribute(CViewAttributeID id)
{
    return attributes.erase(id) > 0;
}

const char* CView::getTooltipText() const
{
    auto found = attributes.find(kCViewTooltipAttribute);
    if (found == attributes.end())
        return nullptr;
    const std::vector<uint8_t>& text = found->second;
    // Only a terminated text is usable; the attribute carries its zero.
    if (std::memchr(text.data(), 0, text.size()) == nullptr || text.front() == 0)
        return nullptr;
    return reinterpret_cast<const char*>(text.data());
}

VSTGUIEditorInterface* CView::getEditor() const
{
    return parentFrame != nullptr ? parentFrame->getEditor() : nullptr;
}

// The point is already in the parent's coordinates, so the view's own corner is not added, and the
// frame's is left out too. With a parent at (10, 20) inside a container at (100, 50) in the frame,
// (1, 2) becomes (111, 72).
CPoint& CView::localToFrame(CPoint& point) const
{
    for (const CView* p = parentView; p != nullptr && p != parentFrame; p = p->parentView)
        point.offset(p->size.left, p->size.top);
    return point;
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    for (const CView* p = parentView; p != nullptr && p != parentFrame; p = p->parentView)
        point.offset(-p->size.left, -p->size.top);
    return point;
}

CRect CView::getFrameRect() const
{
    // Converting the point (0, 0) gives the sum of the parents' offsets, by which the rectangle is
    // then moved.
    CPoint origin;
    localToFrame(origin);
    CRect rect = size;
    return rect.offset(origin.x, origin.y);
}

} // namespace VSTGUI
