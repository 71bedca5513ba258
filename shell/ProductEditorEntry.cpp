// The entry of the libraries that show the product editor.

#include "editor/APTarvelloEditor.h"
#include "shell/PluginEntry.h"

namespace
{
void attachProductEditor(APTarvelloPlugIn& instance, COpcodesBasis& store,
                         const DescriptionResources& description)
{
    // The editor makes itself the instance's editor; its first load installs the parameter
    // descriptors into the store.
    auto* productEditor = new APTarvelloEditor(&instance, &store, &description);
    productEditor->loadDescriptions();
}
} // namespace

vst2::EffectRecord* createTarvelloEffect(vst2::HostCallback hostCallback)
{
    return createTarvelloEffect(hostCallback, &attachProductEditor);
}
