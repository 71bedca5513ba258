#pragma once
// The before/after comparison of a report: the level at each hum harmonic in both files,
// the total hum, and the broadband level outside the notch bands (what the effect should
// leave alone).

#include <string>
#include <vector>

class PowerSpectrum;

struct HarmonicComparison
{
    int number;
    double frequency;
    double beforeDb;
    double afterDb;
    bool afterAtFloor; // the after level is the noise floor: the hum left is at most this
};

struct ReportNumbers
{
    double fundamental = 0.0;
    int harmonics = 0;
    std::vector<HarmonicComparison> rows;
    double humBeforeDb = 0.0; // all harmonic bands together, dBFS
    double humAfterDb = 0.0;
    double broadbandBeforeDb = 0.0; // 20 Hz to 20 kHz (or Nyquist) outside the notch bands
    double broadbandAfterDb = 0.0;

    double humRemovedDb() const { return humBeforeDb - humAfterDb; }
    double broadbandChangeDb() const { return broadbandAfterDb - broadbandBeforeDb; }

    static ReportNumbers compare(const PowerSpectrum& before, const PowerSpectrum& after,
                                 double fundamental, int harmonics);

    // Half the band kept out of the broadband figure around harmonic k: one notch bandwidth
    // (7 Hz growing by 1.1 per harmonic) either side, so the notch skirts stay out too.
    static double notchHalfWidth(int number);

    std::string table() const;
};
