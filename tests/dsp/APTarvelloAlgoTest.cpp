/*
 * Drives the whole algorithm object with synthetic stereo tones, cut into blocks, and checks
 * levels, parameter entries, block handling and destruction. Most checks compare two objects with
 * the same construction and the same history, where one takes the route under test and the other a
 * plain one; equal arithmetic then allows exact comparison of floats. Filter state carries over
 * from one process call to the next, so a fresh object is built wherever an earlier signal would
 * disturb the result. Level checks wait for the notches to settle and measure the end of a long
 * tone.
 */
#include "dsp/APTarvelloAlgo.h"
#include "dsp/AdaptiveNotch.h"
#include "dsp/HarmonicNotchBank.h"

#include "tests/dsp/SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using dsptest::rms;
using dsptest::sine;

constexpr int32_t rate = 48000;
constexpr int32_t blockSize = 512;

// Stereo buffers, processed block by block as a host does.
struct Stereo
{
    std::vector<float> left, right;

    Stereo(std::vector<float> l, std::vector<float> r) : left(std::move(l)), right(std::move(r)) {}
    explicit Stereo(size_t length) : left(length), right(length) {}

    float* channel(int c, size_t offset) { return (c == 0 ? left.data() : right.data()) + offset; }
};

// The length comes from the left input channel, so the other three buffers must be at least as
// long, and block must be positive or the loop would not advance. The last block is cut to what
// remains: 1000 samples in blocks of 256 give 256, 256, 256 and 232.
void runBlocks(APTarvelloAlgo& algo, Stereo& input, Stereo& output, int32_t block,
               int32_t accumulate = 0)
{
    for (size_t position = 0; position < input.left.size(); position += block)
    {
        const int32_t count =
            static_cast<int32_t>(std::min<size_t>(block, input.left.size() - position));
        float* in[2] = {input.channel(0, position), input.channel(1, position)};
        float* out[2] = {output.channel(0, position), output.channel(1, position)};
        EXPECT_EQ(algo.process(in, out, count, accumulate), 0);
    }
}

// Returns output level over input level for a steady tone. It plays two seconds and measures the
// last quarter, which also lets an object used before forget its earlier signal. The amplitude of
// 0.001 is low enough for the notches to stay closed; a loud hum would open them and pass
// unchanged.
double passedRatio(APTarvelloAlgo& algo, double frequency)
{
    const std::vector<float> hum = sine(frequency, rate, 0.001f, 96000);
    Stereo input(hum, hum);
    Stereo output(hum.size());
    runBlocks(algo, input, output, blockSize);
    const double left = rms(output.left, 72000) / rms(hum, 72000);
    // Both channels got the same tone, so their separate filters must agree to the bit.
    EXPECT_EQ(output.left, output.right);
    return left;
}

TEST(APTarvelloAlgo, NewObjectCutsFourHarmonicsOf50HzToHalf)
{
    struct Case
    {
        double frequency;
        double ratio;
    };
    // The tolerance is relative: 0.475 to 0.525 for a harmonic that is cut. 250 and 800 Hz are the
    // 5th and 16th harmonics, beyond the four active ones, so they pass.
    for (const Case& c : {Case{50.0, 0.5}, Case{100.0, 0.5}, Case{150.0, 0.5}, Case{200.0, 0.5},
                          Case{250.0, 1.0}, Case{800.0, 1.0}})
    {
        APTarvelloAlgo algo(2, rate, 2, blockSize);
        EXPECT_NEAR(passedRatio(algo, c.frequency), c.ratio, 0.05 * c.ratio) << c.frequency;
    }
    APTarvelloAlgo algo(2, rate, 2, blockSize);
    EXPECT_EQ(algo.latency(), 0);
    EXPECT_EQ(algo.getBank().getActiveHarmonics(), 4);
    // A closed notch passes twice its depth at its centre, so 0.25 here is the ratio of 0.5
    // measured above.
    EXPECT_EQ(algo.getBank().getNotch(1, 3).depth, 0.25f);
    EXPECT_EQ(algo.getOutputCount(), 2);
    EXPECT_EQ(algo.getSampleRate(), 48000.0f);
    EXPECT_EQ(algo.resume(), 0);
    EXPECT_EQ(algo.setBypass(true), 0);
    EXPECT_EQ(algo.suspend(), 0);
}

TEST(APTarvelloAlgo, ParameterEntriesReachTheBank)
{
    APTarvelloAlgo algo(2, rate, 0, blockSize);
    // The object reports two outputs although the third constructor argument was 0.
    EXPECT_EQ(algo.getOutputCount(), 2);

    // Selector 2 activates sixteen harmonics, and 16 * 50 Hz is 800 Hz; selector 0 returns to four
    // and lets that tone through again.
    algo.setHarmonics(2.0f);
    EXPECT_NEAR(passedRatio(algo, 800.0), 0.5, 0.025);
    algo.setHarmonics(0.0f);
    EXPECT_NEAR(passedRatio(algo, 800.0), 1.0, 0.05);

    algo.setFrequency(60.0f);
    algo.setGain(1.0f);
    // Notch 3 is the fourth harmonic: 4 * 60 Hz. Full gain puts the depth on its floor of 0.0001,
    // so the 60 Hz tone drops to about 0.0002, well under the limit tested.
    EXPECT_EQ(algo.getBank().getNotch(0, 3).getFrequency(), 240.0f);
    EXPECT_EQ(algo.getBank().getNotch(1, 0).depth, 0.0001f);
    EXPECT_LT(passedRatio(algo, 60.0), 0.01);
}

TEST(APTarvelloAlgo, AccumulateAddsTheFilteredSignalToTheOutputs)
{
    const std::vector<float> hum = sine(50.0, rate, 0.01f, 4096);
    Stereo input(hum, sine(120.0, rate, 0.3f, 4096));
    APTarvelloAlgo copying(2, rate, 2, blockSize);
    Stereo filtered(hum.size());
    runBlocks(copying, input, filtered, blockSize);

    APTarvelloAlgo adding(2, rate, 2, blockSize);
    Stereo previous(sine(1000.0, rate, 0.5f, 4096), std::vector<float>(4096, 0.25f));
    // A copy, because the run adds into its output buffers and the old contents are needed for the
    // comparison.
    Stereo output = previous;
    runBlocks(adding, input, output, blockSize, 1);
    for (size_t i = 0; i < hum.size(); ++i)
    {
        // Exact equality is fair: both objects filter the same input in the same blocks, and
        // accumulation adds one float sum per sample.
        ASSERT_EQ(output.left[i], previous.left[i] + filtered.left[i]) << i;
        ASSERT_EQ(output.right[i], previous.right[i] + filtered.right[i]) << i;
    }
}

TEST(APTarvelloAlgo, EmptyAndNegativeBlocksTouchNothing)
{
    APTarvelloAlgo algo(2, rate, 2, blockSize);
    // The twin gets the same signal without the empty blocks, which exposes a change of hidden
    // state that the sentinels cannot show.
    APTarvelloAlgo twin(2, rate, 2, blockSize);
    const std::vector<float> hum = sine(50.0, rate, 0.01f, 1024);
    Stereo input(hum, hum), output(hum.size()), twinOutput(hum.size());
    runBlocks(algo, input, output, blockSize);
    runBlocks(twin, input, twinOutput, blockSize);

    float sentinel[2][4] = {{9.0f, 9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f, 9.0f}};
    float* out[2] = {sentinel[0], sentinel[1]};
    float* in[2] = {input.left.data(), input.right.data()};
    for (int32_t count : {0, -5})
    {
        for (int32_t accumulate : {0, 1})
        {
            algo.process(in, out, count, accumulate);
        }
    }
    EXPECT_EQ(sentinel[0][0], 9.0f);
    EXPECT_EQ(sentinel[1][3], 9.0f);

    // No notch ran: the next block continues exactly as in an object that saw no empty block.
    runBlocks(algo, input, output, blockSize);
    runBlocks(twin, input, twinOutput, blockSize);
    EXPECT_EQ(output.left, twinOutput.left);
    EXPECT_EQ(output.right, twinOutput.right);
}

TEST(APTarvelloAlgo, HostInPlaceBuffersGiveTheSameResult)
{
    Stereo input(sine(50.0, rate, 0.002f, 4096), sine(100.0, rate, 0.2f, 4096));
    APTarvelloAlgo separate(2, rate, 2, blockSize);
    APTarvelloAlgo inPlace(2, rate, 2, blockSize);
    Stereo output(4096);
    runBlocks(separate, input, output, blockSize);
    Stereo buffer = input;
    // Input and output are the same object, so the in and out pointers of a channel are equal.
    runBlocks(inPlace, buffer, buffer, blockSize);
    EXPECT_EQ(buffer.left, output.left);
    EXPECT_EQ(buffer.right, output.right);
}

TEST(APTarvelloAlgo, BlockLongerThanPromisedIsProcessedInParts)
{
    Stereo input(sine(50.0, rate, 0.002f, 1000), sine(150.0, rate, 0.1f, 1000));
    APTarvelloAlgo tooLong(2, rate, 2, 256);
    APTarvelloAlgo fitting(2, rate, 2, 256);
    Stereo output(1000), expected(1000);
    // One call with 1000 samples against a promised 256. The object has to carry its state across
    // the parts so that the result equals a host's own split.
    runBlocks(tooLong, input, output, 1000);
    runBlocks(fitting, input, expected, 256);
    EXPECT_EQ(output.left, expected.left);
    EXPECT_EQ(output.right, expected.right);
}

TEST(APTarvelloAlgo, NonFiniteInputDoesNotSilenceTheOutputForEver)
{
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()})
    {
        // The twin sees the same first block without the bad sample.
        APTarvelloAlgo poisoned(2, rate, 2, blockSize);
        APTarvelloAlgo twin(2, rate, 2, blockSize);
        poisoned.setHarmonics(2.0f);
        twin.setHarmonics(2.0f);
        Stereo first(sine(50.0, rate, 0.01f, blockSize), sine(50.0, rate, 0.01f, blockSize));
        Stereo ignored(blockSize);
        // The twin must run before the next line spoils the shared buffer.
        runBlocks(twin, first, ignored, blockSize);
        first.right[200] = bad;
        runBlocks(poisoned, first, ignored, blockSize);

        const std::vector<float> hum = sine(50.0, rate, 0.002f, 96000);
        Stereo clean(hum, hum), recovered(hum.size()), expected(hum.size());
        runBlocks(poisoned, clean, recovered, blockSize);
        runBlocks(twin, clean, expected, blockSize);
        EXPECT_TRUE(dsptest::allFinite(recovered.right));
        // Only the right channel got the bad sample, so the left must match to the bit; a NaN
        // would also fail here, since it equals nothing.
        EXPECT_EQ(recovered.left, expected.left) << "the clean channel was disturbed";
        // The recurrences' rounding noise keeps a trace of any past difference, far below the
        // signal: compare the settled halves as levels.
        std::vector<float> difference(hum.size());
        for (size_t i = 0; i < hum.size(); ++i)
        {
            difference[i] = recovered.right[i] - expected.right[i];
        }
        EXPECT_LT(rms(difference, 48000), 1e-3 * rms(expected.right, 48000)) << bad;
    }
}

// Every notch's allpass section is stable while its bandwidth coefficient stays inside ±1.
bool everyNotchStable(int32_t rateHz)
{
    APTarvelloAlgo algo(2, rateHz, 2, 64);
    const HarmonicNotchBank& bank = algo.getBank();
    // The test is negated so that a NaN coefficient counts as unstable too.
    for (int32_t c = 0; c < bank.getChannelCount(); ++c)
        for (int32_t j = 0; j < bank.getHarmonicCapacity(); ++j)
            if (!(std::fabs(bank.getNotch(c, j).getBandwidthCoefficient()) < 1.0f))
                return false;
    return true;
}

TEST(APTarvelloAlgo, LowestSampleRateIsTheLowestWithEveryNotchStable)
{
    const int32_t lowest = APTarvelloAlgo::lowestSampleRate();
    // 7 * 1.1^15 is about 29.24, doubled 58.48, so 59 is the first whole rate above it. At 58 Hz
    // the widest band exceeds half the rate.
    EXPECT_EQ(lowest, 59) << "twice the 16th harmonic's bandwidth of 7 * 1.1^15 Hz, and one";
    EXPECT_TRUE(everyNotchStable(lowest));
    EXPECT_FALSE(everyNotchStable(lowest - 1));
}

// Records its own destruction, to check deletion through each base.
class ProbeAlgo : public APTarvelloAlgo
{
public:
    explicit ProbeAlgo(bool& destroyedFlag)
        : APTarvelloAlgo(2, rate, 2, 64), destroyed(destroyedFlag)
    {
    }
    ~ProbeAlgo() override { destroyed = true; }

private:
    // Refers to the test's local flag, which must outlive the object because the destructor writes
    // to it.
    bool& destroyed;
};

// Deleting through a base pointer is defined only if that base has a virtual destructor, so both
// bases are tried. The flag is set by the most derived destructor and shows that deletion started
// there.
TEST(APTarvelloAlgo, DeletingThroughEitherBaseDestroysTheWholeObject)
{
    bool destroyed = false;
    CAlgoBasis* asAlgo = new ProbeAlgo(destroyed);
    delete asAlgo;
    EXPECT_TRUE(destroyed);

    destroyed = false;
    standardLib::CLimitSamples<float>* asChunker = new ProbeAlgo(destroyed);
    delete asChunker;
    EXPECT_TRUE(destroyed);
}

} // namespace
