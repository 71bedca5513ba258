#pragma once
// One editor control as the UI description declares it: a plain fixed-size record without
// pointers, always copied whole. Made by the parser, copied to the editor, which builds one
// control per description.

#include <cstdint>
#include <type_traits>

struct ControlDescription
{
    static constexpr int kTextSize = 64;
    static constexpr int kToolTipSize = 255;
    static constexpr int kColourSize = 32;

    int32_t x;                  // left edge, pixels
    int32_t y;                  // top edge, pixels
    int32_t width;              // -1: the width of the control's image
    int32_t height;             // -1: the height of the control's image
    int32_t tag;                // position in the control list = the control's tag
    int32_t parameterIndex;     // bound parameter's index, -1 when unbound
    int32_t backgroundId;       // resource number of the background image, -1 for none
    int32_t handleId;           // resource number of the handle image, -1 for none
    int32_t handleOverId;       // resource number from "handleOver", -1 for none
    int32_t backgroundOverId;   // resource number from "backgroundOver", -1 for none
    int32_t groupIndex;         // ordinal within its group = the value it stands for, or -1
    int32_t fontSize;           // from "fontsize", -1 when not given
    int32_t container;          // number of the container it lies in, -1 for none
    int32_t drawMode;           // from "drawMode"
    float alpha;                // from "alpha"
    float base;                 // factor of the logarithmic control types
    char group[kTextSize];      // group text
    char name[kTextSize];       // lookup name
    char type[kTextSize];       // control type: the element's name
    char style[kTextSize];      // style text, meaning depends on the type
    char buttonText[kTextSize]; // caption of a button
    char toolTip[kToolTipSize]; // tooltip bytes after the escapes
    char fgColor[kColourSize];  // foreground colour text "r,g,b,a", empty for the default
    char bgColor[kColourSize];  // background colour text, empty for the default
    uint8_t normalised;         // editor flag: the control shows the normalised value
    uint8_t followsParameter;   // editor flag: idle refreshes it from its parameter
    uint8_t hasToolTip;         // 1 when toolTip is not empty
};

static_assert(std::is_trivially_copyable_v<ControlDescription>);
static_assert(std::is_standard_layout_v<ControlDescription>);

// The values a description holds when its element starts, before any attribute is read.
inline constexpr ControlDescription blankControlDescription = {
    /*x*/ 0,
    /*y*/ 0,
    /*width*/ 0,
    /*height*/ 0,
    /*tag*/ 0,
    /*parameterIndex*/ -1,
    /*backgroundId*/ -1,
    /*handleId*/ -1,
    /*handleOverId*/ -1,
    /*backgroundOverId*/ -1,
    /*groupIndex*/ -1,
    /*fontSize*/ -1,
    /*container*/ -1,
    /*drawMode*/ 0,
    /*alpha*/ 0.0f,
    /*base*/ 2.0f,
    /*group*/ {},
    /*name*/ {},
    /*type*/ {},
    /*style*/ {},
    /*buttonText*/ {},
    /*toolTip*/ {},
    /*fgColor*/ {},
    /*bgColor*/ {},
    /*normalised*/ 0,
    /*followsParameter*/ 0,
    /*hasToolTip*/ 0,
};
