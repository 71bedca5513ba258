// What the bundle claims with lv2:hardRTCapable: run allocates nothing and takes no lock,
// whatever the run length against the host's block length and whatever control changes come
// between runs. And what an instance allocates stays bounded whatever block length the host
// announces. Counted with every allocation and lock function of the process replaced.

#include "Lv2Host.h"
#include "tests/shell/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

TEST(Lv2RealTime, RunAllocatesNothingAndTakesNoLock)
{
    Lv2Library library(TARVELLO_LV2_BINARY);
    const LV2_Descriptor* descriptor = library.find("urn:norvane:tarvello");
    ASSERT_NE(descriptor, nullptr) << library.error();
    UridMap map;
    const uint32_t hostBlock = 512;
    Lv2Instance instance(descriptor, map, 44100.0, hostBlock, 2);
    ASSERT_TRUE(instance.valid());

    const uint32_t longest = 5 * hostBlock + 17;
    std::vector<float> audio[4];
    for (auto& channel : audio)
        channel.assign(longest, 0.0f);
    for (uint32_t f = 0; f < longest; ++f)
        audio[0][f] = audio[1][f] = 0.001f * std::sin(0.007f * static_cast<float>(f));
    float controls[3] = {37.0f, 50.0f, 4.0f};
    for (uint32_t p = 0; p < 4; ++p)
        descriptor->connect_port(instance.handle(), p, audio[p].data());
    for (uint32_t p = 0; p < 3; ++p)
        descriptor->connect_port(instance.handle(), 4 + p, &controls[p]);
    descriptor->run(instance.handle(), hostBlock); // the first run takes the port values

    const float gains[] = {0.0f, 74.0f, 12.3f};
    const float frequencies[] = {40.0f, 59.91f, 70.0f};
    const float harmonics[] = {16.0f, 8.0f, 4.0f};
    const uint32_t lengths[] = {1, hostBlock - 1, hostBlock, hostBlock + 1, longest};
    allocation_counter::reset();
    for (int round = 0; round < 3; ++round)
        for (const uint32_t frames : lengths)
        {
            controls[0] = gains[round];
            controls[1] = frequencies[(round + frames) % 3];
            controls[2] = harmonics[(round + frames / 2) % 3];
            allocation_counter::countThisThread(true);
            descriptor->run(instance.handle(), frames);
            allocation_counter::countThisThread(false);
        }
    const auto counts = allocation_counter::counted();
    EXPECT_EQ(counts.allocations, 0u) << "largest request: " << counts.largestRequest;
    EXPECT_EQ(counts.locks, 0u);
}

TEST(Lv2RealTime, AnnouncedBlockLengthsDoNotSizeTheInstance)
{
    Lv2Library library(TARVELLO_LV2_BINARY);
    UridMap map;
    // The mono variant keeps a spare output for the effect's second channel.
    for (const char* uri : {"urn:norvane:tarvello", "urn:norvane:tarvello#mono"})
    {
        const LV2_Descriptor* descriptor = library.find(uri);
        ASSERT_NE(descriptor, nullptr) << library.error();
        const uint32_t channels = std::string(uri).ends_with("#mono") ? 1 : 2;
        // 8192 frames is the longest block the binding hands the effect at once; what a host
        // announces beyond that must cost nothing more.
        size_t largest[2] = {};
        for (const uint32_t announced : {8192u, static_cast<uint32_t>(INT32_MAX)})
        {
            allocation_counter::reset();
            allocation_counter::countThisThread(true);
            Lv2Instance instance(descriptor, map, 44100.0, announced, channels);
            allocation_counter::countThisThread(false);
            ASSERT_TRUE(instance.valid()) << uri;
            largest[announced == 8192u ? 0 : 1] = allocation_counter::counted().largestRequest;

            const uint32_t frames = 20000;
            std::vector<float> input(frames * channels);
            for (uint32_t f = 0; f < input.size(); ++f)
                input[f] = 0.3f * std::sin(0.01f * static_cast<float>(f));
            for (float sample : instance.run(input, frames))
                ASSERT_TRUE(std::isfinite(sample)) << uri;
        }
        EXPECT_LE(largest[1], largest[0]) << uri
                                          << ": its largest allocation, announced "
                                             "2^31 - 1 frames against 8192";
    }
}

} // namespace
