#pragma once
// The pictures embedded into the kit's tests (data/) and the colours they show.

#include "tests/platform/gui/Image.h"

#include <cstdint>

namespace guitest
{

constexpr int32_t backgroundPng = 100; // 160 x 100: yellow rows 0..9, red left, blue right
constexpr int32_t handlePng = 101;     // 20 x 20: white left half, magenta column 5, clear right
constexpr int frameWidth = 160;
constexpr int frameHeight = 100;
inline constexpr Rgb yellow{200, 200, 0};
inline constexpr Rgb darkRed{120, 20, 20};
inline constexpr Rgb darkBlue{20, 20, 120};

} // namespace guitest
