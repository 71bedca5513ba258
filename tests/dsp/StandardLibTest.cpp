/*
 * Checks three building blocks for sample handling: splitting a block into limited chunks,
 * allocating zeroed rows and a resizable element buffer. The splitter is observed through a
 * subclass that records each chunk it is handed, while the other two are called directly. Zero,
 * negative and out-of-range arguments are tested alongside ordinary ones.
 */
#include "dsp/standardLib/CBuffer.h"
#include "dsp/standardLib/CLimitSamples.h"
#include "dsp/standardLib/ZeroedSampleArray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Holds copies of the channel pointers, not of the samples, so comparing chunks compares
// addresses.
struct Chunk
{
    int32_t count;
    std::vector<float*> inputs;
    std::vector<float*> outputs;
};

class RecordingLimiter : public standardLib::CLimitSamples<float>
{
public:
    RecordingLimiter(int32_t inputs, int32_t limit, int32_t outputs)
        : CLimitSamples<float>(inputs, limit, outputs), inputs(inputs), outputs(outputs)
    {
    }

    void processChunk(float** in, float** out, int32_t count) override
    {
        chunks.push_back(
            {count, std::vector<float*>(in, in + inputs), std::vector<float*>(out, out + outputs)});
    }

    std::vector<Chunk> chunks;

private:
    // The pointer arrays carry no length, so the channel counts are kept here to know how many to
    // copy.
    int32_t inputs;
    int32_t outputs;
};

TEST(CLimitSamples, SplitsBlocksIntoChunksOfAtMostTheLimit)
{
    struct Case
    {
        int32_t limit;
        int32_t count;
        std::vector<int32_t> chunks;
    };
    // 150 samples at a limit of 64 give 64, 64 and the remaining 22. A count or limit of zero or
    // less gives no chunk at all.
    const Case cases[] = {{64, 150, {64, 64, 22}},
                          {64, 64, {64}},
                          {64, 1, {1}},
                          {64, 128, {64, 64}},
                          {64, 0, {}},
                          {64, -5, {}},
                          {0, 10, {}},
                          {-4, 10, {}}};
    float in0[200], in1[200], out0[200], out1[200], out2[200];
    float* in[2] = {in0, in1};
    float* out[3] = {out0, out1, out2};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.limit << " / " << c.count);
        RecordingLimiter limiter(2, c.limit, 3);
        limiter.process(in, out, c.count);
        // Must stop the test on a mismatch, since the loop below indexes the recorded chunks by
        // the expected count.
        ASSERT_EQ(limiter.chunks.size(), c.chunks.size());
        int32_t position = 0;
        for (size_t k = 0; k < c.chunks.size(); ++k)
        {
            const Chunk& chunk = limiter.chunks[k];
            EXPECT_EQ(chunk.count, c.chunks[k]);
            // Each chunk starts where the last one ended: the third chunk of the 150-sample case
            // begins at offset 128.
            EXPECT_EQ(chunk.inputs, (std::vector<float*>{in0 + position, in1 + position}));
            EXPECT_EQ(chunk.outputs,
                      (std::vector<float*>{out0 + position, out1 + position, out2 + position}));
            position += chunk.count;
        }
    }
}

TEST(ZeroedSampleArray, HoldsOnlyZerosEvenOnReusedMemory)
{
    // Leave dirty blocks of the same sizes behind so that the allocator is likely to reuse them.
    for (int i = 0; i < 4; ++i)
    {
        void* dirty = std::malloc(512 * sizeof(float));
        // Four 0x7f bytes form a huge non-zero float, so reused memory that was not cleared would
        // be noticed.
        std::memset(dirty, 0x7f, 512 * sizeof(float));
        std::free(dirty);
    }
    float** rows = standardLib::createZeroedSampleArray<float>(2, 512);
    ASSERT_NE(rows, nullptr);
    // Counting gives one failure message instead of up to 1024.
    int zeros = 0;
    for (int r = 0; r < 2; ++r)
    {
        for (int i = 0; i < 512; ++i)
        {
            zeros += rows[r][i] == 0.0f ? 1 : 0;
        }
    }
    EXPECT_EQ(zeros, 1024);
    standardLib::releaseSampleArray(rows, 2);

    EXPECT_EQ(standardLib::createZeroedSampleArray<float>(-1, 512), nullptr);
    EXPECT_EQ(standardLib::createZeroedSampleArray<float>(2, -1), nullptr);
}

TEST(CBuffer, HoldsNullFilledElementsAndAnswersQueriesWithinBounds)
{
    float sample = 0.0f;
    standardLib::CBuffer<float*> buffer(3);
    // Starts at a value no row count can have, so a query that wrote nothing would be caught.
    int32_t rows = -1;
    EXPECT_TRUE(buffer.getRowCount(&rows));
    EXPECT_EQ(rows, 3);
    float** element = nullptr;
    ASSERT_TRUE(buffer.getElement(2, &element));
    EXPECT_EQ(*element, nullptr);
    EXPECT_FALSE(buffer.getElement(3, &element));
    EXPECT_FALSE(buffer.getElement(-1, &element));

    buffer.fill(&sample);
    ASSERT_TRUE(buffer.getElement(0, &element));
    EXPECT_EQ(*element, &sample);

    // Growing must null the added elements, even though the earlier fill set the old ones to a
    // real pointer.
    buffer.resize(5);
    EXPECT_EQ(buffer.size(), 5);
    ASSERT_TRUE(buffer.getElement(4, &element));
    EXPECT_EQ(*element, nullptr);

    // A negative size is treated as zero rows, after which even index 0 is out of bounds.
    buffer.resize(-2);
    EXPECT_TRUE(buffer.getRowCount(&rows));
    EXPECT_EQ(rows, 0);
    EXPECT_FALSE(buffer.getElement(0, &element));
    // Filling an empty buffer must simply do nothing.
    buffer.fill(&sample);
}

} // namespace
