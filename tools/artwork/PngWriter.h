#pragma once
// Writes an opaque cairo image as a compact 8-bit RGB PNG (no alpha channel, maximum
// compression: the film strips repeat most of each picture in the next).

#include <cairo.h>
#include <filesystem>

namespace artwork
{

// Throws std::runtime_error naming the file when it cannot be written.
void writePng(cairo_surface_t* image, const std::filesystem::path& file);

} // namespace artwork
