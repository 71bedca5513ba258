#pragma once
// The product as an LV2 plug-in: its URIs, its two variants with their port layouts, and how
// its ports map to the instance's parameters. Shared by the LV2 entry, the LV2 UI entry and
// the build step that writes the bundle's description, so the three cannot drift apart.

#include "platform/lv2/PortLayout.h"
#include "platform/vst2/vst2abi.h"
#include "shell/APTarvelloPlugIn.h"

#include <cstdint>

namespace tarvello_lv2
{

inline constexpr const char* kStereoUri = "urn:norvane:tarvello";
inline constexpr const char* kMonoUri = "urn:norvane:tarvello#mono";
inline constexpr const char* kUiUri = "urn:norvane:tarvello#ui";

struct Variant
{
    const char* uri;
    lv2::PortLayout ports;
    const char* nameSuffix; // after the effect's name
};

inline constexpr auto kPortParameters = static_cast<uint32_t>(APTarvelloPlugIn::kParameters);
inline constexpr Variant kVariants[] = {
    {kStereoUri, {2, 2, kPortParameters}, ""},
    {kMonoUri, {1, 1, kPortParameters}, " (mono)"},
};

// The variant with this plug-in URI, or null.
const Variant* variantOf(const char* uri);

// The harmonics port carries the harmonic count (4, 8 or 16, the nearest of them for any
// other number); every other control port the parameter's value in its own units. Both are
// turned into the normalised value with the parameter store's mapping.
float toNormalised(vst2::EffectRecord* effect, int32_t index, float portValue);

// The sample rate the instance took.
float sampleRate(vst2::EffectRecord* effect);

// The port value for a normalised value, the other way round.
float toPortValue(vst2::EffectRecord* effect, int32_t index, float normalised);

// The value the port of parameter `index` shows for a value in the parameter's own units.
float portValueOf(int32_t index, float value);

} // namespace tarvello_lv2
