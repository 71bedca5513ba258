/*
 * Translates between LV2 control port values and the normalised values of an instance, in both
 * directions through the mapping of that instance's parameter store. The harmonics port alone
 * takes an extra step, because it carries a count where the store works on a selector value.
 */
#include "shell/Lv2Ports.h"

#include "dsp/HarmonicCount.h"
#include "params/COpcodesBasis.h"

#include <string_view>

namespace tarvello_lv2
{

const Variant* variantOf(const char* uri)
{
    // The null test has to come before the comparison, since a string_view must not be built from
    // a null pointer.
    for (const Variant& variant : kVariants)
        if (uri && std::string_view(uri) == variant.uri)
            return &variant;
    return nullptr;
}

float toNormalised(vst2::EffectRecord* effect, int32_t index, float portValue)
{
    auto* instance = static_cast<APTarvelloPlugIn*>(effect->object);
    const COpcodesBasis* store = instance->getParameterStore();
    if (!store)
        return 0.0f;
    const float value =
        index == APTarvelloPlugIn::kHarmonics ? selectorOfNearestCount(portValue) : portValue;
    return store->normalise(index, value);
}

float sampleRate(vst2::EffectRecord* effect)
{
    return static_cast<APTarvelloPlugIn*>(effect->object)->getSampleRate();
}

float portValueOf(int32_t index, float value)
{
    if (index == APTarvelloPlugIn::kHarmonics)
        return static_cast<float>(harmonicCountOf(value));
    return value;
}

float toPortValue(vst2::EffectRecord* effect, int32_t index, float normalised)
{
    auto* instance = static_cast<APTarvelloPlugIn*>(effect->object);
    const COpcodesBasis* store = instance->getParameterStore();
    // Without a store there is no mapping to apply, so the result is 0.
    if (!store)
        return 0.0f;
    return portValueOf(index, store->denormalise(index, normalised));
}

} // namespace tarvello_lv2
