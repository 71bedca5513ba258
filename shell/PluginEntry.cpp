#include "shell/PluginEntry.h"

#include "shell/APTarvelloPlugIn.h"

vst2::EffectRecord* createTarvelloEffect(vst2::HostCallback hostCallback)
{
    if (!hostCallback || hostCallback(nullptr, vst2::HostOpcode::version, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    auto* instance = new APTarvelloPlugIn(hostCallback);
    if (!instance->initialise())
    {
        delete instance;
        return nullptr;
    }
    return instance->getAeffect();
}
