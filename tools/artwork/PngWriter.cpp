/*
 * Converts a cairo image into packed RGB rows in memory, then has libpng write them to the file.
 * Errors in libpng go to pngError, which stores the message and jumps back to the setjmp in
 * writePng, where they become exceptions. The rows, the file handle and the message are created
 * before that setjmp, so a jump skips no destructors.
 */
#include "tools/artwork/PngWriter.h"

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace artwork
{

namespace
{

// unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    // Points to the `failure` string that writePng passed when creating the write struct.
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    *text = message;
    std::longjmp(png_jmpbuf(png), 1);
}

} // namespace

void writePng(cairo_surface_t* image, const std::filesystem::path& file)
{
    // Drawing still pending must reach the pixel memory before it is read directly.
    cairo_surface_flush(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    // Bytes from one row to the next, which may be more than 4 * width because of padding.
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* pixels = cairo_image_surface_get_data(image);

    // Cairo's RGB24 keeps each pixel as a native 32-bit 0x00RRGGBB word.
    std::vector<unsigned char> rows(static_cast<size_t>(width) * 3 * height);
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* source = pixels + static_cast<ptrdiff_t>(y) * stride;
        unsigned char* target = rows.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x)
        {
            uint32_t word;
            // Copying into a word and shifting its value works for either byte order: 0x00FFAA40
            // gives 255, 170, 64.
            std::memcpy(&word, source + 4 * x, sizeof word);
            target[3 * x] = static_cast<unsigned char>(word >> 16);
            target[3 * x + 1] = static_cast<unsigned char>(word >> 8);
            target[3 * x + 2] = static_cast<unsigned char>(word);
        }
    }

    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
    if (!out)
        throw std::runtime_error("cannot create " + file.string() + ": " + std::strerror(errno));

    std::string failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, pngError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("out of memory writing " + file.string());
    }
    // Returns 0 at first and 1 after pngError jumps here. It must precede the writing calls below,
    // and `png` and `info` must not change before a possible jump, or their values would be
    // indeterminate here.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write " + file.string() + ": " + failure);
    }
    png_init_io(png, out.get());
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows.data() + static_cast<size_t>(y) * width * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

} // namespace artwork
