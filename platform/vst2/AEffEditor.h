#pragma once
// Editor base of the interface layer: what the host's editor opcodes (13, 14, 15, 19, 59-61
// and the wheel of opcode 50) reach, plus the hooks through which the plug-in tells its
// editor about parameter, sample-rate and data changes.
// Thread: the host's user-interface thread, except setParameter (any thread that sets a
// parameter, the audio thread included).

#include "platform/vst2/VstKeyCode.h"
#include "platform/vst2/vst2abi.h"

#include <cstdint>

class AudioEffect;

class AEffEditor
{
public:
    explicit AEffEditor(AudioEffect* owner) : effect(owner) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // Writes the address of the editor's rectangle; answers true when it is valid.
    virtual bool getRect(vst2::Rect** rect)
    {
        *rect = nullptr;
        return false;
    }
    virtual bool open(void* parentWindow)
    {
        systemWindow = parentWindow;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode& /*key*/) { return false; }
    virtual bool onKeyUp(VstKeyCode& /*key*/) { return false; }
    virtual bool onWheel(float /*distance*/) { return false; }
    virtual bool setKnobMode(int32_t /*mode*/) { return false; }

    // Parameter-changed hook: a normalised value for host parameters, own units otherwise.
    virtual void setParameter(int32_t /*index*/, float /*value*/) {}
    virtual void onSampleRate(float /*sampleRate*/) {}
    virtual void onParameterData(int32_t /*index*/, const void* /*bytes*/, int32_t /*size*/,
                                 int32_t /*offset*/)
    {
    }

    AudioEffect* getEffect() const { return effect; }
    void* getSystemWindow() const { return systemWindow; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
