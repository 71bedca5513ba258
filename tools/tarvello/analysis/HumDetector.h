#pragma once
// Finds a mains hum fundamental from its harmonic series. Hum keeps one frequency and one
// level through a whole file, while notes and voices come, move and fade, so a harmonic
// counts only as a line that is
// - clear of the noise floor in the steady view (the quietest segments around it),
// - as narrow as a steady sine in the fine view (one long transform), and right on the
//   multiple of the fitted fundamental there, and
// - at about the same level in most segments.
// Every candidate on a 0.01 Hz grid scores the lines at its multiples; the best few are
// refined by fitting their lines and judged by those that pass all three tests. A series
// needs three such lines (or a very clear fundamental); otherwise there is no hum. Once it is
// found, a harmonic also counts where the programme's pauses show its line.

#include "dsp/HarmonicCount.h"

#include <string>
#include <vector>

class PowerSpectrum;

struct HarmonicReading
{
    int number;
    double frequency;    // number x fundamental, Hz
    double levelDb;      // dBFS of the band around the harmonic (a full-scale sine is 0)
    double prominenceDb; // steady line above the local noise floor
    bool aboveFloor;
};

struct HumEstimate
{
    bool found = false;
    double fundamental = 0.0; // Hz, to 0.01
    std::vector<HarmonicReading> harmonics;
    int harmonicsAboveFloor = 0;
    int recommendedHarmonics = 4; // a count the harmonics selector offers
    double recommendedGainDb = 0.0;
};

// The fundamentals searched, Hz.
struct SearchRange
{
    double low = 45.0;
    double high = 65.0;
};

class HumDetector
{
public:
    static constexpr int harmonicsExamined = maxHarmonicCount;
    // A steady line this far above the floor is hum.
    static constexpr double aboveFloorDb = 9.0;

    static HumEstimate detect(const PowerSpectrum& spectrum, const SearchRange& range = {});

    // The band taken as "at harmonic k": the window's main lobe plus room for a drifting
    // mains frequency. Shared with the report so both measure the same thing.
    static double bandHalfWidth(const PowerSpectrum& spectrum, int number, double fundamental);
};
