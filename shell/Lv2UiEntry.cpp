// The library's LV2 UI entry: the product editor in an X11 window given by the host, for
// the stereo plug-in and its mono variant.

#include "platform/gui/CFrame.h"
#include "platform/lv2/EditorBinding.h"
#include "platform/vst2/AEffGUIEditor.h"
#include "shell/APTarvelloPlugIn.h"
#include "shell/Lv2Ports.h"
#include "shell/PluginEntry.h"

#include <iterator>
#include <string_view>

namespace
{

// Gives the native window of the editor's frame as a number, or 0 while there is no frame to ask.
uintptr_t editorWindow(vst2::EffectRecord* effect)
{
    auto* instance = static_cast<APTarvelloPlugIn*>(effect->object);
    // The cast yields null both for an instance without an editor and for an editor of another
    // type, so one test covers the two.
    auto* editor = dynamic_cast<AEffGUIEditor*>(instance->getEditor());
    VSTGUI::CFrame* frame = editor ? editor->getFrame() : nullptr;
    return frame ? reinterpret_cast<uintptr_t>(frame->getSystemWindow()) : 0;
}

const lv2::EditorMapping kMapping = {
    {&createTarvelloEffect, &tarvello_lv2::toNormalised, &tarvello_lv2::sampleRate},
    &tarvello_lv2::toPortValue,
    &editorWindow};

lv2::EditorBinding* bindingOf(LV2UI_Handle handle)
{
    return static_cast<lv2::EditorBinding*>(handle);
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    // The two layouts differ in their first two numbers, 2 and 2 against 1 and 1, so the binding
    // must get the layout of the plug-in the host names.
    const tarvello_lv2::Variant* variant = tarvello_lv2::variantOf(pluginUri);
    if (!variant)
        return nullptr;
    return lv2::EditorBinding::create(kMapping, variant->ports, write, controller, widget,
                                      features);
}

// The handle is the binding made in instantiate and ends here; no other callback may use it
// afterwards.
void cleanup(LV2UI_Handle handle)
{
    delete bindingOf(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer)
{
    bindingOf(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle)
{
    return bindingOf(handle)->idle();
}

const void* extensionData(const char* uri)
{
    // Static because the host keeps using the returned pointer after this call.
    static const LV2UI_Idle_Interface idleInterface = {&idle};
    if (uri && std::string_view(uri) == LV2_UI__idleInterface)
        return &idleInterface;
    return nullptr;
}

const LV2UI_Descriptor kDescriptors[] = {
    {tarvello_lv2::kUiUri, &instantiate, &cleanup, &portEvent, &extensionData},
};

} // namespace

// Hosts count the index up from 0 until they get null: 0 gives the one descriptor, 1 ends the
// list.
extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor*
lv2ui_descriptor(uint32_t index)
{
    return index < std::size(kDescriptors) ? &kDescriptors[index] : nullptr;
}
