#pragma once

#include "dsp/standardLib/CBuffer.h"

#include <cstdint>

// Base of the plug-in's algorithm objects: runs the concrete algorithm into its own work
// buffers, then copies or adds them into the host's outputs.
// Construction, resume, suspend and destruction run on the host's main thread, kept apart
// from processing by the caller; process runs on the audio thread.
class CAlgoBasis
{
public:
    // `outputs` 0 means as many outputs as inputs. `blockSize` (the largest block) must be at
    // least 1.
    CAlgoBasis(int32_t inputs, int32_t rateHz, int32_t outputs, int32_t blockSize);
    virtual ~CAlgoBasis();

    CAlgoBasis(const CAlgoBasis&) = delete;
    CAlgoBasis& operator=(const CAlgoBasis&) = delete;

    // Samples by which the output is delayed.
    virtual int32_t latency();
    virtual int32_t resume();
    virtual int32_t suspend();
    virtual int32_t setBypass(bool bypass);
    // Audio thread. Filters `count` samples of `input` into `output`: copied when `accumulate`
    // is 0, added to what `output` holds otherwise. Returns 0.
    virtual int32_t process(float** input, float** output, int32_t count, int32_t accumulate);
    // Audio thread. The concrete algorithm: `count` (at most maxBlockSize) samples of `input`
    // into `output`.
    virtual void processAlgorithm(float** input, float** output, int32_t count) = 0;

    int32_t getInputCount() const { return inputCount; }
    int32_t getOutputCount() const { return outputCount; }
    float getSampleRate() const { return sampleRate; }

protected:
    float** workBuffers; // outputCount rows of maxBlockSize samples, or null
    float sampleRate;    // Hz
    int32_t inputCount;
    int32_t outputCount;

private:
    void processSegment(float** input, float** output, int32_t count, int32_t accumulate);

    int32_t maxBlockSize;
    standardLib::CBuffer<float*> segmentInputs;  // input pointers of an over-long block's part
    standardLib::CBuffer<float*> segmentOutputs; // the same for the outputs
};
