/*
 * Supplies the plain colour value that the drawing code passes and copies, with a maker function
 * and named constants usable at compile time.
 */
#pragma once
// A colour of four bytes: red, green, blue, alpha (255 opaque).

#include <cstdint>

namespace VSTGUI
{

struct CColor
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    // Alpha counts too: opaque and half-transparent red are unequal.
    constexpr bool operator==(const CColor& other) const = default;
};

inline constexpr CColor MakeCColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
{
    return {red, green, blue, alpha};
}

// White channels with zero alpha, so it compares unequal to transparent black (0, 0, 0, 0).
inline constexpr CColor kTransparentCColor{255, 255, 255, 0};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kGreenCColor{0, 255, 0, 255};
inline constexpr CColor kBlueCColor{0, 0, 255, 255};
inline constexpr CColor kYellowCColor{255, 255, 0, 255};
inline constexpr CColor kCyanCColor{0, 255, 255, 255};
inline constexpr CColor kMagentaCColor{255, 0, 255, 255};

} // namespace VSTGUI
