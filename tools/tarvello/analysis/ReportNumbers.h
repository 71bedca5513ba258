#pragma once
// The before/after comparison of a report. Each harmonic's hum is measured coherently in both
// files along the hum track of the file before (HarmonicFits): what was removed, per harmonic
// and in total, and a bound where what is left cannot be measured. The programme is compared
// in the long-term spectra of both files, on the same segments, in three bands: inside the
// notch widths around the harmonics (the hum taken off), near them (15 Hz further out on
// either side), and everywhere else.

#include "tools/tarvello/analysis/HarmonicFits.h"

#include <vector>

class PowerSpectrum;

struct HarmonicComparison
{
    int number;
    double frequency;
    bool hum;          // the file before has a line here
    double beforeDb;   // the line's level before, dBFS (a full-scale sine is 0)
    double afterDb;    // and after; where afterAtFloor, the most that can be left
    bool afterAtFloor; // what is left is below what can be measured
    // The processing changed the programme at the line (the file after, or what was taken
    // from it, holds more there than the file before): afterDb is a bound.
    bool programmeChanged;
    // The processing left the programme alone, and the line after does not follow the hum's
    // phase: it is the programme's own, and afterDb a bound.
    bool programmeLine;
    bool afterSilent; // the file after is digital silence there
};

// A band's level before and after; digital silence has no level to compare.
struct BandLevels
{
    double beforeDb = -200.0;
    double afterDb = -200.0;

    bool silentBefore() const;
    bool silentAfter() const;
    double changeDb() const { return afterDb - beforeDb; }
};

struct ReportNumbers
{
    double fundamental = 0.0; // the mean of the track
    int harmonics = 0;        // rows compared
    std::vector<HarmonicComparison> rows;
    int humHarmonics = 0;     // rows with hum
    double humBeforeDb = 0.0; // the hum together, dBFS
    double humAfterDb = 0.0;
    bool humAfterAtMost = false; // some harmonic's figure is a bound: the hum left is at most this
    bool humAfterSilent = false; // nothing at all is left: the file after is digital silence
    BandLevels insideNotches;    // programme within the notch widths, the hum taken off
    BandLevels nearNotches;      // programme up to 15 Hz beyond them
    BandLevels elsewhere;        // 20 Hz to 20 kHz (or Nyquist) away from both
    double autoSensitivityDb = 0.0; // what --sensitivity auto takes for the file before

    double humRemovedDb() const { return humBeforeDb - humAfterDb; }
    double broadbandChangeDb() const { return elsewhere.changeDb(); }

    // `after` must be measured on `before`'s segments; `fits` along the track of `before`.
    static ReportNumbers compare(const PowerSpectrum& before, const PowerSpectrum& after,
                                 const HumTrack& track, const std::vector<HarmonicFit>& fits);

    // Half the band around harmonic k that counts as inside the notches: two notch bandwidths
    // (the notch bank's bandwidth law), as far as a notch at full depth takes a quarter dB.
    static double notchHalfWidth(int number);
    // How far beyond the notch widths the band near them reaches.
    static constexpr double nearWidth = 15.0;

    // A level at the floor of the dB scale (-200 dB) is digital silence: no sample but zero
    // where it was measured. A change against it would be a figure made up by the floor, so
    // the table, the JSON and the picture say "digital silence" instead of giving one.
    static bool isDigitalSilence(double levelDb);
    bool beforeIsSilent() const; // every level of the file before is digital silence
    bool afterIsSilent() const;
};
