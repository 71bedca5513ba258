#pragma once

#include "dsp/NotchPath.h"

#include <cmath>
#include <cstdint>

class AdaptiveNotch;
class NotchLanes;

// Removes a fundamental and its harmonics from every channel: notch j of each channel sits
// at (j + 1) times the fundamental, with a bandwidth by the law below (7 Hz, growing by 1.1
// per harmonic); the active notches of a channel run in series, lowest harmonic first.
// Every operation runs on the audio thread, except construction and destruction.
class HarmonicNotchBank
{
public:
    // The bandwidth law: harmonic k is firstBandwidthHz x growthPerHarmonic^(k - 1) wide. The
    // bank steps it in single precision, from 7 Hz up by 1.1 per harmonic.
    static constexpr double firstBandwidthHz = 7.0;
    static constexpr double growthPerHarmonic = 1.1;
    // Harmonic `number`'s bandwidth in Hz by the law (in double precision, for those who model
    // the bands).
    static double bandwidthOfHarmonic(int32_t number)
    {
        return firstBandwidthHz * std::pow(growthPerHarmonic, number - 1);
    }

    HarmonicNotchBank(int32_t channels, int32_t capacity, float sampleRateHz);
    virtual ~HarmonicNotchBank();

    HarmonicNotchBank(const HarmonicNotchBank&) = delete;
    HarmonicNotchBank& operator=(const HarmonicNotchBank&) = delete;

    // Tunes every notch (active or not) to its multiple of `fundamentalHz`.
    void setFundamental(float fundamentalHz);
    // Gain position 0..1 -> notch depth (1 - position) / 2, kept within 0.0001 and 0.5.
    void setGainPosition(float position);
    // Selector below 0.5 -> 4 harmonics, below 1.5 -> 8, otherwise (also NaN) -> 16.
    void setHarmonicCount(float selector);
    // Applies the bandwidth of every harmonic and the depth from the current gain position.
    void applyBandwidths();

    // Bandwidth in Hz of the widest notch of a bank of `capacity` harmonics. A notch is
    // stable only while its bandwidth stays below half the sample rate.
    static float widestBandwidth(int32_t capacity);

    // Filters `count` samples of every channel from `input` into `output` (may be the same).
    void process(float** input, float** output, int32_t count);

    // The routine that runs the notches; every path gives the same bits. A path this CPU
    // lacks is refused (false) and the current one kept. A new bank takes defaultNotchPath().
    bool setNotchPath(NotchPath newPath);
    NotchPath getNotchPath() const { return path; }

    int32_t getActiveHarmonics() const { return activeHarmonics; }
    int32_t getHarmonicCapacity() const { return harmonicCapacity; }
    int32_t getChannelCount() const { return channelCount; }
    float getGainPosition() const { return gainPosition; }
    // Notch for channel `channel` at harmonic number `harmonicIndex` + 1, with the states
    // the last block left (a vector path first copies them back into the notch objects, so
    // call it between blocks, on the thread that processes).
    const AdaptiveNotch& getNotch(int32_t channel, int32_t harmonicIndex) const;

private:
    float depthForPosition() const;
    void applyDepth(float depth);

    int32_t harmonicCapacity;
    int32_t activeHarmonics;
    int32_t channelCount;
    float bandwidthGrowth;    // factor from one harmonic's bandwidth to the next
    float baseBandwidth;      // Hz, bandwidth at the fundamental
    float gainPosition;       // 0..1, as last given
    AdaptiveNotch*** notches; // [channel][harmonic], each owned
    NotchPath path;
    NotchLanes* lanes; // owned; the notches as the vector paths see them
};
