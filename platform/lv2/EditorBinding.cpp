/*
 * Runs a plug-in editor inside a window supplied by an LV2 host and carries values both ways.
 * create builds a private effect, opens its editor under the host's parent window and reports the
 * resulting window. From then on portEvent turns host values into setParameter calls, while
 * hostCallback turns the effect's automation and gestures into port writes and touch calls. The
 * link back from effect to binding is the record's `user` field, so it has to be set before the
 * editor opens.
 */
#include "platform/lv2/EditorBinding.h"

#include "platform/lv2/Features.h"

#include <cstring>

namespace lv2
{
EditorBinding* EditorBinding::create(const EditorMapping& mapping, PortLayout ports,
                                     LV2UI_Write_Function write, LV2UI_Controller controller,
                                     LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    void* parent = findFeature(features, LV2_UI__parent);
    if (!parent || !write || !widget || !mapping.ports.createEffect || !mapping.toPortValue ||
        !mapping.editorWindow)
        return nullptr;
    // The touch feature is optional: without it the binding works and gestures go unreported.
    const auto* touch = static_cast<const LV2UI_Touch*>(findFeature(features, LV2_UI__touch));
    auto* binding = new EditorBinding(mapping, ports, write, controller, touch);
    binding->effect_ = mapping.ports.createEffect(&EditorBinding::hostCallback);
    // Parameter indices are mapped straight onto control ports, so the counts must agree. On a
    // mismatch the destructor closes the effect; when none was built it does nothing.
    if (!binding->effect_ || static_cast<uint32_t>(binding->effect_->numParams) != ports.parameters)
    {
        delete binding;
        return nullptr;
    }
    binding->effect_->user = binding;
    binding->dispatch(vst2::EffectOpcode::open);

    // The host sends every port's value once the UI is up; until then the window shows
    // the parameters' defaults, as the instance does.
    const bool opened = binding->dispatch(vst2::EffectOpcode::editOpen, 0, 0, parent) != 0;
    // Opening can report success and still yield no window, so both are tested before the widget
    // is handed out.
    const uintptr_t window = opened ? mapping.editorWindow(binding->effect_) : 0;
    if (!window)
    {
        delete binding;
        return nullptr;
    }
    *widget = reinterpret_cast<LV2UI_Widget>(window);
    vst2::Rect* rect = nullptr;
    const auto* resize = static_cast<const LV2UI_Resize*>(findFeature(features, LV2_UI__resize));
    // Asks the host for the editor's size, if it can resize: a rect from left 10 to right 650
    // gives a width of 640.
    if (resize && binding->dispatch(vst2::EffectOpcode::editGetRect, 0, 0, &rect) && rect)
        resize->ui_resize(resize->handle, rect->right - rect->left, rect->bottom - rect->top);
    return binding;
}

EditorBinding::EditorBinding(const EditorMapping& mapping, PortLayout ports,
                             LV2UI_Write_Function write, LV2UI_Controller controller,
                             const LV2UI_Touch* touch)
    : mapping_(mapping), ports_(ports), write_(write), controller_(controller), touch_(touch)
{
}

EditorBinding::~EditorBinding()
{
    if (!effect_)
        return;
    // The editor closes before the effect it belongs to; the record must not be used after
    // `close`.
    dispatch(vst2::EffectOpcode::editClose);
    dispatch(vst2::EffectOpcode::close);
}

intptr_t EditorBinding::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt) const
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

intptr_t EditorBinding::hostCallback(vst2::EffectRecord* effect, int32_t opcode, int32_t index,
                                     intptr_t /*value*/, void* /*ptr*/, float opt)
{
    // Until create has set `user`, the effect asks only for the version.
    auto* binding = effect ? static_cast<EditorBinding*>(effect->user) : nullptr;
    // Answered before the binding is tested, because the effect may ask while createEffect is
    // still running and `user` is not set.
    if (opcode == vst2::HostOpcode::version)
        return vst2::kInterfaceVersion;
    if (!binding || !effect || index < 0 ||
        static_cast<uint32_t>(index) >= binding->ports_.parameters)
        return 0;
    switch (opcode)
    {
    case vst2::HostOpcode::automate:
    {
        // The effect reports a normalised value, but control ports carry the parameter's own
        // units. The 0 passed to the write function is LV2's protocol number for a plain float.
        const float value = binding->mapping_.toPortValue(effect, index, opt);
        binding->write_(binding->controller_,
                        binding->ports_.controlPort(static_cast<uint32_t>(index)), sizeof value, 0,
                        &value);
        return 0;
    }
    case vst2::HostOpcode::beginEdit:
        binding->touch(index, true);
        return 1;
    case vst2::HostOpcode::endEdit:
        binding->touch(index, false);
        return 1;
    default:
        return 0;
    }
}

void EditorBinding::touch(int32_t index, bool grabbed) const
{
    if (touch_ && touch_->touch)
        touch_->touch(touch_->handle, ports_.controlPort(static_cast<uint32_t>(index)), grabbed);
}

// Accepts just a single plain float for a parameter's port; other formats, sizes and ports are
// ignored.
void EditorBinding::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    const uint32_t parameter = ports_.parameterOfPort(port);
    if (format != 0 || size != sizeof(float) || !buffer || parameter >= ports_.parameters)
        return;
    float value = 0.0f;
    // Copied bytewise, so the host's buffer need not be aligned for a float.
    std::memcpy(&value, buffer, sizeof value);
    const auto index = static_cast<int32_t>(parameter);
    effect_->setParameter(effect_, index, mapping_.ports.toNormalised(effect_, index, value));
}

int EditorBinding::idle()
{
    // The window is looked up after the idle work, so an editor that closed during it is reported
    // by this same call. A non-zero result tells the host that the UI is gone.
    dispatch(vst2::EffectOpcode::editIdle);
    return mapping_.editorWindow(effect_) ? 0 : 1;
}

} // namespace lv2
