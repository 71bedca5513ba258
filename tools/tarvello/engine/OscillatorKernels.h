#pragma once
// The two inner loops of the hum subtraction: demodulating the channels with each harmonic's
// oscillator (the analysis) and summing the oscillators (the subtraction). Each is compiled
// once per x86 instruction set from the same source; every path does the same double-precision
// operations in the same order on the same eight lanes, so all give the same bits.

#include <cstdint>

// Eight consecutive samples of one oscillator, the lanes every kernel works on.
constexpr int oscillatorLanes = 8;

// One harmonic's oscillator over a run of samples: its phasor at the run's first eight
// samples and its rotation over eight samples.
struct LaneOscillator
{
    double re[oscillatorLanes];
    double im[oscillatorLanes];
    double stepRe;
    double stepIm;
};

// One harmonic's complex amplitude over a run: its value at the run's first eight samples
// and its change over eight samples.
struct LaneAmplitude
{
    double re[oscillatorLanes];
    double im[oscillatorLanes];
    double stepRe;
    double stepIm;
};

// What one block of samples contributes to the windowed fits of one harmonic in one channel:
// the sum of x * conj(phasor), and the same sum weighted by the position in the block,
// (n + 0.5) / length, so that a window linear across the block applies exactly.
struct BlockMoments
{
    double re = 0.0;
    double im = 0.0;
    double rampRe = 0.0;
    double rampIm = 0.0;
};

// channels[c][n] for n < groups * 8 (zero-padded past the run), ramp[n] the position weights;
// moments[h * channelCount + c] receives harmonic h's moments in channel c.
using DemodulateKernel = void (*)(const LaneOscillator* oscillators, int harmonics,
                                  const double* const* channels, int channelCount,
                                  const double* ramp, int groups, BlockMoments* moments);
// Adds sum over h of Re(amplitude_h(n) * phasor_h(n)) to sum[n] for n < groups * 8.
using SynthesiseKernel = void (*)(const LaneOscillator* oscillators,
                                  const LaneAmplitude* amplitudes, int harmonics, int groups,
                                  double* sum);

void demodulateSse2(const LaneOscillator*, int, const double* const*, int, const double*, int,
                    BlockMoments*);
void demodulateAvx2(const LaneOscillator*, int, const double* const*, int, const double*, int,
                    BlockMoments*);
void demodulateAvx512(const LaneOscillator*, int, const double* const*, int, const double*, int,
                      BlockMoments*);
void synthesiseSse2(const LaneOscillator*, const LaneAmplitude*, int, int, double*);
void synthesiseAvx2(const LaneOscillator*, const LaneAmplitude*, int, int, double*);
void synthesiseAvx512(const LaneOscillator*, const LaneAmplitude*, int, int, double*);
