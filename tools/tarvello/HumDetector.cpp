#include "tools/tarvello/HumDetector.h"

#include "tools/tarvello/PowerSpectrum.h"
#include "tools/tarvello/TarvelloSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double floorHalfWidth = 10.0; // Hz either side for the median noise floor
constexpr double drift = 0.002;         // mains frequency wander the bands allow for
constexpr double gainMarginDb = 6.0;    // cut this far below the noise floor

int harmonicsBelowNyquist(const PowerSpectrum& spectrum, double fundamental)
{
    const double top = 0.45 * spectrum.sampleRate() - floorHalfWidth;
    return std::min(HumDetector::harmonicsExamined, static_cast<int>(top / fundamental));
}

// How far the strongest true peak near `frequency` stands above the local noise floor; 0
// when there is no peak there at all.
double prominenceDb(const PowerSpectrum& spectrum, double frequency, double halfWidth)
{
    const long peak = spectrum.strongestPeak(frequency - halfWidth, frequency + halfWidth);
    if (peak < 0)
        return 0.0;
    const double floor = spectrum.floorPower(frequency, floorHalfWidth);
    return std::max(0.0, powerToDb(spectrum.peakPower(static_cast<std::size_t>(peak))) -
                             powerToDb(floor));
}

// How well the harmonic series of `fundamental` stands out. Each harmonic counts at most
// `cappedDb`, so one loud note that happens to sit on a multiple cannot outweigh a series;
// higher multiples count slightly less, so a lone fundamental beats a note on a multiple.
double score(const PowerSpectrum& spectrum, double fundamental)
{
    constexpr double cappedDb = 30.0;
    double total = 0.0;
    const int count = harmonicsBelowNyquist(spectrum, fundamental);
    for (int k = 1; k <= count; ++k)
    {
        const double prominence =
            prominenceDb(spectrum, k * fundamental, 2.0 * spectrum.binWidth());
        total += std::min(prominence, cappedDb) / (1.0 + 0.05 * (k - 1));
    }
    return total;
}

// Least-squares fundamental through the refined peaks of the clear harmonics, harmonic by
// harmonic: each fitted peak pins the fundamental down further, so the search window for
// the next one can stay narrow even where the multiples spread far apart.
double refine(const PowerSpectrum& spectrum, double coarse)
{
    // The coarse grid only sees peaks within two bins of a multiple.
    double uncertainty = 2.0 * spectrum.binWidth();
    double estimate = coarse;
    double weighted = 0.0;
    double norm = 0.0;
    const int count = harmonicsBelowNyquist(spectrum, coarse);
    for (int k = 1; k <= count; ++k)
    {
        const double halfWidth = k * uncertainty + spectrum.binWidth();
        if (prominenceDb(spectrum, k * estimate, halfWidth) < HumDetector::aboveFloorDb)
            continue;
        weighted += k * spectrum.peakFrequency(k * estimate, halfWidth);
        norm += static_cast<double>(k) * k;
        estimate = weighted / norm;
        uncertainty = std::min(uncertainty, std::max(spectrum.binWidth() / k, 0.005));
    }
    return estimate;
}
} // namespace

double HumDetector::bandHalfWidth(const PowerSpectrum& spectrum, int number, double fundamental)
{
    return spectrum.mainLobeHalfWidth() + drift * number * fundamental;
}

HumEstimate HumDetector::detect(const PowerSpectrum& spectrum)
{
    double best = 0.0;
    double coarse = 0.0;
    for (int step = 0; step <= 2000; ++step)
    {
        const double candidate = lowestFundamental + step * 0.01;
        const double value = score(spectrum, candidate);
        if (value > best)
        {
            best = value;
            coarse = candidate;
        }
    }
    HumEstimate estimate;
    if (best <= 0.0)
        return estimate;
    const double fundamental = std::clamp(std::round(refine(spectrum, coarse) * 100.0) / 100.0,
                                          lowestFundamental, highestFundamental);
    estimate.fundamental = fundamental;

    int highest = 0;
    double strongest = 0.0;
    const int count = harmonicsBelowNyquist(spectrum, fundamental);
    for (int k = 1; k <= count; ++k)
    {
        const double f = k * fundamental;
        const double halfWidth = bandHalfWidth(spectrum, k, fundamental);
        HarmonicReading reading{k, f,
                                powerToDb(2.0 * spectrum.bandPower(f - halfWidth, f + halfWidth)),
                                prominenceDb(spectrum, f, halfWidth), false};
        reading.aboveFloor = reading.prominenceDb >= aboveFloorDb;
        if (reading.aboveFloor)
        {
            ++estimate.harmonicsAboveFloor;
            highest = k;
            strongest = std::max(strongest, reading.prominenceDb);
        }
        estimate.harmonics.push_back(reading);
    }
    // One lone peak could be a note; hum shows as a series, or as a strong fundamental.
    const bool fundamentalClear =
        !estimate.harmonics.empty() && estimate.harmonics.front().prominenceDb >= 2 * aboveFloorDb;
    estimate.found = estimate.harmonicsAboveFloor >= 2 || fundamentalClear;
    estimate.recommendedHarmonics = highest <= 4 ? 4 : (highest <= 8 ? 8 : 16);

    // The cut is linear in the position on the parameter's range: position p leaves 1 - p of
    // a quiet hum component. Take the hum gainMarginDb under the floor.
    using namespace TarvelloParameter;
    const double position = 1.0 - std::pow(10.0, -(strongest + gainMarginDb) / 20.0);
    const double gainDb = gainMin + position * (gainMax - gainMin);
    estimate.recommendedGainDb = std::clamp(std::ceil(gainDb * 10.0) / 10.0, gainMin, gainMax);
    return estimate;
}
