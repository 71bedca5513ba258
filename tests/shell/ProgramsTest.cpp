// Ten programs, their names, switching, and the 76-byte program and 760-byte bank chunks.

#include "tests/shell/LoadedPlugin.h"

#include <cfloat>

using namespace testing_plugin;
namespace op = vst2::EffectOpcode;

namespace
{
constexpr int32_t kProgramSize = 76;
constexpr int32_t kBankSize = 760;

std::vector<uint8_t> chunk(LoadedPlugin& p, bool programOnly)
{
    void* data = nullptr;
    const auto size = p.dispatch(op::getChunk, programOnly ? 1 : 0, 0, &data);
    EXPECT_NE(data, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

intptr_t restore(LoadedPlugin& p, std::vector<uint8_t> bytes, bool programOnly)
{
    return p.dispatch(op::setChunk, programOnly ? 1 : 0, static_cast<intptr_t>(bytes.size()),
                      bytes.data());
}

std::vector<uint8_t> bigEndian(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
}

std::vector<uint8_t> programChunk(float gain, float frequency, float harmonics, const char* name)
{
    std::vector<uint8_t> bytes;
    for (float v : {gain, frequency, harmonics})
        for (uint8_t b : bigEndian(v))
            bytes.push_back(b);
    bytes.resize(kProgramSize, 0);
    std::strncpy(reinterpret_cast<char*>(bytes.data() + 12), name, 63);
    return bytes;
}

std::string programName(LoadedPlugin& p)
{
    return p.text(op::getProgramName);
}

TEST(Programs, InitialBankHoldsTheDefaultsAndTenNames)
{
    LoadedPlugin p;
    p.load();
    const auto bank = chunk(p, false);
    ASSERT_EQ(bank.size(), static_cast<size_t>(kBankSize));
    for (int j = 0; j < 10; ++j)
    {
        const auto expected = programChunk(0.5f, 1.0f / 3.0f, 0.0f, "");
        const uint8_t* program = bank.data() + j * kProgramSize;
        ASSERT_EQ(std::vector<uint8_t>(program, program + 12),
                  std::vector<uint8_t>(expected.begin(), expected.begin() + 12))
            << "program " << j;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(program + 12)),
                  "Init " + std::to_string(j + 1));
    }
    EXPECT_EQ(std::vector<uint8_t>(bank.begin(), bank.begin() + 4),
              (std::vector<uint8_t>{0x3F, 0x00, 0x00, 0x00}))
        << "gain position 0.5, big-endian";
    EXPECT_EQ(std::memcmp(bank.data() + 12, "Init 1\0", 7), 0);
    EXPECT_EQ(std::memcmp(bank.data() + 9 * kProgramSize + 12, "Init 10\0", 8), 0);
    EXPECT_EQ(p.dispatch(op::getProgram), 0);
    EXPECT_EQ(programName(p), "Init 1");
}

TEST(Programs, SwitchingSavesEditsIntoTheProgramLeft)
{
    LoadedPlugin p;
    p.load();
    p.setParameter(1, 0.25f);
    p.dispatch(op::setProgram, 0, 3);
    EXPECT_EQ(p.dispatch(op::getProgram), 3);
    EXPECT_EQ(programName(p), "Init 4");
    EXPECT_FLOAT_EQ(p.store->getValue(1), 50.0f);
    p.setParameter(2, 1.0f);
    p.dispatch(op::setProgram, 0, 0);
    EXPECT_FLOAT_EQ(p.store->getValue(1), 47.5f);
    EXPECT_FLOAT_EQ(p.store->getValue(2), 0.0f);
    p.dispatch(op::setProgram, 0, 3);
    EXPECT_FLOAT_EQ(p.store->getValue(2), 2.0f);
    for (intptr_t ignored : {-1, 10, 1000})
    {
        p.dispatch(op::setProgram, 0, ignored);
        EXPECT_EQ(p.dispatch(op::getProgram), 3);
        EXPECT_FLOAT_EQ(p.store->getValue(2), 2.0f);
    }
}

TEST(Programs, NamesAreCutToTheirSlots)
{
    LoadedPlugin p;
    p.load();
    std::string longName(100, 'a');
    for (size_t i = 0; i < longName.size(); ++i)
        longName[i] = static_cast<char>('a' + i % 26);
    p.dispatch(op::setProgramName, 0, 0, longName.data());
    const auto program = chunk(p, true);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(program.data() + 12)),
              longName.substr(0, 63))
        << "the chunk keeps 63 characters";
    EXPECT_EQ(programName(p), longName.substr(0, 23)) << "hosts read at most 24 bytes";
    p.dispatch(op::setProgramName, 0, 0, nullptr);
    EXPECT_EQ(programName(p), longName.substr(0, 23));
}

TEST(Programs, ProgramChunkReflectsLiveValuesAndRestoresExactly)
{
    LoadedPlugin p;
    p.load();
    p.setParameter(0, 0.25f);
    auto program = chunk(p, true);
    ASSERT_EQ(program.size(), static_cast<size_t>(kProgramSize));
    EXPECT_EQ(std::vector<uint8_t>(program.begin(), program.begin() + 4), bigEndian(0.25f));

    const auto replacement = programChunk(0.5f, 0.5f, 1.0f, "Mains 60");
    for (size_t wrong : {75u, 77u, 0u, 760u})
    {
        std::vector<uint8_t> bytes = replacement;
        bytes.resize(wrong, 0);
        EXPECT_EQ(restore(p, bytes, true), 0);
        EXPECT_FLOAT_EQ(p.getParameter(0), 0.25f) << wrong << " bytes change nothing";
    }
    EXPECT_EQ(restore(p, replacement, true), 0);
    EXPECT_FLOAT_EQ(p.store->getValue(0), 37.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(1), 55.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(2), 2.0f);
    EXPECT_EQ(programName(p), "Mains 60");
    EXPECT_EQ(chunk(p, true), replacement);
}

TEST(Programs, BankChunkReplacesAllTenOnlyTheCurrentBecomesLive)
{
    LoadedPlugin p;
    p.load();
    p.dispatch(op::setProgram, 0, 2);
    std::vector<uint8_t> bank;
    for (int j = 0; j < 10; ++j)
    {
        // Positions that the parameters' steps reproduce exactly.
        const auto program =
            programChunk(static_cast<float>(j % 4) * 0.25f, j % 2 ? 0.0f : 1.0f,
                         static_cast<float>(j % 3) * 0.5f, ("Bank " + std::to_string(j)).c_str());
        bank.insert(bank.end(), program.begin(), program.end());
    }
    EXPECT_EQ(restore(p, std::vector<uint8_t>(bank.begin(), bank.end() - 1), false), 0);
    EXPECT_EQ(programName(p), "Init 3");
    EXPECT_EQ(restore(p, bank, false), 0);
    EXPECT_EQ(p.dispatch(op::getProgram), 2);
    EXPECT_EQ(programName(p), "Bank 2");
    EXPECT_FLOAT_EQ(p.store->getValue(0), 37.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(1), 70.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(2), 2.0f);
    EXPECT_EQ(chunk(p, false), bank);
    p.dispatch(op::setProgram, 0, 7);
    EXPECT_EQ(programName(p), "Bank 7");
    EXPECT_FLOAT_EQ(p.store->getValue(0), 55.5f);
    EXPECT_FLOAT_EQ(p.store->getValue(1), 40.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(2), 1.0f);
}

TEST(Programs, NonFiniteChunkValuesAreNotTaken)
{
    LoadedPlugin p;
    p.load();
    p.setParameter(1, 0.5f);
    const float quietNan = std::nanf("");
    EXPECT_EQ(restore(p, programChunk(quietNan, INFINITY, -INFINITY, "Broken"), true), 0);
    EXPECT_FLOAT_EQ(p.store->getValue(0), 37.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(1), 55.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(2), 0.0f);
    EXPECT_EQ(programName(p), "Broken");
    // Finite floats whose value in the parameters' units is infinite are not taken either,
    // and the audio stays finite.
    EXPECT_EQ(restore(p, programChunk(FLT_MAX, -FLT_MAX, FLT_MAX, "Huge"), true), 0);
    EXPECT_FLOAT_EQ(p.store->getValue(0), 37.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(1), 55.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(2), 0.0f);
    p.resume();
    StereoBlock input = humSignal(1024);
    EXPECT_TRUE(allFinite(process(p, input)));
    // Finite values outside 0..1 are taken as they are.
    EXPECT_EQ(restore(p, programChunk(2.0f, -1.0f, 0.5f, "Wide"), true), 0);
    EXPECT_FLOAT_EQ(p.store->getValue(0), 148.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(1), 10.0f);
}
} // namespace
