// The audio entry and the rules that rebuild the algorithm, observed through the processed
// audio: each block is compared bit for bit with an algorithm run in this process that was
// built and fed the way the plug-in is expected to build and feed its own.

#include "tests/shell/LoadedPlugin.h"
#include "tests/shell/RecordingEditor.h"

#include <cfloat>
#include <complex>

using namespace testing_plugin;
namespace op = vst2::EffectOpcode;

namespace
{
class AudioProcessing : public testing::Test
{
protected:
    void SetUp() override { p.load(); }

    // The next block of the continuous test signal.
    StereoBlock next(int32_t frames)
    {
        StereoBlock block = humSignal(frames, position);
        position += frames;
        return block;
    }

    LoadedPlugin p;
    int64_t position = 0;
};

vst2::SpeakerArrangement arrangement(int32_t type, int32_t channels)
{
    vst2::SpeakerArrangement a{};
    a.type = type;
    a.numChannels = channels;
    return a;
}

bool setArrangement(LoadedPlugin& p, vst2::SpeakerArrangement* in, vst2::SpeakerArrangement* out)
{
    return p.dispatch(op::setSpeakerArrangement, 0, reinterpret_cast<intptr_t>(in), out) != 0;
}

TEST_F(AudioProcessing, BeforeAnyResumeEveryBlockGoesOutAsSilence)
{
    // The host's buffers hold NaN: none of it may go out as audio.
    for (int32_t frames : {1024, 2048})
    {
        StereoBlock input = next(frames);
        EXPECT_EQ(process(p, input, NAN), StereoBlock(frames)) << frames << " frames";
    }
    StereoBlock output(512, NAN);
    p.effect->processReplacing(p.effect, nullptr, output.pointers, 512);
    EXPECT_EQ(output, StereoBlock(512)) << "no input buffers";
    StereoBlock empty(0);
    process(p, empty);
    EXPECT_EQ(p.plugin->getBlockSize(), 1024) << "no algorithm saw the longer block";

    p.resume();
    StereoBlock longer = next(2048);
    ReferenceAlgo reference(Values{}, 44100, 1024);
    EXPECT_EQ(process(p, longer, NAN), reference.process(longer));
}

// A host may pass no buffer for a channel it does not use: the block goes out as silence in
// the buffers it did pass (it was filtered through a null pointer).
TEST_F(AudioProcessing, ABlockWithAChannelWithoutBufferGoesOutAsSilence)
{
    p.resume();
    for (int32_t missing = 0; missing < 4; ++missing)
    {
        StereoBlock input = next(512);
        StereoBlock output(512, NAN);
        float* inputs[2] = {input.pointers[0], input.pointers[1]};
        float* outputs[2] = {output.pointers[0], output.pointers[1]};
        (missing < 2 ? inputs : outputs)[missing % 2] = nullptr;
        p.effect->processReplacing(p.effect, inputs, outputs, 512);
        for (int32_t c = 0; c < 2; ++c)
        {
            if (!outputs[c])
                continue;
            EXPECT_EQ(output.samples[c], StereoBlock(512).samples[c])
                << "channel " << c << ", without buffer: " << (missing < 2 ? "input " : "output ")
                << missing % 2;
        }
    }
}

TEST_F(AudioProcessing, FirstResumeBuildsForTheHostsRateInWholeHz)
{
    p.setSampleRate(48000.7f);
    p.resume();
    EXPECT_EQ(p.effect->initialDelay, 0);
    StereoBlock input = next(1024);
    ReferenceAlgo reference(Values{}, 48000);
    EXPECT_EQ(process(p, input), reference.process(input));
}

TEST_F(AudioProcessing, UnchangedResumeKeepsTheFilterState)
{
    p.resume();
    ReferenceAlgo reference(Values{});
    StereoBlock first = next(1024);
    EXPECT_EQ(process(p, first), reference.process(first));
    p.suspend();
    p.resume();
    p.setSampleRate(44100.0f); // the current rate: no rebuild either
    p.resume();
    StereoBlock second = next(1024);
    const StereoBlock output = process(p, second);
    EXPECT_EQ(output, reference.process(second));
    ReferenceAlgo fresh(Values{});
    EXPECT_FALSE(output == fresh.process(second)) << "a rebuilt algorithm would sound different";
}

TEST_F(AudioProcessing, NewRateRebuildsAtOnceAndAgainOnTheNextResume)
{
    p.resume();
    StereoBlock first = next(1024);
    process(p, first);
    p.setSampleRate(96000.0f);
    StereoBlock second = next(1024);
    ReferenceAlgo atNewRate(Values{}, 96000);
    EXPECT_EQ(process(p, second), atNewRate.process(second));
    p.resume();
    StereoBlock third = next(1024);
    ReferenceAlgo rebuiltAgain(Values{}, 96000);
    EXPECT_EQ(process(p, third), rebuiltAgain.process(third));
    p.resume();
    StereoBlock fourth = next(1024);
    EXPECT_EQ(process(p, fourth), rebuiltAgain.process(fourth)) << "settled: no more rebuilds";
}

TEST_F(AudioProcessing, RatesTheFiltersCannotTakeChangeNothing)
{
    auto* editor = new RecordingEditor(p.plugin);
    p.plugin->setEditor(editor);
    p.resume();
    ReferenceAlgo reference(Values{});
    StereoBlock first = next(512);
    EXPECT_EQ(process(p, first), reference.process(first));
    // Below 59 Hz the widest notches' bandwidth passes half the rate and they would diverge.
    for (float bad :
         {0.0f, -44100.0f, 0.5f, 8.0f, 20.0f, 50.0f, 58.99f, NAN, INFINITY, -INFINITY, 1e10f})
    {
        p.setSampleRate(bad);
        EXPECT_EQ(p.plugin->getSampleRate(), 44100.0f) << bad;
        p.resume();
        StereoBlock block = next(512);
        const StereoBlock output = process(p, block);
        ASSERT_TRUE(allFinite(output)) << bad;
        EXPECT_EQ(output, reference.process(block)) << bad;
    }
    EXPECT_TRUE(editor->calls.empty()) << "the editor hears of no rejected rate";
}

TEST_F(AudioProcessing, LowestRatesTakenStayBounded)
{
    // Every notch on, the deepest cut, the highest fundamental; loud noise and full-scale
    // steps drive every notch as hard as a signal can.
    p.setParameter(0, 1.0f);
    p.setParameter(1, 1.0f);
    p.setParameter(2, 1.0f);
    uint32_t noise = 1;
    for (float rate : {59.0f, 60.0f, 100.0f, 1000.0f})
    {
        p.setSampleRate(rate);
        ASSERT_EQ(p.plugin->getSampleRate(), rate);
        p.resume();
        float peak = 0.0f;
        for (int b = 0; b < 200; ++b)
        {
            StereoBlock input(256);
            for (int32_t n = 0; n < 256; ++n)
            {
                noise = noise * 1664525u + 1013904223u;
                input.samples[0][static_cast<size_t>(n)] =
                    static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
                input.samples[1][static_cast<size_t>(n)] = (n / 16 + b) % 2 ? 1.0f : -1.0f;
            }
            const StereoBlock output = process(p, input, NAN);
            ASSERT_TRUE(allFinite(output)) << rate << " Hz, block " << b;
            for (const auto& channel : output.samples)
                for (float sample : channel)
                    peak = std::max(peak, std::fabs(sample));
        }
        EXPECT_LT(peak, 2.0f) << rate << " Hz";
    }
}

TEST_F(AudioProcessing, BlockSizeChangeAndOversizedBlocksRebuild)
{
    p.setBlockSize(512);
    p.resume();
    ReferenceAlgo built512(Values{}, 44100, 512);
    StereoBlock first = next(512);
    EXPECT_EQ(process(p, first), built512.process(first));
    StereoBlock second = next(512);
    EXPECT_EQ(process(p, second), built512.process(second)) << "within the size: no rebuild";

    // A longer block runs through the same algorithm in parts; its length becomes the block
    // size at the next resume, which builds for it.
    StereoBlock oversized = next(600);
    EXPECT_EQ(process(p, oversized), built512.process(oversized));
    EXPECT_EQ(p.plugin->getBlockSize(), 512);
    p.resume();
    EXPECT_EQ(p.plugin->getBlockSize(), 600);
    StereoBlock after = next(600);
    ReferenceAlgo rebuilt600(Values{}, 44100, 600);
    EXPECT_EQ(process(p, after), rebuilt600.process(after));
    p.resume();
    StereoBlock settled = next(600);
    EXPECT_EQ(process(p, settled), rebuilt600.process(settled));

    p.setBlockSize(0); // no room for a sample: ignored
    EXPECT_EQ(p.plugin->getBlockSize(), 600);
}

TEST_F(AudioProcessing, MonoArrangementProcessesOneChannel)
{
    vst2::SpeakerArrangement mono = arrangement(vst2::SpeakerArrangementType::mono, 1);
    vst2::SpeakerArrangement stereo = arrangement(vst2::SpeakerArrangementType::stereo, 2);
    vst2::SpeakerArrangement three = arrangement(vst2::SpeakerArrangementType::stereo, 3);
    EXPECT_TRUE(setArrangement(p, &mono, &mono));
    EXPECT_FALSE(setArrangement(p, &stereo, &mono));
    EXPECT_FALSE(setArrangement(p, &three, &three)) << "keeps the mono input";
    p.resume();

    StereoBlock input = next(1024);
    const StereoBlock output = process(p, input, NAN);
    ReferenceAlgo reference(Values{}, 44100, 1024, 1);
    const StereoBlock expected = reference.process(input);
    EXPECT_EQ(output.samples[0], expected.samples[0]);
    EXPECT_EQ(output.samples[1], std::vector<float>(1024, 0.0f)) << "second channel silent";
}

// A pair the instance refuses (mono in and stereo out, stereo in and mono out, more channels
// than it has) leaves it as it was: the host keeps sending stereo and gets both channels
// processed. Taking the mono half of (mono, stereo) silenced the right channel.
TEST_F(AudioProcessing, RefusedArrangementsChangeNothing)
{
    vst2::SpeakerArrangement mono = arrangement(vst2::SpeakerArrangementType::mono, 1);
    vst2::SpeakerArrangement stereo = arrangement(vst2::SpeakerArrangementType::stereo, 2);
    vst2::SpeakerArrangement three = arrangement(vst2::SpeakerArrangementType::stereo, 3);
    vst2::SpeakerArrangement none = arrangement(vst2::SpeakerArrangementType::stereo, 0);
    p.resume();
    ReferenceAlgo reference(Values{});
    StereoBlock first = next(512);
    process(p, first);
    reference.process(first);
    const std::pair<vst2::SpeakerArrangement*, vst2::SpeakerArrangement*> refused[] = {
        {&mono, &stereo},  {&stereo, &mono}, {&three, &three},
        {&stereo, &three}, {&none, &none},   {&three, &mono}};
    for (const auto& [in, out] : refused)
    {
        EXPECT_FALSE(setArrangement(p, in, out))
            << in->numChannels << " in, " << out->numChannels << " out";
        p.resume();
        StereoBlock block = next(512);
        EXPECT_EQ(process(p, block), reference.process(block))
            << "no rebuild, both channels processed after " << in->numChannels << " in, "
            << out->numChannels << " out";
    }
    EXPECT_TRUE(setArrangement(p, &stereo, &stereo));
}

TEST_F(AudioProcessing, ArrangementWithANullSideChangesNothing)
{
    p.resume();
    ReferenceAlgo reference(Values{});
    StereoBlock first = next(512);
    process(p, first);
    reference.process(first);
    vst2::SpeakerArrangement mono = arrangement(vst2::SpeakerArrangementType::mono, 1);
    EXPECT_FALSE(setArrangement(p, &mono, nullptr));
    EXPECT_FALSE(setArrangement(p, nullptr, &mono));
    p.resume();
    StereoBlock second = next(512);
    EXPECT_EQ(process(p, second), reference.process(second)) << "no rebuild, still stereo";
}

TEST_F(AudioProcessing, RebuildHandsAllParametersToTheNewAlgorithm)
{
    p.setParameter(0, 1.0f);
    p.setParameter(1, 0.5f);
    p.setParameter(2, 1.0f);
    p.resume();
    StereoBlock first = next(1024);
    ReferenceAlgo reference(Values{74.0f, 55.0f, 2.0f});
    EXPECT_EQ(process(p, first), reference.process(first));
    p.setSampleRate(48000.0f);
    p.resume();
    StereoBlock second = next(1024);
    ReferenceAlgo rebuilt(Values{74.0f, 55.0f, 2.0f}, 48000);
    EXPECT_EQ(process(p, second), rebuilt.process(second));
}

TEST_F(AudioProcessing, ValuesSetDuringAProgramLoadReachTheAlgorithmAfterIt)
{
    auto* editor = new RecordingEditor(p.plugin);
    p.plugin->setEditor(editor);
    p.resume();
    ReferenceAlgo reference(Values{});
    StereoBlock first = next(512);
    EXPECT_EQ(process(p, first), reference.process(first));

    // While the chunk loads, each parameter-changed hook lets a block run through.
    std::vector<StereoBlock> duringLoad;
    editor->onChange = [&](int32_t)
    {
        StereoBlock block = next(512);
        duringLoad.push_back(process(p, block));
        EXPECT_EQ(duringLoad.back(), reference.process(block))
            << "a block inside the load sees none of the new values";
    };
    std::vector<uint8_t> program(76, 0);
    const uint8_t oneBigEndian[4] = {0x3F, 0x80, 0x00, 0x00};
    for (int i = 0; i < 3; ++i)
        std::memcpy(program.data() + 4 * i, oneBigEndian, 4);
    p.dispatch(op::setChunk, 1, static_cast<intptr_t>(program.size()), program.data());
    editor->onChange = nullptr;
    EXPECT_EQ(duringLoad.size(), 3u);

    StereoBlock after = next(512);
    reference.algo.setGain(1.0f);
    reference.algo.setFrequency(70.0f);
    reference.algo.setHarmonics(2.0f);
    EXPECT_EQ(process(p, after), reference.process(after));
}

// Amplitude of the component at `frequency` over a whole number of its periods at the end.
double amplitudeAt(const std::vector<float>& samples, double frequency, double rate)
{
    const size_t length = static_cast<size_t>(rate); // one second: whole periods
    const size_t start = samples.size() - length;
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < length; ++n)
        sum += static_cast<double>(samples[start + n]) *
               std::polar(1.0, -2.0 * M_PI * frequency * static_cast<double>(n) / rate);
    return 2.0 * std::abs(sum) / static_cast<double>(length);
}

TEST_F(AudioProcessing, HumIsRemovedAndTheToneSurvives)
{
    for (float fundamental : {50.0f, 60.0f})
    {
        LoadedPlugin plugin;
        plugin.load();
        plugin.setParameter(0, 1.0f);                          // deepest cut, 74 dB
        plugin.setParameter(1, (fundamental - 40.0f) / 30.0f); // fundamental in Hz
        plugin.setParameter(2, 0.5f);                          // 8 harmonics
        ASSERT_EQ(plugin.text(op::getParamDisplay, 1), fundamental == 50.0f ? "50.00" : "60.00");
        plugin.resume();
        constexpr int32_t kBlock = 1024;
        constexpr int32_t kBlocks = 44100 * 3 / kBlock;
        std::vector<float> in, out;
        for (int32_t b = 0; b < kBlocks; ++b)
        {
            StereoBlock block = humSignal(kBlock, int64_t{b} * kBlock, fundamental);
            StereoBlock processed = process(plugin, block);
            in.insert(in.end(), block.samples[0].begin(), block.samples[0].end());
            out.insert(out.end(), processed.samples[0].begin(), processed.samples[0].end());
        }
        for (int h = 1; h <= 8; ++h)
        {
            const double before = amplitudeAt(in, fundamental * h, 44100.0);
            const double after = amplitudeAt(out, fundamental * h, 44100.0);
            EXPECT_GT(before, 0.0009);
            EXPECT_LT(20.0 * std::log10(after / before), -40.0)
                << "harmonic " << h << " of " << fundamental << " Hz";
        }
        const double toneRatio = amplitudeAt(out, 997.0, 44100.0) / amplitudeAt(in, 997.0, 44100.0);
        EXPECT_NEAR(toneRatio, 1.0, 0.02) << fundamental << " Hz";
    }
}

// One sample that is no audio (NaN, an infinity, or finite but far beyond any signal) in a
// block: the block comes out finite, as if that sample had been a 0 (a dropout), and the
// blocks after it are those of a plug-in that saw the 0. Before, the rest of the block went
// out non-finite.
TEST(AudioInput, ASampleThatIsNoAudioIsFilteredAsADropout)
{
    for (float bad : {NAN, INFINITY, -INFINITY, 2e38f, -FLT_MAX, 1e21f})
    {
        LoadedPlugin p, twin;
        p.load();
        twin.load();
        p.resume();
        twin.resume();
        StereoBlock input = humSignal(512);
        StereoBlock dropout = input;
        input.samples[1][100] = bad;
        dropout.samples[1][100] = 0.0f;
        const StereoBlock output = process(p, input);
        EXPECT_TRUE(allFinite(output)) << bad;
        EXPECT_EQ(output, process(twin, dropout)) << bad;
        StereoBlock after = humSignal(512, 512);
        StereoBlock same = after;
        EXPECT_EQ(process(p, after), process(twin, same)) << bad;
    }
}

// Samples within reach of audio, however loud, are filtered as they are.
TEST(AudioInput, LoudSamplesAreFilteredAsTheyAre)
{
    LoadedPlugin p;
    p.load();
    p.resume();
    ReferenceAlgo reference(Values{});
    StereoBlock input = humSignal(512);
    input.samples[0][10] = 1e6f;
    input.samples[1][11] = -1e19f;
    const StereoBlock output = process(p, input);
    EXPECT_EQ(output, reference.process(input));
    EXPECT_TRUE(allFinite(output));
}
} // namespace
