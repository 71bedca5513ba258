/*
 * Runs the two kernels as templates over the vector width. demodulateLoop correlates the channels
 * with each harmonic's oscillator and writes the moments; synthesiseLoop weights each oscillator
 * by its amplitude and adds it to a buffer. Both take a run in groups of eight samples through
 * Lanes, and rotate() carries the phasors from one group to the next. Nothing is kept between
 * calls: every run starts from the phasors the caller passes in.
 */
#pragma once
// The kernels' one source, included by one file per instruction set. Eight lanes are held in
// as many GCC vectors of `Width` doubles as they need (four SSE2, two AVX2 or one AVX-512
// register); a lane's arithmetic never depends on that split, so every path gives the same
// bits. Unnamed namespace: every including file gets its own copy, built for its own target.

#include "tools/tarvello/engine/OscillatorKernels.h"

namespace
{
// GCC takes no vector_size that depends on a template parameter: one type per width.
// Each with a twin that may sit anywhere in an array of doubles, for loads and stores.
typedef double Vector2 __attribute__((vector_size(2 * sizeof(double))));
typedef double Vector4 __attribute__((vector_size(4 * sizeof(double))));
typedef double Vector8 __attribute__((vector_size(8 * sizeof(double))));
// may_alias lets load() and store() reach plain double arrays through a vector type; without it
// the compiler could assume the two never overlap and reorder the accesses.
typedef double Unaligned2 __attribute__((vector_size(2 * sizeof(double)), aligned(8), may_alias));
typedef double Unaligned4 __attribute__((vector_size(4 * sizeof(double)), aligned(8), may_alias));
typedef double Unaligned8 __attribute__((vector_size(8 * sizeof(double)), aligned(8), may_alias));
// Declared without a body, so a width other than 2, 4 or 8 fails to compile.
template <int Width> struct VectorOf;
template <> struct VectorOf<2>
{
    using type = Vector2;
    using unaligned = Unaligned2;
};
template <> struct VectorOf<4>
{
    using type = Vector4;
    using unaligned = Unaligned4;
};
template <> struct VectorOf<8>
{
    using type = Vector8;
    using unaligned = Unaligned8;
};

// Eight doubles handled as one value. With Width 2 there are four parts, and part[1] holds lanes 2
// and 3; with Width 8 the single part holds them all.
template <int Width> struct Lanes
{
    using Vector = typename VectorOf<Width>::type;
    using Unaligned = typename VectorOf<Width>::unaligned;
    // load() and store() step through memory by Width doubles per part, so a vector of another
    // size would skip or overlap lanes.
    static_assert(sizeof(Vector) == Width * sizeof(double));
    static constexpr int parts = oscillatorLanes / Width;
    Vector part[parts];

    static Lanes load(const double* p)
    {
        Lanes lanes;
        for (int i = 0; i < parts; ++i)
            lanes.part[i] = *reinterpret_cast<const Unaligned*>(p + i * Width);
        return lanes;
    }
    // Adding a scalar to a zero vector makes GCC spread it over every element.
    static Lanes broadcast(double value)
    {
        Lanes lanes;
        for (int i = 0; i < parts; ++i)
            lanes.part[i] = Vector{} + value;
        return lanes;
    }
    static Lanes zero() { return broadcast(0.0); }
    void store(double* p) const
    {
        for (int i = 0; i < parts; ++i)
            *reinterpret_cast<Unaligned*>(p + i * Width) = part[i];
    }
    // Lane sums in a fixed order, whatever the registers.
    double sum() const
    {
        // Floating-point addition rounds differently in another order, so the lanes are stored and
        // added one by one from 0 to 7 rather than register by register.
        double lanes[oscillatorLanes] = {};
        store(lanes);
        double total = 0.0;
        for (const double lane : lanes)
            total += lane;
        return total;
    }

    friend Lanes operator+(const Lanes& a, const Lanes& b)
    {
        Lanes r;
        for (int i = 0; i < parts; ++i)
            r.part[i] = a.part[i] + b.part[i];
        return r;
    }
    friend Lanes operator-(const Lanes& a, const Lanes& b)
    {
        Lanes r;
        for (int i = 0; i < parts; ++i)
            r.part[i] = a.part[i] - b.part[i];
        return r;
    }
    friend Lanes operator*(const Lanes& a, const Lanes& b)
    {
        Lanes r;
        for (int i = 0; i < parts; ++i)
            r.part[i] = a.part[i] * b.part[i];
        return r;
    }
};

// Multiplies each lane's phasor by the step, a complex product. All lanes share one step because
// each moves on by the same eight samples.
template <int Width>
inline void rotate(Lanes<Width>& re, Lanes<Width>& im, const Lanes<Width>& stepRe,
                   const Lanes<Width>& stepIm)
{
    // The old re is still needed for im. From (1, 0) with step (0, 1) the result is (0, 1);
    // overwriting re first would give (0, 0).
    const Lanes<Width> nextRe = re * stepRe - im * stepIm;
    im = re * stepIm + im * stepRe;
    re = nextRe;
}

// Sums are kept per lane over the whole run and collapsed once at the end. The moments are
// overwritten, not added to, so zero groups leave zeros.
template <int Width>
inline void demodulateLoop(const LaneOscillator* oscillators, int harmonics,
                           const double* const* channels, int channelCount, const double* ramp,
                           int groups, BlockMoments* moments)
{
    using L = Lanes<Width>;
    // Sizes the accumulators below; channelCount must not exceed it.
    constexpr int maxChannels = 2;
    for (int h = 0; h < harmonics; ++h)
    {
        const LaneOscillator& osc = oscillators[h];
        L re = L::load(osc.re);
        L im = L::load(osc.im);
        const L stepRe = L::broadcast(osc.stepRe);
        const L stepIm = L::broadcast(osc.stepIm);
        L sumRe[maxChannels] = {L::zero(), L::zero()};
        L sumIm[maxChannels] = {L::zero(), L::zero()};
        L rampRe[maxChannels] = {L::zero(), L::zero()};
        L rampIm[maxChannels] = {L::zero(), L::zero()};
        for (int g = 0; g < groups; ++g)
        {
            const L position = L::load(ramp + g * oscillatorLanes);
            for (int c = 0; c < channelCount; ++c)
            {
                const L x = L::load(channels[c] + g * oscillatorLanes);
                const L xRe = x * re;
                const L xIm = x * im;
                sumRe[c] = sumRe[c] + xRe;
                sumIm[c] = sumIm[c] - xIm; // x times the conjugate phasor
                rampRe[c] = rampRe[c] + position * xRe;
                rampIm[c] = rampIm[c] - position * xIm;
            }
            // Only after every channel has used this phasor: inside the channel loop, the second
            // channel would be read eight samples out of step.
            rotate(re, im, stepRe, stepIm);
        }
        for (int c = 0; c < channelCount; ++c)
            moments[h * channelCount + c] = {sumRe[c].sum(), sumIm[c].sum(), rampRe[c].sum(),
                                             rampIm[c].sum()};
    }
}

// Adds to what `sum` already holds, so the caller must clear it first if only the hum is wanted.
template <int Width>
inline void synthesiseLoop(const LaneOscillator* oscillators, const LaneAmplitude* amplitudes,
                           int harmonics, int groups, double* sum)
{
    using L = Lanes<Width>;
    for (int h = 0; h < harmonics; ++h)
    {
        const LaneOscillator& osc = oscillators[h];
        L re = L::load(osc.re);
        L im = L::load(osc.im);
        const L stepRe = L::broadcast(osc.stepRe);
        const L stepIm = L::broadcast(osc.stepIm);
        L amplitudeRe = L::load(amplitudes[h].re);
        L amplitudeIm = L::load(amplitudes[h].im);
        const L amplitudeStepRe = L::broadcast(amplitudes[h].stepRe);
        const L amplitudeStepIm = L::broadcast(amplitudes[h].stepIm);
        for (int g = 0; g < groups; ++g)
        {
            double* target = sum + g * oscillatorLanes;
            (L::load(target) + (amplitudeRe * re - amplitudeIm * im)).store(target);
            rotate(re, im, stepRe, stepIm);
            // The amplitude moves in a straight line, real and imaginary parts apart: from 1.0
            // with a step of 0.5, a lane has 2.0 in the third group.
            amplitudeRe = amplitudeRe + amplitudeStepRe;
            amplitudeIm = amplitudeIm + amplitudeStepIm;
        }
    }
}
} // namespace
