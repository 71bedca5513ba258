// The key codes of the editor's key opcodes as the kit's keys: character, virtual key and
// modifiers carried over, what the kit does not know left out.

#include "platform/vst2/KitKeyCode.h"

#include <gtest/gtest.h>

using VSTGUI::CKeyCode;
using VSTGUI::VirtualKey;

TEST(KitKeyCode, CarriesCharacterVirtualKeyAndModifiersOver)
{
    const struct
    {
        VstKeyCode host;
        CKeyCode kit;
    } cases[] = {
        {{'5', 0, 0}, {'5', VirtualKey::none, 0}},
        {{0, VKEY_UP, MODIFIER_SHIFT | MODIFIER_CONTROL},
         {0, VirtualKey::up, VSTGUI::kKeyShift | VSTGUI::kKeyControl}},
        {{0, VKEY_F12, MODIFIER_ALTERNATE | MODIFIER_COMMAND},
         {0, VirtualKey::f12, VSTGUI::kKeyAlt | VSTGUI::kKeyCommand}},
        {{'+', VKEY_ADD, 0}, {'+', VirtualKey::add, 0}},
        {{0, VKEY_EQUALS, 0}, {0, VirtualKey::equals, 0}},
        {{0, VKEY_BACK, 0}, {0, VirtualKey::back, 0}},
        {{'x', 200, 0x40}, {'x', VirtualKey::none, 0}}, // unknown key and modifier bit
    };
    for (const auto& c : cases)
    {
        const CKeyCode seen = vst2::kitKeyCode(c.host);
        EXPECT_EQ(seen.character, c.kit.character) << int(c.host.virt);
        EXPECT_EQ(seen.virt, c.kit.virt) << int(c.host.virt);
        EXPECT_EQ(seen.modifier, c.kit.modifier) << int(c.host.virt);
    }
}
