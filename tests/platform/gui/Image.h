#pragma once
// Pixels read back from a window or drawn into memory, row by row.

#include "platform/gui/CRect.h"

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
    // The pixels of an area, row by row.
    std::vector<Rgb> pixelsIn(const VSTGUI::CRect& area) const
    {
        std::vector<Rgb> inside;
        for (VSTGUI::CCoord y = area.top; y < area.bottom; ++y)
            for (VSTGUI::CCoord x = area.left; x < area.right; ++x)
                inside.push_back(at(x, y));
        return inside;
    }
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
