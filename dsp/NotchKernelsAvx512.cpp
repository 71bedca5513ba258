// The wavefront kernel for CPUs with AVX-512; this file alone is compiled with -mavx512f.
#include "dsp/NotchKernels.h"

#include "dsp/LaneOps128.h"
#include "dsp/LaneOps256.h"
#include "dsp/LaneOps512.h"
#include "dsp/NotchWavefront.h"
#include "dsp/StrictFloatingPoint.h"

// Picks the kernel shape for the chain length so that one vector holds a channel's whole chain at
// 4, 8 and 16 notches; any other length matches no case and writes nothing.
void processNotchLanesAvx512(const NotchLaneArrays& lanes, float* const* input,
                             float* const* output, int32_t count)
{
    switch (lanes.harmonics)
    {
    case 4:
        runNotchChains<TwoChainsOfFour, OneChainPerVector<LaneOps128>, 1>(lanes, input, output,
                                                                          count);
        return;
    case 8:
        // Two channels of 8 fill one 16-lane vector; a channel left over has only 8 lanes to fill
        // and takes the narrower type.
        runNotchChains<TwoChainsOfEight, OneChainPerVector<LaneOps256>, 1>(lanes, input, output,
                                                                           count);
        return;
    case 16:
        runNotchChains<OneChainPerVector<LaneOps512>, OneChainPerVector<LaneOps512>, 1>(
            lanes, input, output, count);
        return;
    }
}
