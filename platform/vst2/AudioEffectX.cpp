/*
 * Decodes the version 2 opcodes into virtual calls and hands the remaining ones to the base
 * dispatcher. Boolean answers become 1 or 0, while numbers such as the category or the tail size
 * pass through unchanged. Key and knob-mode opcodes go straight to the editor and answer 0 without
 * one.
 */
#include "platform/vst2/AudioEffectX.h"

#include "platform/vst2/AEffEditor.h"

namespace
{
// The key opcodes carry the modifier bits in the float argument.
uint8_t modifierBits(float opt)
{
    // The range is checked first because converting a float outside the target's range is
    // undefined: 5.0 gives 5, while -1.0, 256.0 and NaN give 0.
    return opt >= 0.0f && opt < 256.0f ? static_cast<uint8_t>(opt) : 0;
}
} // namespace

bool AudioEffectX::getSpeakerArrangement(vst2::SpeakerArrangement** in,
                                         vst2::SpeakerArrangement** out)
{
    // Both addresses are cleared even though the answer is false, so a host that ignores the
    // answer finds null, not an indeterminate pointer.
    if (in)
        *in = nullptr;
    if (out)
        *out = nullptr;
    return false;
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt)
{
    namespace op = vst2::EffectOpcode;
    char* text = static_cast<char*>(ptr);
    switch (opcode)
    {
    case op::canBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case op::string2Parameter:
        return string2parameter(index, text) ? 1 : 0;
    case op::getProgramNameIndexed:
        // The category comes in value and the program number in index, hence the swapped order.
        return getProgramNameIndexed(static_cast<int32_t>(value), index, text) ? 1 : 0;
    case op::getPlugCategory:
        return getPlugCategory();
    case op::setSpeakerArrangement:
        // Two pointers are needed, so the input arrangement travels as an integer in value and the
        // output arrangement in ptr.
        return setSpeakerArrangement(reinterpret_cast<vst2::SpeakerArrangement*>(value),
                                     static_cast<vst2::SpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case op::getSpeakerArrangement:
        return getSpeakerArrangement(reinterpret_cast<vst2::SpeakerArrangement**>(value),
                                     static_cast<vst2::SpeakerArrangement**>(ptr))
                   ? 1
                   : 0;
    case op::getEffectName:
        return getEffectName(text) ? 1 : 0;
    case op::getVendorString:
        return getVendorString(text) ? 1 : 0;
    case op::getProductString:
        return getProductString(text) ? 1 : 0;
    case op::getVendorVersion:
        return getVendorVersion();
    case op::vendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case op::canDo:
        return canDo(text);
    case op::getTailSize:
        return getTailSize();
    case op::getParameterProperties:
        return getParameterProperties(index, ptr) ? 1 : 0;
    case op::getVstVersion:
        return getVstVersion();
    case op::editKeyDown:
    case op::editKeyUp:
    {
        if (!editor)
            return 0;
        // One key event is spread over three arguments: the character in index, the virtual key in
        // value and the modifiers in opt.
        VstKeyCode key{index, static_cast<uint8_t>(value), modifierBits(opt)};
        const bool handled =
            opcode == op::editKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        return handled ? 1 : 0;
    }
    case op::setEditKnobMode:
        return editor && editor->setKnobMode(static_cast<int32_t>(value)) ? 1 : 0;
    case op::getCurrentMidiProgram:
        return getCurrentMidiProgram();
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
