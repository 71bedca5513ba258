#pragma once

// The notch recurrence of AdaptiveNotch run on many notches at once, for one lane-operations
// type L (a vector width of one instruction set). The notches of a channel form a pipeline:
// notch j needs notch j - 1's output sample, not its whole block. So at step t lane j of a
// chain works on sample t - Skew * j, on the output that lane j - 1 made Skew steps before,
// and every lane does the reference's operations in the reference's order: the same bits
// come out. A skew above 1 gives each lane's output more than one step to reach the next
// lane, which takes the mix update off the step's critical path, at the price of a longer
// fill and drain of the pipeline.
//
// Included only by the per-instruction-set kernel files, inside an unnamed namespace: code
// compiled with AVX flags must never be picked by the linker for a caller built without them.

#include "dsp/NotchLaneArrays.h"

#include <cstdint>

namespace
{

// The lane operations L with one chain per vector: L::width lanes of one channel.
template <class L> struct OneChainPerVector : L
{
    using Float = typename L::Float;
    static constexpr int chains = 1;

    static Float loadChains(const float* p, int32_t /*stride*/) { return L::load(p); }
    static void storeChains(float* p, int32_t /*stride*/, Float v) { L::store(p, v); }
    // Each chain's sample t, for its first lane.
    static Float samplesAt(const float* const* input, int64_t t)
    {
        return L::broadcast(input[0][t]);
    }
    // Each chain's last lane, as its output sample `done`.
    static void writeLast(float* const* output, int64_t done, Float v)
    {
        output[0][done] = L::top(v);
    }
};

// `Chains` channels of `VectorsPerChain` vectors each, lanes ordered by harmonic; L::chains
// of them side by side in one vector.
template <class L, int VectorsPerChain, int Chains, int Skew> class NotchWavefront
{
public:
    using Float = typename L::Float;
    using Mask = typename L::Mask;
    static_assert(Chains % L::chains == 0);
    static constexpr int vectors = VectorsPerChain * Chains / L::chains;
    static constexpr int32_t chainLength = VectorsPerChain * L::width;
    // Steps from a sample entering lane 0 to its leaving the last lane.
    static constexpr int32_t latency = Skew * (chainLength - 1);

    NotchWavefront(const NotchLaneArrays& arrays, int32_t channel, float* const* input,
                   float* const* output)
        : lanes(arrays), firstChannel(channel), lower(L::broadcast(arrays.lowerThreshold)),
          upper(L::broadcast(arrays.upperThreshold)), slope(L::broadcast(arrays.rampSlope)),
          decay(L::broadcast(arrays.envelopeDecay)), gain(L::broadcast(arrays.envelopeGain)),
          leak(L::broadcast(arrays.detectorLeak)), half(L::broadcast(0.5f)),
          zero(L::broadcast(0.0f)), rampOffset(L::broadcastDouble(arrays.rampOffset))
    {
        for (int chain = 0; chain < Chains; ++chain)
        {
            in[chain] = input[channel + chain];
            out[chain] = output[channel + chain];
        }
        for (int v = 0; v < vectors; ++v)
        {
            const int32_t lane = laneOf(channel, v);
            const int32_t stride = lanes.laneStride;
            k1[v] = L::loadChains(lanes.frequencyCoefficient + lane, stride);
            k2[v] = L::loadChains(lanes.bandwidthCoefficient + lane, stride);
            depth[v] = L::loadChains(lanes.depth + lane, stride);
            inner[v] = L::loadChains(lanes.innerState + lane, stride);
            outer[v] = L::loadChains(lanes.outerState + lane, stride);
            envelope[v] = L::loadChains(lanes.envelope + lane, stride);
            mix[v] = L::loadChains(lanes.mix + lane, stride);
            for (int age = 0; age < Skew; ++age)
            {
                pipe[age][v] = zero;
            }
        }
    }

    // Filters `count` samples (at least 1) of every chain.
    void run(int32_t count)
    {
        // Step t feeds sample t into lane 0 and takes sample t - latency out of the last
        // lane; only the first and last `latency` steps have idle lanes.
        const int64_t steps = static_cast<int64_t>(count) + latency;
        const int64_t fullFrom = latency;
        int64_t t = 0;
        for (; t < fullFrom && t < steps; ++t)
        {
            step<true>(t, count);
        }
        for (; t < count; ++t)
        {
            step<false>(t, count);
        }
        for (; t < steps; ++t)
        {
            step<true>(t, count);
        }
    }

    // As the reference after every block: states below 1e-30 in magnitude become 0, and a
    // notch with a state that is not finite or above 1e30 starts again from rest.
    void settleAndStore()
    {
        const Float tiny = L::broadcast(lanes.flushThreshold);
        const Float largest = L::broadcast(lanes.overloadThreshold);
        for (int v = 0; v < vectors; ++v)
        {
            const Float innerFlushed = L::select(L::less(L::abs(inner[v]), tiny), zero, inner[v]);
            const Float outerFlushed = L::select(L::less(L::abs(outer[v]), tiny), zero, outer[v]);
            const Float envelopeFlushed =
                L::select(L::less(L::abs(envelope[v]), tiny), zero, envelope[v]);
            const Mask finite = L::both(L::both(L::lessEqual(L::abs(innerFlushed), largest),
                                                L::lessEqual(L::abs(outerFlushed), largest)),
                                        L::lessEqual(L::abs(envelopeFlushed), largest));

            const int32_t lane = laneOf(firstChannel, v);
            const int32_t stride = lanes.laneStride;
            L::storeChains(lanes.innerState + lane, stride, L::select(finite, innerFlushed, zero));
            L::storeChains(lanes.outerState + lane, stride, L::select(finite, outerFlushed, zero));
            L::storeChains(lanes.envelope + lane, stride, L::select(finite, envelopeFlushed, zero));
            L::storeChains(lanes.mix + lane, stride, L::select(finite, mix[v], depth[v]));
        }
    }

private:
    int32_t laneOf(int32_t channel, int v) const
    {
        return (channel + v / VectorsPerChain * L::chains) * lanes.laneStride +
               (v % VectorsPerChain) * L::width;
    }

    template <bool WithIdleLanes> [[gnu::always_inline]] inline void step(int64_t t, int32_t count)
    {
        Float x[vectors];
        for (int v = 0; v < vectors; ++v)
        {
            const int chain = v / VectorsPerChain * L::chains;
            Float carry;
            if (v % VectorsPerChain == 0)
            {
                carry = !WithIdleLanes || t < count ? L::samplesAt(in + chain, t) : zero;
            }
            else
            {
                carry = pipe[Skew - 1][v - 1];
            }
            x[v] = L::shiftIn(pipe[Skew - 1][v], carry);
        }
        for (int age = Skew - 1; age > 0; --age)
        {
            for (int v = 0; v < vectors; ++v)
            {
                pipe[age][v] = pipe[age - 1][v];
            }
        }

        for (int v = 0; v < vectors; ++v)
        {
            const Float e = L::mul(L::sub(x[v], outer[v]), k2[v]);
            const Float allpass = L::add(outer[v], e);
            const Float g = L::add(e, x[v]);
            const Float r = L::mul(L::sub(g, inner[v]), k1[v]);
            const Float outerNext = L::add(inner[v], r);
            const Float innerNext = L::add(r, g);
            const Float band = L::sub(x[v], allpass);
            // The reference halves in double precision; halving is exact, so the single
            // rounding of the sum gives the same bits either way.
            const Float mean = L::mul(L::add(allpass, x[v]), half);
            pipe[0][v] = L::add(L::mul(band, mix[v]), mean);

            const Float detected = L::sub(L::sub(x[v], mean), L::mul(band, leak));
            const Float envelopeNext =
                L::add(L::mul(L::abs(detected), gain), L::mul(decay, envelope[v]));
            // Not a number falls through both tests to the open notch, as in the reference.
            const Mask cut = L::lessEqual(envelopeNext, lower);
            const Mask belowOpen = L::lessEqual(envelopeNext, upper);
            Float mixNext = L::select(cut, depth[v], half);
            // The ramp's double-precision step only where a lane needs it: in steady hum or
            // loud material most steps have no envelope between the thresholds.
            if (L::any(L::andNot(cut, belowOpen)))
            {
                const Float ramp = L::rampFrom(L::mul(envelopeNext, slope), rampOffset);
                // The reference takes the ramp where it equals the depth; the same bits, as
                // the depth is never zero.
                const Float rampOrDepth = L::max(ramp, depth[v]);
                mixNext = L::select(cut, depth[v], L::select(belowOpen, rampOrDepth, half));
            }

            if constexpr (WithIdleLanes)
            {
                // Lane j is busy while 0 <= t - Skew * j < count.
                const Mask busy = L::lanesWithin(clampedLane(floorDivide(t - count, Skew)),
                                                 clampedLane(floorDivide(t, Skew)),
                                                 (v % VectorsPerChain) * L::width);
                inner[v] = L::select(busy, innerNext, inner[v]);
                outer[v] = L::select(busy, outerNext, outer[v]);
                envelope[v] = L::select(busy, envelopeNext, envelope[v]);
                mix[v] = L::select(busy, mixNext, mix[v]);
            }
            else
            {
                inner[v] = innerNext;
                outer[v] = outerNext;
                envelope[v] = envelopeNext;
                mix[v] = mixNext;
            }
        }

        const int64_t done = t - latency;
        if (!WithIdleLanes || (done >= 0 && done < count))
        {
            for (int chain = 0; chain < Chains; chain += L::chains)
            {
                L::writeLast(out + chain, done,
                             pipe[0][chain / L::chains * VectorsPerChain + VectorsPerChain - 1]);
            }
        }
    }

    static int64_t floorDivide(int64_t value, int64_t divisor)
    {
        return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
    }

    static int32_t clampedLane(int64_t lane)
    {
        return lane < -1 ? -1 : (lane > chainLength ? chainLength : static_cast<int32_t>(lane));
    }

    const NotchLaneArrays& lanes;
    const int32_t firstChannel;
    const float* in[Chains];
    float* out[Chains];

    const Float lower, upper, slope, decay, gain, leak, half, zero;
    const typename L::Double rampOffset;
    Float k1[vectors], k2[vectors], depth[vectors];
    Float inner[vectors], outer[vectors], envelope[vectors], mix[vectors];
    // Each lane's output samples of the last Skew steps, newest first; the oldest is the
    // next lane's next input.
    Float pipe[Skew][vectors];
};

template <class L, int VectorsPerChain, int Chains, int Skew>
void runWavefront(const NotchLaneArrays& lanes, int32_t firstChannel, float* const* input,
                  float* const* output, int32_t count)
{
    NotchWavefront<L, VectorsPerChain, Chains, Skew> wavefront(lanes, firstChannel, input, output);
    if (count > 0)
    {
        wavefront.run(count);
    }
    wavefront.settleAndStore();
}

// Below this many samples the shorter fill and drain of skew 1 outweighs the faster steps of
// skew 2 (measured on AVX2 and AVX-512 machines with 16 harmonics).
constexpr int32_t longBlock = 96;

template <class L, int VectorsPerChain, int Chains>
void runNotchGroup(const NotchLaneArrays& lanes, int32_t firstChannel, float* const* input,
                   float* const* output, int32_t count)
{
    if (count >= longBlock)
    {
        runWavefront<L, VectorsPerChain, Chains, 2>(lanes, firstChannel, input, output, count);
    }
    else
    {
        runWavefront<L, VectorsPerChain, Chains, 1>(lanes, firstChannel, input, output, count);
    }
}

// Every channel of `lanes`, in pairs where it can (two chains side by side hide latency):
// a pair through PairOps, a channel left over through SingleOps.
template <class PairOps, class SingleOps, int VectorsPerChain>
void runNotchChains(const NotchLaneArrays& lanes, float* const* input, float* const* output,
                    int32_t count)
{
    int32_t channel = 0;
    for (; channel + 2 <= lanes.channels; channel += 2)
    {
        runNotchGroup<PairOps, VectorsPerChain, 2>(lanes, channel, input, output, count);
    }
    if (channel < lanes.channels)
    {
        runNotchGroup<SingleOps, VectorsPerChain, 1>(lanes, channel, input, output, count);
    }
}

} // namespace
