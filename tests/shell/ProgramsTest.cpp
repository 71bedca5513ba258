// Ten programs, their names, switching, and the 76-byte program and 760-byte bank chunks.

#include "tests/shell/LoadedPlugin.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <limits>
#include <string>
#include <utility>

#include <dlfcn.h>

using namespace testing_plugin;
namespace op = vst2::EffectOpcode;

namespace
{
// Covers the programs and the two chunk forms in which hosts save them. A program is three
// normalised values as big-endian floats followed by a 64-byte name, and a bank is ten of these in
// a row. The helpers build such bytes independently of the plug-in, send them with restore() and
// read them back with chunk(), so layout, limiting and refusal show up as plain byte comparisons.
// Live values belong to the current program and are saved into it when another is selected, so
// many tests edit a value first and check what becomes of it.
constexpr int32_t kProgramSize = 76;
constexpr int32_t kBankSize = 760;

// Fetches a chunk through the dispatcher, where index 1 asks for the current program and 0 for the
// whole bank. The bytes are copied because the pointer leads into the plug-in's memory, which a
// later call may change.
std::vector<uint8_t> chunk(LoadedPlugin& p, bool programOnly)
{
    void* data = nullptr;
    const auto size = p.dispatch(op::getChunk, programOnly ? 1 : 0, 0, &data);
    EXPECT_NE(data, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Takes the bytes by value, since the dispatcher wants a writable pointer and the caller's copy
// must stay intact for later comparisons.
intptr_t restore(LoadedPlugin& p, std::vector<uint8_t> bytes, bool programOnly)
{
    return p.dispatch(op::setChunk, programOnly ? 1 : 0, static_cast<intptr_t>(bytes.size()),
                      bytes.data());
}

// For example 0.5 has the bits 0x3F000000 and gives the bytes 3F 00 00 00.
std::vector<uint8_t> bigEndian(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
}

// Builds the 76 bytes of one program from normalised positions. Nothing is limited or checked, so
// tests can also put NaN, infinity and values outside 0..1 into a chunk.
std::vector<uint8_t> programChunk(float gain, float frequency, float harmonics, const char* name)
{
    std::vector<uint8_t> bytes;
    for (float v : {gain, frequency, harmonics})
        for (uint8_t b : bigEndian(v))
            bytes.push_back(b);
    bytes.resize(kProgramSize, 0);
    // The name starts after the 12 bytes of values. At most 63 bytes are copied into the
    // zero-filled slot, so byte 75 stays 0 and ends the name.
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
        // The defaults as positions: 37 / 74 = 0.5, (50 - 40) / 30 = 1/3, and 0. The name is left
        // out because only the first 12 bytes are compared.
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
    // Seven bytes are compared so that the terminator counts too; "Init 10" would differ there.
    EXPECT_EQ(std::memcmp(bank.data() + 12, "Init 1\0", 7), 0);
    EXPECT_EQ(std::memcmp(bank.data() + 9 * kProgramSize + 12, "Init 10\0", 8), 0);
    EXPECT_EQ(p.dispatch(op::getProgram), 0);
    EXPECT_EQ(programName(p), "Init 1");
}

TEST(Programs, SwitchingSavesEditsIntoTheProgramLeft)
{
    LoadedPlugin p;
    p.load();
    // Edits program 0 only: 40 + 0.25 * 30 = 47.5. The switch that follows has to save this before
    // program 3's values replace it.
    p.setParameter(1, 0.25f);
    p.dispatch(op::setProgram, 0, 3);
    EXPECT_EQ(p.dispatch(op::getProgram), 3);
    EXPECT_EQ(programName(p), "Init 4");
    EXPECT_FLOAT_EQ(p.store->getValue(1), 50.0f);
    p.setParameter(2, 1.0f);
    p.dispatch(op::setProgram, 0, 0);
    EXPECT_FLOAT_EQ(p.store->getValue(1), 47.5f);
    // Harmonics was raised while program 3 was current, so program 0 still holds 0, and going back
    // to 3 brings the 2 back.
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
    // A running alphabet instead of one repeated letter, so a name cut at the wrong place or
    // copied with a shift would show.
    std::string longName(100, 'a');
    for (size_t i = 0; i < longName.size(); ++i)
        longName[i] = static_cast<char>('a' + i % 26);
    p.dispatch(op::setProgramName, 0, 0, longName.data());
    const auto program = chunk(p, true);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(program.data() + 12)),
              longName.substr(0, 63))
        << "the chunk keeps 63 characters";
    // 23 characters and the terminator fill the 24 bytes. The chunk still holds the longer form,
    // so the shortening happens only in the answer.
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
    // The edit appears in the chunk although no program switch has saved it.
    EXPECT_EQ(std::vector<uint8_t>(program.begin(), program.begin() + 4), bigEndian(0.25f));

    const auto replacement = programChunk(0.5f, 0.5f, 1.0f, "Mains 60");
    // One byte off on either side, nothing at all, and the size of a bank, which must not pass as
    // a program.
    for (size_t wrong : {75u, 77u, 0u, 760u})
    {
        std::vector<uint8_t> bytes = replacement;
        bytes.resize(wrong, 0);
        EXPECT_EQ(restore(p, bytes, true), 0);
        // The replacement holds 0.5 for this parameter, so 0.25 shows that not even its first
        // value was taken.
        EXPECT_FLOAT_EQ(p.getParameter(0), 0.25f) << wrong << " bytes change nothing";
    }
    EXPECT_EQ(restore(p, replacement, true), 1) << "taken";
    EXPECT_FLOAT_EQ(p.store->getValue(0), 37.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(1), 55.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(2), 2.0f);
    EXPECT_EQ(programName(p), "Mains 60");
    // Every position in the replacement lands exactly on a stored value, so the chunk read back
    // matches it byte for byte, name included.
    EXPECT_EQ(chunk(p, true), replacement);
}

TEST(Programs, BankChunkReplacesAllTenOnlyTheCurrentBecomesLive)
{
    LoadedPlugin p;
    p.load();
    // A program other than 0 is made current, to show that restoring a bank keeps the selection
    // and loads that program's values.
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
    // One byte short of a bank is refused as a whole.
    EXPECT_EQ(restore(p, std::vector<uint8_t>(bank.begin(), bank.end() - 1), false), 0);
    EXPECT_EQ(programName(p), "Init 3");
    EXPECT_EQ(restore(p, bank, false), 1);
    EXPECT_EQ(p.dispatch(op::getProgram), 2);
    EXPECT_EQ(programName(p), "Bank 2");
    // Program 2 was built with 2 % 4 * 0.25 = 0.5, with 1.0 because 2 is even, and with 2 % 3 *
    // 0.5 = 1.0, which gives 37, 70 and 2.
    EXPECT_FLOAT_EQ(p.store->getValue(0), 37.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(1), 70.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(2), 2.0f);
    EXPECT_EQ(chunk(p, false), bank);
    p.dispatch(op::setProgram, 0, 7);
    EXPECT_EQ(programName(p), "Bank 7");
    // Program 7 has 7 % 4 * 0.25 = 0.75, then 0.0 because 7 is odd, and 7 % 3 * 0.5 = 0.5, which
    // gives 55.5, 40 and 1.
    EXPECT_FLOAT_EQ(p.store->getValue(0), 55.5f);
    EXPECT_FLOAT_EQ(p.store->getValue(1), 40.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(2), 1.0f);
}

// A bank of ten equal programs, which a test can then alter in one place.
std::vector<uint8_t> bankOf(const std::vector<uint8_t>& program)
{
    std::vector<uint8_t> bank;
    for (int j = 0; j < 10; ++j)
        bank.insert(bank.end(), program.begin(), program.end());
    return bank;
}

// A bank of NaNs was stored whole and setChunk answered 0 either way.
TEST(Programs, ChunksWithValuesThatAreNotNumbersAreRefusedWhole)
{
    LoadedPlugin p;
    p.load();
    p.dispatch(op::setProgram, 0, 4);
    // Leaves a live edit in program 4, so the checks below would also notice a refused chunk that
    // reset the values or reloaded the program.
    p.setParameter(1, 0.5f);
    const auto bankBefore = chunk(p, false);
    // Compares the whole bank, the live values, the name and the selection, because a chunk that
    // is refused must leave no part of itself behind.
    const auto check = [&](const char* what)
    {
        EXPECT_EQ(chunk(p, false), bankBefore) << what;
        EXPECT_FLOAT_EQ(p.store->getValue(0), 37.0f) << what;
        EXPECT_FLOAT_EQ(p.store->getValue(1), 55.0f) << what;
        EXPECT_FLOAT_EQ(p.store->getValue(2), 0.0f) << what;
        EXPECT_EQ(programName(p), "Init 5") << what;
        EXPECT_EQ(p.dispatch(op::getProgram), 4) << what;
    };
    const float quietNan = std::nanf("");
    EXPECT_EQ(restore(p, programChunk(quietNan, INFINITY, -INFINITY, "Broken"), true), 0);
    check("a program of non-numbers");
    // Only the third value is bad. The first two would be acceptable, so this catches values being
    // applied one by one before all are checked.
    EXPECT_EQ(restore(p, programChunk(0.25f, 0.25f, quietNan, "Broken"), true), 0);
    check("a program with one NaN");
    EXPECT_EQ(restore(p, bankOf(programChunk(quietNan, quietNan, quietNan, "NaN")), false), 0);
    check("a bank of NaNs");
    // One bad word in program 7 keeps programs 0..6 from being replaced as well.
    auto bank = bankOf(programChunk(0.25f, 0.75f, 0.5f, "Good"));
    const auto infinity = bigEndian(INFINITY);
    // Byte 7 * 76 + 4 = 536 is the frequency of program 7, which is not the current program.
    std::copy(infinity.begin(), infinity.end(), bank.begin() + 7 * kProgramSize + 4);
    EXPECT_EQ(restore(p, bank, false), 0);
    check("a bank with one infinity");
    // Every NaN pattern, signalling ones included.
    for (uint32_t bits : {0x7F800001u, 0xFFFFFFFFu, 0x7FC00000u, 0xFF800000u})
    {
        // The pattern is written as bytes and never passes through a float, since handling a
        // signalling NaN as a float can turn it into a quiet one.
        auto program = programChunk(0.5f, 0.5f, 0.5f, "Bits");
        for (int b = 0; b < 4; ++b)
            program[static_cast<size_t>(b)] = static_cast<uint8_t>(bits >> (24 - 8 * b));
        EXPECT_EQ(restore(p, program, true), 0) << std::hex << bits;
    }
    check("NaN and infinity bit patterns");
    // The size is right, so only the null pointer can be the reason for the refusal.
    EXPECT_EQ(p.dispatch(op::setChunk, 1, kProgramSize, nullptr), 0);
    check("no data");
    // After all that, a good chunk is still taken.
    EXPECT_EQ(restore(p, programChunk(0.25f, 0.25f, 0.5f, "Fine"), true), 1);
    EXPECT_EQ(programName(p), "Fine");
}

// The 64-bit size was narrowed, so 2^32 + 760 bytes were taken as 760; so
// were program numbers (2^32 + 3 switched to program 3) and block sizes.
TEST(Programs, SizesAndProgramNumbersThatDoNotFitAreRefused)
{
    LoadedPlugin p;
    p.load();
    const auto bankBefore = chunk(p, false);
    auto bank = bankOf(programChunk(0.25f, 0.75f, 0.5f, "Narrowed"));
    // Several of these have low 32 bits that look valid: 2^32 + 760 and the smallest value plus
    // 760 both end in 760, and 2^32 + 76 ends in 76. The rest are negative or just above the
    // 32-bit range.
    for (intptr_t size : {(intptr_t{1} << 32) + kBankSize, (intptr_t{1} << 32) + kProgramSize,
                          intptr_t{-1}, -intptr_t{kBankSize}, intptr_t{INT32_MAX} + 1,
                          std::numeric_limits<intptr_t>::min() + kBankSize})
    {
        // Each size is tried as a bank and as a program, because a low half of 76 would only fit
        // the second form.
        EXPECT_EQ(p.dispatch(op::setChunk, 0, size, bank.data()), 0) << size;
        EXPECT_EQ(p.dispatch(op::setChunk, 1, size, bank.data()), 0) << size;
        EXPECT_EQ(chunk(p, false), bankBefore) << size;
    }
    // The same buffer with its true size is taken, so the refusals above were due to the size
    // alone.
    EXPECT_EQ(p.dispatch(op::setChunk, 0, kBankSize, bank.data()), 1);
    EXPECT_EQ(programName(p), "Narrowed");

    p.dispatch(op::setProgram, 0, 2);
    p.setBlockSize(512);
    // The low halves are 3, 3 and 1024. Three would be a valid program and 1024 an ordinary block
    // size, and both differ from the current 2 and 512.
    for (intptr_t value : {(intptr_t{1} << 32) + 3, (intptr_t{-1} << 32) + 3,
                           std::numeric_limits<intptr_t>::min() + 1024})
    {
        p.dispatch(op::setProgram, 0, value);
        EXPECT_EQ(p.dispatch(op::getProgram), 2) << value;
        p.dispatch(op::setBlockSize, 0, value);
        EXPECT_EQ(p.plugin->getBlockSize(), 512) << value;
    }
}

// Finite values outside 0..1 in a chunk were stored as given and turned the
// hum cut into a boost or an explosion at session restore.
TEST(Programs, ChunkValuesOutsideZeroToOneAreKeptWithinIt)
{
    LoadedPlugin p;
    p.load();
    // Large finite values are taken and moved to the nearest end: the positions become 1, 0 and 1,
    // stored as 74, 40 and 2.
    EXPECT_EQ(restore(p, programChunk(FLT_MAX, -FLT_MAX, FLT_MAX, "Huge"), true), 1);
    EXPECT_FLOAT_EQ(p.store->getValue(0), 74.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(1), 40.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(2), 2.0f);
    EXPECT_EQ(restore(p, programChunk(-1e30f, 2.0f, -0.5f, "Wide"), true), 1);
    EXPECT_FLOAT_EQ(p.store->getValue(0), 0.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(1), 70.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(2), 0.0f);
    EXPECT_EQ(p.text(op::getParamDisplay, 0), "0.00");
    // The chunk read back holds the limited positions 0, 1 and 0 and not the ones sent, so saving
    // it again does not carry the wide values on.
    EXPECT_EQ(chunk(p, true), programChunk(0.0f, 1.0f, 0.0f, "Wide"));

    // Stored in a bank, the other programs hold the kept values too.
    auto bank = bankOf(programChunk(0.5f, 0.5f, 0.5f, "In"));
    const auto minusOne = bigEndian(-1.0f);
    // Byte 6 * 76 is the gain of program 6. Program 0 is current, so this value has to be limited
    // while it is stored and not when it becomes live.
    std::copy(minusOne.begin(), minusOne.end(), bank.begin() + 6 * kProgramSize);
    EXPECT_EQ(restore(p, bank, false), 1);
    const auto stored = chunk(p, false);
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 6 * kProgramSize,
                                   stored.begin() + 6 * kProgramSize + 4),
              bigEndian(0.0f));
    // Values within 0..1 are stored bit for bit.
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + 12),
              std::vector<uint8_t>(bank.begin(), bank.begin() + 12));
}

// Random chunks of the right size with finite words: every one is taken, its values stay
// within 0..1, and the audio after it stays finite and no louder than the input (about 8 % of
// blocks came out infinite or huge).
TEST(Programs, RandomRightSizeChunksGiveBoundedAudio)
{
    LoadedPlugin p;
    p.load();
    p.resume();
    // A fixed, non-zero start value: every run repeats the same sequence, and a shift-and-xor
    // generator started at 0 would return 0 for ever.
    uint64_t state = 0x9E3779B97F4A7C15u;
    const auto nextWord = [&]
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    };
    int64_t position = 0;
    for (int trial = 0; trial < 300; ++trial)
    {
        std::vector<uint8_t> program(kProgramSize, 0);
        for (int w = 0; w < 3; ++w)
        {
            uint32_t bits = nextWord();
            // All eight exponent bits set means infinity or NaN. Clearing the lowest of them
            // leaves a very large but finite number.
            if ((bits & 0x7F800000u) == 0x7F800000u) // not finite: refused, tested above
                bits &= ~0x00800000u;
            // Random bit patterns are mostly huge or tiny, so every third trial uses values from
            // -2.000 to 1.999 in steps of 0.001 instead: a remainder of 2500 gives 0.5.
            if (trial % 3 == 0)
                bits = std::bit_cast<uint32_t>(static_cast<float>(bits % 4000) / 1000.0f - 2.0f);
            for (int b = 0; b < 4; ++b)
                program[static_cast<size_t>(4 * w + b)] =
                    static_cast<uint8_t>(bits >> (24 - 8 * b));
        }
        std::memcpy(program.data() + 12, "Random", 7);
        ASSERT_EQ(restore(p, program, true), 1) << "trial " << trial;
        for (int32_t i = 0; i < 3; ++i)
        {
            const float position01 = p.getParameter(i);
            ASSERT_TRUE(position01 >= 0.0f && position01 <= 1.0f)
                << "trial " << trial << ", parameter " << i << ": " << position01;
        }
        StereoBlock input = humSignal(512, position);
        // The signal runs on through all trials, so the parameters change in the middle of a
        // continuous input.
        position += 512;
        const StereoBlock output = process(p, input);
        // The input stays below 0.3 + 8 * 0.001 = 0.308, so the limit of 1 leaves room for short
        // transitions while still catching a runaway output.
        for (int c = 0; c < 2; ++c)
            for (float sample : output.samples[c])
                ASSERT_TRUE(std::isfinite(sample) && std::fabs(sample) < 1.0f)
                    << "trial " << trial << ": " << sample;
    }
}

// Names were cut at a byte count, leaving a lone UTF-8 lead byte.
TEST(Programs, NamesAreCutAtCharacterBoundaries)
{
    LoadedPlugin p;
    p.load();
    // Eight ASCII bytes and eight two-byte characters, 24 bytes in all. A plain cut at 23 would
    // leave half of the last character, so 22 bytes are expected.
    char guitar[] = "Gitarre \xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC";
    p.dispatch(op::setProgramName, 0, 0, guitar);
    const std::string shown = programName(p);
    EXPECT_EQ(shown, std::string(guitar, 8 + 7 * 2)) << "seven whole characters of eight";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk(p, true).data() + 12)),
              std::string(guitar))
        << "the chunk's 64-byte slot holds the whole name";
    char indexed[64];
    // The indexed query has to shorten the name in the same way as the query for the current
    // program.
    EXPECT_EQ(p.dispatch(op::getProgramNameIndexed, 0, 0, indexed), 1);
    EXPECT_EQ(std::string(indexed), shown);

    // 62 ASCII bytes and a euro sign: the slot keeps 63 bytes, so the sign goes.
    std::string longName(62, 'e');
    // The euro sign takes three bytes, which makes 65. Byte 63 would be its first byte alone.
    longName += "\xE2\x82\xAC";
    p.dispatch(op::setProgramName, 0, 0, longName.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk(p, true).data() + 12)),
              std::string(62, 'e'));
    // A chunk whose name fills its slot without a terminator is cut in the same way.
    auto program = programChunk(0.5f, 0.5f, 0.5f, "");
    std::memset(program.data() + 12, 'n', 61);
    // 61 + 3 bytes fill all 64 of the slot. One is needed for the terminator, so the sign no
    // longer fits whole and is dropped.
    std::memcpy(program.data() + 12 + 61, "\xE2\x82\xAC", 3);
    EXPECT_EQ(restore(p, program, true), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk(p, true).data() + 12)),
              std::string(61, 'n'));
    EXPECT_EQ(programName(p), std::string(23, 'n'));
}

// The indexed name query answered false, so hosts listed ten programs as
// "None" or "Preset 0..9".
TEST(Programs, IndexedNamesAnswerEveryProgramWithoutSwitching)
{
    LoadedPlugin p;
    p.load();
    std::vector<uint8_t> bank;
    for (int j = 0; j < 10; ++j)
    {
        const auto program = programChunk(0.1f * static_cast<float>(j), 0.5f, 0.5f,
                                          ("Take " + std::to_string(j + 1)).c_str());
        bank.insert(bank.end(), program.begin(), program.end());
    }
    ASSERT_EQ(restore(p, bank, false), 1);
    p.dispatch(op::setProgram, 0, 3);
    p.setParameter(0, 0.9f); // an edit of program 3 not yet saved
    // The rename concerns the current program, so the listing below has to show it for index 3 at
    // once, without a switch saving it first.
    char renamed[] = "Live";
    p.dispatch(op::setProgramName, 0, 0, renamed);
    // The category is passed in the value argument, and the names must come out the same whatever
    // it holds.
    for (intptr_t category : {intptr_t{-1}, intptr_t{0}, intptr_t{5}})
        for (int32_t j = 0; j < 10; ++j)
        {
            char name[256];
            // Filling the buffer with "x" makes each written byte visible. The byte after the
            // terminator must still be "x", which rules out padding behind the name.
            std::memset(name, 'x', sizeof name);
            ASSERT_EQ(p.dispatch(op::getProgramNameIndexed, j, category, name), 1) << j;
            EXPECT_EQ(std::string(name), j == 3 ? "Live" : "Take " + std::to_string(j + 1));
            EXPECT_EQ(name[std::strlen(name) + 1], 'x') << "nothing written past the name";
        }
    EXPECT_EQ(p.dispatch(op::getProgram), 3) << "no program was switched to";
    // 0.9 * 74 = 66.6. Had the query switched programs and back without saving, the restored 0.3 *
    // 74 = 22.2 would be here.
    EXPECT_FLOAT_EQ(p.store->getValue(0), 66.6f) << "the unsaved edit is still live";
    EXPECT_FLOAT_EQ(p.store->getValue(1), 55.0f);
    for (int32_t outside : {-1, 10, 1000})
    {
        char name[64] = "untouched";
        EXPECT_EQ(p.dispatch(op::getProgramNameIndexed, outside, 0, name), 0) << outside;
        EXPECT_STREQ(name, "untouched");
    }
    EXPECT_EQ(p.dispatch(op::getProgramNameIndexed, 0, 0, nullptr), 0);
}

// Hosts keep their own copy of every value (generic views, automation lanes, the values a
// session saves): a program switch or a restored chunk must hand each of them the new value,
// then ask for a display update. Nothing is reported while the host cannot know the effect
// yet (the entry, see PluginEntry), nor for a refused chunk or an ignored switch.
TEST(Programs, SwitchesAndRestoredChunksGiveTheHostEveryNewValue)
{
    LoadedPlugin p;
    p.load();
    // All three values are moved away from their defaults, so the switch to program 2 has
    // something new to report for each of them.
    p.setParameter(0, 0.25f);
    p.setParameter(1, 0.6f);
    p.setParameter(2, 1.0f);
    const auto reportsOf = [&]
    {
        std::vector<std::pair<int32_t, float>> reports;
        for (const auto& r : p.host.automationReports())
            reports.emplace_back(r.index, r.value);
        return reports;
    };
    const auto displayUpdates = [&]
    {
        const auto opcodes = p.host.hostOpcodesSeen();
        return std::count(opcodes.begin(), opcodes.end(), vst2::HostOpcode::updateDisplay);
    };
    using Reports = std::vector<std::pair<int32_t, float>>;
    // What the plug-in now holds, as the host reads it.
    const auto held = [&] {
        // Read through the host's own call and listed in index order. Comparing with this list
        // demands one report per parameter, parameter 2 included, although an automated change of
        // that one sends two.
        return Reports{{0, p.getParameter(0)}, {1, p.getParameter(1)}, {2, p.getParameter(2)}};
    };

    p.host.clearAutomationReports();
    p.dispatch(op::setProgram, 0, 2); // holds the defaults
    EXPECT_EQ(reportsOf(), held());
    EXPECT_FLOAT_EQ(p.store->getValue(0), 37.0f);
    EXPECT_EQ(p.host.hostOpcodesSeen().back(), vst2::HostOpcode::updateDisplay)
        << "the display update comes after the values";

    p.host.clearAutomationReports();
    // The frequency position 0.1 gives 40 + 0.1 * 30 = 43, which the host must see as a position
    // and the store holds in Hz.
    ASSERT_EQ(restore(p, programChunk(0.75f, 0.1f, 0.5f, "Restored"), true), 1);
    EXPECT_EQ(reportsOf(), held());
    EXPECT_FLOAT_EQ(p.store->getValue(1), 43.0f);
    // One update for the whole chunk, not one for each value.
    EXPECT_EQ(displayUpdates(), 1);

    p.host.clearAutomationReports();
    ASSERT_EQ(restore(p, bankOf(programChunk(1.0f, 0.0f, 1.0f, "Bank")), false), 1);
    EXPECT_EQ(reportsOf(), held());
    EXPECT_FLOAT_EQ(p.store->getValue(0), 74.0f);

    p.host.clearAutomationReports();
    EXPECT_EQ(restore(p, programChunk(NAN, 0.1f, 0.5f, "Refused"), true), 0);
    EXPECT_EQ(restore(p, std::vector<uint8_t>(kProgramSize - 1), true), 0);
    // Ten is the first number past the last program, so the switch is ignored and must stay
    // silent.
    p.dispatch(op::setProgram, 0, 10);
    EXPECT_TRUE(p.host.hostOpcodesSeen().empty()) << "nothing changed, nothing to tell";
}

// A host that hears of the change reads the program's name and the chunk back from within
// its callback, as hosts refresh their views: the instance must not hold its program lock
// while it tells the host (the calls would wait for ever) and must answer the new state.
struct CallingBackHost
{
    // Held in static members because the callback is a plain function that receives only the
    // effect record. This one stays null until the entry has returned.
    static inline vst2::EffectRecord* effect = nullptr;
    static inline std::vector<std::string> namesRead;

    static intptr_t callback(vst2::EffectRecord* e, int32_t opcode, int32_t, intptr_t, void*, float)
    {
        // The entry asks for the version first and gives no effect for an answer of 0, so this has
        // to work before `effect` is set.
        if (opcode == vst2::HostOpcode::version)
            return 2400;
        // Comparing with `effect` skips anything sent while the entry is still running, when the
        // host has no record to call back into.
        if (e && e == effect && opcode == vst2::HostOpcode::updateDisplay)
        {
            char name[256] = {};
            e->dispatcher(e, op::getProgramName, 0, 0, name, 0.0f);
            void* data = nullptr;
            // The name is recorded only if the chunk could be read as well, so each entry in the
            // list stands for two successful calls from within the callback.
            if (e->dispatcher(e, op::getChunk, 1, 0, &data, 0.0f) == kProgramSize && data)
                namesRead.emplace_back(name);
        }
        return 0;
    }
};

TEST(Programs, TheHostMayReadTheNewStateWhileItIsTold)
{
    void* library = dlopen(kPluginPath, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry = reinterpret_cast<vst2::EntryProc>(dlsym(library, "VSTPluginMain"));
    ASSERT_NE(entry, nullptr);
    // The library is loaded by hand here because the test has to supply its own callback.
    CallingBackHost::effect = entry(&CallingBackHost::callback);
    ASSERT_NE(CallingBackHost::effect, nullptr);
    vst2::EffectRecord* e = CallingBackHost::effect;
    e->dispatcher(e, op::setProgram, 0, 4, nullptr, 0.0f);
    auto program = programChunk(0.5f, 0.5f, 0.5f, "From the chunk");
    e->dispatcher(e, op::setChunk, 1, kProgramSize, program.data(), 0.0f);
    // One entry for the switch and one for the chunk, each with the name valid after the change.
    // An old name would mean the host was told too early.
    EXPECT_EQ(CallingBackHost::namesRead, (std::vector<std::string>{"Init 5", "From the chunk"}));
    // The instance is closed while its code is still loaded. After dlclose the dispatcher pointer
    // would lead nowhere.
    e->dispatcher(e, vst2::EffectOpcode::close, 0, 0, nullptr, 0.0f);
    CallingBackHost::effect = nullptr;
    dlclose(library);
}
} // namespace
