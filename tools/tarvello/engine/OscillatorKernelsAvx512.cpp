// The oscillator kernels for CPUs with AVX-512; this file alone is compiled for that instruction
// set.
#include "tools/tarvello/engine/OscillatorLoops.h"

void demodulateAvx512(const LaneOscillator* oscillators, int harmonics,
                      const double* const* channels, int channelCount, const double* ramp,
                      int groups, BlockMoments* moments)
{
    demodulateLoop<8>(oscillators, harmonics, channels, channelCount, ramp, groups, moments);
}

void synthesiseAvx512(const LaneOscillator* oscillators, const LaneAmplitude* amplitudes,
                      int harmonics, int groups, double* sum)
{
    synthesiseLoop<8>(oscillators, amplitudes, harmonics, groups, sum);
}
