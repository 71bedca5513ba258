#pragma once

#include "dsp/NotchLaneArrays.h"

#include <cstdint>

// Run `lanes.harmonics` notches (4, 8 or 16) of every channel in series over `count`
// samples, from input[c] into output[c] (may be the same buffer), then settle every state
// as the reference does after a block. Each is compiled for its own instruction set: call
// only one that notchPathAvailable allows. Audio thread; nothing is allocated.
void processNotchLanesSse2(const NotchLaneArrays& lanes, float* const* input, float* const* output,
                           int32_t count);
void processNotchLanesAvx2(const NotchLaneArrays& lanes, float* const* input, float* const* output,
                           int32_t count);
void processNotchLanesAvx512(const NotchLaneArrays& lanes, float* const* input,
                             float* const* output, int32_t count);
