/*
 * Creates a plug-in instance for a host and returns its effect record, with the way to an editor
 * passed in as a function, which for the build without an editor merely installs the described
 * parameters.
 */
#include "shell/PluginEntry.h"

#include "uidesc/DescriptionLoading.h"

namespace
{
void installParametersOnly(APTarvelloPlugIn& /*instance*/, COpcodesBasis& store,
                           const DescriptionResources& description)
{
    installDescribedParameters(description, store);
}
} // namespace

vst2::EffectRecord* createTarvelloEffect(vst2::HostCallback hostCallback,
                                         APTarvelloPlugIn::EditorAttachment attachEditor)
{
    // The null test comes first because the version question is asked through this very pointer.
    if (!hostCallback || hostCallback(nullptr, vst2::HostOpcode::version, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    auto* instance = new APTarvelloPlugIn(hostCallback, attachEditor);
    if (!instance->initialise())
    {
        delete instance;
        return nullptr;
    }
    return instance->getAeffect();
}

vst2::EffectRecord* createTarvelloEffectWithoutEditor(vst2::HostCallback hostCallback)
{
    return createTarvelloEffect(hostCallback, &installParametersOnly);
}
