/*
 * Checks the preset type against the bytes of VST preset files in three ways: reading serialised
 * output at fixed offsets, parsing it back, and parsing it after deliberate damage. Two builders
 * supply a valid chunk program and a valid parameter bank, which the tests use directly, vary, or
 * serialise as the intact base for damage. A refusal has to be a HostingError whose text names the
 * reason.
 */
#include "tools/tarvello/hosting/PresetFile.h"
#include "tools/tarvello/hosting/HostingError.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int32_t tarvelloId = 0x4B565832; // "KVX2"

// The 76 chunk bytes run 0, 3, 6 up to 225, so they all differ within one byte's range and a
// shifted chunk shows up.
PresetFile programChunk()
{
    PresetFile preset;
    preset.kind = PresetFile::Kind::programChunk;
    preset.pluginId = tarvelloId;
    preset.pluginVersion = 1;
    preset.count = 3;
    preset.programName = "Studio B hum";
    for (int i = 0; i < 76; ++i)
        preset.chunk.push_back(static_cast<uint8_t>(i * 3));
    return preset;
}

// For a bank, `count` is the number of programs, here two, and each has three parameters.
PresetFile parameterBank()
{
    PresetFile preset;
    preset.kind = PresetFile::Kind::bankParameters;
    preset.pluginId = tarvelloId;
    preset.pluginVersion = 7;
    preset.count = 2;
    preset.programs = {{"first", {0.25f, 0.5f, 1.0f}}, {"second", {0.0f, 0.125f, 0.75f}}};
    return preset;
}

// Widening to uint32_t before the shift keeps a top byte of 0x80 or more out of the sign bit of an
// int. The caller must make sure that offset + 3 is inside the vector.
uint32_t bigEndianAt(const std::vector<uint8_t>& bytes, std::size_t offset)
{
    return (uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) |
           (uint32_t(bytes[offset + 2]) << 8) | bytes[offset + 3];
}

TEST(PresetFile, ProgramChunkHasTheStandardLayout)
{
    const std::vector<uint8_t> bytes = programChunk().serialise();
    // Fatal on failure, since the checks below index fixed positions. 60 bytes of header, the last
    // four being the chunk size, precede the 76 chunk bytes.
    ASSERT_EQ(bytes.size(), 60u + 76u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CcnK");
    // The size field leaves out the magic and itself: 136 - 8 = 128.
    EXPECT_EQ(bigEndianAt(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "FPCh");
    EXPECT_EQ(bigEndianAt(bytes, 12), 1u); // format version
    EXPECT_EQ(bigEndianAt(bytes, 16), static_cast<uint32_t>(tarvelloId));
    EXPECT_EQ(bigEndianAt(bytes, 20), 1u);
    EXPECT_EQ(bigEndianAt(bytes, 24), 3u);
    // Reads up to the first zero byte, so this also needs the name to be terminated inside its
    // field, bytes 28 to 55.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[28])), "Studio B hum");
    EXPECT_EQ(bigEndianAt(bytes, 56), 76u);
    // The chunk starts at byte 60, and its element 5 is 5 * 3 = 15.
    EXPECT_EQ(bytes[60 + 5], 15);
}

TEST(PresetFile, EveryKindSurvivesARoundTrip)
{
    PresetFile bankChunk = programChunk();
    bankChunk.kind = PresetFile::Kind::bankChunk;
    bankChunk.count = 10;
    // Keeps the first 76 bytes and adds 684 nines.
    bankChunk.chunk.resize(760, 9);
    PresetFile program;
    program.kind = PresetFile::Kind::programParameters;
    program.pluginId = tarvelloId;
    // For a single program, `count` is the number of parameters, matching the three values below.
    program.count = 3;
    program.programName = "a name longer than the twenty-seven bytes allowed";
    program.programs = {{program.programName, {0.1f, 0.2f, 0.3f}}};

    for (const PresetFile& original : {programChunk(), bankChunk, parameterBank(), program})
    {
        const PresetFile parsed = PresetFile::parse(original.serialise());
        EXPECT_EQ(parsed.kind, original.kind);
        EXPECT_EQ(parsed.pluginId, original.pluginId);
        EXPECT_EQ(parsed.pluginVersion, original.pluginVersion);
        EXPECT_EQ(parsed.count, original.count);
        EXPECT_EQ(parsed.chunk, original.chunk);
        if (!original.isBank()) // banks carry no name of their own
        {
            // The 28-byte field keeps 27 characters and a terminator, so the long name comes back
            // as "a name longer than the twen". Shorter names are unchanged by substr.
            EXPECT_EQ(parsed.programName, original.programName.substr(0, 27));
        }
        ASSERT_EQ(parsed.programs.size(), original.programs.size());
        for (std::size_t p = 0; p < parsed.programs.size(); ++p)
            EXPECT_EQ(parsed.programs[p].parameters, original.programs[p].parameters);
    }
    EXPECT_EQ(PresetFile::parse(parameterBank().serialise()).programs[1].name, "second");
}

TEST(PresetFile, DamagedFilesAreRefusedWithTheReason)
{
    const auto chunk = programChunk().serialise();
    const auto bank = parameterBank().serialise();
    const struct
    {
        const char* what;
        std::vector<uint8_t> base;
        // Edits a copy of `base` in place. Byte 59 is the low byte of the chunk size; 0xff in byte
        // 24 makes the count negative. The bank's first program record starts at 28 + 128 = 156,
        // with its plug-in ID at +16 and the low byte of its size at +7. That size is 60 when
        // whole: 200 runs past the bank's 292 bytes, and 4 does not cover the 20 header bytes
        // left.
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message;
    } cases[] = {
        {"empty", chunk, [](auto& b) { b.clear(); }, "ends inside the header"},
        {"wrong magic", chunk, [](auto& b) { b[0] = 'X'; }, "not a VST preset file"},
        {"truncated", chunk, [](auto& b) { b.resize(b.size() - 1); }, "the header says"},
        {"trailing bytes", chunk, [](auto& b) { b.push_back(0); }, "the header says"},
        {"unknown kind", chunk, [](auto& b) { b[8] = 'Z'; }, "unknown preset kind 'ZPCh'"},
        {"format version", chunk, [](auto& b) { b[15] = 9; }, "format version 9"},
        {"chunk size", chunk, [](auto& b) { b[59] = 75; }, "the chunk size says 75"},
        {"negative count", chunk, [](auto& b) { b[24] = 0xff; }, "count of"},
        {"foreign program in a bank", bank, [](auto& b) { b[28 + 128 + 16] = 'X'; },
         "not a parameter program of the same plug-in"},
        {"program overruns the bank", bank, [](auto& b) { b[28 + 128 + 7] = 200; },
         "the header says"},
        {"program ends inside its header", bank, [](auto& b) { b[28 + 128 + 7] = 4; },
         "fewer than the rest of the header"},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = c.base;
        c.damage(bytes);
        try
        {
            PresetFile::parse(bytes);
            // Reached when parsing did not throw. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << c.what << " was accepted";
        }
        catch (const HostingError& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
}

TEST(PresetFile, FourCharacterCodesPrintAsTextOrHex)
{
    // Characters come from the most significant byte down: 4B 56 58 32 is K V X 2. The bytes 01 to
    // 04 in the next check are control characters, so that code falls back to hex.
    EXPECT_EQ(fourCharText(tarvelloId), "KVX2");
    EXPECT_EQ(fourCharText(0x01020304), "0x01020304");
}
} // namespace
