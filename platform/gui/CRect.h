/*
 * Plain integer rectangle arithmetic for layout, hit tests and clipping. The modifying methods
 * change the rectangle in place and return it, so calls can be chained; nothing forces right to
 * stay beyond left, and isEmpty recognises such a rectangle as empty.
 */
#pragma once
// A rectangle in pixels: left and top inside, right and bottom just outside.

#include "platform/gui/CPoint.h"

#include <algorithm>

namespace VSTGUI
{

struct CRect
{
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b)
    {
    }
    constexpr CRect(const CPoint& origin, CCoord width, CCoord height)
        : left(origin.x), top(origin.y), right(origin.x + width), bottom(origin.y + height)
    {
    }

    // No plus one is needed, as right is already outside: 10 to 15 covers 5 pixels. The result is
    // negative when the edges are crossed.
    constexpr CCoord width() const { return right - left; }
    constexpr CCoord height() const { return bottom - top; }
    constexpr CCoord getWidth() const { return width(); }
    constexpr CCoord getHeight() const { return height(); }
    constexpr CPoint getTopLeft() const { return {left, top}; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }

    constexpr CRect& setWidth(CCoord w)
    {
        right = left + w;
        return *this;
    }
    constexpr CRect& setHeight(CCoord h)
    {
        bottom = top + h;
        return *this;
    }
    constexpr CRect& offset(CCoord dx, CCoord dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    // Shifts by the distance to the new corner, so the size stays the same.
    constexpr CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
    // Both sides move, so the width shrinks by twice dx; negative amounts enlarge. A width of 3
    // inset by 2 becomes -1, which counts as empty.
    constexpr CRect& inset(CCoord dx, CCoord dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }

    constexpr bool pointInside(const CPoint& p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // Rectangles that merely touch do not overlap, such as 0 to 10 and 10 to 20.
    constexpr bool rectOverlap(const CRect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    // Intersection; an empty result when the two do not overlap.
    constexpr CRect& bound(const CRect& other)
    {
        left = std::max(left, other.left);
        top = std::max(top, other.top);
        // Uses the left edge just computed, so the width cannot become negative: 0 to 10 bound by
        // 20 to 30 gives 20 to 20.
        right = std::max(left, std::min(right, other.right));
        bottom = std::max(top, std::min(bottom, other.bottom));
        return *this;
    }
    // Smallest rectangle holding both; an empty rectangle counts as nothing.
    constexpr CRect& unite(const CRect& other)
    {
        if (other.isEmpty())
            return *this;
        if (isEmpty())
            return *this = other;
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
        return *this;
    }

    constexpr bool operator==(const CRect& other) const = default;
};

} // namespace VSTGUI
