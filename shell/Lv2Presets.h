#pragma once
// The LV2 presets: settings for the common kinds of mains hum, as port values (hum cut in
// dB, frequency in Hz, harmonic count). Hosts list them by label. They set the controls
// only; the state with its ten programs is the instance's, as in VST 2.

namespace tarvello_lv2
{

struct Preset
{
    const char* id; // the last part of the preset's URI
    const char* label;
    const char* comment; // what it is for
    float gain;
    float frequency;
    float harmonics;
};

// At a hum cut of x a quiet hum component keeps 1 - x/74 of its level: 66.6 gives -20 dB;
// 74 is the full depth of the notches.
inline constexpr Preset kPresets[] = {
    {"50hz-light", "50 Hz hum, light", "Mains hum at 50 Hz, its first four harmonics cut by 20 dB.",
     66.6f, 50.0f, 4.0f},
    {"50hz-deep", "50 Hz hum, deep", "Mains hum at 50 Hz, eight harmonics cut at full depth.",
     74.0f, 50.0f, 8.0f},
    {"50hz-buzz", "50 Hz buzz, 16 harmonics",
     "Buzz at 50 Hz, rich in harmonics: sixteen of them cut at full depth.", 74.0f, 50.0f, 16.0f},
    {"60hz-light", "60 Hz hum, light", "Mains hum at 60 Hz, its first four harmonics cut by 20 dB.",
     66.6f, 60.0f, 4.0f},
    {"60hz-deep", "60 Hz hum, deep", "Mains hum at 60 Hz, eight harmonics cut at full depth.",
     74.0f, 60.0f, 8.0f},
    {"60hz-buzz", "60 Hz buzz, 16 harmonics",
     "Buzz at 60 Hz, rich in harmonics: sixteen of them cut at full depth.", 74.0f, 60.0f, 16.0f},
};

} // namespace tarvello_lv2
