// The plug-in's audio thread allocates nothing and takes no lock, whatever the block length,
// the parameter changes and the program switches between blocks: counted with every
// allocation and lock function of the process replaced (AllocationCounter), on a thread that
// plays the host's audio thread. Also: what the algorithm's buffers ask for, whatever block size a
// host announces.

#include "tests/shell/AllocationCounter.h"
#include "tests/shell/LoadedPlugin.h"

#include <atomic>
#include <climits>
#include <functional>
#include <thread>

using namespace testing_plugin;
namespace op = vst2::EffectOpcode;

namespace
{
// A thread of its own whose allocations are counted; run hands it one step at a time while
// the caller plays the host's main thread between steps.
class AudioThread
{
public:
    AudioThread()
        : worker(
              [this]
              {
                  allocation_counter::countThisThread(true);
                  while (!stopping.load())
                  {
                      if (const auto* step = pending.load())
                      {
                          (*step)();
                          pending.store(nullptr);
                      }
                      else
                          std::this_thread::yield();
                  }
              })
    {
    }
    ~AudioThread()
    {
        stopping.store(true);
        worker.join();
    }

    void run(const std::function<void()>& step)
    {
        pending.store(&step);
        while (pending.load())
            std::this_thread::yield();
    }

private:
    std::atomic<const std::function<void()>*> pending{nullptr};
    std::atomic<bool> stopping{false};
    std::thread worker;
};

allocation_counter::Counts countedWhile(const std::function<void()>& work)
{
    allocation_counter::reset();
    allocation_counter::countThisThread(true);
    work();
    allocation_counter::countThisThread(false);
    return allocation_counter::counted();
}

TEST(AudioThreadAllocations, NoneAndNoLockForAnyBlockLengthParameterChangeOrProgramSwitch)
{
    LoadedPlugin p;
    p.load();
    p.setBlockSize(512);
    const auto resume = countedWhile([&] { p.resume(); });
    EXPECT_GT(resume.allocations, 0u) << "the counter sees the plug-in's own allocations";
    EXPECT_GT(resume.locks, 0u) << "and its locks";

    constexpr int32_t kLongest = 20000;
    StereoBlock input = humSignal(kLongest);
    StereoBlock output(kLongest);
    auto block = [&](int32_t frames)
    {
        p.effect->processReplacing(p.effect, input.pointers, output.pointers, frames);
        return allFinite(output);
    };
    bool finite = true;
    // Each step: blocks on the audio thread, then the main thread's changes before the next.
    const struct
    {
        const char* audio;
        std::function<void()> onAudio;
        std::function<void()> onMain;
    } steps[] = {
        {"shorter, equal and longer than announced (512)",
         [&] { finite = block(256) && block(512) && block(2000) && finite; },
         [&]
         {
             p.setParameter(1, 0.7f);
             p.dispatch(op::setProgram, 0, 4);
         }},
        {"automation on the audio thread, then a longer block",
         [&]
         {
             p.setParameter(0, 0.3f);
             finite = block(512) && block(4000) && finite;
         },
         [&]
         {
             p.suspend();
             p.resume(); // builds for the 4000 frames seen
             p.dispatch(op::setProgram, 0, 2);
             p.setParameter(2, 1.0f);
         }},
        {"after a rebuild for the longer block, and beyond the longest work block",
         [&]
         {
             finite = block(4000) && block(100) && block(kLongest) && finite;
             p.setParameter(2, 0.0f);
             finite = block(1024) && finite;
         },
         [&]
         {
             p.setSampleRate(48000.0f); // rebuilds at once
             p.setParameter(0, 0.9f);
             void* chunk = nullptr;
             const auto size = p.dispatch(op::getChunk, 1, 0, &chunk);
             std::vector<uint8_t> program(static_cast<uint8_t*>(chunk),
                                          static_cast<uint8_t*>(chunk) + size);
             p.dispatch(op::setProgram, 0, 7);
             p.dispatch(op::setChunk, 1, size, program.data());
         }},
        {"after a rate change and a program restore",
         [&] { finite = block(512) && block(kLongest) && block(0) && finite; }, [] {}},
    };

    AudioThread audio;
    for (const auto& step : steps)
    {
        allocation_counter::reset();
        audio.run(step.onAudio);
        EXPECT_EQ(allocation_counter::counted().allocations, 0u) << step.audio;
        EXPECT_EQ(allocation_counter::counted().locks, 0u) << step.audio;
        step.onMain();
    }
    EXPECT_TRUE(finite);
}

TEST(AudioThreadAllocations, WorkBuffersStayBoundedWhateverBlockSizeIsAnnounced)
{
    for (int32_t announced : {1 << 27, INT32_MAX})
    {
        LoadedPlugin p;
        p.load();
        p.setBlockSize(announced);
        EXPECT_LE(countedWhile([&] { p.resume(); }).largestRequest,
                  CPluginBasis::kLongestWorkBlock * sizeof(float))
            << announced;
        EXPECT_EQ(p.plugin->getBlockSize(), announced);

        StereoBlock input = humSignal(20000);
        ReferenceAlgo reference(Values{}, 44100, CPluginBasis::kLongestWorkBlock);
        EXPECT_EQ(process(p, input, NAN), reference.process(input)) << announced;
    }
}
} // namespace
