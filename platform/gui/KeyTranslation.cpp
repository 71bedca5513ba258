/*
 * Translates an X key event in two stages: the modifiers and lock states choose one keysym from
 * the key's first two columns, then ranges and a table turn that keysym into a virtual key, a
 * character or both. The modifiers are filled in first and remain set even when the result is
 * false.
 */
#include "platform/gui/KeyTranslation.h"

#include <iterator>

namespace VSTGUI
{
namespace
{

// Several keysyms may share one virtual key: 0xff50 and the keypad's 0xff95 both give home. A
// character of 0 means that the key types nothing.
struct SpecialKey
{
    xcb_keysym_t symbol;
    VirtualKey virt;
    char character;
};

// keysym values from the X protocol's keysym table.
constexpr SpecialKey specialKeys[] = {
    {0xff08, VirtualKey::back, 0},        {0xff09, VirtualKey::tab, 0},
    {0xfe20, VirtualKey::tab, 0},         {0xff0b, VirtualKey::clear, 0},
    {0xff0d, VirtualKey::returnKey, 0},   {0xff13, VirtualKey::pause, 0},
    {0xff14, VirtualKey::scroll, 0},      {0xff1b, VirtualKey::escape, 0},
    {0xff50, VirtualKey::home, 0},        {0xff51, VirtualKey::left, 0},
    {0xff52, VirtualKey::up, 0},          {0xff53, VirtualKey::right, 0},
    {0xff54, VirtualKey::down, 0},        {0xff55, VirtualKey::pageUp, 0},
    {0xff56, VirtualKey::pageDown, 0},    {0xff57, VirtualKey::end, 0},
    {0xff60, VirtualKey::select, 0},      {0xff61, VirtualKey::print, 0},
    {0xff63, VirtualKey::insert, 0},      {0xff6a, VirtualKey::help, 0},
    {0xff7f, VirtualKey::numLock, 0},     {0xff8d, VirtualKey::enter, 0},
    {0xff95, VirtualKey::home, 0},        {0xff96, VirtualKey::left, 0},
    {0xff97, VirtualKey::up, 0},          {0xff98, VirtualKey::right, 0},
    {0xff99, VirtualKey::down, 0},        {0xff9a, VirtualKey::pageUp, 0},
    {0xff9b, VirtualKey::pageDown, 0},    {0xff9c, VirtualKey::end, 0},
    {0xff9e, VirtualKey::insert, 0},      {0xff9f, VirtualKey::deleteKey, 0},
    {0xffaa, VirtualKey::multiply, '*'},  {0xffab, VirtualKey::add, '+'},
    {0xffac, VirtualKey::separator, ','}, {0xffad, VirtualKey::subtract, '-'},
    {0xffae, VirtualKey::decimal, '.'},   {0xffaf, VirtualKey::divide, '/'},
    {0xffbd, VirtualKey::equals, '='},    {0xffe1, VirtualKey::shift, 0},
    {0xffe2, VirtualKey::shift, 0},       {0xffe3, VirtualKey::control, 0},
    {0xffe4, VirtualKey::control, 0},     {0xffe9, VirtualKey::alt, 0},
    {0xffea, VirtualKey::alt, 0},         {0xffff, VirtualKey::deleteKey, 0},
    {0x0020, VirtualKey::space, ' '},
};

constexpr uint16_t shiftMask = XCB_MOD_MASK_SHIFT;
// These two lock states influence which keysym is chosen but are not reported in the key's
// modifiers.
constexpr uint16_t lockMask = XCB_MOD_MASK_LOCK;
constexpr uint16_t numLockMask = XCB_MOD_MASK_2;

} // namespace

bool translateKey(xcb_key_symbols_t* symbols, const xcb_key_press_event_t& event, CKeyCode& key)
{
    key = CKeyCode{};
    if ((event.state & XCB_MOD_MASK_SHIFT) != 0)
        key.modifier |= kKeyShift;
    if ((event.state & XCB_MOD_MASK_CONTROL) != 0)
        key.modifier |= kKeyControl;
    if ((event.state & XCB_MOD_MASK_1) != 0)
        key.modifier |= kKeyAlt;

    const xcb_keysym_t plain = xcb_key_symbols_get_keysym(symbols, event.detail, 0);
    xcb_keysym_t shifted = xcb_key_symbols_get_keysym(symbols, event.detail, 1);
    // A key with a single symbol gives the same one with Shift.
    if (shifted == XCB_NO_SYMBOL)
        shifted = plain;
    // The default choice, which the two lock rules below may replace. Caps lock with Shift cancels
    // out: the A key gives 'a' again.
    xcb_keysym_t symbol = (event.state & shiftMask) != 0 ? shifted : plain;
    // Caps lock shifts letters only.
    if ((event.state & lockMask) != 0 && plain >= 'a' && plain <= 'z')
        symbol = (event.state & shiftMask) != 0 ? plain : shifted;
    // With num lock the keypad gives digits (its second column).
    if ((event.state & numLockMask) != 0 && shifted >= 0xff80 && shifted <= 0xffbd)
        symbol = (event.state & shiftMask) != 0 ? plain : shifted;

    // Keypad digits. With num lock the 7 key yields 0xffb7, which becomes numpad0 + 7 and the
    // character '7'; this relies on the ten numpad values being consecutive.
    if (symbol >= 0xffb0 && symbol <= 0xffb9)
    {
        key.virt =
            static_cast<VirtualKey>(static_cast<uint32_t>(VirtualKey::numpad0) + (symbol - 0xffb0));
        key.character = static_cast<int32_t>('0' + (symbol - 0xffb0));
        return true;
    }
    // Twelve function keys, 0xffbe to 0xffc9, map by their offset: 0xffc0 is f1 + 2. The
    // enumerators must be consecutive here as well.
    if (symbol >= 0xffbe && symbol <= 0xffc9)
    {
        key.virt =
            static_cast<VirtualKey>(static_cast<uint32_t>(VirtualKey::f1) + (symbol - 0xffbe));
        return true;
    }
    // The table is searched before the character ranges, so space gets its virtual key; the
    // Latin-1 test below starts above 0x20 for that reason.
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
        // For example, 0x010020ac becomes 0x20ac, the euro sign.
        key.character = static_cast<int32_t>(symbol - 0x01000000);
        return true;
    }
    return false;
}

} // namespace VSTGUI
