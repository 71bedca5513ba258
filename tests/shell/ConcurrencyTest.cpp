// The host's audio thread processes while its main thread automates parameters, switches
// programs, restores chunks and changes the sample rate and block size. Every output sample
// is written and finite (the host's buffers hold NaN), and once the main thread stops the
// next block hands the algorithm exactly the values the store holds. That is checked through
// the audio: a long silence flushes every filter state to zero, after which the plug-in must
// sound bit for bit like a fresh algorithm given the store's final values and the same
// silence.

#include "tests/shell/LoadedPlugin.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace testing_plugin;
namespace op = vst2::EffectOpcode;

namespace
{
constexpr int32_t kBlock = 256;
constexpr int32_t kSilenceBlocks = 44100 * 6 / kBlock; // longer than the slowest decay

class Concurrency : public testing::Test
{
protected:
    void SetUp() override
    {
        p.load();
        p.setBlockSize(kBlock);
        p.resume();
    }

    // Runs mainThreadWork while another thread processes blocks (of framesOf(block number)
    // frames), then stops that thread.
    void runAgainstAudio(
        const std::function<void()>& mainThreadWork,
        const std::function<int32_t(int64_t)>& framesOf = [](int64_t) { return kBlock; })
    {
        std::atomic<bool> running{true};
        blocks.store(0);
        std::atomic<bool> finite{true};
        std::thread audio(
            [&]
            {
                int64_t position = 0;
                for (int64_t block = 0; running.load(); ++block)
                {
                    const int32_t frames = framesOf(block);
                    StereoBlock input = humSignal(frames, position);
                    position += frames;
                    if (!allFinite(process(p, input, NAN)))
                        finite.store(false);
                    blocks.fetch_add(1);
                }
            });
        while (blocks.load() < 10)
            std::this_thread::yield();
        mainThreadWork();
        const int before = blocks.load();
        while (blocks.load() < before + 2)
            std::this_thread::yield();
        running.store(false);
        audio.join();
        EXPECT_TRUE(finite.load());
    }

    void expectAlgorithmHoldsTheStoresValues()
    {
        const Values last{p.store->getValue(0), p.store->getValue(1), p.store->getValue(2)};
        APTarvelloAlgo reference(2, 44100, 2, kBlock);
        APTarvelloOpcodes units;
        const auto descriptors = testing_descriptors::productDescriptors();
        units.setDescriptors(descriptors.data(), 3, false);
        reference.setGain(units.normalise(0, last.gain));
        reference.setFrequency(last.frequency);
        reference.setHarmonics(last.harmonics);

        StereoBlock silence(kBlock);
        for (int b = 0; b < kSilenceBlocks; ++b)
        {
            StereoBlock out(kBlock), referenceOut(kBlock);
            p.effect->processReplacing(p.effect, silence.pointers, out.pointers, kBlock);
            reference.process(silence.pointers, referenceOut.pointers, kBlock, 0);
            for (int32_t i = 0; b == 0 && i < 3; ++i)
                EXPECT_FALSE(p.store->isChanged(i)) << "parameter " << i << " delivered";
        }
        for (int b = 0; b < 20; ++b)
        {
            StereoBlock input = humSignal(kBlock, int64_t{b} * kBlock);
            StereoBlock out(kBlock), referenceOut(kBlock);
            p.effect->processReplacing(p.effect, input.pointers, out.pointers, kBlock);
            reference.process(input.pointers, referenceOut.pointers, kBlock, 0);
            ASSERT_EQ(out, referenceOut) << "block " << b << " with gain " << last.gain << " dB, "
                                         << last.frequency << " Hz, harmonics " << last.harmonics;
        }
    }

    LoadedPlugin p;
    std::atomic<int> blocks{0}; // processed by the audio thread so far
};

// A small deterministic generator of positions 0..1.
struct Positions
{
    uint32_t state = 12345;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

TEST_F(Concurrency, AutomationDuringProcessingLosesNoChange)
{
    Positions positions;
    runAgainstAudio(
        [&]
        {
            for (int i = 0; i < 20000; ++i)
                for (int32_t index = 0; index < 3; ++index)
                    p.setParameter(index, positions.next());
        });
    expectAlgorithmHoldsTheStoresValues();
}

TEST_F(Concurrency, ProgramSwitchesAndChunkRestoresDuringProcessing)
{
    Positions positions;
    for (int32_t program = 0; program < 10; ++program)
    {
        p.dispatch(op::setProgram, 0, program);
        for (int32_t index = 0; index < 3; ++index)
            p.setParameter(index, positions.next());
    }
    void* data = nullptr;
    const auto bankSize = p.dispatch(op::getChunk, 0, 0, &data);
    const std::vector<uint8_t> bank(static_cast<uint8_t*>(data),
                                    static_cast<uint8_t*>(data) + bankSize);
    runAgainstAudio(
        [&]
        {
            for (int i = 0; i < 3000; ++i)
            {
                p.dispatch(op::setProgram, 0, i % 10);
                if (i % 7 == 0)
                {
                    std::vector<uint8_t> copy = bank;
                    p.dispatch(op::setChunk, 0, static_cast<intptr_t>(copy.size()), copy.data());
                }
                if (i % 5 == 0)
                {
                    void* program = nullptr;
                    const auto size = p.dispatch(op::getChunk, 1, 0, &program);
                    std::vector<uint8_t> copy(static_cast<uint8_t*>(program),
                                              static_cast<uint8_t*>(program) + size);
                    copy[7] ^= 0x10; // another frequency
                    p.dispatch(op::setChunk, 1, size, copy.data());
                }
            }
        });
    expectAlgorithmHoldsTheStoresValues();
}

TEST_F(Concurrency, RebuildsUnderLoadFromGrowingBlocksAndRateAndSizeChanges)
{
    // Ever longer blocks, past the longest work block, against rebuilds from two other
    // threads, as hosts call the dispatcher from more than one.
    runAgainstAudio(
        [&]
        {
            std::atomic<bool> changing{true};
            std::thread worker(
                [&]
                {
                    for (int i = 0; changing.load(); ++i)
                    {
                        p.suspend();
                        p.setBlockSize(64 << (i % 6));
                        p.resume();
                    }
                });
            // Long enough for many blocks to meet a rebuild.
            const int blocksBefore = blocks.load();
            for (int i = 0; i < 4000 || blocks.load() < blocksBefore + 1000; ++i)
            {
                p.setSampleRate(i % 2 ? 48000.0f : 44100.0f);
                p.setBlockSize(96 << (i % 5));
            }
            changing.store(false);
            worker.join();
            p.setSampleRate(44100.0f);
            p.setBlockSize(kBlock);
            p.resume();
        },
        [](int64_t block) { return static_cast<int32_t>(32 + block * 97 % 12000); });
    expectAlgorithmHoldsTheStoresValues();
}
} // namespace
