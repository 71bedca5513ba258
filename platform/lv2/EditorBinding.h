#pragma once
// An LV2 X11 UI around the editor of a VST 2 effect record. The UI lives apart from the
// audio instance, so it drives an instance of its own that processes no audio: the host's
// port events reach that instance as setParameter, and what the editor reports as
// automation goes to the host's write function as port values, gestures to its touch
// feature. The editor's window is a child of the window the host gives as ui:parent.
//
// Thread: the host's user-interface thread, for every call.

#include "platform/lv2/EffectBinding.h"

#include <lv2/ui/ui.h>

#include <cstdint>

namespace lv2
{

// What the UI needs of the plug-in besides what the audio side needs.
struct EditorMapping
{
    PortMapping ports;
    // The port value in the parameter's units for a normalised value of parameter `index`.
    float (*toPortValue)(vst2::EffectRecord* effect, int32_t index, float normalised);
    // The X window of the open editor, or 0.
    uintptr_t (*editorWindow)(vst2::EffectRecord* effect);
};

class EditorBinding
{
public:
    // Null when the host gives no parent window, the effect cannot be built or its editor
    // does not open.
    static EditorBinding* create(const EditorMapping& mapping, PortLayout ports,
                                 LV2UI_Write_Function write, LV2UI_Controller controller,
                                 LV2UI_Widget* widget, const LV2_Feature* const* features);
    ~EditorBinding();
    EditorBinding(const EditorBinding&) = delete;
    EditorBinding& operator=(const EditorBinding&) = delete;

    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // Handles the window's events and redraws; 0 while the window is open.
    int idle();

private:
    EditorBinding(const EditorMapping& mapping, PortLayout ports, LV2UI_Write_Function write,
                  LV2UI_Controller controller, const LV2UI_Touch* touch);
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const;
    static intptr_t hostCallback(vst2::EffectRecord* effect, int32_t opcode, int32_t index,
                                 intptr_t value, void* ptr, float opt);
    void touch(int32_t index, bool grabbed) const;

    EditorMapping mapping_;
    PortLayout ports_;
    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    const LV2UI_Touch* touch_;
    vst2::EffectRecord* effect_ = nullptr;
};

} // namespace lv2
