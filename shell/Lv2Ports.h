#pragma once
// The product as an LV2 plug-in: its URIs and how its ports map to the instance's
// parameters. Shared by the LV2 entry and the build step that writes the bundle's
// description, so the two cannot drift apart.

#include "platform/vst2/vst2abi.h"

#include <cstdint>

namespace tarvello_lv2
{

inline constexpr const char* kStereoUri = "urn:norvane:tarvello";
inline constexpr const char* kMonoUri = "urn:norvane:tarvello#mono";
inline constexpr const char* kUiUri = "urn:norvane:tarvello#ui";
inline constexpr int32_t kHarmonicsParameter = 2;

// The harmonics port carries the harmonic count (4, 8 or 16); every other control port the
// parameter's value in its own units. Both are turned into the normalised value with the
// parameter store's mapping.
float toNormalised(vst2::EffectRecord* effect, int32_t index, float portValue);

// The sample rate the instance took.
float sampleRate(vst2::EffectRecord* effect);

// The port value for a normalised value, the other way round.
float toPortValue(vst2::EffectRecord* effect, int32_t index, float normalised);

// The harmonic count a port shows for a selector position of the harmonics parameter.
int32_t harmonicCountOfSelector(int32_t selector);

} // namespace tarvello_lv2
