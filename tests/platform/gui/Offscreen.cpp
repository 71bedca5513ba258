/*
 * Draws a view tree into a cairo image surface and copies the result into an Image. The root
 * container lives from constructor to destructor, which gives up its one reference. No picture is
 * kept between calls, so each draw() shows the tree as it is at that moment.
 */
#include "tests/platform/gui/Offscreen.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "tests/platform/gui/TestResources.h"

#include <cairo.h>

namespace guitest
{

Offscreen::Offscreen(int w, int h, VSTGUI::CBitmap* background)
    : root(new VSTGUI::CViewContainer(VSTGUI::CRect(0, 0, w, h), nullptr, background)), width(w),
      height(h)
{
}

Offscreen::~Offscreen()
{
    root->forget();
}

BackgroundWindow::BackgroundWindow() : Offscreen(frameWidth, frameHeight)
{
    auto* picture = new VSTGUI::CBitmap(backgroundPng);
    container().setBackground(picture);
    picture->forget();
}

Image Offscreen::draw()
{
    // The frame's picture has this format too.
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cairo = cairo_create(picture);
    {
        // The inner block ends the draw context's life before the cairo context it draws with is
        // destroyed.
        const VSTGUI::CRect whole(0, 0, width, height);
        VSTGUI::CDrawContext context(cairo, whole);
        root->drawRect(&context, whole);
    }
    cairo_destroy(cairo);
    cairo_surface_flush(picture);

    Image image;
    image.width = width;
    image.height = height;
    image.pixels.reserve(static_cast<size_t>(width * height));
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < height; ++y)
    {
        // The stride counts bytes and may exceed width * 4, so each row is located through it. A
        // pixel is one native 32-bit value with red in bits 16..23: 0x00C8C800 gives 200, 200, 0.
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x)
        {
            const uint32_t pixel = row[x];
            image.pixels.push_back({static_cast<uint8_t>(pixel >> 16),
                                    static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)});
        }
    }
    cairo_surface_destroy(picture);
    return image;
}

} // namespace guitest
