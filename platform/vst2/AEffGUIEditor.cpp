#include "platform/vst2/AEffGUIEditor.h"

#include "platform/gui/CFrame.h"
#include "platform/vst2/AudioEffect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffEditor(owner) {}

AEffGUIEditor::~AEffGUIEditor() { AEffGUIEditor::close(); }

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
    return frame != nullptr && frame->onKeyDown(key);
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& key) { return frame != nullptr && frame->onKeyUp(key); }

bool AEffGUIEditor::onWheel(float /*distance*/) { return false; }

bool AEffGUIEditor::setKnobMode(int32_t mode)
{
    knobMode.store(mode, std::memory_order_relaxed);
    return true;
}

void AEffGUIEditor::beginEdit(int32_t index) { callHost(vst2::HostOpcode::beginEdit, index); }

void AEffGUIEditor::endEdit(int32_t index) { callHost(vst2::HostOpcode::endEdit, index); }

void AEffGUIEditor::callHost(int32_t opcode, int32_t index)
{
    if (effect == nullptr || effect->getHostCallback() == nullptr)
        return;
    effect->getHostCallback()(effect->getAeffect(), opcode, index, 0, nullptr, 0.0f);
}
