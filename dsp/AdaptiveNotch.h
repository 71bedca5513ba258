#pragma once

#include <bit>
#include <cstdint>

// One second-order notch for one channel, built on an allpass lattice. Its mix coefficient
// follows the energy in the notch band: a quiet component there (hum) is cut to `depth`, a
// loud one (wanted material) opens the notch until it passes unchanged.
// Every operation runs on the audio thread; the object owns no heap memory.
class AdaptiveNotch
{
public:
    // The block routine; the bank calls processing through `processRoutine`.
    using ProcessRoutine = void (*)(AdaptiveNotch& notch, const float* input, float* output,
                                    int32_t count);

    // Double constant that centres the mix ramp between the two thresholds.
    static constexpr double rampOffset = 0.06168539;
    // Magnitude below which a state is treated as silence after a block, so that no
    // subnormal value keeps circulating in the recurrence.
    static constexpr float flushThreshold = 1e-30f;
    // Magnitude above which a state is treated as a fault after a block, as a non-finite one
    // is. Audio keeps the states within a few thousand times its own level; a state this large
    // comes from samples no signal has, and would overflow in the next block once the notch
    // is retuned.
    static constexpr float overloadThreshold = 1e30f;

    // The detector that moves the mix. Its envelope is a running mean of the magnitude of
    // the band the notch removes, less `detectorLeakShare` of the band-pass signal, with this
    // decay per sample (the envelope's gain is 1 - decay in single precision). At or below
    // `fullDepthEnvelope` the notch cuts to its depth; from `fullyOpenEnvelope` it passes the
    // band unchanged. Written as bit patterns where the decimal would leave the float to guess.
    static constexpr float envelopeDecayPerSample = std::bit_cast<float>(0x3f7e353fu); // 0.993
    static constexpr float detectorLeakShare = std::bit_cast<float>(0x3c23d70au);      // 0.01
    static constexpr float fullDepthEnvelope = 0.00333f;
    static constexpr float fullyOpenEnvelope = 0.03f;

    AdaptiveNotch(float frequencyHz, float sampleRateHz, float bandwidthHz);
    virtual ~AdaptiveNotch() = default;

    AdaptiveNotch(const AdaptiveNotch&) = delete;
    AdaptiveNotch& operator=(const AdaptiveNotch&) = delete;

    // Retune; an unchanged value recomputes nothing. States, envelope and mix carry over.
    void setFrequency(float frequencyHz);
    void setBandwidth(float bandwidthHz);

    // Filters `count` samples; `input` and `output` may be the same buffer.
    void process(const float* input, float* output, int32_t count);

    // States and envelope to 0, mix to depth.
    void reset();

    float getFrequencyCoefficient() const { return frequencyCoefficient; }
    float getBandwidthCoefficient() const { return bandwidthCoefficient; }
    float getInnerState() const { return innerState; }
    float getOuterState() const { return outerState; }
    float getFrequency() const { return frequency; }
    float getBandwidth() const { return bandwidth; }
    float getEnvelope() const { return envelope; }
    float getMix() const { return mix; }

private:
    // The bank's vector lanes run the same recurrence on copies of these fields.
    friend class NotchLanes;

    static void processBlock(AdaptiveNotch& notch, const float* input, float* output,
                             int32_t count);
    void settleAfterBlock();

    float frequencyCoefficient; // k1 = -cos(2*pi*f/fs)
    float bandwidthCoefficient; // k2 = (1 - t) / (1 + t), t = tan(pi*B/fs)
    float innerState;           // delay of the inner lattice section
    float outerState;           // delay of the outer lattice section
    float frequency;            // last frequency applied, Hz (unchanged-value test only)
    float bandwidth;            // last bandwidth applied, Hz (unchanged-value test only)
    float sampleRate;           // Hz

public:
    // Smallest mix value: how deep a quiet band is cut (gain 2*depth at the notch frequency).
    float depth;

private:
    float upperThreshold; // envelope above which the notch opens fully
    float lowerThreshold; // envelope at or below which the notch cuts to depth
    float rampSlope;      // slope of the mix ramp between the thresholds
    float envelope;       // running mean of the magnitude of the removed band
    // Per-sample decay of the envelope, the same at every sample rate: its time constant of
    // about 143 samples is 3.0 ms at 48 kHz, 3.2 ms at 44.1 kHz and 1.5 ms at 96 kHz, so the
    // notches open and close faster at higher rates.
    float envelopeDecay;
    float envelopeGain; // 1 - envelopeDecay in single precision
    float detectorLeak; // share of the band-pass signal kept out of the detector
    float mix;          // current mix coefficient, between depth and 0.5

public:
    const ProcessRoutine processRoutine;
};
