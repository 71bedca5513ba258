#pragma once
// Private to the kit: X key events to the key codes of the editor's key opcodes.

#include "platform/gui/CKeyCode.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace VSTGUI
{

// The key code of a key press or release; false for keys that carry nothing (a dead key).
bool translateKey(xcb_key_symbols_t* symbols, const xcb_key_press_event_t& event, CKeyCode& key);

} // namespace VSTGUI
