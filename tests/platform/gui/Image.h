#pragma once
// Pixels read back from a window or drawn into memory, row by row.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace guitest
{

struct Rgb
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    bool operator==(const Rgb& other) const = default;
};

struct Image
{
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels; // row by row

    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    // Pixels that differ between two images of the same size.
    int countDifferences(const Image& other) const
    {
        if (other.width != width || other.height != height)
            return width * height;
        int count = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            count += pixels[i] == other.pixels[i] ? 0 : 1;
        return count;
    }
};

} // namespace guitest
