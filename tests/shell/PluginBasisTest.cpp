// The reusable plug-in base on its own, in process: what the product overrides or does not
// use (base display and text entry, vendor text, data-block parameters in programs, the
// factory bank).

#include "params/COpcodesBasis.h"
#include "shell/CPluginBasis.h"
#include "tests/shell/RecordingEditor.h"
#include "tests/shell/productDescriptors.h"

#include <gtest/gtest.h>

#include <string>

using testing_descriptors::makeDescriptor;

namespace
{
// Two programs of two parameters: a float 0..10 and an 8-byte data block.
class BasePlugin : public CPluginBasis
{
public:
    // The bank text is set in the constructor body because it has to be in place before
    // initialise() runs and the programs are set up.
    explicit BasePlugin(const char* bank = "")
        : CPluginBasis(nullptr, 2, 2, vst2::fourCharCode('T', 'e', 's', 't'), 2, 2, 2)
    {
        factoryBank = bank;
    }
    // These tests look only at texts, values and chunks, so no algorithm is built.
    void rebuildAlgorithm() override {}
    // Installs a store but no editor. initPrograms() has to come last because the programs are
    // built from the descriptors.
    void createEditor() override
    {
        parameterStore = new COpcodesBasis(2);
        ParameterDescriptor block = makeDescriptor(1, "Curve", "Curve", "", 0, 1, 0, 0);
        // Eight bytes are two 32-bit words. Together with the 4-byte float they put a program's
        // name at byte 12, and the 64-byte name slot brings the program to 76 bytes.
        block.size = 8;
        parameterStore->setDescriptor(makeDescriptor(0, "Level", "Level", "", 0, 10, 0, 4));
        parameterStore->setDescriptor(block);
        initPrograms();
    }
    // Copies the bytes out of the plug-in's own buffer, so a test can edit them or compare them
    // with a later bank.
    std::vector<uint8_t> bank()
    {
        void* data = nullptr;
        const int32_t size = getChunk(&data, false);
        return std::vector<uint8_t>(static_cast<uint8_t*>(data),
                                    static_cast<uint8_t*>(data) + size);
    }
};

std::string hexOf(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes)
    {
        // The high half goes first, so 0xA0 becomes "A0".
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

TEST(PluginBasis, BaseTextsAndEntry)
{
    BasePlugin plugin;
    ASSERT_TRUE(plugin.initialise());
    char text[64];
    EXPECT_TRUE(plugin.getVendorString(text));
    EXPECT_STREQ(text, "Nor Vane International");
    plugin.setParameter(0, 0.123456f); // normalised, continuous: 1.23456
    plugin.getParameterDisplay(0, text);
    EXPECT_STREQ(text, "1.234560");
    // The comma counts as a decimal point, giving 16.5, which is then limited to the maximum of
    // 10.
    char typed[] = "16,5";
    EXPECT_TRUE(plugin.string2parameter(0, typed));
    EXPECT_FLOAT_EQ(plugin.getParameterStore()->getValue(0), 10.0f) << "limited to the range";
    char notANumber[] = "abc";
    EXPECT_FALSE(plugin.string2parameter(0, notANumber));
    EXPECT_FLOAT_EQ(plugin.getParameterStore()->getValue(0), 10.0f);
}

TEST(PluginBasis, DataBlocksTravelAsBigEndianWordsAndReachTheEditorHook)
{
    BasePlugin plugin;
    ASSERT_TRUE(plugin.initialise());
    auto* editor = new testing_plugin::RecordingEditor(&plugin);
    plugin.setEditor(editor);
    const uint32_t words[2] = {0x01020304u, 0xA0B0C0D0u};
    plugin.getParameterStore()->setData(1, words, 0, 0);
    auto bank = plugin.bank();
    ASSERT_EQ(bank.size(), 2u * 76u);
    // Bytes 0 to 3 hold the float, so the block starts at byte 4. Each word is written with its
    // highest byte first.
    EXPECT_EQ(std::vector<uint8_t>(bank.begin() + 4, bank.begin() + 12),
              (std::vector<uint8_t>{1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0}));

    bank[76 + 4] = 9; // program 1's block, zero until now
    bank[76 + 11] = 7;
    ASSERT_EQ(plugin.setChunk(bank.data(), static_cast<int32_t>(bank.size()), false), 1);
    // Drops what restoring the bank may have logged, so that only the program switch is seen.
    editor->calls.clear();
    plugin.setProgram(1);
    uint32_t loaded[2] = {};
    plugin.getParameterStore()->getData(1, loaded, 0, 0);
    EXPECT_EQ(loaded[0], 0x09000000u);
    EXPECT_EQ(loaded[1], 0x00000007u);
    EXPECT_EQ(editor->calls, std::vector<std::string>{"data 1 8 0 0"}) << "machine order";
}

TEST(PluginBasis, FactoryBankOfExactLengthReplacesTheInitialPrograms)
{
    BasePlugin reference;
    ASSERT_TRUE(reference.initialise());
    std::vector<uint8_t> bank = reference.bank();
    bank[12] = 'F'; // program 0's name
    bank[76 + 12] = 'G';
    // Two digits for each of the 152 bytes, 304 characters in all.
    const std::string hex = hexOf(bank);

    BasePlugin withBank(hex.c_str());
    ASSERT_TRUE(withBank.initialise());
    EXPECT_EQ(withBank.bank(), bank);

    // One digit too few, one byte too many, and the right length with a "G" that is no hex digit.
    // Each must leave the initial programs in place.
    for (std::string wrong : {hex.substr(1), hex + "00", std::string(hex).replace(0, 2, "G0")})
    {
        BasePlugin ignored(wrong.c_str());
        ASSERT_TRUE(ignored.initialise());
        EXPECT_EQ(ignored.bank(), reference.bank()) << "a bank text that does not fit";
    }
}

TEST(PluginBasis, SwapWordsOnlyForWholeWords)
{
    BasePlugin plugin;
    uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    // Six bytes are not a multiple of four, so nothing moves. The next call reverses the first
    // four and leaves 5 and 6 alone, which also shows that the first call changed nothing.
    plugin.swapWords(bytes, 6);
    EXPECT_EQ(bytes[0], 1);
    plugin.swapWords(bytes, 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), (std::vector<uint8_t>{4, 3, 2, 1, 5, 6}));
}
} // namespace
