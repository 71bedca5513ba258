#pragma once
// What the plug-in's notches will see in a file: for every harmonic band, the envelope the
// notch's mix law follows (the mean magnitude of the band's content, hum and program
// together), gathered over the whole file so that its percentiles say how loud the band
// is most of the time. The bands are modelled here as the plug-in tunes them (harmonic j of
// the fundamental, as wide as the notch bank's bandwidth law), with the notch's own envelope.

#include "dsp/AdaptiveNotch.h"

#include <vector>

class ProgressReport;
class SampleSource;

class NotchBandLevels
{
public:
    // The envelope at or below which a notch cuts to its full depth.
    static constexpr double fullDepthEnvelope = AdaptiveNotch::fullDepthEnvelope;

    // Reads the whole source (from its start; the position is left at the end).
    static NotchBandLevels measure(SampleSource& source, double fundamental, int harmonics,
                                   ProgressReport& progress);

    int harmonics() const { return static_cast<int>(bands_.size()); }
    // The envelope of harmonic band `number` (1-based) that is not exceeded for `fraction` of
    // the time, in the louder channel.
    double envelopeAt(int number, double fraction) const;

private:
    struct Histogram
    {
        std::vector<double> counts;
        double total = 0.0;
    };
    std::vector<std::vector<Histogram>> bands_; // [harmonic][channel]
};
