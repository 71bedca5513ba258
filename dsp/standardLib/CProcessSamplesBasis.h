#pragma once

#include "dsp/standardLib/CBuffer.h"

#include <cstdint>

namespace standardLib
{

// Base of anything that turns a set of input channels into a set of output channels.
// A channel set is an array of channel pointers, each to contiguous samples.
template <typename T> class CProcessSamplesBasis
{
public:
    CProcessSamplesBasis(int32_t inputs, int32_t outputs, int32_t blockLength)
        : inputCount(inputs), outputCount(outputs), maxBlock(blockLength), inputPointers(inputs),
          outputPointers(outputs)
    {
    }
    virtual ~CProcessSamplesBasis() = default;

    CProcessSamplesBasis(const CProcessSamplesBasis&) = delete;
    CProcessSamplesBasis& operator=(const CProcessSamplesBasis&) = delete;

    // Audio thread. Processes `count` samples of every channel.
    virtual void process(T** /*input*/, T** /*output*/, int32_t /*count*/) {}

protected:
    int32_t inputCount;
    int32_t outputCount;
    int32_t maxBlock;
    CBuffer<T*> inputPointers;
    CBuffer<T*> outputPointers;
};

} // namespace standardLib
