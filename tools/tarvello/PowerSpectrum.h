#pragma once
// The long-term power spectrum of a file: segments of about 2.5 s under a Kaiser window,
// zero-padded four times, averaged over the segments and the channels (Welch's method). The
// window's side lobes lie some 100 dB down, so a loud note does not raise the floor next to
// a quiet hum harmonic. Long files are sampled by at most `maxSegments` segments spread over
// their whole length.

#include "tools/tarvello/Progress.h"

#include <cstddef>
#include <vector>

class AudioReader;

class PowerSpectrum
{
public:
    static constexpr int maxSegments = 96;

    static PowerSpectrum measure(AudioReader& reader, Progress::Style progressStyle);

    int sampleRate() const { return sampleRate_; }
    std::size_t bins() const { return power_.size(); }
    double binWidth() const { return binWidth_; }     // Hz between (zero-padded) bins
    double resolution() const { return resolution_; } // Hz between bins of a bare segment
    // Half the width of a sine's main lobe: everything of a steady tone lies within it.
    double mainLobeHalfWidth() const;
    double frequencyOf(std::size_t bin) const { return static_cast<double>(bin) * binWidth_; }
    std::size_t binOf(double frequency) const; // nearest bin, clamped

    // Power scaled so that a sine of amplitude A centred on a bin reads A^2: its dB value is
    // the sine's level in dBFS.
    double peakPower(std::size_t bin) const { return power_[bin]; }
    // The largest peakPower within [low, high] Hz.
    double maxPeakPower(double low, double high) const;
    // The bin of the strongest local maximum within [low, high] Hz, or none (-1) when the
    // spectrum only rises or falls there, as on the skirt of a loud neighbour.
    long strongestPeak(double low, double high) const;
    // Mean-square power of everything within [low, high] Hz: a sine of amplitude A gives A^2/2.
    double bandPower(double low, double high) const;
    // The median peakPower within +-halfWidth Hz of `frequency`: the noise floor there.
    double floorPower(double frequency, double halfWidth) const;
    // The frequency of the strongest peak within +-halfWidth of `frequency`, refined between
    // bins by a parabola through the log powers; `frequency` itself when there is no peak.
    double peakFrequency(double frequency, double halfWidth) const;

    // Converts a sum of peakPower values over bins into mean-square power.
    double bandScale() const { return bandScale_; }

private:
    int sampleRate_ = 0;
    double binWidth_ = 0.0;
    double resolution_ = 0.0;
    double bandScale_ = 0.0;
    std::vector<double> power_;
    std::vector<double> cumulative_; // cumulative_[b] = sum of power_[0..b)
};

double powerToDb(double power); // 10 log10, with a floor at -200 dB
