/*
 * Loads a VST 2 library, calls its entry to get the effect record and carries opcodes both ways.
 * load() parks the host in a thread-local pointer while the entry runs, then stores it in the
 * record's user field, where the static callback finds it and passes the call to answer(). Opcodes
 * and automation values are collected under one mutex, and the query methods return copies.
 * unload() sends close before it releases the library, because the dispatcher's code lives there.
 */
#include "tools/host/PluginHost.h"

#include <dlfcn.h>

namespace
{
// The entry calls back (version query) before it has returned the record, so the callback
// cannot find its host through the record yet: the host being loaded is parked here.
thread_local PluginHost* hostBeingLoaded = nullptr;
} // namespace

PluginHost::PluginHost() = default;

PluginHost::~PluginHost()
{
    unload();
}

bool PluginHost::load(const std::string& path, bool sendOpen)
{
    unload();
    error_.clear();
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_)
    {
        const char* why = dlerror();
        error_ = "cannot load " + path + ": " + (why ? why : "unknown error");
        return false;
    }
    auto entry = reinterpret_cast<vst2::EntryProc>(dlsym(library_, "VSTPluginMain"));
    if (!entry)
        entry = reinterpret_cast<vst2::EntryProc>(dlsym(library_, "main"));
    if (!entry)
    {
        error_ = path + " is not a VST 2 plug-in: it exports neither VSTPluginMain nor main";
        unload();
        return false;
    }
    hostBeingLoaded = this;
    effect_ = entry(&PluginHost::callback);
    hostBeingLoaded = nullptr;
    if (!effect_ || effect_->magic != vst2::kEffectMagic)
    {
        error_ = path + ": the plug-in's entry returned no effect";
        // Cleared first, so that unload() does not send close through a record that lacks the
        // right magic number.
        effect_ = nullptr;
        unload();
        return false;
    }
    // Must come before open: hostBeingLoaded is null again, so a callback made during open finds
    // its host only through this field.
    effect_->user = this;
    if (sendOpen)
        dispatch(vst2::EffectOpcode::open);
    return true;
}

void PluginHost::unload()
{
    if (effect_)
    {
        dispatch(vst2::EffectOpcode::close);
        effect_ = nullptr;
    }
    if (library_)
    {
        dlclose(library_);
        library_ = nullptr;
    }
}

intptr_t PluginHost::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                              float opt) const
{
    // Without a loaded effect nothing is called and the result is 0.
    return effect_ ? effect_->dispatcher(effect_, opcode, index, value, ptr, opt) : 0;
}

std::vector<PluginHost::AutomationReport> PluginHost::automationReports() const
{
    std::lock_guard<std::mutex> lock(reportsMutex_);
    return reports_;
}

void PluginHost::clearAutomationReports()
{
    std::lock_guard<std::mutex> lock(reportsMutex_);
    reports_.clear();
    opcodes_.clear();
}

std::vector<int32_t> PluginHost::hostOpcodesSeen() const
{
    std::lock_guard<std::mutex> lock(reportsMutex_);
    return opcodes_;
}

intptr_t PluginHost::callback(vst2::EffectRecord* effect, int32_t opcode, int32_t index,
                              intptr_t value, void* ptr, float opt)
{
    PluginHost* host =
        (effect && effect->user) ? static_cast<PluginHost*>(effect->user) : hostBeingLoaded;
    return host ? host->answer(opcode, index, value, ptr, opt) : 0;
}

intptr_t PluginHost::answer(int32_t opcode, int32_t index, intptr_t /*value*/, void* /*ptr*/,
                            float opt)
{
    {
        // Held only while recording; the lock is gone before the answer is worked out.
        std::lock_guard<std::mutex> lock(reportsMutex_);
        opcodes_.push_back(opcode);
        if (opcode == vst2::HostOpcode::automate)
            reports_.push_back({index, opt});
    }
    switch (opcode)
    {
    case vst2::HostOpcode::version:
        return versionAnswer_;
    case vst2::HostOpcode::currentId:
        // effect_ is still null while the entry runs, so a query made then gets 0.
        return effect_ ? effect_->uniqueID : 0;
    default:
        return 0;
    }
}
