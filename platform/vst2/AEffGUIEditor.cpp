/*
 * Forwards the host's editor calls to a kit frame and treats a missing frame as a closed editor:
 * idle does nothing and keys count as unhandled. Gestures travel the other way, through the owning
 * effect to the host. The knob mode is one static value that all editors share.
 */
#include "platform/vst2/AEffGUIEditor.h"

#include "platform/gui/CFrame.h"
#include "platform/vst2/AudioEffect.h"
#include "platform/vst2/KitKeyCode.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffEditor(owner) {}

AEffGUIEditor::~AEffGUIEditor()
{
    // An overriding close no longer runs here, because the derived part is already destroyed.
    AEffGUIEditor::close();
}

bool AEffGUIEditor::getRect(vst2::Rect** result)
{
    *result = &rect;
    return rect.right > rect.left && rect.bottom > rect.top;
}

bool AEffGUIEditor::open(void* parentWindow)
{
    // Some hosts open again without closing: start from a closed editor.
    if (isOpen() || frame != nullptr)
        close();
    AEffEditor::open(parentWindow);
    return true;
}

void AEffGUIEditor::close()
{
    if (frame != nullptr)
    {
        // The member is cleared before forget, so a call that re-enters during the teardown finds
        // no frame.
        VSTGUI::CFrame* closing = frame;
        frame = nullptr;
        closing->forget();
    }
    AEffEditor::close();
}

void AEffGUIEditor::idle()
{
    if (frame != nullptr)
        frame->idle();
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& key)
{
    VSTGUI::CKeyCode kitKey = vst2::kitKeyCode(key);
    return frame != nullptr && frame->onKeyDown(kitKey);
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& key)
{
    VSTGUI::CKeyCode kitKey = vst2::kitKeyCode(key);
    return frame != nullptr && frame->onKeyUp(kitKey);
}

bool AEffGUIEditor::onWheel(float /*distance*/)
{
    return false;
}

bool AEffGUIEditor::setKnobMode(int32_t mode)
{
    knobMode.store(mode, std::memory_order_relaxed);
    return true;
}

void AEffGUIEditor::beginEdit(int32_t index)
{
    if (effect != nullptr)
        effect->beginEdit(index);
}

void AEffGUIEditor::endEdit(int32_t index)
{
    if (effect != nullptr)
        effect->endEdit(index);
}
