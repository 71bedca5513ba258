/*
 * Paints small pictures with cairo and turns them into kit bitmaps by way of PNG bytes in memory.
 * solidPicture and stripPicture only supply a painting function; paintPicture runs it, encodes the
 * surface through appendBytes and has CBitmap decode the result. A failure on either side throws,
 * so a test does not go on with an empty picture.
 */
#include "tests/platform/gui/TestPictures.h"

#include <cairo.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace guitest
{
namespace
{

// cairo may call this several times for one picture, so each piece is appended to the vector
// behind closure.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

void setColor(cairo_t* cairo, const VSTGUI::CColor& color)
{
    // cairo takes components from 0 to 1, so 255 becomes 1.0 and 51 becomes 0.2.
    cairo_set_source_rgba(cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                          color.alpha / 255.0);
}

VSTGUI::CBitmap* paintPicture(int width, int height, const std::function<void(cairo_t*)>& paint)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    paint(cairo);
    cairo_destroy(cairo);
    std::vector<uint8_t> png;
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, appendBytes, &png);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cairo could not encode a test picture");
    auto* bitmap = new VSTGUI::CBitmap(png.data(), png.size(), true);
    if (!bitmap->isLoaded())
        throw std::runtime_error("the kit could not decode a test picture");
    return bitmap;
}

VSTGUI::CBitmap* solidPicture(int width, int height, const VSTGUI::CColor& color)
{
    // Capturing by reference is enough, because paintPicture runs the function before it returns.
    return paintPicture(width, height,
                        [&](cairo_t* cairo)
                        {
                            setColor(cairo, color);
                            cairo_paint(cairo);
                        });
}

VSTGUI::CBitmap* stripPicture(int width, int bandHeight,
                              std::initializer_list<VSTGUI::CColor> colors)
{
    const int bands = static_cast<int>(colors.size());
    return paintPicture(width, bandHeight * bands,
                        [&](cairo_t* cairo)
                        {
                            // top moves down one band per colour: with three colours and a
                            // bandHeight of 10 the bands start at 0, 10 and 20 and fill the height
                            // of 30.
                            int top = 0;
                            for (const VSTGUI::CColor& color : colors)
                            {
                                setColor(cairo, color);
                                cairo_rectangle(cairo, 0, top, width, bandHeight);
                                cairo_fill(cairo);
                                top += bandHeight;
                            }
                        });
}

} // namespace guitest
