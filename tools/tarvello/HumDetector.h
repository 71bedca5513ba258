#pragma once
// Finds a mains hum fundamental between 45 and 65 Hz from the energy of its harmonic series:
// every candidate on a 0.01 Hz grid scores how far the spectrum stands above its noise floor
// at the candidate's multiples; the best candidate is then refined to a fraction of a bin by
// fitting the peaks of the harmonics that stand out.

#include <vector>

class PowerSpectrum;

struct HarmonicReading
{
    int number;
    double frequency;    // number x fundamental, Hz
    double levelDb;      // dBFS of the band around the harmonic (a full-scale sine is 0)
    double prominenceDb; // peak above the local noise floor
    bool aboveFloor;
};

struct HumEstimate
{
    bool found = false;
    double fundamental = 0.0; // Hz, to 0.01
    std::vector<HarmonicReading> harmonics;
    int harmonicsAboveFloor = 0;
    int recommendedHarmonics = 4; // 4, 8 or 16
    double recommendedGainDb = 0.0;
};

class HumDetector
{
public:
    static constexpr double lowestFundamental = 45.0;
    static constexpr double highestFundamental = 65.0;
    static constexpr int harmonicsExamined = 16;
    static constexpr double aboveFloorDb = 12.0; // a harmonic this far above the floor is hum

    static HumEstimate detect(const PowerSpectrum& spectrum);

    // The band taken as "at harmonic k": the window's main lobe plus room for a drifting
    // mains frequency. Shared with the report so both measure the same thing.
    static double bandHalfWidth(const PowerSpectrum& spectrum, int number, double fundamental);
};
