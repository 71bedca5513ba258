#pragma once
// A small VST 2.x host: loads a plug-in library the way DAWs do (dlopen, VSTPluginMain,
// then main), answers the plug-in's callback and records what the plug-in told it.
// Used by the command-line host and by the tests that drive Tarvello.so from outside.
// Thread: the owner's; the callback may also be called from the thread that processes.

#include "platform/vst2/vst2abi.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class PluginHost
{
public:
    struct AutomationReport
    {
        int32_t index;
        float value;
    };

    PluginHost();
    ~PluginHost(); // sends close (opcode 1) if the effect is open, then unloads the library
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Loads the library and calls its entry; sends open (opcode 0) unless told not to.
    // Returns false and fills error() when the library, its entry or the effect is missing.
    bool load(const std::string& path, bool sendOpen = true);
    void unload();

    vst2::EffectRecord* effect() const { return effect_; }
    const std::string& error() const { return error_; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const;

    // What the host answers to the version query (1); 0 makes a well-behaved plug-in refuse.
    void setVersionAnswer(intptr_t version) { versionAnswer_ = version; }

    std::vector<AutomationReport> automationReports() const;
    void clearAutomationReports();
    std::vector<int32_t> hostOpcodesSeen() const; // every callback opcode, in order

private:
    static intptr_t callback(vst2::EffectRecord* effect, int32_t opcode, int32_t index,
                             intptr_t value, void* ptr, float opt);
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    void* library_ = nullptr;
    vst2::EffectRecord* effect_ = nullptr;
    std::string error_;
    intptr_t versionAnswer_ = vst2::kInterfaceVersion;

    mutable std::mutex reportsMutex_; // the callback may come from the audio thread
    std::vector<AutomationReport> reports_;
    std::vector<int32_t> opcodes_;
};
