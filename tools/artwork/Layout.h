#pragma once
// Geometry of the editor window, shared by the artwork generator and the tests that hold the
// UI description to it: every control rectangle in resources/ui.xml must equal one of these,
// or the controls would sit beside the pictures drawn for them.

#include "dsp/HarmonicCount.h"

namespace artwork
{

struct Box
{
    int x;
    int y;
    int width;
    int height;

    constexpr double centreX() const { return x + width / 2.0; }
    constexpr double centreY() const { return y + height / 2.0; }
};

inline constexpr Box window{0, 0, 600, 320};
inline constexpr int headerHeight = 56;

// Section panels and their headings.
inline constexpr Box fundamentalPanel{12, 66, 186, 240};
inline constexpr Box humCutPanel{208, 66, 186, 240};
inline constexpr Box harmonicsPanel{404, 66, 184, 240};

// Header: the logo (click area of the about box) and the global reset.
inline constexpr Box aboutArea{16, 8, 236, 42};
inline constexpr Box resetButton{508, 16, 76, 24};

// Knobs: film strips of knobFrames square pictures of knobSize pixels.
inline constexpr int knobSize = 100;
inline constexpr int knobFrames = 101;
inline constexpr Box frequencyKnob{55, 114, knobSize, knobSize};
inline constexpr Box gainKnob{251, 114, knobSize, knobSize};

// Numeric read-outs under the knobs.
inline constexpr Box frequencyEdit{57, 228, 96, 22};
inline constexpr Box gainEdit{253, 228, 96, 22};

// Fundamental presets.
inline constexpr Box preset50Button{43, 264, 58, 24};
inline constexpr Box preset60Button{109, 264, 58, 24};

// Harmonics selector: one radio button per setting, 4, 8 and 16 harmonics.
inline constexpr Box harmonicsButtons[3] = {
    {420, 113, 104, 22},
    {420, 153, 104, 22},
    {420, 193, 104, 22},
};
// What each harmonics button's picture shows: the count of its selector value.
inline constexpr int harmonicsCounts[3] = {harmonicCountOf(harmonicSelectors[0]),
                                           harmonicCountOf(harmonicSelectors[1]),
                                           harmonicCountOf(harmonicSelectors[2])};

} // namespace artwork
