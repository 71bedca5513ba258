/*
 * Checks the parameter stores through their public calls: mapping between normalised and plain
 * values, change marks and their count, data blocks, descriptor installs, out-of-range indices and
 * the load depth. Each test builds its own store and installs descriptors before using them,
 * except where fresh slots or the load depth are the subject. An install leaves tracked parameters
 * marked, so tests that count later changes take or clear those marks first. The last two tests
 * run a second thread against the store and compare results only when that thread has acknowledged
 * an even phase.
 */
#include "params/APTarvelloOpcodes.h"
#include "tests/shell/productDescriptors.h"

#include <gtest/gtest.h>

#include <cmath>

#include <atomic>
#include <cstring>
#include <thread>

using testing_descriptors::makeDescriptor;

namespace
{
// Passes min a second time as the final argument, which is why a parameter of 0..20 reads 0 after
// an install that does not keep values.
ParameterDescriptor ranged(float min, float max, float step, int index = 0)
{
    return makeDescriptor(index, "p", "p", "", min, max, step, min);
}

// The cases below fill these members by position, so reordering them silently changes what each
// case means.
struct MappingCase
{
    float min, max, step, x, expected;
};

class Mapping : public testing::TestWithParam<MappingCase>
{
};

// The expected value is min + x * (max - min), rounded to the nearest step when the step is not 0.
// For 0..2 in steps of 1, 0.24 gives 0.48 and so 0, while 0.25 gives 0.5, and that half goes up to
// 1.
TEST_P(Mapping, DenormaliseQuantisesToSteps)
{
    const MappingCase c = GetParam();
    COpcodesBasis store(1);
    store.setDescriptor(ranged(c.min, c.max, c.step));
    EXPECT_FLOAT_EQ(store.denormalise(0, c.x), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, Mapping,
    testing::Values(MappingCase{0, 2, 1, 0.6f, 1}, MappingCase{0, 2, 1, 0.24f, 0},
                    MappingCase{0, 2, 1, 0.25f, 1}, MappingCase{0, 2, 1, 1.0f, 2},
                    MappingCase{40, 70, 0, 0.5f, 55}, MappingCase{-30, 0, 0.5f, 0.5f, -15},
                    MappingCase{0, 1, 0.1f, 0.04f, 0}, MappingCase{0, 1, 0.1f, 0.06f, 0.1f},
                    // No limit to the range: positions outside 0..1 give values outside.
                    MappingCase{40, 70, 0, 1.5f, 85}, MappingCase{0, 2, 1, -1.0f, -2},
                    MappingCase{0, 74, 0.1f, 0.5f, 37}));

TEST(ParameterStore, NormaliseIsTheInverseAndDerivedFieldsAreComputedOnInstall)
{
    COpcodesBasis store(2);
    ParameterDescriptor selector = ranged(0, 2, 1);
    // Deliberately wrong derived fields: the install must replace them. The step count becomes (2
    // - 0) / 1 = 2, and a step of 0 gives a count of 0 rather than a division by zero.
    selector.inverseRange = 99;
    selector.stepCount = 99;
    store.setDescriptor(selector);
    store.setDescriptor(ranged(40, 70, 0, 1));
    EXPECT_FLOAT_EQ(store.normalise(0, 1), 0.5f);
    EXPECT_FLOAT_EQ(store.stepCountOf(0), 2);
    // (55 - 40) / 30 = 0.5, using the inverse range of 1/30 checked below.
    EXPECT_FLOAT_EQ(store.normalise(1, 55), 0.5f);
    EXPECT_FLOAT_EQ(store.stepCountOf(1), 0);
    EXPECT_FLOAT_EQ(store.descriptorAt(1)->inverseRange, 1.0f / 30.0f);
}

TEST(ParameterStore, ZeroSnapOnlyForRangesStartingAtZero)
{
    COpcodesBasis store(2);
    store.setDescriptor(ranged(0, 1, 0.1f));
    store.setDescriptor(ranged(-1, 1, 0.5f, 1));
    // Negative zero compares equal to zero, so only the sign bit can show that it was turned into
    // a positive one.
    EXPECT_EQ(std::signbit(store.denormalise(0, -0.0f)), false);
    EXPECT_EQ(store.denormalise(0, 0.01f), 0.0f);
    // With a minimum of -1 the steps are counted from that minimum: 0.75 lies 1.5 above it, three
    // steps of 0.5, which gives 0.5.
    EXPECT_FLOAT_EQ(store.denormalise(1, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(store.denormalise(1, 0.75f), 0.5f);
}

TEST(ParameterStore, ChangeMarksAreCountedOncePerParameter)
{
    COpcodesBasis store(2);
    store.setDescriptor(ranged(0, 10, 0));
    ParameterDescriptor untracked = ranged(0, 10, 0, 1);
    untracked.tracksChanges = 0;
    untracked.changed = 0;
    store.setDescriptor(untracked);
    // Removes the mark left by the install, so that the count starts from 0.
    store.takeValue(0);
    ASSERT_EQ(store.changedParameters(), 0);

    // The second set finds the mark already there and must not count again; otherwise the single
    // take below would leave the count at 1. The take returns the latest value, 6.
    store.setValue(0, 5);
    store.setValue(0, 6);
    EXPECT_EQ(store.changedParameters(), 1);
    EXPECT_TRUE(store.isChanged(0));
    EXPECT_EQ(store.takeValue(0), 6);
    EXPECT_EQ(store.changedParameters(), 0);
    EXPECT_FALSE(store.isChanged(0));
    // Taking an unmarked parameter still returns its value, but must not lower the count a second
    // time.
    EXPECT_EQ(store.takeValue(0), 6);
    EXPECT_EQ(store.changedParameters(), 0);

    store.setValue(1, 7);
    EXPECT_EQ(store.getValue(1), 7);
    EXPECT_FALSE(store.isChanged(1));
    EXPECT_EQ(store.changedParameters(), 0);

    store.clearChanged(0);
    EXPECT_EQ(store.changedParameters(), 0) << "the count never goes below zero";
}

TEST(ParameterStore, InstalledDescriptorsStartMarkedAndResetRemarksTrackedOnes)
{
    APTarvelloOpcodes store;
    const auto product = testing_descriptors::productDescriptors();
    ParameterDescriptor copy[3] = {product[0], product[1], product[2]};
    // An untracked parameter is neither counted at install nor marked again by a reset, hence 2
    // marks from 3 descriptors both times.
    copy[2].tracksChanges = 0;
    store.setDescriptors(copy, 3, false);
    EXPECT_EQ(store.changedParameters(), 2);
    EXPECT_FLOAT_EQ(store.getValue(1), 50);
    EXPECT_FLOAT_EQ(store.normalisedDefault(0), 0.5f);
    store.takeValue(0);
    store.takeValue(1);
    EXPECT_EQ(store.changedParameters(), 0);
    store.resetChangeMarks();
    EXPECT_EQ(store.changedParameters(), 2);
    EXPECT_TRUE(store.isChanged(0));
    EXPECT_TRUE(store.isChanged(1));
}

TEST(ParameterStore, IndicesOutsideTheSlotsAreIgnored)
{
    APTarvelloOpcodes store;
    // This store has three slots, 0 to 2, so 3 is the first index past the end. Setters do
    // nothing, value and size reads give 0, style and track count give -1, and the descriptor
    // pointer is null.
    for (int bad : {-1, 3, 1000})
    {
        store.setValue(bad, 5);
        store.setNormalised(bad, 0.5f);
        store.markChanged(bad);
        EXPECT_EQ(store.getValue(bad), 0);
        EXPECT_EQ(store.takeNormalised(bad), 0);
        EXPECT_FALSE(store.isChanged(bad));
        EXPECT_FALSE(store.hasData(bad));
        EXPECT_EQ(store.dataSize(bad), 0);
        EXPECT_EQ(store.styleOf(bad), -1);
        EXPECT_EQ(store.trackCountOf(bad), -1);
        EXPECT_EQ(store.descriptorAt(bad), nullptr);
    }
    ParameterDescriptor outside = ranged(0, 1, 0);
    outside.index = 3;
    store.setDescriptor(outside);
    EXPECT_EQ(store.changedParameters(), 0);
    // A fresh slot holds the default descriptor.
    EXPECT_EQ(std::memcmp(store.descriptorAt(0), &defaultDescriptor, sizeof defaultDescriptor), 0);
}

TEST(ParameterStore, UnterminatedTextsAreCutTo63Bytes)
{
    COpcodesBasis store(1);
    ParameterDescriptor d = ranged(0, 1, 0);
    // Fills the whole array and leaves no terminator. The store has to end its own copy, or
    // building the strings below would read past the field.
    std::memset(d.name, 'n', sizeof d.name);
    std::memset(d.friendlyName, 'f', sizeof d.friendlyName);
    std::memset(d.label, 'l', sizeof d.label);
    store.setDescriptor(d);
    EXPECT_EQ(std::string(store.descriptorAt(0)->name), std::string(63, 'n'));
    EXPECT_EQ(std::string(store.descriptorAt(0)->friendlyName), std::string(63, 'f'));
    EXPECT_EQ(std::string(store.descriptorAt(0)->label), std::string(63, 'l'));
}

TEST(ParameterStore, DataBlocksCopyWithinTheirSizeOnly)
{
    COpcodesBasis store(1);
    ParameterDescriptor d = ranged(0, 1, 0);
    d.size = 8;
    store.setDescriptor(d);
    ASSERT_TRUE(store.hasData(0));
    store.clearChanged(0);

    uint8_t whole[8];
    // A non-zero fill, so that the zeros checked next must have come from the block.
    std::memset(whole, 0xAA, sizeof whole);
    // A size of 0 asks for the whole block, here all 8 bytes; the last argument is the offset.
    store.getData(0, whole, 0, 0);
    EXPECT_EQ(whole[0], 0);
    EXPECT_EQ(whole[7], 0) << "blocks start zero-filled";

    const uint8_t part[3] = {1, 2, 3};
    // Bytes 5, 6 and 7 are written, ending exactly at the block's size of 8. From offset 6 the end
    // would be 9, and that call is dropped whole instead of being shortened.
    store.setData(0, part, 3, 5);
    EXPECT_TRUE(store.isChanged(0));
    store.setData(0, part, 3, 6); // would run past the block
    store.setData(0, part, -1, 0);
    store.takeData(0, whole, 0, 0);
    EXPECT_FALSE(store.isChanged(0));
    const uint8_t expected[8] = {0, 0, 0, 0, 0, 1, 2, 3};
    EXPECT_EQ(std::memcmp(whole, expected, 8), 0);

    uint8_t tail[4] = {9, 9, 9, 9};
    store.getData(0, tail, 4, 6); // past the end: nothing copied
    EXPECT_EQ(tail[0], 9);
}

TEST(ParameterStore, KeepValuesCarriesValueAndBlockIntoTheNewDescriptor)
{
    COpcodesBasis store(2);
    ParameterDescriptor a = ranged(0, 10, 0);
    ParameterDescriptor b = ranged(0, 1, 0, 1);
    b.size = 8;
    store.setDescriptor(a);
    store.setDescriptor(b);
    store.setValue(0, 7);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    store.setData(1, bytes, 0, 0);

    ParameterDescriptor replacement[2] = {ranged(0, 20, 0), ranged(0, 1, 0, 1)};
    // The block grows from 8 to 12 bytes: the old 8 are carried over and the byte after them reads
    // 0.
    replacement[1].size = 12;
    store.setDescriptors(replacement, 2, true);
    EXPECT_EQ(store.getValue(0), 7);
    // The value 7 was kept, yet 10 now maps to 0.5 rather than 1, so the new range of 0..20 is in
    // force.
    EXPECT_FLOAT_EQ(store.normalise(0, 10), 0.5f);
    uint8_t out[12];
    store.getData(1, out, 0, 0);
    EXPECT_EQ(std::memcmp(out, bytes, 8), 0);
    EXPECT_EQ(out[8], 0);

    store.setDescriptors(replacement, 2, false);
    EXPECT_EQ(store.getValue(0), 0);
}

TEST(ParameterStore, LoadDepthNeverGoesBelowZero)
{
    APTarvelloOpcodes store;
    store.lowerLoadDepth();
    EXPECT_EQ(store.currentLoadDepth(), 0);
    store.raiseLoadDepth();
    store.raiseLoadDepth();
    store.lowerLoadDepth();
    EXPECT_EQ(store.currentLoadDepth(), 1);
}

// One thread takes whatever is marked while the other sets two values back to back. When a
// round ends, the second value has been taken or is still marked: no change falls between a
// take's read of the value and its clearing of the mark.
TEST(ParameterStore, ConcurrentSetAndTakeLoseNoChange)
{
    COpcodesBasis store(1);
    store.setDescriptor(ranged(0, 1e7f, 0));
    store.takeValue(0);
    std::atomic<int> phase{0}; // odd: the taker takes; even: it acknowledges and idles
    std::atomic<int> acknowledged{0};
    std::atomic<float> lastTaken{0};
    std::thread taker(
        [&]
        {
            for (;;)
            {
                const int p = phase.load();
                // This test has to come before the odd one, because -1 also has its lowest bit set
                // and would be treated as a taking round.
                if (p < 0)
                    return;
                if (p & 1)
                {
                    if (store.isChanged(0))
                        lastTaken.store(store.takeValue(0));
                }
                else
                {
                    // Idle between rounds without holding a core from the main thread.
                    acknowledged.store(p);
                    std::this_thread::yield();
                }
            }
        });
    int lost = 0;
    constexpr int kRounds = 50000;
    for (int k = 0; k < kRounds; ++k)
    {
        // Round k sets 2k + 1 and then 2k + 2, so no value repeats between rounds and an old take
        // cannot pass for a new one. The largest, 100000, is still exact in a float.
        const float second = static_cast<float>(2 * k + 2);
        phase.store(2 * k + 1);
        store.setValue(0, second - 1);
        store.setValue(0, second);
        phase.store(2 * k + 2);
        // Waits for this round's own number, since an earlier acknowledgement may still be stored.
        // Once it arrives the taker has finished any take and stored its result, so lastTaken can
        // be read and written here.
        while (acknowledged.load() != 2 * k + 2)
            std::this_thread::yield();
        // The taker may have missed the odd phase or stopped before the second set. A change still
        // marked is not lost, so it is taken here before comparing.
        if (store.isChanged(0))
            lastTaken.store(store.takeValue(0));
        if (lastTaken.load() != second)
            ++lost;
    }
    phase.store(-1);
    taker.join();
    EXPECT_EQ(lost, 0) << "changes lost in " << kRounds << " rounds";
}

// resetChangeMarks cleared every mark, stored 0 into the count and marked
// again. A setter that marked in between was counted and then wiped from the count, while
// its mark stayed set: every later change of the parameter found the mark set, was not
// counted, and the shell (which looks at the count first) never delivered it. Here a setter
// runs against resets; after each round, with both quiet, the count shows every mark.
TEST(ParameterStore, ResetAgainstASetterLeavesNoMarkUncounted)
{
    APTarvelloOpcodes store;
    const auto product = testing_descriptors::productDescriptors();
    store.setDescriptors(product.data(), 3, false);
    std::atomic<int> phase{0}; // odd: the setter sets; even: it acknowledges and waits
    std::atomic<int> acknowledged{0};
    std::thread setter(
        [&]
        {
            float value = 0.0f;
            for (;;)
            {
                const int p = phase.load();
                if (p < 0)
                    return;
                if (p & 1)
                {
                    // Climbs in halves to 70 and then restarts at 0, so each set differs from the
                    // one before.
                    value = value < 70.0f ? value + 0.5f : 0.0f;
                    store.setValue(0, value);
                    // Clears marks while the other thread's resets set them, so resets race
                    // against a take of parameter 1 as well as a set of parameter 0.
                    store.takeValue(1);
                }
                else
                {
                    // Idle between rounds without holding a core from the main thread.
                    acknowledged.store(p);
                    std::this_thread::yield();
                }
            }
        });
    int uncounted = 0;
    constexpr int kRounds = 20000;
    for (int k = 0; k < kRounds; ++k)
    {
        phase.store(2 * k + 1);
        for (int r = 0; r < 4; ++r)
        {
            store.resetChangeMarks();
            // Clears the mark of parameter 0 between resets, giving the setter further chances to
            // place a new mark while a reset is running.
            store.takeValue(0);
        }
        store.resetChangeMarks();
        phase.store(2 * k + 2);
        while (acknowledged.load() != 2 * k + 2)
            std::this_thread::yield();
        int marks = 0;
        for (int32_t i = 0; i < 3; ++i)
            marks += store.isChanged(i) ? 1 : 0;
        // Only a count below the marks fails: with two marks set, a count of 1 is recorded as
        // uncounted. Reading marks and count separately is valid because the setter is idle by
        // now.
        if (store.changedParameters() < marks)
            ++uncounted;
        // Deliver everything, as the shell does, so that the next round starts clean.
        for (int32_t i = 0; i < 3; ++i)
            store.takeValue(i);
    }
    phase.store(-1);
    setter.join();
    EXPECT_EQ(uncounted, 0) << "rounds of " << kRounds << " that left a mark uncounted";
}

} // namespace
