/*
 * Holds a picture as a cairo surface, decoded from PNG bytes or created blank, and paints parts of
 * it into a drawing context. A PNG resource first yields only its size; pixels() decodes it when
 * something draws or reads it, so code here goes through pixels() before touching the surface.
 * drawTransparent paints a second surface, built on demand by keyedSurface, in which the
 * transparent colour has been cleared. The three draw methods end in paint, which does nothing
 * when there is no surface.
 */
#include "platform/gui/CBitmap.h"

#include "platform/gui/CDrawContext.h"
#include "platform/win/ResourceTable.h"
#include "platform/win/messageBox.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace VSTGUI
{
namespace
{

// The native-endian 32-bit pixel cairo stores: alpha in the top byte.
uint32_t packPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    return (uint32_t{alpha} << 24) | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
}

// Cairo keeps colours already multiplied by alpha, rounded here to the nearest integer: 200 at
// alpha 128 becomes (25600 + 127) / 255 = 100.
uint8_t premultiply(uint8_t channel, uint8_t alpha)
{
    return static_cast<uint8_t>((channel * alpha + 127) / 255);
}

// Reverses premultiply as far as rounding allows: 100 at alpha 128 gives (25500 + 64) / 128 = 199,
// not the 200 it may have started as. At alpha 0 the colour is lost, so the result is 0, which
// also avoids dividing by zero.
uint8_t unpremultiply(uint32_t channel, uint32_t alpha)
{
    if (alpha == 0)
        return 0;
    return static_cast<uint8_t>(std::min<uint32_t>((channel * 255 + alpha / 2) / alpha, 255));
}

// cairo's largest image side; a larger picture could never be drawn.
constexpr png_uint_32 kLargestSide = 32767;

// The PNG's pixels as a cairo image, premultiplied; null when they cannot be decoded, with
// libpng's or cairo's reason in problem.
cairo_surface_t* decodePng(const uint8_t* pngBytes, size_t byteCount, bool useAlpha,
                           std::string& problem)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, pngBytes, byteCount) == 0)
    {
        problem = image.message;
        return nullptr;
    }
    // The format must be set before the buffer is sized, because PNG_IMAGE_SIZE depends on it. It
    // makes libpng deliver four bytes per pixel whatever the file's own layout.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0)
    {
        problem = image.message;
        png_image_free(&image);
        return nullptr;
    }
    const int32_t w = static_cast<int32_t>(image.width);
    const int32_t h = static_cast<int32_t>(image.height);
    cairo_surface_t* picture =
        cairo_image_surface_create(useAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
    // Cairo reports failure through the status of the surface it returns, never through a null
    // pointer, and even a failed surface has to be destroyed.
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS)
    {
        problem = cairo_status_to_string(cairo_surface_status(picture));
        cairo_surface_destroy(picture);
        return nullptr;
    }
    cairo_surface_flush(picture);
    unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int32_t y = 0; y < h; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        const uint8_t* source = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int32_t x = 0; x < w; ++x, source += 4)
        {
            // Without alpha the stored colour is used at full strength, so pixels the PNG marks as
            // transparent become visible.
            const uint8_t a = useAlpha ? source[3] : 255;
            row[x] = packPixel(premultiply(source[0], a), premultiply(source[1], a),
                               premultiply(source[2], a), a);
        }
    }
    // Cairo has to be told about pixels written directly into its memory, or it may keep using
    // older cached contents.
    cairo_surface_mark_dirty(picture);
    return picture;
}

} // namespace

CBitmap::CBitmap(int32_t id, bool useAlpha) : resourceId(id), alpha(useAlpha)
{
    // The bytes are kept by pointer, not copied, and only once the header was accepted. Otherwise
    // the size stays 0 and pixels() has nothing to decode.
    const win::ResourceBytes resource = win::findResource("PNG", id);
    if (resource && readHeader(resource.bytes, resource.size))
    {
        undecoded = resource.bytes;
        undecodedSize = resource.size;
    }
}

CBitmap::CBitmap(const uint8_t* pngBytes, size_t byteCount, bool useAlpha) : alpha(useAlpha)
{
    if (pngBytes == nullptr || byteCount == 0 || !readHeader(pngBytes, byteCount))
        return;
    std::string problem;
    surface = decodePng(pngBytes, byteCount, alpha, problem);
    // Resets the size the header had already set, so that isLoaded() reports the failed decode.
    if (surface == nullptr)
        width = height = 0;
}

CBitmap::CBitmap(int32_t pixelWidth, int32_t pixelHeight) : alpha(true)
{
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return;
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    width = pixelWidth;
    height = pixelHeight;
}

CBitmap::~CBitmap()
{
    if (keyed != nullptr)
        cairo_surface_destroy(keyed);
    if (surface != nullptr)
        cairo_surface_destroy(surface);
}

// Width and height change only on success. The sides are compared while still unsigned, so the
// casts to int32_t cannot overflow.
bool CBitmap::readHeader(const uint8_t* pngBytes, size_t byteCount)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, pngBytes, byteCount) == 0)
        return false;
    const png_uint_32 w = image.width;
    const png_uint_32 h = image.height;
    png_image_free(&image);
    if (w > kLargestSide || h > kLargestSide)
        return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

cairo_surface_t* CBitmap::pixels() const
{
    if (undecoded == nullptr)
        return surface;
    // The pointer is cleared before decoding, so the bytes are tried once only. After a failure,
    // later calls return null at once and the message box is not shown again.
    const uint8_t* bytes = std::exchange(undecoded, nullptr);
    std::string problem;
    surface = decodePng(bytes, undecodedSize, alpha, problem);
    if (surface == nullptr)
    {
        const std::string text = "Image resource " + std::to_string(resourceId) +
                                 " cannot be decoded (" + problem +
                                 "); the control that uses it is drawn without it.";
        win::messageBox(text.c_str(), "Assertion");
    }
    return surface;
}

CColor CBitmap::getPixel(int32_t x, int32_t y) const
{
    // The bounds are tested before pixels(), so a read outside the picture does not trigger
    // decoding.
    if (x < 0 || y < 0 || x >= width || y >= height || pixels() == nullptr)
        return {0, 0, 0, 0};
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint32_t pixel =
        reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride)[x];
    // In cairo's RGB24 format the top byte is unused, so alpha is taken as 255 instead of being
    // read from it.
    const uint32_t a =
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24 ? 255 : pixel >> 24;
    return {unpremultiply((pixel >> 16) & 0xff, a), unpremultiply((pixel >> 8) & 0xff, a),
            unpremultiply(pixel & 0xff, a), static_cast<uint8_t>(a)};
}

void CBitmap::setTransparentColor(const CColor& color)
{
    // The keyed copy was built for the previous colour; dropping it makes the next drawTransparent
    // build a new one.
    transparentColor = color;
    if (keyed != nullptr)
    {
        cairo_surface_destroy(keyed);
        keyed = nullptr;
    }
}

cairo_surface_t* CBitmap::keyedSurface()
{
    if (keyed != nullptr || pixels() == nullptr)
        return keyed;
    // The copy is ARGB32 even when the picture itself has no alpha, since the keyed pixels need an
    // alpha of 0.
    keyed = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(keyed);
    unsigned char* data = cairo_image_surface_get_data(keyed);
    const int stride = cairo_image_surface_get_stride(keyed);
    for (int32_t y = 0; y < height; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int32_t x = 0; x < width; ++x)
        {
            const CColor c = getPixel(x, y);
            // Only red, green and blue are compared, so a partly transparent pixel of the key
            // colour is removed as well.
            const bool key = c.red == transparentColor.red && c.green == transparentColor.green &&
                             c.blue == transparentColor.blue;
            const uint8_t a = key ? 0 : c.alpha;
            row[x] = packPixel(premultiply(c.red, a), premultiply(c.green, a),
                               premultiply(c.blue, a), a);
        }
    }
    cairo_surface_mark_dirty(keyed);
    return keyed;
}

void CBitmap::paint(CDrawContext* context, cairo_surface_t* source, const CRect& dest,
                    const CPoint& offset, double opacity)
{
    if (context == nullptr || source == nullptr)
        return;
    cairo_t* cairo = context->getCairo();
    const CRect target = context->toFrame(dest);
    cairo_save(cairo);
    cairo_rectangle(cairo, target.left, target.top, target.width(), target.height());
    cairo_clip(cairo);
    // Shifts the source so that its pixel at offset lands on the target's top left corner: with
    // top 20 and offset.y 120 the picture starts at -100, and row 120 appears at 20. The clip
    // hides the rest, and the save and restore around it keep the clip from affecting later
    // drawing.
    cairo_set_source_surface(cairo, source, target.left - offset.x, target.top - offset.y);
    cairo_paint_with_alpha(cairo, opacity * static_cast<double>(context->getGlobalAlpha()));
    cairo_restore(cairo);
}

void CBitmap::draw(CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    paint(context, pixels(), dest, offset, 1.0);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    paint(context, keyedSurface(), dest, offset, 1.0);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& dest, const CPoint& offset,
                             uint8_t opacity)
{
    paint(context, pixels(), dest, offset, opacity / 255.0);
}

} // namespace VSTGUI
