#pragma once
// Interface layer, VST 2 part: the opcodes added by version 2 of the interface (text entry,
// speaker arrangements, identification, vendor-specific calls, editor keys and knob mode).
// Thread: the host's main thread, like the dispatcher that calls these.

#include "platform/vst2/AudioEffect.h"

class AudioEffectX : public AudioEffect
{
public:
    static constexpr int32_t kVstVersion = vst2::kInterfaceVersion;

    AudioEffectX(vst2::HostCallback callback, int32_t programs, int32_t parameters)
        : AudioEffect(callback, programs, parameters)
    {
    }

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                        float opt) override;

    virtual bool canParameterBeAutomated(int32_t /*index*/) { return true; }
    virtual bool string2parameter(int32_t /*index*/, char* /*text*/) { return false; }
    virtual bool getParameterProperties(int32_t /*index*/, void* /*properties*/) { return false; }
    virtual bool getProgramNameIndexed(int32_t /*category*/, int32_t /*index*/, char* /*text*/)
    {
        return false;
    }
    virtual bool setSpeakerArrangement(vst2::SpeakerArrangement* /*in*/,
                                       vst2::SpeakerArrangement* /*out*/)
    {
        return false;
    }
    virtual bool getSpeakerArrangement(vst2::SpeakerArrangement** in,
                                       vst2::SpeakerArrangement** out);
    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual intptr_t vendorSpecific(int32_t /*index*/, intptr_t /*value*/, void* /*ptr*/,
                                    float /*opt*/)
    {
        return 0;
    }
    virtual intptr_t canDo(char* /*text*/) { return 0; }
    virtual int32_t getTailSize() { return 0; }
    virtual int32_t getPlugCategory() { return 0; }
    virtual int32_t getVstVersion() { return kVstVersion; }
    virtual int32_t getCurrentMidiProgram() { return -1; }

protected:
    void canProcessReplacing(bool on) { setFlag(vst2::EffectFlags::canReplacing, on); }
    void programsAreChunks(bool on) { setFlag(vst2::EffectFlags::programChunks, on); }
};
