/*
 * Runs a derived class's algorithm into work buffers and then copies or adds the result to the
 * caller's outputs. A block that fits goes straight to processSegment; a longer one is cut into
 * parts, each reached through pointer arrays shifted to its start. The work buffers are created in
 * the constructor and kept until the destructor, so processing uses storage that already exists.
 */
#include "dsp/CAlgoBasis.h"

#include "dsp/standardLib/ZeroedSampleArray.h"

#include <cstring>

// The counts are declared before the segment arrays in the class, so they are already set when
// those arrays take their lengths from them.
CAlgoBasis::CAlgoBasis(int32_t inputs, int32_t rateHz, int32_t outputs, int32_t blockSize)
    : workBuffers(nullptr), sampleRate(static_cast<float>(rateHz)), inputCount(inputs),
      outputCount(outputs == 0 ? inputs : outputs), maxBlockSize(blockSize),
      segmentInputs(inputCount), segmentOutputs(outputCount)
{
    workBuffers = standardLib::createZeroedSampleArray<float>(outputCount, maxBlockSize);
}

CAlgoBasis::~CAlgoBasis()
{
    // Needs the same row count the buffers were created with, so derived classes must leave
    // outputCount alone.
    standardLib::releaseSampleArray(workBuffers, outputCount);
}

int32_t CAlgoBasis::latency()
{
    return 0;
}

int32_t CAlgoBasis::resume()
{
    return 0;
}

int32_t CAlgoBasis::suspend()
{
    return 0;
}

int32_t CAlgoBasis::setBypass(bool /*bypass*/)
{
    return 0;
}

int32_t CAlgoBasis::process(float** input, float** output, int32_t count, int32_t accumulate)
{
    // With a maxBlockSize of 0 the loop over parts below would never advance.
    if (count <= 0 || maxBlockSize <= 0)
    {
        return 0;
    }
    if (count <= maxBlockSize)
    {
        processSegment(input, output, count, accumulate);
        return 0;
    }
    // A host that breaks its block-size promise gets its block in parts that fit the work
    // buffers rather than writes past their end.
    if (segmentInputs.size() != inputCount || segmentOutputs.size() != outputCount)
    {
        return 0;
    }
    // With count 1000 and maxBlockSize 512, the parts start at 0 and 512 and hold 512 and 488
    // samples.
    for (int32_t position = 0; position < count; position += maxBlockSize)
    {
        for (int32_t i = 0; i < inputCount; ++i)
        {
            segmentInputs[i] = input[i] + position;
        }
        for (int32_t c = 0; c < outputCount; ++c)
        {
            segmentOutputs[c] = output[c] + position;
        }
        const int32_t remaining = count - position;
        processSegment(segmentInputs.elements(), segmentOutputs.elements(),
                       remaining < maxBlockSize ? remaining : maxBlockSize, accumulate);
    }
    return 0;
}

void CAlgoBasis::processSegment(float** input, float** output, int32_t count, int32_t accumulate)
{
    const size_t bytes = static_cast<size_t>(count) * sizeof(float);
    if (workBuffers == nullptr)
    {
        // Without storage there is nothing to deliver: silence rather than stale data.
        if (accumulate == 0)
        {
            for (int32_t c = 0; c < outputCount; ++c)
            {
                std::memset(output[c], 0, bytes);
            }
        }
        return;
    }

    // The algorithm finishes reading the segment before its output is written, so input and output
    // may be the same buffers.
    processAlgorithm(input, workBuffers, count);

    if (accumulate == 0)
    {
        for (int32_t c = 0; c < outputCount; ++c)
        {
            std::memcpy(output[c], workBuffers[c], bytes);
        }
        return;
    }
    for (int32_t c = 0; c < outputCount; ++c)
    {
        const int32_t source = (c < inputCount || inputCount <= 0) ? c : inputCount - 1;
        const float* work = workBuffers[source];
        float* destination = output[c];
        for (int32_t i = 0; i < count; ++i)
        {
            destination[i] += work[i];
        }
    }
}
