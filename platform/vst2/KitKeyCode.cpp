/*
 * Translates a host key event into the kit's key code by means of two constant tables, one for
 * virtual keys and one for modifier bits. The character is passed on unchanged. Supporting a
 * further key or modifier takes only a new table row.
 */
#include "platform/vst2/KitKeyCode.h"

namespace vst2
{
namespace
{

using VSTGUI::VirtualKey;

// The host's code is held in one byte, so a constant above 255 in a row of the table would be a
// narrowing error at compile time.
struct KeyPair
{
    uint8_t vst;
    VirtualKey kit;
};

// Row order has no effect as long as each host code occurs once; with a duplicate, the later row
// would win, because the search does not stop at a match.
constexpr KeyPair virtualKeys[] = {
    {VKEY_BACK, VirtualKey::back},
    {VKEY_TAB, VirtualKey::tab},
    {VKEY_CLEAR, VirtualKey::clear},
    {VKEY_RETURN, VirtualKey::returnKey},
    {VKEY_PAUSE, VirtualKey::pause},
    {VKEY_ESCAPE, VirtualKey::escape},
    {VKEY_SPACE, VirtualKey::space},
    {VKEY_NEXT, VirtualKey::next},
    {VKEY_END, VirtualKey::end},
    {VKEY_HOME, VirtualKey::home},
    {VKEY_LEFT, VirtualKey::left},
    {VKEY_UP, VirtualKey::up},
    {VKEY_RIGHT, VirtualKey::right},
    {VKEY_DOWN, VirtualKey::down},
    {VKEY_PAGEUP, VirtualKey::pageUp},
    {VKEY_PAGEDOWN, VirtualKey::pageDown},
    {VKEY_SELECT, VirtualKey::select},
    {VKEY_PRINT, VirtualKey::print},
    {VKEY_ENTER, VirtualKey::enter},
    {VKEY_SNAPSHOT, VirtualKey::snapshot},
    {VKEY_INSERT, VirtualKey::insert},
    {VKEY_DELETE, VirtualKey::deleteKey},
    {VKEY_HELP, VirtualKey::help},
    {VKEY_NUMPAD0, VirtualKey::numpad0},
    {VKEY_NUMPAD1, VirtualKey::numpad1},
    {VKEY_NUMPAD2, VirtualKey::numpad2},
    {VKEY_NUMPAD3, VirtualKey::numpad3},
    {VKEY_NUMPAD4, VirtualKey::numpad4},
    {VKEY_NUMPAD5, VirtualKey::numpad5},
    {VKEY_NUMPAD6, VirtualKey::numpad6},
    {VKEY_NUMPAD7, VirtualKey::numpad7},
    {VKEY_NUMPAD8, VirtualKey::numpad8},
    {VKEY_NUMPAD9, VirtualKey::numpad9},
    {VKEY_MULTIPLY, VirtualKey::multiply},
    {VKEY_ADD, VirtualKey::add},
    {VKEY_SEPARATOR, VirtualKey::separator},
    {VKEY_SUBTRACT, VirtualKey::subtract},
    {VKEY_DECIMAL, VirtualKey::decimal},
    {VKEY_DIVIDE, VirtualKey::divide},
    {VKEY_F1, VirtualKey::f1},
    {VKEY_F2, VirtualKey::f2},
    {VKEY_F3, VirtualKey::f3},
    {VKEY_F4, VirtualKey::f4},
    {VKEY_F5, VirtualKey::f5},
    {VKEY_F6, VirtualKey::f6},
    {VKEY_F7, VirtualKey::f7},
    {VKEY_F8, VirtualKey::f8},
    {VKEY_F9, VirtualKey::f9},
    {VKEY_F10, VirtualKey::f10},
    {VKEY_F11, VirtualKey::f11},
    {VKEY_F12, VirtualKey::f12},
    {VKEY_NUMLOCK, VirtualKey::numLock},
    {VKEY_SCROLL, VirtualKey::scroll},
    {VKEY_SHIFT, VirtualKey::shift},
    {VKEY_CONTROL, VirtualKey::control},
    {VKEY_ALT, VirtualKey::alt},
    {VKEY_EQUALS, VirtualKey::equals},
};

struct ModifierPair
{
    uint8_t vst;
    uint8_t kit;
};

// Pairs the host's bits with the kit's, so the two sides need not use the same bit positions.
constexpr ModifierPair modifiers[] = {
    {MODIFIER_SHIFT, VSTGUI::kKeyShift},
    {MODIFIER_ALTERNATE, VSTGUI::kKeyAlt},
    {MODIFIER_COMMAND, VSTGUI::kKeyCommand},
    {MODIFIER_CONTROL, VSTGUI::kKeyControl},
};

} // namespace

VSTGUI::CKeyCode kitKeyCode(const VstKeyCode& key)
{
    VSTGUI::CKeyCode kit;
    kit.character = key.character;
    // A key without a row leaves virt as CKeyCode's own initialisation made it, and the character
    // still gets through.
    for (const KeyPair& pair : virtualKeys)
    {
        if (pair.vst == key.virt)
            kit.virt = pair.kit;
    }
    for (const ModifierPair& pair : modifiers)
    {
        // Each bit is tested on its own, so combinations add up: shift with control yields
        // kKeyShift | kKeyControl. A host bit without a row contributes nothing.
        if ((key.modifier & pair.vst) != 0)
            kit.modifier |= pair.kit;
    }
    return kit;
}

} // namespace vst2
