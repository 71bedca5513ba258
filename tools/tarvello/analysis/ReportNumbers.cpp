#include "tools/tarvello/analysis/ReportNumbers.h"

#include "dsp/HarmonicNotchBank.h"
#include "tools/tarvello/analysis/HumDetector.h"
#include "tools/tarvello/analysis/PowerSpectrum.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr double floorHalfWidth = 10.0;
constexpr double humClearDb = 6.0;  // a line this far above the floor before is hum
constexpr double leftClearDb = 0.0; // and after, hum that is left

// The union of the notch bands, as sorted, non-overlapping intervals.
std::vector<std::pair<double, double>> notchBands(double fundamental, int harmonics)
{
    std::vector<std::pair<double, double>> bands;
    for (int k = 1; k <= harmonics; ++k)
    {
        const double centre = k * fundamental;
        const double half = ReportNumbers::notchHalfWidth(k);
        if (!bands.empty() && centre - half <= bands.back().second)
            bands.back().second = centre + half;
        else
            bands.emplace_back(centre - half, centre + half);
    }
    return bands;
}

// Mean-square power inside the bands.
double inside(const PowerSpectrum& spectrum, const std::vector<std::pair<double, double>>& bands)
{
    double total = 0.0;
    for (const auto& [from, to] : bands)
        total += spectrum.bandPower(std::max(from, 0.0), to);
    return total;
}

double broadband(const PowerSpectrum& spectrum, const std::vector<std::pair<double, double>>& bands)
{
    const double low = 20.0;
    const double high = std::min(20000.0, 0.45 * spectrum.sampleRate());
    double total = spectrum.bandPower(low, high);
    for (const auto& [from, to] : bands)
        if (to > low && from < high)
            total -= spectrum.bandPower(std::max(from, low), std::min(to, high));
    return std::max(total, 0.0);
}

// The bins of the line at harmonic `frequency` in the fine view: the main lobe around the
// strongest peak near it, with room for a mains frequency that wanders a little.
struct LineBins
{
    double low = 0.0;
    double high = 0.0;
};

LineBins lineBins(const PowerSpectrum& fine, double frequency)
{
    constexpr double wander = 0.0005;
    const double search = HumDetector::bandHalfWidth(fine, 1, frequency);
    const double centre = fine.peakFrequency(frequency, search);
    const double half = fine.mainLobeHalfWidth() + wander * frequency;
    return {centre - half, centre + half};
}

// The line within `bins` against the floor around it (10 Hz either side, the line's own bins
// left out): its mean-square power with the floor taken off, and whether that is clear of
// what a line as high as the floor's median would carry.
struct Line
{
    double power = 0.0;      // mean square, floor taken off
    double floorPower = 0.0; // mean square of a line that would just reach the floor's level
    bool clear = false;
};

Line lineAt(const PowerSpectrum& fine, const LineBins& bins, double clearDb)
{
    const double centre = 0.5 * (bins.low + bins.high);
    const double floorMedian = fine.floorPower(centre, floorHalfWidth);
    const double ring = fine.bandPower(centre - floorHalfWidth, centre + floorHalfWidth) -
                        fine.bandPower(bins.low, bins.high);
    const double ringBins =
        2.0 * floorHalfWidth / fine.binWidth() - (bins.high - bins.low) / fine.binWidth();
    const double lineBinCount = (bins.high - bins.low) / fine.binWidth() + 1.0;
    const double floorPerBin = std::max(ring, 0.0) / std::max(ringBins, 1.0);
    Line line;
    line.power = std::max(fine.bandPower(bins.low, bins.high) - floorPerBin * lineBinCount, 0.0);
    line.floorPower = floorMedian / 2.0;
    line.clear = powerToDb(line.power) >= powerToDb(line.floorPower) + clearDb;
    return line;
}

// dBFS of a mean-square power as the level of a sine that has it.
double sineLevelDb(double meanSquare)
{
    return powerToDb(2.0 * meanSquare);
}
} // namespace

bool ReportNumbers::isDigitalSilence(double levelDb)
{
    return levelDb <= powerToDb(0.0);
}

bool ReportNumbers::beforeIsSilent() const
{
    return isDigitalSilence(otherBeforeDb) && isDigitalSilence(broadbandBeforeDb) &&
           (humHarmonics == 0 || isDigitalSilence(humBeforeDb));
}

bool ReportNumbers::afterIsSilent() const
{
    return isDigitalSilence(otherAfterDb) && isDigitalSilence(broadbandAfterDb) &&
           (humHarmonics == 0 || isDigitalSilence(humAfterDb));
}

double ReportNumbers::notchHalfWidth(int number)
{
    return 2.0 * HarmonicNotchBank::bandwidthOfHarmonic(number);
}

ReportNumbers ReportNumbers::compare(const PowerSpectrum& before, const PowerSpectrum& after,
                                     double fundamental, int harmonics)
{
    ReportNumbers numbers;
    numbers.fundamental = fundamental;
    numbers.harmonics = harmonics;
    const PowerSpectrum fineBefore = before.fine();
    const PowerSpectrum fineAfter = after.fine();
    double humBefore = 0.0;
    double humAfter = 0.0;
    double linesAfter = 0.0;
    for (int k = 1; k <= harmonics; ++k)
    {
        const double f = k * fundamental;
        if (f + floorHalfWidth >= 0.45 * before.sampleRate())
            break;
        if (f + floorHalfWidth >= PowerSpectrum::steadyCeiling)
            break;
        const LineBins bins = lineBins(fineBefore, f);
        const Line lineBefore = lineAt(fineBefore, bins, humClearDb);
        const Line lineAfter = lineAt(fineAfter, bins, leftClearDb);
        HarmonicComparison row{
            k,
            f,
            lineBefore.clear,
            sineLevelDb(lineBefore.power),
            sineLevelDb(lineAfter.clear ? lineAfter.power : lineAfter.floorPower),
            !lineAfter.clear};
        if (row.hum)
        {
            ++numbers.humHarmonics;
            humBefore += lineBefore.power;
            humAfter += lineAfter.clear ? lineAfter.power : lineAfter.floorPower;
            numbers.humAfterAtMost = numbers.humAfterAtMost || row.afterAtFloor;
            linesAfter += lineAfter.power;
        }
        numbers.rows.push_back(row);
    }
    numbers.humBeforeDb = sineLevelDb(humBefore);
    numbers.humAfterDb = sineLevelDb(humAfter);
    const auto bands = notchBands(fundamental, harmonics);
    numbers.otherBeforeDb = sineLevelDb(std::max(inside(before, bands) - humBefore, 0.0));
    numbers.otherAfterDb = sineLevelDb(std::max(inside(after, bands) - linesAfter, 0.0));
    numbers.broadbandBeforeDb = sineLevelDb(broadband(before, bands));
    numbers.broadbandAfterDb = sineLevelDb(broadband(after, bands));
    return numbers;
}
