#pragma once
// A picture, normally one of the library's own PNG resources (type "PNG"), reference counted:
// every holder remembers it and forgets it when done. Thread: the user-interface thread, which
// is also the only one that decodes (a resource's pixels are decoded on first use).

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
    // The PNG resource with this number; without alpha every pixel is opaque. Only its header
    // is read here: an instance whose editor never opens keeps its start cheap. The pixels are
    // decoded when first drawn or read; if that fails, a message box says so once and the
    // picture stays fully transparent, keeping the size its header gave.
    // isLoaded() says whether the resource was found and its header read.
    explicit CBitmap(int32_t resourceId, bool useAlpha = true);
    // Decodes PNG bytes held elsewhere, at once, so the caller may free them afterwards.
    // isLoaded() says whether that worked.
    CBitmap(const uint8_t* pngBytes, size_t size, bool useAlpha = true);
    // A blank, fully transparent picture.
    CBitmap(int32_t width, int32_t height);
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    bool isLoaded() const { return width > 0; }
    int32_t getResourceId() const { return resourceId; }
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    bool hasAlpha() const { return alpha; }
    // The pixel at (x, y), unpremultiplied; transparent black outside the picture.
    CColor getPixel(int32_t x, int32_t y) const;

    // Copies the part starting at offset into dest; honours the picture's alpha if it has one.
    void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint());
    // As draw, and pixels of the transparent colour are left out too.
    void drawTransparent(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint());
    // As draw with an overall opacity, 0..255.
    void drawAlphaBlend(CDrawContext* context, const CRect& dest, const CPoint& offset,
                        uint8_t opacity);

    // Default: magenta (255, 0, 255).
    void setTransparentColor(const CColor& color);
    CColor getTransparentColor() const { return transparentColor; }

private:
    bool readHeader(const uint8_t* pngBytes, size_t size);
    // The decoded picture, decoding the resource's bytes on the first call; null if it has none.
    _cairo_surface* pixels() const;
    void paint(CDrawContext* context, _cairo_surface* source, const CRect& dest,
               const CPoint& offset, double opacity);
    _cairo_surface* keyedSurface();

    int32_t resourceId = -1;
    int32_t width = 0;
    int32_t height = 0;
    bool alpha = false;
    CColor transparentColor = kMagentaCColor;
    // The resource's PNG bytes (the library's, never freed) until they are decoded.
    mutable const uint8_t* undecoded = nullptr;
    size_t undecodedSize = 0;
    mutable _cairo_surface* surface = nullptr;
    _cairo_surface* keyed = nullptr;
};

} // namespace VSTGUI
