// The wavefront kernel for any x86-64 CPU: four lanes per vector.
#include "dsp/NotchKernels.h"

#include "dsp/LaneOps128.h"
#include "dsp/NotchWavefront.h"
#include "dsp/StrictFloatingPoint.h"

// Builds every chain length from vectors of 4 lanes, adding vectors per chain as the chain grows;
// any other length matches no case and writes nothing.
void processNotchLanesSse2(const NotchLaneArrays& lanes, float* const* input, float* const* output,
                           int32_t count)
{
    switch (lanes.harmonics)
    {
    case 4:
        runNotchChains<OneChainPerVector<LaneOps128>, OneChainPerVector<LaneOps128>, 1>(
            lanes, input, output, count);
        return;
    case 8:
        runNotchChains<OneChainPerVector<LaneOps128>, OneChainPerVector<LaneOps128>, 2>(
            lanes, input, output, count);
        return;
    case 16:
        // 4 vectors of 4 lanes per channel, so a pair steps 8 vectors per sample.
        runNotchChains<OneChainPerVector<LaneOps128>, OneChainPerVector<LaneOps128>, 4>(
            lanes, input, output, count);
        return;
    }
}
