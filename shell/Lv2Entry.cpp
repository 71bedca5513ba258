// The library's LV2 entry: the stereo plug-in and its mono variant, each an EffectBinding
// around the same instance the VST 2 entry builds, without its editor (the UI library shows
// it).

#include "platform/lv2/EffectBinding.h"
#include "shell/Lv2Ports.h"
#include "shell/PluginEntry.h"

#include <cstddef>
#include <iterator>
#include <string_view>

namespace
{

// Shared by both variants; only the port table passed in instantiate tells them apart.
const lv2::PortMapping kMapping = {&createTarvelloEffectWithoutEditor, &tarvello_lv2::toNormalised,
                                   &tarvello_lv2::sampleRate};

// The handle must come from instantiate and not yet have gone through cleanup.
lv2::EffectBinding* bindingOf(LV2_Handle handle)
{
    return static_cast<lv2::EffectBinding*>(handle);
}

// The variant is a template argument, so each descriptor gets its own function and the descriptor
// passed in isn't needed.
template <size_t Variant>
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const* features)
{
    return lv2::EffectBinding::create(kMapping, tarvello_lv2::kVariants[Variant].ports, sampleRate,
                                      features);
}

void connectPort(LV2_Handle handle, uint32_t port, void* data)
{
    bindingOf(handle)->connectPort(port, data);
}

void activate(LV2_Handle handle)
{
    bindingOf(handle)->activate();
}

void run(LV2_Handle handle, uint32_t frames)
{
    bindingOf(handle)->run(frames);
}

void deactivate(LV2_Handle handle)
{
    bindingOf(handle)->deactivate();
}

// The host's handle owns the binding, so this ends its life.
void cleanup(LV2_Handle handle)
{
    delete bindingOf(handle);
}

LV2_State_Status saveState(LV2_Handle handle, LV2_State_Store_Function store,
                           LV2_State_Handle state, uint32_t, const LV2_Feature* const*)
{
    return bindingOf(handle)->save(store, state);
}

LV2_State_Status restoreState(LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                              LV2_State_Handle state, uint32_t, const LV2_Feature* const*)
{
    return bindingOf(handle)->restore(retrieve, state);
}

const void* extensionData(const char* uri)
{
    // Static, because the host uses the returned pointer after this call has ended.
    static const LV2_State_Interface state = {&saveState, &restoreState};
    // Compares the text, not the pointer, and tests for null first because a string_view can't be
    // built from null.
    if (uri && std::string_view(uri) == LV2_STATE__interface)
        return &state;
    return nullptr;
}

// The entries are positional and must keep the field order of LV2_Descriptor.
template <size_t Variant> constexpr LV2_Descriptor descriptorOf()
{
    return {tarvello_lv2::kVariants[Variant].uri,
            &instantiate<Variant>,
            &connectPort,
            &activate,
            &run,
            &deactivate,
            &cleanup,
            &extensionData};
}

const LV2_Descriptor kDescriptors[] = {descriptorOf<0>(), descriptorOf<1>()};
// A variant added without its descriptor stops the build here.
static_assert(std::size(kDescriptors) == std::size(tarvello_lv2::kVariants));

} // namespace

// Hosts count the index up from 0 until they get null, here at 2. C linkage and default visibility
// let them find the function by name.
extern "C" __attribute__((visibility("default"))) const LV2_Descriptor*
lv2_descriptor(uint32_t index)
{
    return index < std::size(kDescriptors) ? &kDescriptors[index] : nullptr;
}
