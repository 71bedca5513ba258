#pragma once
// An LV2 plug-in instance around a VST 2 effect record: the LV2 host's calls become the
// operations a VST 2 host sends (sample rate, block size, resume and suspend, parameters,
// chunks, processReplacing), so both formats run the same instance code.
//
// Ports in the order of PortLayout. Control ports carry values in each parameter's own
// units; the plug-in's PortMapping turns them into the normalised values VST 2 speaks.
//
// Threads: instantiate, activate, deactivate and cleanup on the host's instantiation thread;
// connectPort and run on its audio thread; save and restore on any other thread, also while
// run goes on. The state calls read no port: they reach the effect only through its chunk
// and program operations, which the effect serialises among non-audio threads and keeps
// apart from its audio thread without locks. run never allocates, locks or waits.

#include "platform/lv2/PortLayout.h"
#include "platform/vst2/vst2abi.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <vector>

namespace lv2
{

// What the binding needs of the plug-in besides its effect record.
struct PortMapping
{
    // Builds the plug-in's effect record with the given host callback; null on failure.
    vst2::EffectRecord* (*createEffect)(vst2::HostCallback host);
    // The normalised value (0..1) of parameter `index` for a port value in its units.
    float (*toNormalised)(vst2::EffectRecord* effect, int32_t index, float portValue);
    // The sample rate the effect works at: the one it was last given, unless it refused it.
    float (*sampleRate)(vst2::EffectRecord* effect);
};

class EffectBinding
{
public:
    // Null when the effect cannot be built or refuses the sample rate.
    static EffectBinding* create(const PortMapping& mapping, PortLayout layout, double sampleRate,
                                 const LV2_Feature* const* features);
    ~EffectBinding();
    EffectBinding(const EffectBinding&) = delete;
    EffectBinding& operator=(const EffectBinding&) = delete;

    void connectPort(uint32_t port, void* data);
    void activate();
    void run(uint32_t frames);
    void deactivate();

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    vst2::EffectRecord* effect() const { return effect_; }

    // The largest block handed to the effect at once when the host does not say; longer runs
    // are split.
    static constexpr int32_t kDefaultBlock = 4096;
    // The largest block handed to the effect at once whatever the host announces: the mono
    // layout's spare output is this long, not as long as the host's longest run.
    static constexpr int32_t kLongestBlock = 8192;

private:
    EffectBinding(const PortMapping& mapping, PortLayout layout, vst2::EffectRecord* effect,
                  int32_t maxBlock, LV2_URID_Map* map);
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const;
    void sendControl(uint32_t parameter, float value);
    void applyControlPorts();
    // The buffer of audio port `port` from frame `offset` on; null while it is unconnected.
    float* audioAt(uint32_t port, uint32_t offset) const;
    static intptr_t hostCallback(vst2::EffectRecord* effect, int32_t opcode, int32_t index,
                                 intptr_t value, void* ptr, float opt);

    PortMapping mapping_;
    PortLayout layout_;
    vst2::EffectRecord* effect_;
    int32_t maxBlock_;
    std::vector<float*> audio_; // inputs then outputs, as connected
    std::vector<const float*> controls_;
    std::vector<float> lastControl_; // what the effect was last told, per parameter
    std::vector<float> spareOutput_; // the effect's second output in the mono layout
    LV2_URID chunkKey_;
    LV2_URID programKey_;
    LV2_URID chunkType_;
    LV2_URID intType_;
};

} // namespace lv2
