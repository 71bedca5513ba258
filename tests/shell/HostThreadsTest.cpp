// A host drives the plug-in from several threads at once: its audio thread processes while a
// GUI thread saves the session (getChunk) and a worker switches programs, restores chunks and
// lists program names; or a second thread automates while the algorithm is rebuilt. Run
// under ThreadSanitizer too (scripts/test).

#include "tests/shell/LoadedPlugin.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

using namespace testing_plugin;
namespace op = vst2::EffectOpcode;

namespace
{
constexpr int32_t kBlock = 256;
constexpr int32_t kProgramSize = 76;
constexpr int32_t kBankSize = 760;

std::vector<uint8_t> bytesAt(void* data, intptr_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

std::vector<uint8_t> chunk(LoadedPlugin& p, bool programOnly)
{
    void* data = nullptr;
    const intptr_t size = p.dispatch(op::getChunk, programOnly ? 1 : 0, 0, &data);
    return data ? bytesAt(data, size) : std::vector<uint8_t>{};
}

// A small deterministic generator, one per thread.
struct Draws
{
    uint32_t state;
    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

// Ten programs of different values that survive a trip through the store bit for bit (each
// program is switched to and away from once before the bank is taken).
std::vector<uint8_t> settledBank(LoadedPlugin& p)
{
    for (int32_t j = 0; j < 10; ++j)
    {
        p.dispatch(op::setProgram, 0, j);
        p.setParameter(0, 0.05f + 0.09f * static_cast<float>(j));
        p.setParameter(1, 0.93f - 0.1f * static_cast<float>(j));
        p.setParameter(2, static_cast<float>(j % 3) * 0.5f);
        std::string name = "Session " + std::to_string(j);
        p.dispatch(op::setProgramName, 0, 0, name.data());
    }
    for (int round = 0; round < 2; ++round)
        for (int32_t j = 0; j < 10; ++j)
            p.dispatch(op::setProgram, 0, j);
    return chunk(p, false);
}

// With the GUI thread saving and a worker switching programs while audio
// ran, 9 of 30 program values changed in 2 s without any setParameter, saved chunks held
// byte-swapped or foreign words, and torn values reached the audio (NaN, samples above 2).
// Nothing here sets a parameter, so every chunk saved must be the bank (or one of its
// programs) byte for byte, and the audio thread must only ever see the programs' values.
TEST(HostThreads, SavingSwitchingAndRestoringAtOnceKeepEveryProgramWhole)
{
    LoadedPlugin p;
    p.load();
    p.setBlockSize(kBlock);
    p.resume();
    const std::vector<uint8_t> bank = settledBank(p);
    ASSERT_EQ(bank.size(), static_cast<size_t>(kBankSize));
    for (int32_t j = 0; j < 10; ++j)
        p.dispatch(op::setProgram, 0, j);
    ASSERT_EQ(chunk(p, false), bank) << "the bank is settled before the threads start";

    std::vector<std::vector<uint8_t>> programs;
    const auto isAProgram = [&](const std::vector<uint8_t>& bytes)
    { return std::find(programs.begin(), programs.end(), bytes) != programs.end(); };
    std::array<std::set<float>, 3> legalValues;
    for (int32_t j = 0; j < 10; ++j)
    {
        programs.emplace_back(bank.begin() + j * kProgramSize,
                              bank.begin() + (j + 1) * kProgramSize);
        p.dispatch(op::setProgram, 0, j);
        for (int32_t i = 0; i < 3; ++i)
            legalValues[static_cast<size_t>(i)].insert(p.store->getValue(i));
    }

    std::atomic<bool> running{true};
    std::atomic<int> tornChunks{0}, tornPrograms{0}, foreignValues{0}, badSamples{0};
    std::atomic<int> refusedRestores{0}, wrongNames{0};
    std::atomic<int> saves{0}, switches{0}, blocks{0};

    std::thread audio(
        [&]
        {
            int64_t position = 0;
            while (running.load())
            {
                StereoBlock input = humSignal(kBlock, position);
                position += kBlock;
                const StereoBlock output = process(p, input);
                for (const auto& channel : output.samples)
                    for (float s : channel)
                        if (!std::isfinite(s) || std::fabs(s) > 1.0f)
                            badSamples.fetch_add(1);
                for (int32_t i = 0; i < 3; ++i)
                    if (!legalValues[static_cast<size_t>(i)].count(p.store->getValue(i)))
                        foreignValues.fetch_add(1);
                blocks.fetch_add(1);
            }
        });
    // The GUI thread saves the session and a preset, again and again.
    std::thread gui(
        [&]
        {
            while (running.load())
            {
                if (chunk(p, false) != bank)
                    tornChunks.fetch_add(1);
                if (!isAProgram(chunk(p, true)))
                    tornPrograms.fetch_add(1);
                saves.fetch_add(1);
            }
        });
    // The host's worker switches programs, restores the session, saves a preset of its own
    // and lists the program names.
    std::thread worker(
        [&]
        {
            Draws draws{7};
            while (running.load())
            {
                p.dispatch(op::setProgram, 0, static_cast<intptr_t>(draws.next() % 10));
                switch (draws.next() % 4)
                {
                case 0:
                {
                    std::vector<uint8_t> copy = bank;
                    if (p.dispatch(op::setChunk, 0, kBankSize, copy.data()) != 1)
                        refusedRestores.fetch_add(1);
                    break;
                }
                case 1:
                    if (!isAProgram(chunk(p, true)))
                        tornPrograms.fetch_add(1);
                    break;
                case 2:
                {
                    const int32_t j = static_cast<int32_t>(draws.next() % 10);
                    char name[64] = {};
                    p.dispatch(op::getProgramNameIndexed, j, 0, name);
                    if (std::string(name) != "Session " + std::to_string(j))
                        wrongNames.fetch_add(1);
                    break;
                }
                default:
                {
                    // A host renaming the current program to the name it already has.
                    const std::string name = p.text(op::getProgramName);
                    std::vector<char> copy(name.begin(), name.end());
                    copy.push_back('\0');
                    p.dispatch(op::setProgramName, 0, 0, copy.data());
                    break;
                }
                }
                switches.fetch_add(1);
            }
        });

    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500) ||
           saves.load() < 200 || switches.load() < 200 || blocks.load() < 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    running.store(false);
    audio.join();
    gui.join();
    worker.join();

    EXPECT_EQ(tornChunks.load(), 0) << "of " << saves.load() << " bank saves";
    EXPECT_EQ(tornPrograms.load(), 0) << "program saves that were none of the ten";
    EXPECT_EQ(foreignValues.load(), 0) << "of " << blocks.load() << " blocks saw a value no "
                                       << "program holds";
    EXPECT_EQ(badSamples.load(), 0);
    EXPECT_EQ(refusedRestores.load(), 0);
    EXPECT_EQ(wrongNames.load(), 0);
    EXPECT_EQ(chunk(p, false), bank) << "after " << switches.load() << " switches";
}

// The bytes getChunk hands out stay as they were while other threads go on: another
// thread's switches, restores and saves do not write into them.
TEST(HostThreads, AChunkHandedOutIsNotWrittenByOtherThreads)
{
    LoadedPlugin p;
    p.load();
    const std::vector<uint8_t> bank = settledBank(p);
    void* data = nullptr;
    ASSERT_EQ(p.dispatch(op::getChunk, 0, 0, &data), kBankSize);
    std::thread other(
        [&]
        {
            std::vector<uint8_t> changed = bank;
            changed[kProgramSize + 12] = 'X'; // program 1's name
            for (int k = 0; k < 50; ++k)
            {
                p.dispatch(op::setProgram, 0, k % 10);
                p.dispatch(op::setChunk, 0, kBankSize, changed.data());
                chunk(p, false);
                chunk(p, true);
            }
        });
    other.join();
    EXPECT_EQ(bytesAt(data, kBankSize), bank) << "the first thread's bank";
    EXPECT_EQ(chunk(p, false)[kProgramSize + 12], 'X') << "the other thread's restore took";
}

// A parameter automated while the algorithm was rebuilt could keep its
// change mark with the count of changes at 0; from then on every change of it was dropped
// (the host read 1.0 back while the hum cut stayed where it was). After every rebuild here,
// with the automating thread held, the next block delivers every change: no mark is left.
TEST(HostThreads, AutomationDuringRebuildsLosesNoChange)
{
    LoadedPlugin p;
    p.load();
    p.setBlockSize(kBlock);
    p.resume();
    std::atomic<int> phase{0}; // odd: automate; even: acknowledge and wait
    std::atomic<int> acknowledged{0};
    std::thread automation(
        [&]
        {
            Draws draws{99};
            for (;;)
            {
                const int k = phase.load();
                if (k < 0)
                    return;
                if (k & 1)
                    p.setParameter(static_cast<int32_t>(draws.next() % 3),
                                   static_cast<float>(draws.next() % 1000) / 999.0f);
                else
                {
                    // Idle between rounds without holding a core from the main thread.
                    acknowledged.store(k);
                    std::this_thread::yield();
                }
            }
        });
    StereoBlock silence(kBlock);
    int lost = 0;
    constexpr int kRounds = 20000;
    for (int k = 0; k < kRounds; ++k)
    {
        phase.store(2 * k + 1);
        // A rate change rebuilds the algorithm (and the resume that follows, if it must).
        p.setSampleRate(k % 2 ? 48000.0f : 44100.0f);
        p.resume();
        phase.store(2 * k + 2);
        while (acknowledged.load() != 2 * k + 2)
            std::this_thread::yield();
        process(p, silence);
        bool left = false;
        for (int32_t i = 0; i < 3; ++i)
            left = left || p.store->isChanged(i);
        if (left)
            ++lost;
    }
    phase.store(-1);
    automation.join();
    EXPECT_EQ(lost, 0) << "rounds of " << kRounds << " that left a change undelivered";

    // And a change made now reaches the algorithm.
    p.setParameter(0, 1.0f);
    process(p, silence);
    EXPECT_FALSE(p.store->isChanged(0));
}
} // namespace
