#pragma once
// A key as the kit's views receive it: the character it types (0 for none), the virtual key
// of keys that have a function of their own, and the modifiers held. The kit builds it from
// X key events; an editor binding translates its host's key codes into it.

#include <cstdint>

namespace VSTGUI
{

enum class VirtualKey : uint8_t
{
    none = 0,
    back,
    tab,
    clear,
    returnKey,
    pause,
    escape,
    space,
    next,
    end,
    home,
    left,
    up,
    right,
    down,
    pageUp,
    pageDown,
    select,
    print,
    enter,
    snapshot,
    insert,
    deleteKey,
    help,
    numpad0,
    numpad1,
    numpad2,
    numpad3,
    numpad4,
    numpad5,
    numpad6,
    numpad7,
    numpad8,
    numpad9,
    multiply,
    add,
    separator,
    subtract,
    decimal,
    divide,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    numLock,
    scroll,
    shift,
    control,
    alt,
    equals,
};

// Bits of CKeyCode::modifier.
enum KeyModifier : uint8_t
{
    kKeyShift = 1 << 0,
    kKeyAlt = 1 << 1,
    kKeyCommand = 1 << 2,
    kKeyControl = 1 << 3,
};

struct CKeyCode
{
    int32_t character = 0;
    VirtualKey virt = VirtualKey::none;
    uint8_t modifier = 0;
};

} // namespace VSTGUI
