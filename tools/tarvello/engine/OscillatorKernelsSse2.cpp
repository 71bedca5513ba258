// The oscillator kernels for any x86-64 CPU; this file alone is compiled for that instruction set.
#include "tools/tarvello/engine/OscillatorLoops.h"

void demodulateSse2(const LaneOscillator* oscillators, int harmonics, const double* const* channels,
                    int channelCount, const double* ramp, int groups, BlockMoments* moments)
{
    demodulateLoop<2>(oscillators, harmonics, channels, channelCount, ramp, groups, moments);
}

void synthesiseSse2(const LaneOscillator* oscillators, const LaneAmplitude* amplitudes,
                    int harmonics, int groups, double* sum)
{
    synthesiseLoop<2>(oscillators, amplitudes, harmonics, groups, sum);
}
