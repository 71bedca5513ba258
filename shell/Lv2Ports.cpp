#include "shell/Lv2Ports.h"

#include "params/COpcodesBasis.h"
#include "shell/APTarvelloPlugIn.h"

namespace tarvello_lv2
{

int32_t harmonicCountOfSelector(int32_t selector)
{
    return 4 << (selector < 0 ? 0 : selector > 2 ? 2 : selector);
}

float toNormalised(vst2::EffectRecord* effect, int32_t index, float portValue)
{
    auto* instance = static_cast<APTarvelloPlugIn*>(effect->object);
    const COpcodesBasis* store = instance->getParameterStore();
    if (!store)
        return 0.0f;
    float value = portValue;
    if (index == kHarmonicsParameter)
    {
        // The nearest of the three counts: below 6 is 4, below 12 is 8, the rest 16.
        value = portValue < 6.0f ? 0.0f : portValue < 12.0f ? 1.0f : 2.0f;
    }
    return store->normalise(index, value);
}

float sampleRate(vst2::EffectRecord* effect)
{
    return static_cast<APTarvelloPlugIn*>(effect->object)->getSampleRate();
}

float toPortValue(vst2::EffectRecord* effect, int32_t index, float normalised)
{
    auto* instance = static_cast<APTarvelloPlugIn*>(effect->object);
    const COpcodesBasis* store = instance->getParameterStore();
    if (!store)
        return 0.0f;
    const float value = store->denormalise(index, normalised);
    if (index == kHarmonicsParameter)
        return static_cast<float>(harmonicCountOfSelector(static_cast<int32_t>(value + 0.5f)));
    return value;
}

} // namespace tarvello_lv2
