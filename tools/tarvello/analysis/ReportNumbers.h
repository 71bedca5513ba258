#pragma once
// The before/after comparison of a report, like with like: the same segments of both files
// and the same bins. At each harmonic only the line that stands above the local noise floor
// counts as hum (the floor is taken off); the total covers the harmonics that had a line in
// the file before. Beside it: what else lies inside the notch bands (programme the notches
// also touch), and the broadband level outside them (what the effect should leave alone).

#include <vector>

class PowerSpectrum;

struct HarmonicComparison
{
    int number;
    double frequency;
    bool hum;          // a line stood above the floor here before
    double beforeDb;   // the line's level before, dBFS (a full-scale sine is 0)
    double afterDb;    // and after; where afterAtFloor, the most that can be left
    bool afterAtFloor; // no line left above the floor after
};

struct ReportNumbers
{
    double fundamental = 0.0;
    int harmonics = 0;
    std::vector<HarmonicComparison> rows;
    int humHarmonics = 0;     // rows with hum
    double humBeforeDb = 0.0; // the hum lines together, dBFS
    double humAfterDb = 0.0;
    bool humAfterAtMost = false; // some harmonic is at the floor: the hum left is at most this
    double otherBeforeDb = 0.0;  // everything else inside the notch bands
    double otherAfterDb = 0.0;
    double broadbandBeforeDb = 0.0; // 20 Hz to 20 kHz (or Nyquist) outside the notch bands
    double broadbandAfterDb = 0.0;
    double autoSensitivityDb = 0.0; // what --sensitivity auto takes for the file before

    // A level at the floor of the dB scale (-200 dB) is digital silence: no sample but zero
    // where it was measured. A change against it would be a figure made up by the floor, so
    // the table, the JSON and the picture say "digital silence" instead of giving one.
    static bool isDigitalSilence(double levelDb);
    bool beforeIsSilent() const; // every level of the file before is digital silence
    bool afterIsSilent() const;

    double humRemovedDb() const { return humBeforeDb - humAfterDb; }
    double otherChangeDb() const { return otherAfterDb - otherBeforeDb; }
    double broadbandChangeDb() const { return broadbandAfterDb - broadbandBeforeDb; }

    // `after` must be measured on `before`'s segments.
    static ReportNumbers compare(const PowerSpectrum& before, const PowerSpectrum& after,
                                 double fundamental, int harmonics);

    // Half the band around harmonic k that counts as inside the notches: two notch bandwidths
    // (by the notch bank's law), as far as a notch at full depth takes a quarter dB.
    static double notchHalfWidth(int number);
};
