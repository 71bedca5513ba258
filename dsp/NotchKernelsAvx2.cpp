// The wavefront kernel for CPUs with AVX2; this file alone is compiled with -mavx2.
#include "dsp/NotchKernels.h"

#include "dsp/LaneOps128.h"
#include "dsp/LaneOps256.h"
#include "dsp/NotchWavefront.h"
#include "dsp/StrictFloatingPoint.h"

// Turns the run-time chain length into a compile-time kernel shape, so that vectors per chain
// times lanes per chain in a vector equals lanes.harmonics; any other length matches no case and
// leaves output and states untouched.
void processNotchLanesAvx2(const NotchLaneArrays& lanes, float* const* input, float* const* output,
                           int32_t count)
{
    switch (lanes.harmonics)
    {
    case 4:
        runNotchChains<TwoChainsOfFour, OneChainPerVector<LaneOps128>, 1>(lanes, input, output,
                                                                          count);
        return;
    case 8:
        runNotchChains<OneChainPerVector<LaneOps256>, OneChainPerVector<LaneOps256>, 1>(
            lanes, input, output, count);
        return;
    case 16:
        // Two vectors of 8 lanes make the 16: the top lane of the first feeds the bottom lane of
        // the second.
        runNotchChains<OneChainPerVector<LaneOps256>, OneChainPerVector<LaneOps256>, 2>(
            lanes, input, output, count);
        return;
    }
}
