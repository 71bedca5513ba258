/*
 * Runs the command-line tool end to end on generated audio and compares what went in with what
 * came out: sample values, encoding, tags, chunks and messages. A test writes its input into the
 * fixture's temporary folder, has process() run the tool with an effect too exact to matter, then
 * reads the result back through readAudio(), formatOf() or tagOf(). Any larger difference
 * therefore comes from the reading, rounding, dithering or writing around the effect. Messages are
 * matched against the captured error text, so a change of their wording needs a change here.
 * Nothing is shared between tests, but within one test outputs are often reused by name, which
 * makes overwriting or removing them part of the checks.
 */
#include "CliTestSupport.h"

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
// What a file holds besides the effect's work comes out as it went in: the samples' word
// length (rounded, dithered where that is the rule), clipping named, the encoding kept or
// its nearest lossless stand-in said, the metadata copied. The effect is a flat third-party
// EQ, transparent to within 3e-8.
class FileFidelity : public TempFolder
{
protected:
    // The base class comes first because it prepares the folder the helpers use. A skip raised in
    // SetUp() keeps googletest from running the test body, so no test below has to ask for the
    // plugin again.
    void SetUp() override
    {
        TempFolder::SetUp();
        if (!pluginAvailable(THIRD_PARTY_PLUGIN))
            GTEST_SKIP() << THIRD_PARTY_PLUGIN << " is not installed";
    }

    // Names are relative to the test's folder, except that an output of "-" is handed over as it
    // is. The extra options follow the fixed arguments, and the caller judges the exit status and
    // the error text.
    RunResult process(const std::string& in, const std::string& out,
                      std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"process", file(in), out == "-" ? out : file(out),
                                         "--plugin", THIRD_PARTY_PLUGIN};
        args.insert(args.end(), extra.begin(), extra.end());
        return runTarvello(args);
    }

    static Audio music() { return makeSignal(48000, 2, 1.0, {{441, 0.3}, {3001, 0.1}}); }

    // Gives container and encoding in one word, so comparing it with for example SF_FORMAT_WAV |
    // SF_FORMAT_PCM_24 checks both at once. A file that cannot be opened gives 0, which equals
    // none of the expected formats and so fails the comparison instead of stopping the test.
    int formatOf(const std::string& name)
    {
        // sf_open() fills this in from the file's header, and it is a plain struct of our own, so
        // its format may still be read after the handle is closed.
        SF_INFO info{};
        SNDFILE* sound = sf_open(file(name).c_str(), SFM_READ, &info);
        if (!sound)
            return 0;
        sf_close(sound);
        return info.format;
    }
};

// The error of an output against its input, measured in quantisation steps so that the same limits
// serve 8, 16 and 24 bits.
struct ErrorStatistics
{
    double mean = 0.0;     // in steps of the output's word length
    double variance = 0.0; // steps squared
    // The largest distance from the input in either direction; the sign is dropped.
    double largest = 0.0;
};

// Compares sample by sample without regard to channels. It needs at least one sample, as both
// averages divide by the count, and callers compare the lengths first because a surplus on either
// side is ignored here.
ErrorStatistics errorInSteps(const Audio& in, const Audio& out, int bits)
{
    ErrorStatistics stats;
    // Full scale is 1.0 and a signed word has 2^(bits - 1) steps up to it: for 16 bits that is
    // 32768, so a difference of 1/32768 becomes an error of 1.0.
    const double steps = std::ldexp(1.0, bits - 1);
    const std::size_t count = std::min(in.samples.size(), out.samples.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        const double e = (double(out.samples[i]) - double(in.samples[i])) * steps;
        // Until the loop ends, mean and variance hold plain sums, of the errors and of their
        // squares.
        stats.mean += e;
        stats.variance += e * e;
        stats.largest = std::max(stats.largest, std::fabs(e));
    }
    // The mean has to be final before the next line uses it. Errors of 0 and 1 step, for instance,
    // give a mean of 0.5 and a variance of 0.5 - 0.25 = 0.25.
    stats.mean /= double(count);
    stats.variance = stats.variance / double(count) - stats.mean * stats.mean;
    return stats;
}

// Checks the default rule (dither at 16 bits and below, plain rounding at 24) and both ways of
// overriding it with --dither.
TEST_F(FileFidelity, IntegerOutputIsRoundedAndDitheredAtSixteenBitsAndBelow)
{
    const struct
    {
        int inputFormat;
        const char* output;
        std::vector<std::string> options;
        // The word length expected in the output, which sets the size of a step. It equals the
        // input's in all rows but the float one.
        int bits;
        bool dithered;
    } cases[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.wav", {}, 16, true},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.wav", {"--dither", "none"}, 16, false},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, "out.wav", {}, 8, true},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.wav", {}, 24, false},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.wav", {"--dither", "tpdf"}, 24, true},
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "out.flac", {}, 16, true},
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, "out.flac", {}, 24, false}, // float into 24 bits
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.inputFormat << std::dec << " -> "
                                        << c.output << " " << testing::PrintToString(c.options));
        // The name has no extension, so the input's type has to be found from its contents. The
        // same file is overwritten for the next row.
        writeAudio(file("in"), music(), c.inputFormat);
        std::vector<std::string> options = c.options;
        options.push_back("-q");
        ASSERT_EQ(process("in", c.output, options).status, 0);
        // The input is read back instead of taken from music(), so the rounding done when writing
        // it does not count as an error of the tool.
        const Audio in = readAudio(file("in"));
        const Audio out = readAudio(file(c.output));
        ASSERT_EQ(out.samples.size(), in.samples.size());
        const ErrorStatistics error = errorInSteps(in, out, c.bits);
        // Truncating values spread evenly between two steps would leave a mean error of about half
        // a step, 25 times this limit.
        EXPECT_LT(std::fabs(error.mean), 0.02) << "no bias, as truncation would leave";
        // In the dithered rows input and output share a word length, so errors are whole steps.
        // TPDF noise passes half a step one time in four and then moves the sample by one step, a
        // variance of 0.25, midway between the limits. Without dither the effect's 3e-8 is about
        // 0.25 of a 24-bit step: too little to move a sample that lies on a step, and the reason
        // for the extra 0.26 where a float input is rounded.
        if (c.dithered)
        {
            // TPDF adds 1/6 step squared to the 1/12 of rounding; at most one step off.
            EXPECT_GT(error.variance, 0.18);
            EXPECT_LT(error.variance, 0.32);
            // The small allowance is for floating-point arithmetic only; two steps off would fail.
            EXPECT_LE(error.largest, 1.0 + 1e-6);
        }
        else if ((c.inputFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT)
            EXPECT_LE(error.largest, 0.5 + 0.26) << "rounded to the nearest step";
        else
            EXPECT_TRUE(out.samples == in.samples) << "an unchanged sample keeps its value";
    }

    // The dither repeats exactly, so a run can be checked against another.
    writeAudio(file("in.wav"), music(), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The two runs differ in nothing but the output's name, so the dither may depend neither on
    // that name nor on anything random or timed.
    ASSERT_EQ(process("in.wav", "again.wav", {"-q"}).status, 0);
    ASSERT_EQ(process("in.wav", "out.wav", {"-q"}).status, 0);
    EXPECT_TRUE(readAudio(file("again.wav")).samples == readAudio(file("out.wav")).samples);
}

// Follows the same overs through a 24-bit output, a lossy one, a refused one and a float one.
TEST_F(FileFidelity, ClippingIsCountedAndCanBeRefused)
{
    Audio loud = makeSignal(48000, 2, 0.5, {{441, 0.5}});
    // The overs sit at samples 100, 150 and so on up to 1900, and the three negative ones at 9000,
    // 9010 and 9020. None overlap, which makes the 40 of the messages. The loudest is 1.5, and 20
    // * log10(1.5) is 3.5 dB.
    for (std::size_t i = 0; i < 37; ++i)
        loud.samples[100 + 50 * i] = 1.25f;
    for (std::size_t i = 0; i < 3; ++i)
        loud.samples[9000 + 10 * i] = -1.5f;
    writeAudio(file("loud.wav"), loud);

    // The warning has to appear even with -q, and clipping alone does not make the run fail.
    const RunResult clipped = process("loud.wav", "clipped.flac", {"-q"});
    ASSERT_EQ(clipped.status, 0) << clipped.err;
    EXPECT_NE(clipped.err.find("tarvello: warning: " + file("clipped.flac") +
                               ": 40 samples beyond full scale (the loudest 3.5 dB over) clipped"),
              std::string::npos)
        << clipped.err;
    const Audio written = readAudio(file("clipped.flac"));
    // A 24-bit word reaches from -8388608 to 8388607, so the positive limit lies one step below
    // 1.0 while the negative one is exactly -1.0. A sample that wrapped around would show up with
    // the wrong sign.
    EXPECT_FLOAT_EQ(written.samples[100], 8388607.0f / 8388608.0f);
    EXPECT_FLOAT_EQ(written.samples[9000], -1.0f);

    const RunResult compressed = process("loud.wav", "clipped.ogg", {"-q"});
    ASSERT_EQ(compressed.status, 0) << compressed.err;
    EXPECT_NE(compressed.err.find(": 40 samples beyond full scale"), std::string::npos)
        << "a compressed output clips too: " << compressed.err;

    const RunResult refused = process("loud.wav", "refused.flac", {"-q", "--no-clip"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("40 samples beyond full scale (the loudest 3.5 dB over) would "
                               "clip; nothing written"),
              std::string::npos)
        << refused.err;
    // The refusal must not leave an empty or partly written file under the output's name.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "refused.flac"));

    // The float input keeps its encoding in a WAV, so nothing clips: --no-clip has nothing to
    // refuse and there is no warning either.
    const RunResult kept = process("loud.wav", "float.wav", {"-q", "--no-clip"});
    ASSERT_EQ(kept.status, 0) << "a float output holds the overs: " << kept.err;
    EXPECT_EQ(kept.err, "");
    EXPECT_FLOAT_EQ(readAudio(file("float.wav")).samples[100], 1.25f);
}

// The container follows from the output's extension and the encoding from the input where the
// container can hold it. The rows cover the fallbacks, the aliases such as .bwf and .snd, an
// upper-case extension and one that names no format.
TEST_F(FileFidelity, AnEncodingTheOutputCannotHoldBecomesTwentyFourBitPcm)
{
    const Audio tone = makeSignal(48000, 2, 0.5, {{441, 0.3}});
    writeAudio(file("in.mp3"), tone, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    writeAudio(file("in.ogg"), tone, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    writeAudio(file("float.wav"), tone, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    writeAudio(file("pcm16.wav"), tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeAudio(file("pcm16.flac"), tone, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const struct
    {
        const char* input;
        const char* output;
        int format;
        // A part of the note expected about the output, or nullptr where the run must give no note
        // at all.
        const char* note; // nullptr: none
    } cases[] = {
        {"in.mp3", "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24,
         "cannot hold the input's MPEG Layer III; writing Signed 24 bit PCM"},
        {"in.ogg", "out.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24,
         "cannot hold the input's Vorbis; writing Signed 24 bit PCM"},
        {"float.wav", "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
         "cannot hold the input's 32 bit float; writing Signed 24 bit PCM"},
        {"pcm16.wav", "out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "; writing Vorbis"},
        {"pcm16.wav", "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, nullptr},
        {"pcm16.flac", "out.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, nullptr},
        {"float.wav", "out.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, nullptr},
        {"pcm16.wav", "out.AIFC", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, nullptr},
        {"pcm16.flac", "out.snd", SF_FORMAT_AU | SF_FORMAT_PCM_16, nullptr},
        {"pcm16.flac", "out.bwf", SF_FORMAT_WAV | SF_FORMAT_PCM_16, nullptr},
        {"pcm16.flac", "out.v2", SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
         "the extension .v2 names no format tarvello writes; writing the input's FLAC"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
        const RunResult result = process(c.input, c.output);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(formatOf(c.output), c.format);
        // The length is compared with the input as decoded, not with the tone it was made from,
        // because a lossy codec may add frames of its own.
        EXPECT_EQ(readAudio(file(c.output)).frames(), readAudio(file(c.input)).frames());
        // With a note expected, the search includes the output's path, so a note about another
        // file does not count. With none expected it is the bare "note:", so that a note on any
        // subject fails the next check.
        const std::string expected =
            c.note ? "note: " + file(c.output) + ": " : std::string("note:");
        EXPECT_EQ(result.err.find(expected) != std::string::npos, c.note != nullptr) << result.err;
        if (c.note)
        {
            EXPECT_NE(result.err.find(c.note), std::string::npos) << result.err;
        }
        // Several rows write the same name. Removing the file keeps a leftover of one row from
        // passing as the output of the next.
        std::filesystem::remove(folder_ / c.output);
    }
}

// A broadcast WAV as a recorder leaves it: tags, bext, two cue points and a loop.
void writeTaggedTake(const std::string& path, const Audio& audio)
{
    // An ASSERT in here leaves only this function, not the test that called it; the file is then
    // missing or incomplete and the caller's own checks fail.
    SF_INFO info{};
    info.channels = audio.channels;
    info.samplerate = audio.sampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sound, nullptr);
    // Tags, bext, cues and loop are all set before the first audio frame, since libsndfile puts
    // them into the header ahead of the samples.
    sf_set_string(sound, SF_STR_TITLE, "Take 3");
    sf_set_string(sound, SF_STR_ARTIST, "The Quartet");
    sf_set_string(sound, SF_STR_COMMENT, "hum from the lights");
    // Zeroed first, so fields not set below are empty and the copied texts are followed by zeros.
    SF_BROADCAST_INFO broadcast{};
    std::strcpy(broadcast.description, "Session A, hall");
    std::strcpy(broadcast.originator, "Field recorder");
    broadcast.time_reference_low = 172800000; // one hour at 48 kHz
    broadcast.version = 1;
    std::strcpy(broadcast.coding_history, "A=PCM,F=48000,W=24,M=stereo\r\n");
    broadcast.coding_history_size = std::strlen(broadcast.coding_history);
    ASSERT_EQ(sf_command(sound, SFC_SET_BROADCAST_INFO, &broadcast, sizeof(broadcast)), SF_TRUE);
    SF_CUES cues{};
    cues.cue_count = 2;
    for (uint32_t i = 0; i < 2; ++i)
    {
        cues.cue_points[i].indx = static_cast<int32_t>(i + 1);
        cues.cue_points[i].fcc_chunk = 0x61746164; // "data"
        // Positions are in frames: 4000 and 8000, well inside the one second of audio, as is the
        // loop from 6000 to 18000.
        cues.cue_points[i].sample_offset = 4000 * (i + 1);
    }
    ASSERT_EQ(sf_command(sound, SFC_SET_CUE, &cues, sizeof(cues)), SF_TRUE);
    SF_INSTRUMENT instrument{};
    instrument.basenote = 60;
    instrument.key_hi = instrument.velocity_hi = 127;
    instrument.loop_count = 1;
    instrument.loops[0] = {SF_LOOP_FORWARD, 6000, 18000, 0};
    ASSERT_EQ(sf_command(sound, SFC_SET_INSTRUMENT, &instrument, sizeof(instrument)), SF_TRUE);
    // Takes a count of frames, not of samples; samples.size() would read past the end for stereo.
    sf_writef_float(sound, audio.samples.data(), audio.frames());
    sf_close(sound);
}

// One take goes to WAV, which holds everything, and to FLAC, which holds the tags only and must
// say what was dropped. The FLAC is then processed again to show that tags also survive when FLAC
// is the source.
TEST_F(FileFidelity, TagsBroadcastChunkCuesAndLoopsAreKept)
{
    writeTaggedTake(file("take.wav"), music());
    ASSERT_EQ(process("take.wav", "clean.wav", {"-q"}).status, 0);
    // Run without -q, unlike its neighbours, because the note is what the next check looks for.
    const RunResult flac = process("take.wav", "clean.flac");
    ASSERT_EQ(flac.status, 0) << flac.err;
    EXPECT_NE(flac.err.find("note: " + file("clean.flac") +
                            " cannot carry the broadcast (bext) chunk, the cue points, the loop "
                            "points of " +
                            file("take.wav") + "; left out"),
              std::string::npos)
        << flac.err;
    ASSERT_EQ(process("clean.flac", "again.flac", {"-q"}).status, 0);

    for (const char* name : {"clean.wav", "clean.flac", "again.flac"})
    {
        SCOPED_TRACE(name);
        SF_INFO info{};
        SNDFILE* sound = sf_open(file(name).c_str(), SFM_READ, &info);
        ASSERT_NE(sound, nullptr);
        const auto tag = [&](int type)
        {
            // libsndfile returns null for a tag that is absent. It becomes an empty string, so a
            // lost tag fails the comparison instead of building a string from null.
            const char* text = sf_get_string(sound, type);
            return std::string(text ? text : "");
        };
        EXPECT_EQ(tag(SF_STR_TITLE), "Take 3");
        EXPECT_EQ(tag(SF_STR_ARTIST), "The Quartet");
        EXPECT_EQ(tag(SF_STR_COMMENT), "hum from the lights");
        // The chunks are looked for only here, since the note above has already said that the FLAC
        // leaves them out.
        if (std::string(name) == "clean.wav")
        {
            SF_BROADCAST_INFO broadcast{};
            ASSERT_EQ(sf_command(sound, SFC_GET_BROADCAST_INFO, &broadcast, sizeof(broadcast)),
                      SF_TRUE);
            EXPECT_STREQ(broadcast.description, "Session A, hall");
            EXPECT_STREQ(broadcast.originator, "Field recorder");
            EXPECT_EQ(broadcast.time_reference_low, 172800000u);
            // libsndfile adds a line of its own for each file it writes.
            EXPECT_EQ(std::string(broadcast.coding_history, broadcast.coding_history_size)
                          .rfind("A=PCM,F=48000,W=24,M=stereo\r\n", 0),
                      0u);
            SF_CUES cues{};
            ASSERT_EQ(sf_command(sound, SFC_GET_CUE, &cues, sizeof(cues)), SF_TRUE);
            ASSERT_EQ(cues.cue_count, 2u);
            // The second cue, at 4000 * 2. The effect neither shifts nor shortens the audio, so
            // positions must come back unchanged.
            EXPECT_EQ(cues.cue_points[1].sample_offset, 8000u);
            SF_INSTRUMENT instrument{};
            ASSERT_EQ(sf_command(sound, SFC_GET_INSTRUMENT, &instrument, sizeof(instrument)),
                      SF_TRUE);
            ASSERT_EQ(instrument.loop_count, 1);
            EXPECT_EQ(instrument.loops[0].start, 6000u);
            EXPECT_EQ(instrument.loops[0].end, 18000u);
        }
        sf_close(sound);
    }
}

// A file that does not open and a file without the tag give different results, "(unreadable)" and
// an empty string, so a failing comparison tells which it was.
std::string tagOf(const std::string& path, int type)
{
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    if (!sound)
        return "(unreadable)";
    const char* text = sf_get_string(sound, type);
    // Copied before closing, because the text returned by libsndfile belongs to the handle.
    std::string tag = text ? text : "";
    sf_close(sound);
    return tag;
}

// Replaces the only `from` in a file's bytes by `to` of the same length.
void patchBytes(const std::string& path, const std::string& from, const std::string& to)
{
    // Binary mode on both reading and writing keeps line-end translation from altering other
    // bytes. The stream is closed before the same path is opened for writing.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    // The equal length matters: lengths and offsets stored elsewhere in the file remain true. When
    // the text was not found, the check above has returned and the file is untouched.
    bytes.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(FileFidelity, TagsThatAreNotUtf8BecomeUtf8WhereUtf8IsWanted)
{
    // A WAV's INFO tags are mostly Latin-1; a FLAC file may hold anything in its comments.
    const Audio tone = makeSignal(48000, 1, 0.2, {{441, 0.3}});
    // Writes a mono file with an ASCII title and the given comment, whose bytes are passed on as
    // they are. The tags go in before the audio.
    const auto tagged = [&](const std::string& name, int format, const char* comment)
    {
        SF_INFO info{};
        info.channels = 1;
        info.samplerate = 48000;
        info.format = format;
        SNDFILE* sound = sf_open(file(name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(sound, nullptr);
        sf_set_string(sound, SF_STR_TITLE, "Take 3");
        sf_set_string(sound, SF_STR_COMMENT, comment);
        sf_writef_float(sound, tone.samples.data(), tone.frames());
        sf_close(sound);
    };
    // 0xE9 is an e with an acute accent in Latin-1 and, alone at the end, not valid UTF-8, where
    // the same letter is 0xC3 0xA9. For the FLAC file, the valid single byte 0x01 holds its place
    // until the patch.
    tagged("latin.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "Caf\xE9");
    tagged("latin.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "Caf\x01");
    patchBytes(file("latin.flac"), "Caf\x01", "Caf\xE9");
    tagged("utf8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "Caf\xC3\xA9");

    for (const char* output : {"out.flac", "out.ogg", "out.caf"})
    {
        SCOPED_TRACE(output);
        const RunResult result = process("latin.wav", output);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("note: " + file(output) + ": the comment tag of " +
                                  file("latin.wav") +
                                  ": not UTF-8, read as Latin-1 and written as UTF-8"),
                  std::string::npos)
            << result.err;
        // ASCII reads the same in Latin-1 and UTF-8, so the title needs no conversion and the note
        // names the comment only.
        EXPECT_EQ(tagOf(file(output), SF_STR_TITLE), "Take 3");
        EXPECT_EQ(tagOf(file(output), SF_STR_COMMENT), "Caf\xC3\xA9");
    }
    // Guards against converting twice: reading 0xC3 0xA9 as Latin-1 would give the four bytes 0xC3
    // 0x83 0xC2 0xA9. The search for "UTF-8" cannot match the file names, which are spelled utf8.
    const RunResult utf8 = process("utf8.wav", "utf8.flac");
    ASSERT_EQ(utf8.status, 0) << utf8.err;
    EXPECT_EQ(utf8.err.find("UTF-8"), std::string::npos) << "UTF-8 goes as it is: " << utf8.err;
    EXPECT_EQ(tagOf(file("utf8.flac"), SF_STR_COMMENT), "Caf\xC3\xA9");
    ASSERT_EQ(process("latin.wav", "again.wav", {"-q"}).status, 0);
    EXPECT_EQ(tagOf(file("again.wav"), SF_STR_COMMENT), "Caf\xE9") << "WAV keeps the bytes";

    // In a batch, every file is written.
    std::filesystem::create_directory(folder_ / "in");
    // Both files carry the bad comment, so a run that stopped at the first would leave the second
    // unwritten, and tagOf() would then report it as unreadable.
    std::filesystem::copy_file(folder_ / "latin.flac", folder_ / "in" / "a.flac");
    std::filesystem::copy_file(folder_ / "latin.flac", folder_ / "in" / "b.flac");
    const RunResult batch = runTarvello({"process", file("in/a.flac"), file("in/b.flac"), "-o",
                                         file("clean"), "--plugin", THIRD_PARTY_PLUGIN, "-q"});
    ASSERT_EQ(batch.status, 0) << batch.err;
    for (const char* name : {"clean/a.flac", "clean/b.flac"})
        EXPECT_EQ(tagOf(file(name), SF_STR_COMMENT), "Caf\xC3\xA9") << name;
}

TEST_F(FileFidelity, TagsAContainerHasNoPlaceForAreNamed)
{
    // libsndfile takes every tag for these and writes only those it has a place for.
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 48000;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open(file("take.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(sound, nullptr);
    sf_set_string(sound, SF_STR_TITLE, "Take 3");
    sf_set_string(sound, SF_STR_COPYRIGHT, "The Quartet");
    sf_set_string(sound, SF_STR_DATE, "2026-12-24");
    sf_set_string(sound, SF_STR_ALBUM, "Live");
    sf_set_string(sound, SF_STR_GENRE, "Folk");
    const Audio take = music();
    sf_writef_float(sound, take.samples.data(), take.frames());
    sf_close(sound);
    const struct
    {
        const char* output;
        const char* lost;
    } cases[] = {
        {"out.aiff", " cannot carry the date tag, the album tag, the genre tag of "},
        {"out.mp3", " cannot carry the copyright tag of "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.output);
        const RunResult result = process("take.wav", c.output);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("note: " + file(c.output) + c.lost), std::string::npos)
            << result.err;
        EXPECT_EQ(tagOf(file(c.output), SF_STR_TITLE), "Take 3");
    }
}

// At 8000 Hz, 0.1 s and one frame more make 801 frames. With one channel and one byte per sample
// that is an odd number of bytes, which an AIFF chunk has to pad to an even one; stereo would
// never show the case.
TEST_F(FileFidelity, AnOddNumberOfByteSamplesKeepsItsLengthInAiff)
{
    // libsndfile counts the pad byte after them as one more frame (a WAV input keeps its
    // length, an AIFF one written by libsndfile has it already).
    const Audio odd = makeSignal(8000, 1, 0.1 + 1.0 / 8000, {{441, 0.3}});
    // The length comes from a floating-point duration, so this makes sure that the case under test
    // was really built.
    ASSERT_EQ(odd.frames() % 2, 1);
    writeAudio(file("in.wav"), odd, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
    ASSERT_EQ(readAudio(file("in.wav")).frames(), odd.frames());
    const RunResult result = process("in.wav", "out.aiff", {"-q"});
    ASSERT_EQ(result.status, 0) << result.err;
    const int format = formatOf("out.aiff");
    EXPECT_EQ(format & SF_FORMAT_TYPEMASK, SF_FORMAT_AIFF);
    // WAV stores 8-bit samples unsigned, while AIFF can hold them either way, so both encodings
    // are accepted.
    EXPECT_TRUE((format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_S8 ||
                (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8)
        << std::hex << format;
    EXPECT_EQ(readAudio(file("out.aiff")).frames(), odd.frames());
}

TEST_F(FileFidelity, DigitalSilenceStaysSilentUnderDither)
{
    // Silence, a tone, silence: the dither goes on the tone only.
    const Audio tone = makeSignal(48000, 2, 0.5, {{441, 0.3}});
    // One second of stereo zeros, with the tone put in at the middle. Counted in interleaved
    // samples, silence fills 0 to 47999, the tone 48000 to 95999 and silence the rest up to
    // 143999. The insertion point must be even, or the channels would swap.
    Audio take{2, 48000, std::vector<float>(2 * 48000, 0.0f)};
    take.samples.insert(take.samples.begin() + 48000, tone.samples.begin(), tone.samples.end());
    writeAudio(file("take.wav"), take, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::size_t toneStart = 48000;
    const std::size_t toneEnd = toneStart + tone.samples.size();
    // The first run uses the default dither at 16 bits; the second asks for dither at 24 bits,
    // where it is otherwise off.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--dither", "tpdf"}})
    {
        SCOPED_TRACE(testing::PrintToString(options));
        std::vector<std::string> args = options;
        args.push_back("-q");
        const std::string output = options.empty() ? "out16.wav" : "out24.wav";
        const std::vector<std::string> encoding =
            options.empty() ? std::vector<std::string>{}
                            : std::vector<std::string>{"--encoding", "pcm24"};
        args.insert(args.end(), encoding.begin(), encoding.end());
        ASSERT_EQ(process("take.wav", output, args).status, 0);
        const Audio in = readAudio(file("take.wav"));
        const Audio out = readAudio(file(output));
        ASSERT_EQ(out.samples.size(), in.samples.size());
        std::size_t noisyInSilence = 0;
        std::size_t changedInTone = 0;
        for (std::size_t i = 0; i < out.samples.size(); ++i)
        {
            const bool inTone = i >= toneStart && i < toneEnd;
            if (!inTone && out.samples[i] != 0.0f)
                ++noisyInSilence;
            // 16-bit values fit exactly into both outputs, so a sample that differs was changed by
            // the processing and not by the change of format.
            if (inTone && out.samples[i] != in.samples[i])
                ++changedInTone;
        }
        EXPECT_EQ(noisyInSilence, 0u);
        // Without this, the check on the silence would also pass if no dither had been applied at
        // all.
        EXPECT_GT(changedInTone, tone.samples.size() / 4) << "the tone is dithered";
    }
    // Tarvello itself, on two seconds of zeros.
    if (!pluginAvailable(TARVELLO_PLUGIN))
        return;
    // When that plugin is absent, the return above ends the test as passed on the strength of the
    // checks already made; a skip would hide them.
    writeAudio(file("zeros.wav"), Audio{2, 48000, std::vector<float>(4 * 48000, 0.0f)},
               SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ(runTarvello({"process", file("zeros.wav"), file("zeros-out.wav"), "--plugin",
                           TARVELLO_PLUGIN, "--preset", "50", "-q"})
                  .status,
              0);
    const Audio zeros = readAudio(file("zeros-out.wav"));
    // Comparing by value counts a negative zero as silence too.
    EXPECT_EQ(std::count(zeros.samples.begin(), zeros.samples.end(), 0.0f),
              static_cast<std::ptrdiff_t>(zeros.samples.size()));
}

// Covers the encodings a container accepts, those it refuses and a name that is no encoding, then
// the same option with the subtraction engine and with an unknown extension.
TEST_F(FileFidelity, TheOutputEncodingCanBeChosenWhereTheContainerHoldsIt)
{
    Audio loud = makeSignal(48000, 2, 0.5, {{441, 0.5}});
    loud.samples[100] = 1.25f;
    writeAudio(file("loud.wav"), loud); // float
    writeAudio(file("pcm16.wav"), music(), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const struct
    {
        const char* input;
        const char* output;
        const char* encoding;
        int format;
    } written[] = {
        {"pcm16.wav", "out.wav", "pcm24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"pcm16.wav", "out.wav", "float", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"pcm16.wav", "out.aiff", "double", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE},
        {"pcm16.wav", "out.flac", "pcm24", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"pcm16.wav", "out.caf", "pcm32", SF_FORMAT_CAF | SF_FORMAT_PCM_32},
        {"loud.wav", "out.wav", "pcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    };
    for (const auto& c : written)
    {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.output + " " + c.encoding);
        const RunResult result = process(c.input, c.output, {"--encoding", c.encoding});
        ASSERT_EQ(result.status, 0) << result.err;
        // A change of encoding is worth a note only when the tool chose it. The row that clips may
        // still warn, as only "note:" is searched for.
        EXPECT_EQ(result.err.find("note:"), std::string::npos) << "asked for: " << result.err;
        EXPECT_EQ(formatOf(c.output), c.format);
        const Audio in = readAudio(file(c.input));
        const Audio out = readAudio(file(c.output));
        ASSERT_EQ(out.samples.size(), in.samples.size());
        // The loud input is left out because its over is clipped and its 16-bit output is
        // dithered.
        if (std::string(c.input) == "pcm16.wav")
        {
            // A step of 24 bits is 1/256, about 0.004, of a 16-bit step, and the effect's own
            // error is about 0.001, so dither or rounding at 16 bits would go far beyond the
            // limit.
            EXPECT_LT(errorInSteps(in, out, 16).largest, 0.01) << "16 bits fit in any of them";
        }
        // Needed beyond this loop as well: the refused cases below use out.flac and out.wav again
        // and require that they do not exist.
        std::filesystem::remove(folder_ / c.output);
    }
    const RunResult kept = process("loud.wav", "kept.aiff", {"--encoding", "float", "--no-clip"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_FLOAT_EQ(readAudio(file("kept.aiff")).samples[100], 1.25f);

    const struct
    {
        const char* output;
        const char* encoding;
        const char* message;
    } refused[] = {
        {"out.flac", "float", "cannot hold 32 bit float; use pcm16, pcm24 (or another extension)"},
        {"out.ogg", "pcm16", "cannot hold Signed 16 bit PCM; it writes Vorbis only"},
        {"out.wav", "pcm12",
         "--encoding pcm12 is not a choice; use pcm16, pcm24, pcm32, float, "
         "double"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.message);
        const RunResult result = process("pcm16.wav", c.output, {"--encoding", c.encoding});
        // Status 2 stands for an option value that is no choice at all, status 1 for a valid
        // encoding that this output cannot hold.
        EXPECT_EQ(result.status, std::string(c.encoding) == "pcm12" ? 2 : 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Exactly one line, so the refusal is not followed by a second message or a usage text.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(std::filesystem::exists(folder_ / c.output));
    }

    // The subtraction engine writes what is asked for, and refuses the same.
    const auto subtract = [&](const std::string& output)
    {
        // No plugin is named here, so the choice of encoding is checked on a path that process()
        // does not take.
        return runTarvello({"process", file("pcm16.wav"), file(output), "--engine", "subtract",
                            "--frequency", "50", "--encoding", "float", "-q"});
    };
    ASSERT_EQ(subtract("subtracted.wav").status, 0);
    EXPECT_EQ(formatOf("subtracted.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const RunResult flac = subtract("subtracted.flac");
    EXPECT_EQ(flac.status, 1);
    EXPECT_NE(flac.err.find("cannot hold 32 bit float"), std::string::npos) << flac.err;

    // An extension that names no format still says so when the encoding is given.
    const RunResult unnamed = process("pcm16.wav", "out.voc", {"--encoding", "pcm24"});
    ASSERT_EQ(unnamed.status, 0) << unnamed.err;
    // The container falls back to the input's WAV while the requested encoding is still applied;
    // the 16 bits of the input would mean that the option was lost on the way.
    EXPECT_EQ(formatOf("out.voc"), SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_NE(unnamed.err.find("the extension .voc names no format tarvello writes; writing WAV"),
              std::string::npos)
        << unnamed.err;
}
} // namespace
