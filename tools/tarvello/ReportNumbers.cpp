/*
 * Works out how much hum went and how much else changed with it. compare measures the same narrow
 * band around each harmonic in both spectra, adds the powers up for the total, and takes the
 * broadband level from what remains once the wider notch bands are subtracted. Powers stay linear
 * until they are stored as dB, and table only formats the stored figures.
 */
#include "tools/tarvello/ReportNumbers.h"

#include "tools/tarvello/HumDetector.h"
#include "tools/tarvello/PowerSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace
{
constexpr double atFloorMarginDb = 3.0;
constexpr double floorHalfWidth = 10.0;

__attribute__((format(printf, 1, 2))) std::string line(const char* format, ...)
{
    char text[256];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof(text), format, values);
    va_end(values);
    return text;
}

// The union of the notch bands, as sorted, non-overlapping intervals.
std::vector<std::pair<double, double>> notchBands(double fundamental, int harmonics)
{
    std::vector<std::pair<double, double>> bands;
    for (int k = 1; k <= harmonics; ++k)
    {
        const double centre = k * fundamental;
        const double half = ReportNumbers::notchHalfWidth(k);
        // Merging keeps broadband from subtracting an overlap twice. At 50 Hz harmonic 14 reaches
        // up to about 724.2 Hz and harmonic 15 starts at about 723.4 Hz, so they become one band.
        if (!bands.empty() && centre - half <= bands.back().second)
            bands.back().second = centre + half;
        else
            bands.emplace_back(centre - half, centre + half);
    }
    return bands;
}

double broadband(const PowerSpectrum& spectrum, const std::vector<std::pair<double, double>>& bands)
{
    const double low = 20.0;
    // At 44100 Hz the limit is 19845 Hz; at 48000 Hz it is the fixed 20000 Hz.
    const double high = std::min(20000.0, 0.45 * spectrum.sampleRate());
    double total = spectrum.bandPower(low, high);
    for (const auto& [from, to] : bands)
        if (to > low && from < high)
            total -= spectrum.bandPower(std::max(from, low), std::min(to, high));
    // The subtraction can end slightly below zero when nearly all the power lies in the bands, and
    // a negative power has no level in dB.
    return std::max(total, 0.0);
}
} // namespace

double ReportNumbers::notchHalfWidth(int number)
{
    return 7.0 * std::pow(1.1, number - 1);
}

ReportNumbers ReportNumbers::compare(const PowerSpectrum& before, const PowerSpectrum& after,
                                     double fundamental, int harmonics)
{
    ReportNumbers numbers;
    numbers.fundamental = fundamental;
    numbers.harmonics = harmonics;
    double humBefore = 0.0;
    double humAfter = 0.0;
    for (int k = 1; k <= harmonics; ++k)
    {
        const double f = k * fundamental;
        // The floor's surroundings must fit below the limit too. Harmonics from here on get no row
        // and do not count in the totals, so rows can be shorter than harmonics.
        if (f + floorHalfWidth >= 0.45 * before.sampleRate())
            break;
        const double half = HumDetector::bandHalfWidth(before, k, fundamental);
        const double powerBefore = before.bandPower(f - half, f + half);
        const double powerAfter = after.bandPower(f - half, f + half);
        // What the band would hold with nothing but the local noise floor in it.
        const double bins = 2.0 * half / after.binWidth() + 1.0;
        // The 1 in bins counts both end bins: a half width of 1 Hz with bins of 0.1 Hz makes 21.
        const double floorAfter = after.floorPower(f, floorHalfWidth) * bins * after.bandScale();
        humBefore += powerBefore;
        humAfter += powerAfter;
        // A full-scale sine has a mean power of 0.5, so doubling puts it at 0 dB. The floor test
        // compares two undoubled powers, which leaves their difference the same.
        numbers.rows.push_back({k, f, powerToDb(2.0 * powerBefore), powerToDb(2.0 * powerAfter),
                                powerToDb(powerAfter) <= powerToDb(floorAfter) + atFloorMarginDb});
    }
    // Powers are added, not levels: two harmonics at -40 dB make about -37 dB together.
    numbers.humBeforeDb = powerToDb(2.0 * humBefore);
    numbers.humAfterDb = powerToDb(2.0 * humAfter);
    const auto bands = notchBands(fundamental, harmonics);
    numbers.broadbandBeforeDb = powerToDb(2.0 * broadband(before, bands));
    numbers.broadbandAfterDb = powerToDb(2.0 * broadband(after, bands));
    return numbers;
}

std::string ReportNumbers::table() const
{
    std::string text =
        line("Hum at %.2f Hz, %d harmonics (levels in dBFS; a full-scale sine is 0)\n", fundamental,
             harmonics);
    text += " harmonic   frequency    before     after    change\n";
    // The change is after minus before, so a cut from -30 to -50 prints as -20.0, while the
    // summary line below counts removal as positive.
    for (const HarmonicComparison& row : rows)
        text += line("   %6d  %7.2f Hz  %8.1f  %8.1f  %+8.1f%s\n", row.number, row.frequency,
                     row.beforeDb, row.afterDb, row.afterDb - row.beforeDb,
                     row.afterAtFloor ? "  (at the noise floor)" : "");
    text += line("Hum, all harmonics: %.1f dBFS -> %.1f dBFS: %.1f dB removed\n", humBeforeDb,
                 humAfterDb, humRemovedDb());
    text += line("Broadband outside the notches: %.2f dBFS -> %.2f dBFS: change %+.2f dB\n",
                 broadbandBeforeDb, broadbandAfterDb, broadbandChangeDb());
    return text;
}
