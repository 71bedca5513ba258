#pragma once
// Style bits of the kit's controls: orientation and anchoring of sliders and meters, and the
// look of value displays. Bits the kit does not know are left alone, so callers may carry
// their own flags in the same word.

#include <cstdint>

namespace VSTGUI
{

enum CControlStyle : int32_t
{
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    // Where a slider's minimum lies.
    kLeft = 1 << 2,
    kRight = 1 << 3,
    kTop = 1 << 4,
    kBottom = 1 << 5,
    // Value displays.
    kShadowText = 1 << 6,
    k3DIn = 1 << 7,
    k3DOut = 1 << 8,
    kNoTextStyle = 1 << 9,
    kNoDrawStyle = 1 << 10,
    kNoFrame = 1 << 11,
};

} // namespace VSTGUI
