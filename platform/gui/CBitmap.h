#pragma once
// A picture, normally one of the library's own PNG resources (type "PNG"), reference counted:
// every holder remembers it and forgets it when done. Thread: the user-interface thread.

#include "platform/gui/CBaseObject.h"
#include "platform/gui/CColor.h"
#include "platform/gui/CRect.h"

#include <cstddef>

struct _cairo_surface;

namespace VSTGUI
{

class CDrawContext;

class CBitmap : public CBaseObject
{
public:
    // Decodes the PNG resource with this number; without alpha every pixel is opaque.
    // isLoaded() says whether that worked.
    explicit CBitmap(int32_t resourceId, bool useAlpha = true);
    // Decodes PNG bytes held elsewhere.
    CBitmap(const uint8_t* pngBytes, size_t size, bool useAlpha = true);
    // A blank, fully transparent picture.
    CBitmap(int32_t width, int32_t height);
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    bool isLoaded() const { return surface != nullptr; }
    int32_t getResourceId() const { return resourceId; }
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    bool hasAlpha() const { return alpha; }
    // The pixel at (x, y), unpremultiplied; transparent black outside the picture.
    CColor getPixel(int32_t x, int32_t y) const;

    // Copies the part starting at offset into dest; honours the picture's alpha if it has one.
    void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint());
    // As draw, and pixels of the transparent colour are left out too.
    void drawTransparent(CDrawContext* context, const CRect& dest,
                         const CPoint& offset = CPoint());
    // As draw with an overall opacity, 0..255.
    void drawAlphaBlend(CDrawContext* context, const CRect& dest, const CPoint& offset,
                        uint8_t opacity);

    // Default: magenta (255, 0, 255).
    void setTransparentColor(const CColor& color);
    CColor getTransparentColor() const { return transparentColor; }

private:
    void decode(const uint8_t* pngBytes, size_t size);
    void paint(CDrawContext* context, _cairo_surface* source, const CRect& dest,
               const CPoint& offset, double opacity);
    _cairo_surface* keyedSurface();

    int32_t resourceId = -1;
    int32_t width = 0;
    int32_t height = 0;
    bool alpha = false;
    CColor transparentColor = kMagentaCColor;
    _cairo_surface* surface = nullptr;
    _cairo_surface* keyed = nullptr;
};

} // namespace VSTGUI
