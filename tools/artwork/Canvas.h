#pragma once
// An opaque RGB image with its cairo context, both released together.

#include <cairo.h>

namespace artwork
{

class Canvas
{
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* context() const { return cr; }
    cairo_surface_t* surface() const { return image; }
    int width() const { return imageWidth; }
    int height() const { return imageHeight; }

private:
    cairo_surface_t* image;
    cairo_t* cr;
    int imageWidth;
    int imageHeight;
};

} // namespace artwork
