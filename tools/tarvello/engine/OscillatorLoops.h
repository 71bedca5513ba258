#pragma once
// The kernels' one source, included by one file per instruction set. The lanes are a GCC
// vector of eight doubles, which each target splits into the registers it has (four SSE2,
// two AVX2 or one AVX-512 register); the arithmetic of a lane never changes with that split.
// Unnamed namespace: every including file gets its own copy, built for its own target.

#include "tools/tarvello/engine/OscillatorKernels.h"

#include <cstring>

namespace
{
using Lanes = double __attribute__((vector_size(oscillatorLanes * sizeof(double))));

inline Lanes loadLanes(const double* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void storeLanes(double* p, const Lanes& v)
{
    std::memcpy(p, &v, sizeof(v));
}

inline Lanes broadcast(double value)
{
    Lanes v;
    for (int i = 0; i < oscillatorLanes; ++i)
        v[i] = value;
    return v;
}

// Lane sums in a fixed order, whatever the registers.
inline double laneSum(const Lanes& v)
{
    double sum = 0.0;
    for (int i = 0; i < oscillatorLanes; ++i)
        sum += v[i];
    return sum;
}

inline void rotate(Lanes& re, Lanes& im, const Lanes& stepRe, const Lanes& stepIm)
{
    const Lanes nextRe = re * stepRe - im * stepIm;
    im = re * stepIm + im * stepRe;
    re = nextRe;
}

inline void demodulateLoop(const LaneOscillator* oscillators, int harmonics,
                           const double* const* channels, int channelCount, const double* ramp,
                           int groups, BlockMoments* moments)
{
    constexpr int maxChannels = 2;
    for (int h = 0; h < harmonics; ++h)
    {
        const LaneOscillator& osc = oscillators[h];
        Lanes re = loadLanes(osc.re);
        Lanes im = loadLanes(osc.im);
        const Lanes stepRe = broadcast(osc.stepRe);
        const Lanes stepIm = broadcast(osc.stepIm);
        Lanes sumRe[maxChannels] = {};
        Lanes sumIm[maxChannels] = {};
        Lanes rampRe[maxChannels] = {};
        Lanes rampIm[maxChannels] = {};
        for (int g = 0; g < groups; ++g)
        {
            const Lanes position = loadLanes(ramp + g * oscillatorLanes);
            for (int c = 0; c < channelCount; ++c)
            {
                const Lanes x = loadLanes(channels[c] + g * oscillatorLanes);
                const Lanes xRe = x * re;
                const Lanes xIm = x * im;
                sumRe[c] += xRe;
                sumIm[c] -= xIm; // x times the conjugate phasor
                rampRe[c] += position * xRe;
                rampIm[c] -= position * xIm;
            }
            rotate(re, im, stepRe, stepIm);
        }
        for (int c = 0; c < channelCount; ++c)
            moments[h * channelCount + c] = {laneSum(sumRe[c]), laneSum(sumIm[c]),
                                             laneSum(rampRe[c]), laneSum(rampIm[c])};
    }
}

inline void synthesiseLoop(const LaneOscillator* oscillators, const LaneAmplitude* amplitudes,
                           int harmonics, int groups, double* sum)
{
    for (int h = 0; h < harmonics; ++h)
    {
        const LaneOscillator& osc = oscillators[h];
        Lanes re = loadLanes(osc.re);
        Lanes im = loadLanes(osc.im);
        const Lanes stepRe = broadcast(osc.stepRe);
        const Lanes stepIm = broadcast(osc.stepIm);
        Lanes amplitudeRe = loadLanes(amplitudes[h].re);
        Lanes amplitudeIm = loadLanes(amplitudes[h].im);
        const Lanes amplitudeStepRe = broadcast(amplitudes[h].stepRe);
        const Lanes amplitudeStepIm = broadcast(amplitudes[h].stepIm);
        for (int g = 0; g < groups; ++g)
        {
            double* target = sum + g * oscillatorLanes;
            storeLanes(target, loadLanes(target) + (amplitudeRe * re - amplitudeIm * im));
            rotate(re, im, stepRe, stepIm);
            amplitudeRe += amplitudeStepRe;
            amplitudeIm += amplitudeStepIm;
        }
    }
}
} // namespace
