#pragma once
// One parameter, completely described: a plain fixed-size record without pointers, always
// copied whole. Made by the UI description loader, installed into the parameter store.

#include <cstdint>
#include <type_traits>

struct ParameterDescriptor
{
    static constexpr int kTextSize = 64;
    static constexpr int kLocaleSize = 32;

    int32_t index;                // position in the ordered parameter list = store slot
    float value;                  // current value in the parameter's own units
    float min;                    // lower end of the range
    float max;                    // upper end of the range
    float step;                   // quantisation step; 0 or less means continuous
    char name[kTextSize];         // lookup name (exact, case-sensitive)
    char friendlyName[kTextSize]; // name shown to the host
    char label[kTextSize];        // unit text (UTF-8)
    int32_t style;                // 0 automatable, 1 controlable, 2 external, 3 other, -1 none
    int32_t tracksChanges;        // non-zero: value operations set/clear `changed`
    int32_t size;                 // data bytes: 4 = the float `value`, above 4 = a data block
    int32_t nTracks;              // per-track copies the declaration expands into
    float defaultValue;           // default in the parameter's own units
    int32_t changed;              // change mark, 0 or 1; accessed atomically by the store
    float inverseRange;           // 1 / (max - min), computed by the store on install
    float stepCount;              // (max - min) / step, or 0; computed by the store on install
    int32_t controlIndex;         // editor control bound to this parameter, -1 when none
    char locale[kLocaleSize];     // locale name declared by the document; carried along
    uint8_t utf8Text;             // 1 when the document declared UTF-8 texts
};

static_assert(std::is_trivially_copyable_v<ParameterDescriptor>);
static_assert(std::is_standard_layout_v<ParameterDescriptor>);

inline constexpr ParameterDescriptor defaultDescriptor = {
    /*index*/ -1,
    /*value*/ 0.0f,
    /*min*/ 0.0f,
    /*max*/ 1.0f,
    /*step*/ 0.1f,
    /*name*/ {},
    /*friendlyName*/ {},
    /*label*/ {},
    /*style*/ -1,
    /*tracksChanges*/ 1,
    /*size*/ 4,
    /*nTracks*/ 0,
    /*defaultValue*/ 0.0f,
    /*changed*/ 1,
    /*inverseRange*/ 1.0f,
    /*stepCount*/ 100.0f,
    /*controlIndex*/ -1,
    /*locale*/ {'A', 'n', 's', 'i'},
    /*utf8Text*/ 0,
};
