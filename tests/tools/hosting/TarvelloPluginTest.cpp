/*
 * Tests the Tarvello plug-in mostly as a user meets it: a test synthesises a signal, writes it
 * into the temporary folder, runs a subcommand and examines the audio, text or files that come
 * out. For bit-exact comparison, one function drives the plug-in directly through PluginHost
 * instead. Two builders assemble preset bytes by hand, so that importing can be tried on contents
 * chosen byte by byte. The fixture skips its tests when the plug-in has not been built.
 */
#include "CliTestSupport.h"

#include "tools/host/PluginHost.h"
#include "tools/tarvello/analysis/PowerSpectrum.h"
#include "tools/tarvello/analysis/ProgressReport.h"
#include "tools/tarvello/analysis/ReportNumbers.h"
#include "tools/tarvello/audio/AudioReader.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace
{
class TarvelloPlugin : public TempFolder
{
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        // A skip raised in SetUp keeps the test body from running, so the tests need no check of
        // their own.
        if (!pluginAvailable(TARVELLO_PLUGIN))
            GTEST_SKIP() << "Tarvello.so is not built";
    }

    // Returns the result without judging it, so that tests can also expect a refusal. The -q keeps
    // progress and notes out of the way; a test that reads those calls runTarvello itself.
    RunResult process(const std::string& in, const std::string& out, std::vector<std::string> extra)
    {
        std::vector<std::string> args = {"process", in, out, "--plugin", TARVELLO_PLUGIN, "-q"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runTarvello(args);
    }

    // Overwrites in.wav and out.wav on each call and leaves both in place, so a test can open them
    // afterwards. A failed run records a failure and yields an empty Audio, because a fatal
    // assertion cannot be used in a function that returns a value. Callers therefore check the
    // length before relying on the samples.
    Audio processed(const Audio& input, std::vector<std::string> extra)
    {
        writeAudio(file("in.wav"), input);
        const RunResult result = process(file("in.wav"), file("out.wav"), extra);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.status == 0 ? readAudio(file("out.wav")) : Audio{};
    }

    // A file that cannot be opened gives an empty string, which the size check in the caller then
    // reports.
    std::string slurp(const std::string& name)
    {
        std::ifstream in(file(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

// Tarvello run the way a DAW runs it, written here independently of the command line's code:
// resume, the three values typed into the host's parameter fields, then a plain block loop.
Audio runInHostLoop(const Audio& input, int32_t blockSize, const char* frequency,
                    const char* harmonics, const char* gain)
{
    PluginHost host;
    EXPECT_TRUE(host.load(TARVELLO_PLUGIN)) << host.error();
    vst2::EffectRecord* effect = host.effect();
    // Rate, block size and channel layout are all announced before processing is switched on, and
    // the parameters are set after that. Audio comes last.
    host.dispatch(vst2::EffectOpcode::setSampleRate, 0, 0, nullptr,
                  static_cast<float>(input.sampleRate));
    host.dispatch(vst2::EffectOpcode::setBlockSize, 0, blockSize);
    vst2::SpeakerArrangement in{}, out{};
    in.type = out.type = input.channels == 1 ? vst2::SpeakerArrangementType::mono
                                             : vst2::SpeakerArrangementType::stereo;
    in.numChannels = out.numChannels = input.channels;
    // This opcode takes two pointers: the input arrangement travels as an integer in the value
    // argument, the output arrangement in the pointer argument.
    host.dispatch(vst2::EffectOpcode::setSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in),
                  &out);
    host.dispatch(vst2::EffectOpcode::mainsChanged, 0, 1);
    // Pairs of parameter index and text. Index 0 is the hum cut, 1 the frequency and 2 the
    // harmonics, the same order as the first three floats in a preset chunk.
    const std::pair<int, const char*> values[] = {{1, frequency}, {2, harmonics}, {0, gain}};
    for (const auto& [index, text] : values)
    {
        // The opcode takes a writable pointer, so the text is handed over in a local buffer and
        // not as the caller's constant string.
        char field[64];
        std::snprintf(field, sizeof(field), "%s", text);
        host.dispatch(vst2::EffectOpcode::string2Parameter, index, 0, field);
    }

    // Two buffers each way whatever the input, as the plug-in has two inputs and two outputs. For
    // mono the second input stays silent and the second output is not read.
    std::vector<std::vector<float>> inputs(2, std::vector<float>(blockSize));
    std::vector<std::vector<float>> outputs(2, std::vector<float>(blockSize));
    float* inPointers[] = {inputs[0].data(), inputs[1].data()};
    float* outPointers[] = {outputs[0].data(), outputs[1].data()};
    Audio result{input.channels, input.sampleRate, {}};
    for (int64_t start = 0; start < input.frames(); start += blockSize)
    {
        // The last block may be shorter. 72000 frames in blocks of 256 make 281 full blocks and
        // one of 64. The minimum is taken in 64 bits and then fits int32_t, being no larger than
        // blockSize.
        const int32_t frames =
            static_cast<int32_t>(std::min<int64_t>(blockSize, input.frames() - start));
        // Takes the interleaved samples apart: in stereo, frame 3 of the right channel is sample 3
        // * 2 + 1 = 7.
        for (int c = 0; c < input.channels; ++c)
            for (int32_t i = 0; i < frames; ++i)
                inputs[c][i] = input.samples[(start + i) * input.channels + c];
        effect->processReplacing(effect, inPointers, outPointers, frames);
        // Here the channel loop is the inner one, so appending restores the interleaved order that
        // the file reader delivers.
        for (int32_t i = 0; i < frames; ++i)
            for (int c = 0; c < input.channels; ++c)
                result.samples.push_back(outputs[c][i]);
    }
    host.dispatch(vst2::EffectOpcode::mainsChanged, 0, 0);
    return result;
}

// The two added tones keep off the hum's harmonics. At 49.8 Hz, 440 Hz falls between the eighth
// (398.4 Hz) and the ninth (448.2 Hz), and 1234.5 Hz lies above the sixteenth even at 60.2 Hz
// (963.2 Hz).
Audio humWithMusic(int rate, int channels, double seconds, double fundamental)
{
    std::vector<Tone> tones = humTones(fundamental, 16, 0.003);
    tones.push_back({440.0, 0.3});
    tones.push_back({1234.5, 0.1});
    return makeSignal(rate, channels, seconds, tones, 1e-4);
}

// `process` runs a stereo file through an instance per channel, side by side: the bits are
// those of the one stereo instance a DAW runs, at every number of harmonics (each has its
// own vector kernel) and with channels that differ (the second one's hum loud enough to open
// the notches part of the way).
TEST_F(TarvelloPlugin, OutputIsSampleExactAgainstAHostLoop)
{
    const struct
    {
        int channels;
        const char* harmonics;
        int32_t block;
    } cases[] = {{2, "16", 256}, {2, "8", 37}, {2, "4", 4096}, {1, "16", 256}, {1, "4", 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channel(s), " << c.harmonics
                                        << " harmonics, block " << c.block);
        Audio input = humWithMusic(48000, c.channels, 1.5, 49.8);
        // The channel count sits in the loop condition, so the loop does nothing for mono. In
        // stereo it starts at the first right sample and steps over the left ones.
        for (std::size_t i = 1; c.channels == 2 && i < input.samples.size(); i += 2)
            input.samples[i] *= 3.0f; // the right channel
        const std::string block = std::to_string(c.block);
        const Audio output = processed(input, {"--frequency", "49.8", "--harmonics", c.harmonics,
                                               "--gain", "60", "--block", block});
        // The numbers are typed as "49.80" and "60.00" here but given as 49.8 and 60 on the
        // command line. Equal bits thus also need both spellings to end in the same parameter
        // values.
        const Audio expected = runInHostLoop(input, c.block, "49.80", c.harmonics, "60.00");
        ASSERT_EQ(output.frames(), input.frames());
        EXPECT_EQ(output.channels, c.channels);
        // Compared inside EXPECT_TRUE so that a mismatch does not print the sample vectors.
        EXPECT_TRUE(output.samples == expected.samples);
        // Two outputs would also agree if the plug-in merely copied its input, so this check gives
        // the one above its meaning.
        EXPECT_FALSE(output.samples == input.samples) << "the effect did something";
    }
}

TEST_F(TarvelloPlugin, BlockSizeDoesNotChangeTheOutput)
{
    const Audio input = humWithMusic(44100, 2, 1.0, 60.0);
    const std::vector<std::string> settings = {"--preset", "60", "--harmonics", "8"};
    // Copies the settings on each call, so the block options do not pile up from one run to the
    // next.
    const auto withBlock = [&](const char* block)
    {
        std::vector<std::string> args = settings;
        args.insert(args.end(), {"--block", block});
        return processed(input, args).samples;
    };
    const std::vector<float> reference = withBlock("512");
    // A failed run returns no samples, and two empty vectors would compare equal below. This stops
    // the test first.
    ASSERT_EQ(reference.size(), input.samples.size());
    // The sizes go from a single frame to one larger than the file: 65536 frames exceed the 44100
    // here, so the whole signal fits in one block.
    for (const char* block : {"1", "37", "4096", "65536"})
        EXPECT_TRUE(withBlock(block) == reference) << "block " << block;
}

// Hum at 50 Hz under a tone far from the notches, at the rates and in the layouts files come
// in: the hum goes, the rest stays, every frame comes out.
TEST_F(TarvelloPlugin, RemovesHumAtEveryRateInMonoAndStereo)
{
    const struct
    {
        int rate;
        int channels;
    } cases[] = {{44100, 2}, {48000, 1}, {96000, 2}, {96000, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
        // Eight harmonics of 50 Hz end at 400 Hz, which leaves 1000 Hz well clear.
        std::vector<Tone> tones = humTones(50.0, 8, 0.003);
        tones.push_back({1000.0, 0.2});
        const Audio input = makeSignal(c.rate, c.channels, 3.0, tones, 1e-4);
        const Audio output =
            processed(input, {"--preset", "50", "--harmonics", "8", "--gain", "74"});
        ASSERT_EQ(output.frames(), input.frames());
        EXPECT_EQ(output.channels, c.channels);
        EXPECT_EQ(output.sampleRate, c.rate);

        // Both readers open the files that the call to processed has just left in the folder.
        AudioReader before(file("in.wav"));
        AudioReader after(file("out.wav"));
        NoProgress progress;
        HumTrack track;
        track.fundamental = {50.0};
        // One fit per harmonic number, 1 to 8, taken from both files along the same constant 50 Hz
        // track.
        const std::vector<HarmonicFit> fits =
            HarmonicFits::measure(before, after, track, {1, 2, 3, 4, 5, 6, 7, 8}, progress);
        const PowerSpectrum beforeSpectrum = PowerSpectrum::measure(before, progress);
        // The second spectrum is measured with the plan of the first, so `beforeSpectrum` has to
        // exist before this call.
        const ReportNumbers numbers = ReportNumbers::compare(
            beforeSpectrum, PowerSpectrum::measure(after, progress, beforeSpectrum.plan()), track,
            fits);
        // 20 dB means that less than a tenth of the hum's amplitude is left. The next check allows
        // the rest of the signal to move by half a decibel either way.
        EXPECT_GT(numbers.humRemovedDb(), 20.0);
        EXPECT_LT(std::fabs(numbers.broadbandChangeDb()), 0.5);
    }
}

// One line of the report's harmonic table, with the levels in dB before and after processing. The
// frequency is read but not kept.
struct ReportRow
{
    int number;
    double before, after;
};

std::vector<ReportRow> parseRows(const std::string& table)
{
    std::vector<ReportRow> rows;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line))
    {
        ReportRow row{};
        double frequency = 0.0;
        // sscanf returns how many values it stored. Four means a line with a number, a frequency
        // followed by "Hz", and two levels; a heading or a summary line stops earlier and is
        // dropped. The leading blank in the format skips indentation of any width.
        if (std::sscanf(line.c_str(), " %d %lf Hz %lf %lf", &row.number, &frequency, &row.before,
                        &row.after) == 4)
            rows.push_back(row);
    }
    return rows;
}

TEST_F(TarvelloPlugin, ReportShowsHumReducedAndALoudToneOnAHarmonicKept)
{
    // Index 0 is the fundamental, so element 2, replaced below, is the third harmonic at 150 Hz.
    // Its new level is 0.05 / 0.002 = 25 times the hum's, or 28 dB.
    std::vector<Tone> tones = humTones(50.0, 8, 0.002);
    tones[2] = {150.0, 0.05}; // a note right on the third harmonic, 28 dB above the hum
    // Long enough that the hum the notches pass while they settle at the start (counted as
    // hum left) stays more than 20 dB below the hum.
    writeAudio(file("in.wav"), makeSignal(48000, 2, 20.0, tones, 1e-4));
    ASSERT_EQ(process(file("in.wav"), file("out.wav"),
                      {"--frequency", "50", "--harmonics", "8", "--gain", "74"})
                  .status,
              0);
    const RunResult report =
        runTarvello({"report", file("in.wav"), file("out.wav"), "-o", file("report.png"),
                     "--frequency", "50", "--harmonics", "8", "-q"});
    ASSERT_EQ(report.status, 0) << report.err;
    const std::vector<ReportRow> rows = parseRows(report.out);
    // One row per harmonic asked for. A change of table layout that parseRows cannot read ends the
    // test here and not in the loop with nothing to check.
    ASSERT_EQ(rows.size(), 8u) << report.out;
    for (const ReportRow& row : rows)
    {
        if (row.number == 3)
            EXPECT_NEAR(row.after, row.before, 1.0) << "the loud tone passes\n" << report.out;
        else
            EXPECT_LT(row.after, row.before - 20.0) << "harmonic " << row.number << "\n"
                                                    << report.out;
    }
    EXPECT_NE(report.out.find("dB removed"), std::string::npos);
    EXPECT_NE(report.out.find("Programme everywhere else"), std::string::npos);

    // cairo returns a surface object even when loading fails and tells of the failure through its
    // status. The checks that follow are non-fatal, so the surface is destroyed in either case.
    cairo_surface_t* picture = cairo_image_surface_create_from_png(file("report.png").c_str());
    EXPECT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(picture), 1200);
    EXPECT_EQ(cairo_image_surface_get_height(picture), 680);
    cairo_surface_destroy(picture);
}

TEST_F(TarvelloPlugin, AutoFrequencyUsesTheDetectedHum)
{
    // Both values are off the nominal mains frequencies, so assuming 50 or 60 Hz would not pass.
    for (const double fundamental : {49.8, 60.2})
    {
        char expected[16];
        // Two decimals, as in "49.80". The same text is searched for in the messages and later
        // given as the --frequency option.
        std::snprintf(expected, sizeof(expected), "%.2f", fundamental);
        writeAudio(file("in.wav"), humWithMusic(48000, 2, 4.0, fundamental));
        const RunResult detected = runTarvello({"detect", file("in.wav"), "-q"});
        ASSERT_EQ(detected.status, 0) << detected.err;
        EXPECT_NE(detected.out.find(std::string("Hum fundamental: ") + expected + " Hz"),
                  std::string::npos)
            << detected.out;

        // The match holds iterators into `detected.out`, so that string must stay alive and
        // unchanged for as long as `recommended` is used.
        std::smatch recommended;
        ASSERT_TRUE(
            std::regex_search(detected.out, recommended, std::regex("--sensitivity ([0-9]+)\n")))
            << detected.out;

        // Run without -q, and so not through the process helper, because the next checks read what
        // it says on the error stream.
        const RunResult automatic =
            runTarvello({"process", file("in.wav"), file("auto.wav"), "--plugin", TARVELLO_PLUGIN,
                         "--frequency", "auto", "--harmonics", "16"});
        ASSERT_EQ(automatic.status, 0) << automatic.err;
        EXPECT_NE(automatic.err.find(std::string("hum found at ") + expected), std::string::npos)
            << automatic.err;
        EXPECT_NE(automatic.err.find("sensitivity " + recommended[1].str() + " dB"),
                  std::string::npos)
            << automatic.err;
        ASSERT_EQ(process(file("in.wav"), file("given.wav"),
                          {"--frequency", expected, "--harmonics", "16", "--sensitivity",
                           recommended[1].str()})
                      .status,
                  0);
        // Automatic mode has to equal typing in what detect printed, bit for bit: the frequency as
        // rounded to two decimals and the recommended sensitivity.
        EXPECT_TRUE(readAudio(file("auto.wav")).samples == readAudio(file("given.wav")).samples);
    }
}

TEST_F(TarvelloPlugin, PresetFilesCarryTheSettingsBothWays)
{
    const std::vector<std::string> settings = {"--preset", "60",     "--harmonics",
                                               "8",        "--gain", "50"};
    // The file's extension alone selects the form: .fxp for one program, .fxb for the whole bank.
    for (const char* name : {"hall.fxp", "hall.fxb"})
    {
        std::vector<std::string> args = {"preset",        "export", file(name), "--plugin",
                                         TARVELLO_PLUGIN, "--name", "Hall B"};
        args.insert(args.end(), settings.begin(), settings.end());
        const RunResult exported = runTarvello(args);
        ASSERT_EQ(exported.status, 0) << exported.err;
        const std::string bytes = slurp(name);
        const bool bank = std::string(name) == "hall.fxb";
        // The bank is 920 bytes and the program 136. They differ in the reserved or name field
        // (128 against 28) and in the chunk, where ten programs of 76 bytes make 760.
        EXPECT_EQ(bytes.size(), bank ? 28u + 128u + 4u + 760u : 28u + 28u + 4u + 76u);
        EXPECT_EQ(bytes.substr(8, 4), bank ? "FBCh" : "FPCh");
        EXPECT_EQ(bytes.substr(16, 4), "KVX2");

        const RunResult imported =
            runTarvello({"preset", "import", file(name), "--plugin", TARVELLO_PLUGIN});
        ASSERT_EQ(imported.status, 0) << imported.err;
        // The blanks around the 8 keep it from matching a digit inside another number.
        for (const char* shown : {"Program 'Hall B'", "60.00", " 8 ", "50.00"})
            EXPECT_NE(imported.out.find(shown), std::string::npos) << shown << "\n" << imported.out;
    }

    // Processing from the preset file gives what the same settings give.
    writeAudio(file("in.wav"), humWithMusic(48000, 2, 1.0, 60.0));
    ASSERT_EQ(
        process(file("in.wav"), file("from-preset.wav"), {"--program", file("hall.fxp")}).status,
        0);
    ASSERT_EQ(process(file("in.wav"), file("from-options.wav"), settings).status, 0);
    const Audio fromPreset = readAudio(file("from-preset.wav"));
    const Audio fromOptions = readAudio(file("from-options.wav"));
    // Fatal, because the loop below uses one length to index both vectors.
    ASSERT_EQ(fromPreset.samples.size(), fromOptions.samples.size());
    float largest = 0.0f;
    for (std::size_t i = 0; i < fromPreset.samples.size(); ++i)
        largest = std::max(largest, std::fabs(fromPreset.samples[i] - fromOptions.samples[i]));
    // Close is enough here, where other tests ask for equal bits. The bound of 1e-5 is 100 dB
    // below full scale.
    EXPECT_LT(largest, 1e-5f);
}

// A chunk preset for Tarvello: `values` as big-endian floats, the rest of each program zero.
std::string chunkPreset(const char* kind, std::size_t chunkSize,
                        const std::vector<std::pair<std::size_t, float>>& values)
{
    std::string bytes = "CcnK";
    // Appends the most significant byte first, so 76 becomes 00 00 00 4C.
    const auto int32 = [&](uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((v >> shift) & 0xff);
    };
    const bool bank = std::string(kind) == "FBCh";
    // The size counts what follows the first eight bytes: 28 + 28 + 4 + 76 - 8 = 128 for a whole
    // program, 912 for a whole bank. It follows `chunkSize`, so a 75-byte chunk still makes a
    // consistent file and is refused for the chunk's length alone.
    int32(static_cast<uint32_t>(28 + (bank ? 128 : 28) + 4 + chunkSize - 8));
    bytes += kind;
    int32(1);
    bytes += "KVX2";
    int32(1);
    // The count means programs in a bank and parameters in a single program.
    int32(bank ? 10 : 3);
    bytes += std::string(bank ? 128 : 28, '\0');
    int32(static_cast<uint32_t>(chunkSize));
    std::string chunk(chunkSize, '\0');
    for (const auto& [offset, value] : values)
    {
        uint32_t bits = 0;
        // Copies the bit pattern, so NaN and infinity reach the file unaltered. 1.0f is 0x3F800000
        // and is written as 3F 80 00 00. Each offset must leave room for four bytes inside the
        // chunk.
        std::memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; ++i)
            chunk[offset + i] = static_cast<char>((bits >> (24 - 8 * i)) & 0xff);
    }
    return bytes + chunk;
}

// A bank of parameter programs for Tarvello whose one program record says it holds
// `recordSize` bytes after its size field (20 + 28 + 12 when whole).
std::string parameterBankPreset(uint32_t recordSize)
{
    std::string bytes;
    const auto int32 = [&](uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((v >> shift) & 0xff);
    };
    bytes += "CcnK";
    // Fixed at 216 and matching the real length of 224 bytes, whatever `recordSize` is. The outer
    // header stays valid, so a refusal can come from the inner record alone.
    int32(28 + 128 + 28 + 28 + 12 - 8);
    bytes += "FxBk";
    int32(1);
    bytes += "KVX2";
    int32(1);
    int32(1);
    bytes += std::string(128, '\0');
    bytes += "CcnK";
    int32(recordSize);
    bytes += "FxCk";
    int32(1);
    bytes += "KVX2";
    int32(1);
    // Three parameters, the 12 bytes of zero floats appended after the 28-byte name.
    int32(3);
    return bytes + std::string(28 + 12, '\0');
}

TEST_F(TarvelloPlugin, ForeignDamagedAndHostilePresetsChangeNothing)
{
    const float nan = std::nanf("");
    // Offsets 0, 4 and 8 are the hum cut, the frequency and the harmonics of a program. 6 * 76 + 4
    // is the frequency of the bank's program at index 6, which the message counts from one as
    // program 7. "short.fxp" is one byte below the 76 the plug-in uses.
    const std::pair<const char*, std::string> presets[] = {
        {"short.fxp", chunkPreset("FPCh", 75, {})},
        {"amp.fxp", chunkPreset("FPCh", 76, {{0, -1e6f}, {4, 0.5f}})},
        {"nan.fxp", chunkPreset("FPCh", 76, {{0, nan}, {4, nan}, {8, nan}})},
        {"inf.fxb", chunkPreset("FBCh", 760, {{6 * 76 + 4, INFINITY}})},
        {"record.fxb", parameterBankPreset(4)},
    };
    for (const auto& [name, bytes] : presets)
        std::ofstream(file(name), std::ios::binary) << bytes;
    // A well-formed preset from a different plug-in, so that its ID is the one thing to object to.
    ASSERT_EQ(
        runTarvello({"preset", "export", file("eq.fxp"), "--plugin", THIRD_PARTY_PLUGIN}).status,
        0);
    // Used twice: as the audio to process, and as a file of the wrong type in the table below.
    writeAudio(file("in.wav"), humWithMusic(48000, 1, 0.5, 50.0));

    const struct
    {
        const char* preset;
        const char* message;
    } cases[] = {
        {"short.fxp", "holds a 75-byte program; 'Tarvello' (KVX2) uses 76 bytes"},
        {"amp.fxp", "damaged: it sets Hum cut to -1e+06; preset values lie between 0 and 1"},
        {"nan.fxp", "damaged: it sets Hum cut to nan"},
        {"inf.fxb", "damaged: it sets Frequency to inf in program 7"},
        {"record.fxb", "says 4 bytes follow, fewer than the rest of the header itself (20)"},
        {"eq.fxp", "belongs to another plug-in (ID D3EQ)"},
        {"in.wav", "not a VST preset file"},
        {"/dev/zero", "not a VST preset file"}, // endless: refused from its first bytes
        {"folder.fxb", "is a folder, not a preset file"},
    };
    std::filesystem::create_directory(folder_ / "folder.fxb");
    for (const auto& c : cases)
    {
        // Absolute paths are used as they stand; other names are looked up in the temporary
        // folder.
        const std::string path = c.preset[0] == '/' ? c.preset : file(c.preset);
        const RunResult imported =
            runTarvello({"preset", "import", path, "--plugin", TARVELLO_PLUGIN});
        EXPECT_EQ(imported.status, 1);
        EXPECT_NE(imported.err.find(c.message), std::string::npos) << imported.err;
        EXPECT_EQ(std::count(imported.err.begin(), imported.err.end(), '\n'), 1) << imported.err;
        EXPECT_TRUE(imported.out.empty()) << "nothing reported as loaded: " << imported.out;
        // The same file goes through the second way in. Processing has to refuse it with the same
        // words and must not create the output.
        const RunResult processedWith =
            process(file("in.wav"), file("out.wav"), {"--program", path});
        EXPECT_EQ(processedWith.status, 1);
        EXPECT_NE(processedWith.err.find(c.message), std::string::npos) << processedWith.err;
        EXPECT_FALSE(std::filesystem::exists(file("out.wav")));
    }
}

TEST_F(TarvelloPlugin, PresetsFromTheWebLoadWithinRoundingAndShowTheirNamesSafely)
{
    // One float step above 1 and a hair below 0: rounding, taken as the ends of the range.
    std::string rounded = chunkPreset("FPCh", 76, {{0, 1.0000001f}, {4, -1e-8f}, {8, 1.0f}});
    const std::string name = "\x1b]0;owned\x07Hum \xe9t\xe9\x1b[2J";
    // The chunk starts at byte 60 and three floats come before the name, hence 12. Replacing as
    // many bytes as are inserted keeps the length, so the size fields stay right.
    rounded.replace(60 + 12, name.size(), name); // the chunk's program name
    std::ofstream(file("rounded.fxp"), std::ios::binary) << rounded;
    // 1.00001 is about 84 float steps above 1, against the single step in `rounded`, and is too
    // far to count as rounding. Likewise -0.0001 below, against -1e-8.
    std::ofstream(file("over.fxp"), std::ios::binary)
        << chunkPreset("FPCh", 76, {{0, 1.00001f}, {4, 0.5f}});
    std::ofstream(file("under.fxp"), std::ios::binary)
        << chunkPreset("FPCh", 76, {{0, 0.5f}, {4, -0.0001f}});

    const RunResult imported =
        runTarvello({"preset", "import", file("rounded.fxp"), "--plugin", TARVELLO_PLUGIN});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out.find('\x1b'), std::string::npos) << imported.out;
    // The text shows where the rounded values end up: 1 is a cut of 74 dB, 0 is 40 Hz and 1 is 16
    // harmonics. The name's escapes are printed as visible text and its two Latin-1 bytes as
    // U+FFFD.
    for (const char* shown :
         {"Program '\\x1B]0;owned\\x07Hum \xef\xbf\xbdt\xef\xbf\xbd\\x1B[2J':\n",
          "Hum cut              74.00 dB", "Frequency            40.00 Hz",
          "Harmonics            16"})
        EXPECT_NE(imported.out.find(shown), std::string::npos) << shown << "\n" << imported.out;
    writeAudio(file("in.wav"), makeSignal(48000, 2, 0.2, {{50, 0.01}}));
    EXPECT_EQ(process(file("in.wav"), file("out.wav"), {"--program", file("rounded.fxp")}).status,
              0);

    // std::pair deduces const char* for both elements, so literals of different lengths still give
    // one element type, which the braced list needs.
    for (const auto& [preset, message] :
         {std::pair{"over.fxp", "it sets Hum cut to 1.00001; preset values lie between 0 and 1"},
          std::pair{"under.fxp", "it sets Frequency to -1e-04; preset values"}})
    {
        const RunResult refused =
            runTarvello({"preset", "import", file(preset), "--plugin", TARVELLO_PLUGIN});
        EXPECT_EQ(refused.status, 1) << preset;
        EXPECT_NE(refused.err.find(message), std::string::npos) << refused.err;
    }
}

TEST_F(TarvelloPlugin, FiniteInputFarBeyondAnyAudioGivesAFiniteOutput)
{
    // Samples so loud that the notches' level detectors would overflow: the plug-in filters
    // them as dropouts, so the file is written (it was refused as "not a number").
    writeAudio(file("in.wav"), makeSignal(48000, 2, 0.1, {{50, 3e38}}));
    // The tone's level of 3e38 is just under the largest float, about 3.4e38: the samples are
    // finite, but their squares are not.
    const RunResult result = process(file("in.wav"), file("out.wav"), {"--gain", "74"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Audio output = readAudio(file("out.wav"));
    ASSERT_EQ(output.frames(), 4800);
    // Fatal, so the test stops at the first bad sample instead of reporting up to 9600 of them.
    for (float sample : output.samples)
        ASSERT_TRUE(std::isfinite(sample)) << sample;
}

TEST_F(TarvelloPlugin, InfoShowsTheProduct)
{
    const RunResult result = runTarvello({"info", "--plugin", TARVELLO_PLUGIN});
    ASSERT_EQ(result.status, 0) << result.err;
    // The labels are matched together with their padding, so moving the columns of the info output
    // also fails here. The ID appears as text and as hex: 4B 56 58 32 is K V X 2.
    for (const char* expected :
         {"Name:           Tarvello", "Vendor:         Norvane International",
          "Unique ID:      KVX2 (0x4B565832)", "Channels:       2 in, 2 out",
          "Flags:          0x31", "Initial delay:  0 samples", "Hum cut", "Frequency", "Harmonics",
          "Init 1", "Init 10"})
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
}
} // namespace
