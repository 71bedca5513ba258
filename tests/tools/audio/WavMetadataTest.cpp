/*
 * Builds WAV files byte by byte, runs them through tarvello and takes the output apart again to
 * see which metadata came through. le() and chunk() write the pieces that takeWithChunks() joins;
 * numberAt(), chunkBody() and infoTag() read them back without libsndfile, which is used only to
 * open the FLAC outputs. Each test writes its own take.wav, and what the output lacks must be
 * named in the error output.
 */
#include "CliTestSupport.h"

#include <sndfile.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
// What libsndfile cannot read whole from a WAV file comes through anyway: a long INFO tag, a
// bext chunk beyond 10 KiB with its version and loudness, the channel mask of
// WAVE_FORMAT_EXTENSIBLE; what the output cannot carry is named.
std::string le(uint32_t value, int bytes)
{
    // Lowest byte first, and bits above the requested bytes are dropped: le(0x600, 4) gives 00 06
    // 00 00.
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

// `id` must be four characters long. The size leaves out the padding byte that keeps chunks at
// even offsets: a body of 5 bytes is stored with size 5 and takes 8 + 5 + 1 = 14 bytes.
std::string chunk(const std::string& id, const std::string& body)
{
    std::string out = id + le(static_cast<uint32_t>(body.size()), 4) + body;
    if (body.size() % 2)
        out += '\0';
    return out;
}

// The parts of the bext chunk that differ between tests; bextBody() fills in the rest.
struct Broadcast
{
    uint16_t version;
    int16_t loudness; // loudness value, range and the three maxima, in 1/100 LU
    std::string history;
};

std::string bextBody(const Broadcast& broadcast)
{
    // 602 bytes is the fixed part of a bext chunk; the coding history follows it. Each replacement
    // is as long as what it replaces, so the later offsets hold, and untouched bytes stay zero.
    std::string body(602, '\0');
    std::memcpy(body.data(), "Session A, hall", 15);
    std::memcpy(body.data() + 256, "Field recorder", 14);
    body.replace(346, 2, le(broadcast.version, 2));
    // Five neighbouring 16-bit fields get different values, so that swapped ones show: -2300 gives
    // -2300 down to -2304.
    for (int i = 0; i < 5; ++i)
        body.replace(412 + 2 * i, 2, le(static_cast<uint16_t>(broadcast.loudness - i), 2));
    return body + broadcast.history;
}

// A 16-bit stereo WAVE_FORMAT_EXTENSIBLE file with side left and right positions, a bext
// chunk, and LIST/INFO tags (ids and texts).
std::string takeWithChunks(const Broadcast& broadcast,
                           const std::vector<std::pair<std::string, std::string>>& tags,
                           const Audio& audio)
{
    // Not the usual front left and right (0x3), so a mask made up from the channel count would be
    // noticed.
    constexpr uint32_t sideLeftRight = 0x600;
    // The rate and the two channels are fixed here, so `audio` must be 48 kHz stereo. A frame
    // takes 4 bytes, hence 48000 * 4 bytes per second. The mask lands at offset 20, where the
    // tests read it.
    std::string fmt = le(0xFFFE, 2) + le(2, 2) + le(48000, 4) + le(48000 * 4, 4) + le(4, 2) +
                      le(16, 2) + le(22, 2) + le(16, 2) + le(sideLeftRight, 4);
    // The length is given because the literal contains zero bytes, at which it would otherwise
    // end.
    fmt += le(1, 4) + le(0, 2) + le(0x10, 2) +
           std::string("\x80\x00\x00\xAA\x00\x38\x9B\x71", 8); // PCM
    // The terminating zero counts in the tag's size: "Take 3" is stored with size 7 and one
    // padding byte.
    std::string info = "INFO";
    for (const auto& [id, text] : tags)
        info += chunk(id, text + '\0');
    // Samples must lie within -1 to 1, or the conversion to 16 bits is undefined.
    std::string data;
    for (float sample : audio.samples)
        data += le(static_cast<uint16_t>(static_cast<int16_t>(sample * 32767.0f)), 2);
    const std::string body = "WAVE" + chunk("fmt ", fmt) + chunk("bext", bextBody(broadcast)) +
                             chunk("LIST", info) + chunk("data", data);
    // The RIFF size counts "WAVE" and the chunks, not the 8 bytes before them.
    return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
}

std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The reverse of le(). The caller makes sure that `size` bytes exist at `at`. Without the unsigned
// cast a byte from 0x80 up could be sign-extended and set the higher bits.
uint32_t numberAt(const std::string& bytes, std::size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// The body of a WAV file's chunk `id` (in a LIST chunk's list when `within` is given).
std::string chunkBody(const std::string& bytes, const std::string& id, std::size_t from = 12,
                      std::size_t to = std::string::npos)
{
    // The default start of 12 skips "RIFF", the size and "WAVE". The first match wins, and a
    // missing chunk gives an empty string.
    to = std::min(to, bytes.size());
    for (std::size_t at = from; at + 8 <= to;)
    {
        const uint32_t size = numberAt(bytes, at + 4, 4);
        if (bytes.compare(at, 4, id) == 0)
            return bytes.substr(at + 8, size);
        // An odd size is followed by a padding byte that the size does not count.
        at += 8 + size + (size & 1);
    }
    return {};
}

std::string infoTag(const std::string& bytes, const std::string& id)
{
    // The list's body begins with the four letters "INFO", so its tags start at 4. A missing tag
    // gives an empty string.
    const std::string list = chunkBody(bytes, "LIST");
    std::string text = chunkBody(list, id, 4);
    return text.substr(0, text.find('\0'));
}

std::string historyLines(std::size_t bytes)
{
    // Whole lines until `bytes` is reached, so the result is usually a little longer: 12000 gives
    // 12012. The running number makes each line different, so a lost or repeated one shows.
    std::string history;
    for (int line = 1; history.size() < bytes; ++line)
        history += "A=PCM,F=48000,W=24,M=stereo,T=pass " + std::to_string(line) + "\r\n";
    return history;
}

class WavMetadata : public TempFolder
{
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        if (!pluginAvailable(THIRD_PARTY_PLUGIN))
            GTEST_SKIP() << THIRD_PARTY_PLUGIN << " is not installed";
    }

    RunResult process(const std::string& in, const std::string& out)
    {
        // Runs without -q, since the tests look for notes in the error output.
        return runTarvello({"process", file(in), file(out), "--plugin", THIRD_PARTY_PLUGIN});
    }

    // Matches the rate and channel count that takeWithChunks() writes into its header.
    const Audio tone = makeSignal(48000, 2, 0.2, {{441, 0.3}});
};

TEST_F(WavMetadata, ChunksLibsndfileCannotReadWholeAreKeptOrNamed)
{
    const std::string comment(3000, 'c');
    const std::string history = historyLines(12000); // libsndfile reads up to 9.6 KB
    std::ofstream(file("take.wav"), std::ios::binary) << takeWithChunks(
        {1, 0, history}, {{"INAM", "Take 3"}, {"ICMT", comment}, {"IENG", "R. Engineer"}}, tone);

    const RunResult wav = process("take.wav", "clean.wav");
    ASSERT_EQ(wav.status, 0) << wav.err;
    EXPECT_NE(wav.err.find("note: " + file("clean.wav") +
                           " cannot carry the INFO tags libsndfile has no name for (IENG) of " +
                           file("take.wav") + "; left out"),
              std::string::npos)
        << wav.err;
    const std::string out = bytesOf(file("clean.wav"));
    const std::string fmt = chunkBody(out, "fmt ");
    // 16 basic bytes, 2 for the extension's size and 22 of extension. A shorter chunk would have
    // no mask to read at 20.
    ASSERT_EQ(fmt.size(), 40u);
    EXPECT_EQ(numberAt(fmt, 0, 2), 0xFFFEu);
    EXPECT_EQ(numberAt(fmt, 20, 4), 0x600u) << "the channel mask";
    const std::string bext = chunkBody(out, "bext");
    ASSERT_GT(bext.size(), 602u);
    EXPECT_EQ(bext.compare(0, 15, "Session A, hall"), 0);
    EXPECT_EQ(numberAt(bext, 346, 2), 1u) << "the version stays";
    // Compares the beginning only, since libsndfile adds a line of its own after the history.
    EXPECT_EQ(bext.compare(602, history.size(), history), 0) << "the whole coding history";
    EXPECT_EQ(infoTag(out, "INAM"), "Take 3");
    EXPECT_EQ(infoTag(out, "ICMT"), comment);
    ASSERT_EQ(process("take.wav", "clean.rf64").status, 0);
    // RF64 has the same 12 bytes of header before its chunks, so the default start of chunkBody()
    // fits.
    EXPECT_EQ(numberAt(chunkBody(bytesOf(file("clean.rf64")), "fmt "), 20, 4), 0x600u)
        << "RF64 is always WAVE_FORMAT_EXTENSIBLE";

    // The FLAC run names all its losses in one note; the long comment is not among them and is
    // read back below.
    const RunResult flac = process("take.wav", "clean.flac");
    ASSERT_EQ(flac.status, 0) << flac.err;
    EXPECT_NE(
        flac.err.find(" cannot carry the INFO tags libsndfile has no name for (IENG), the "
                      "broadcast (bext) chunk, the channel mask 0x600 (speaker positions) of"),
        std::string::npos)
        << flac.err;
    // libsndfile expects the format field to be zero when it opens such a file for reading.
    SF_INFO info{};
    SNDFILE* sound = sf_open(file("clean.flac").c_str(), SFM_READ, &info);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(std::string(sf_get_string(sound, SF_STR_COMMENT)), comment);
    sf_close(sound);
}

TEST_F(WavMetadata, LoudnessIsKeptAndACodingHistoryBeyondWhatCanBeWrittenIsCutAtALine)
{
    const std::string history = historyLines(20000);
    std::ofstream(file("take.wav"), std::ios::binary)
        << takeWithChunks({2, -2300, history}, {{"INAM", "Take 4"}}, tone);
    const RunResult result = process("take.wav", "clean.wav");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string bext = chunkBody(bytesOf(file("clean.wav")), "bext");
    ASSERT_GT(bext.size(), 602u);
    EXPECT_EQ(numberAt(bext, 346, 2), 2u);
    // numberAt() returns the bits unsigned, 63236 for -2300; the cast restores the sign.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<int16_t>(numberAt(bext, 412 + 2 * i, 2)), -2300 - i);
    const std::string kept = bext.substr(602);
    const std::size_t cut = kept.find("T=libsndfile"); // the line libsndfile adds
    ASSERT_NE(cut, std::string::npos);
    // The start of libsndfile's line is also the number of history bytes kept. With no line end
    // before it, npos + 2 wraps to 1 and the length check below fails.
    const std::size_t lineStart = kept.rfind("\r\n", cut) + 2;
    EXPECT_EQ(history.compare(0, lineStart, kept, 0, lineStart), 0);
    EXPECT_GT(lineStart, 15000u);
    // The number in the note must agree with what the file really lacks: historyLines(20000) makes
    // 20012 bytes, and those kept are subtracted.
    EXPECT_NE(result.err.find("cannot carry the last " +
                              std::to_string(history.size() - lineStart) +
                              " bytes of the bext coding history (beyond 16000)"),
              std::string::npos)
        << result.err;
}

TEST_F(WavMetadata, ATagTooLongForTheHeaderLibsndfileWritesIsNamed)
{
    // libsndfile would leave out every tag of the output, the short ones too.
    const std::string comment(200000, 'c');
    std::ofstream(file("take.wav"), std::ios::binary)
        << takeWithChunks({1, 0, ""}, {{"INAM", "Take 5"}, {"ICMT", comment}}, tone);
    const RunResult wav = process("take.wav", "clean.wav");
    ASSERT_EQ(wav.status, 0) << wav.err;
    EXPECT_NE(wav.err.find(" cannot carry the comment tag (200000 bytes, more than libsndfile's "
                           "header takes) of "),
              std::string::npos)
        << wav.err;
    // The short title must survive although the comment was dropped.
    EXPECT_EQ(infoTag(bytesOf(file("clean.wav")), "INAM"), "Take 5");

    ASSERT_EQ(process("take.wav", "clean.flac").status, 0);
    SF_INFO info{};
    SNDFILE* sound = sf_open(file("clean.flac").c_str(), SFM_READ, &info);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(std::string(sf_get_string(sound, SF_STR_COMMENT)), comment) << "FLAC holds it";
    sf_close(sound);
}
} // namespace
