#pragma once
// The key codes of the editor's key opcodes (59, 60) as the GUI kit's keys. Thread: any.

#include "platform/gui/CKeyCode.h"
#include "platform/vst2/VstKeyCode.h"

namespace vst2
{

// The same character, virtual key and modifiers in the kit's terms; virtual keys and
// modifier bits the kit does not know are left out.
VSTGUI::CKeyCode kitKeyCode(const VstKeyCode& key);

} // namespace vst2
