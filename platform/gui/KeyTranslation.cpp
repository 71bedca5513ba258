#include "platform/gui/KeyTranslation.h"

#include <iterator>

namespace VSTGUI
{
namespace
{

struct SpecialKey
{
    xcb_keysym_t symbol;
    uint8_t virt;
    char character;
};

// keysym values from the X protocol's keysym table.
constexpr SpecialKey specialKeys[] = {
    {0xff08, VKEY_BACK, 0},      {0xff09, VKEY_TAB, 0},        {0xfe20, VKEY_TAB, 0},
    {0xff0b, VKEY_CLEAR, 0},     {0xff0d, VKEY_RETURN, 0},     {0xff13, VKEY_PAUSE, 0},
    {0xff14, VKEY_SCROLL, 0},    {0xff1b, VKEY_ESCAPE, 0},     {0xff50, VKEY_HOME, 0},
    {0xff51, VKEY_LEFT, 0},      {0xff52, VKEY_UP, 0},         {0xff53, VKEY_RIGHT, 0},
    {0xff54, VKEY_DOWN, 0},      {0xff55, VKEY_PAGEUP, 0},     {0xff56, VKEY_PAGEDOWN, 0},
    {0xff57, VKEY_END, 0},       {0xff60, VKEY_SELECT, 0},     {0xff61, VKEY_PRINT, 0},
    {0xff63, VKEY_INSERT, 0},    {0xff6a, VKEY_HELP, 0},       {0xff7f, VKEY_NUMLOCK, 0},
    {0xff8d, VKEY_ENTER, 0},     {0xff95, VKEY_HOME, 0},       {0xff96, VKEY_LEFT, 0},
    {0xff97, VKEY_UP, 0},        {0xff98, VKEY_RIGHT, 0},      {0xff99, VKEY_DOWN, 0},
    {0xff9a, VKEY_PAGEUP, 0},    {0xff9b, VKEY_PAGEDOWN, 0},   {0xff9c, VKEY_END, 0},
    {0xff9e, VKEY_INSERT, 0},    {0xff9f, VKEY_DELETE, 0},     {0xffaa, VKEY_MULTIPLY, '*'},
    {0xffab, VKEY_ADD, '+'},     {0xffac, VKEY_SEPARATOR, ','}, {0xffad, VKEY_SUBTRACT, '-'},
    {0xffae, VKEY_DECIMAL, '.'}, {0xffaf, VKEY_DIVIDE, '/'},   {0xffbd, VKEY_EQUALS, '='},
    {0xffe1, VKEY_SHIFT, 0},     {0xffe2, VKEY_SHIFT, 0},      {0xffe3, VKEY_CONTROL, 0},
    {0xffe4, VKEY_CONTROL, 0},   {0xffe9, VKEY_ALT, 0},        {0xffea, VKEY_ALT, 0},
    {0xffff, VKEY_DELETE, 0},    {0x0020, VKEY_SPACE, ' '},
};

constexpr uint16_t shiftMask = XCB_MOD_MASK_SHIFT;
constexpr uint16_t lockMask = XCB_MOD_MASK_LOCK;
constexpr uint16_t numLockMask = XCB_MOD_MASK_2;

} // namespace

bool translateKey(xcb_key_symbols_t* symbols, const xcb_key_press_event_t& event,
                  VstKeyCode& key)
{
    key = VstKeyCode{0, 0, 0};
    if ((event.state & XCB_MOD_MASK_SHIFT) != 0)
        key.modifier |= MODIFIER_SHIFT;
    if ((event.state & XCB_MOD_MASK_CONTROL) != 0)
        key.modifier |= MODIFIER_CONTROL;
    if ((event.state & XCB_MOD_MASK_1) != 0)
        key.modifier |= MODIFIER_ALTERNATE;

    const xcb_keysym_t plain = xcb_key_symbols_get_keysym(symbols, event.detail, 0);
    xcb_keysym_t shifted = xcb_key_symbols_get_keysym(symbols, event.detail, 1);
    if (shifted == XCB_NO_SYMBOL)
        shifted = plain;
    xcb_keysym_t symbol = (event.state & shiftMask) != 0 ? shifted : plain;
    // Caps lock shifts letters only.
    if ((event.state & lockMask) != 0 && plain >= 'a' && plain <= 'z')
        symbol = (event.state & shiftMask) != 0 ? plain : shifted;
    // With num lock the keypad gives digits (its second column).
    if ((event.state & numLockMask) != 0 && shifted >= 0xff80 && shifted <= 0xffbd)
        symbol = (event.state & shiftMask) != 0 ? plain : shifted;

    if (symbol >= 0xffb0 && symbol <= 0xffb9)
    {
        key.virt = static_cast<uint8_t>(VKEY_NUMPAD0 + (symbol - 0xffb0));
        key.character = static_cast<int32_t>('0' + (symbol - 0xffb0));
        return true;
    }
    if (symbol >= 0xffbe && symbol <= 0xffc9)
    {
        key.virt = static_cast<uint8_t>(VKEY_F1 + (symbol - 0xffbe));
        return true;
    }
    for (const SpecialKey& special : specialKeys)
    {
        if (special.symbol == symbol)
        {
            key.virt = special.virt;
            key.character = special.character;
            return true;
        }
    }
    // Latin-1 keysyms are their own characters.
    if ((symbol > 0x20 && symbol <= 0x7e) || (symbol >= 0xa0 && symbol <= 0xff))
    {
        key.character = static_cast<int32_t>(symbol);
        return true;
    }
    // Other Unicode keysyms carry the code point above 0x01000000.
    if (symbol >= 0x01000100 && symbol <= 0x0110ffff)
    {
        key.character = static_cast<int32_t>(symbol - 0x01000000);
        return true;
    }
    return false;
}

} // namespace VSTGUI
