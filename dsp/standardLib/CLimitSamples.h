#pragma once

#include "dsp/standardLib/CProcessSamplesBasis.h"

#include <cstdint>

namespace standardLib
{

// Hands its work never more than `maxBlock` samples at a time: process splits a block into
// chunks and calls processChunk for each.
template <typename T> class CLimitSamples : public CProcessSamplesBasis<T>
{
public:
    CLimitSamples(int32_t inputs, int32_t blockLength, int32_t outputs)
        : CProcessSamplesBasis<T>(inputs, outputs, blockLength), chunkInputPointers(inputs),
          chunkOutputPointers(outputs)
    {
    }

    // Audio thread. A count of 0 or less, or a chunk length below 1, processes nothing.
    void process(T** input, T** output, int32_t count) override
    {
        const int32_t chunkLimit = this->maxBlock;
        if (count <= 0 || chunkLimit <= 0)
        {
            return;
        }
        const int32_t inputs = chunkInputPointers.size();
        const int32_t outputs = chunkOutputPointers.size();
        int32_t position = 0;
        do
        {
            for (int32_t i = 0; i < inputs; ++i)
            {
                chunkInputPointers[i] = input[i] + position;
            }
            for (int32_t i = 0; i < outputs; ++i)
            {
                chunkOutputPointers[i] = output[i] + position;
            }
            const int32_t remaining = count - position;
            const int32_t chunkLength = remaining >= chunkLimit ? chunkLimit : remaining;
            processChunk(chunkInputPointers.elements(), chunkOutputPointers.elements(),
                         chunkLength);
            position += chunkLength;
        } while (position < count);
    }

    // Audio thread. The work on one chunk of at most maxBlock samples.
    virtual void processChunk(T** /*input*/, T** /*output*/, int32_t /*count*/) {}

protected:
    CBuffer<T*> chunkInputPointers;
    CBuffer<T*> chunkOutputPointers;
};

} // namespace standardLib
