#include "tools/tarvello/analysis/CombScore.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace CombScore
{
namespace
{
constexpr double countedFromDb = 6.0;
constexpr double cappedDb = 24.0;
constexpr double floorMargin = 10.0; // Hz kept below the band's top for the floor beside a line
constexpr int lowHarmonics = 6;
// How far a hum line may lie off its multiple of the others' fundamental: its own precision.
constexpr double agreement = 0.03; // Hz
constexpr double agreementPerHarmonic = 0.002;
constexpr int humOwn = 4; // the first harmonics, which no note's partials take

// Harmonic k's line (on no fine grid) at each number; bit k of `lit` set where there is one.
struct Lines
{
    const SpectralLine* at[mostHarmonics + 1] = {};
    uint64_t lit = 0;
    int count = 0;
};

Lines linesOn(const LineSpectrum& spectrum, double fundamental)
{
    Lines lines;
    lines.count = harmonicsBelow(fundamental, spectrum.top());
    for (int k = 1; k <= lines.count; ++k)
    {
        const SpectralLine* line = spectrum.lineNear(k * fundamental, tolerance(k));
        if (line && !line->onFineGrid && line->prominenceDb >= countedFromDb)
        {
            lines.at[k] = line;
            lines.lit |= uint64_t{1} << k;
        }
    }
    return lines;
}

uint64_t notePartialsOf(const Lines& lines)
{
    const auto lit = [&](int k) { return (lines.lit >> k & 1) != 0; };
    uint64_t note = 0;
    // From every third harmonic up: hum from a transformer's core is all even harmonics, and
    // a note on exactly twice the mains is rarer than that.
    for (int m = 3; 3 * m <= lines.count; ++m)
    {
        uint64_t run = 0; // bit per member
        int members = 0;
        int last = 0;
        const auto close = [&]
        {
            if (members >= 3)
                note |= run & ~((uint64_t{1} << (humOwn + 1)) - 1);
            run = 0;
            members = 0;
        };
        for (int k = m; k <= lines.count; k += m)
        {
            if (!lit(k))
                continue;
            // A partial the programme hid may leave one multiple out; a gap may hold a noise
            // line or two where it is wide, but not the lines of a hum series.
            if (members > 0)
            {
                const int gap = k - last;
                int between = 0;
                for (int i = last + 1; i < k; ++i)
                    between += lit(i) && i % m != 0;
                if (gap > 2 * m || between > (gap / m) * ((m - 1) / 3))
                    close();
            }
            run |= uint64_t{1} << k;
            ++members;
            last = k;
        }
        close();
    }
    return note;
}
} // namespace

double tolerance(int number)
{
    return 0.1 + 0.008 * number;
}

int harmonicsBelow(double fundamental, double top)
{
    return std::min(mostHarmonics, static_cast<int>((top - floorMargin) / fundamental));
}

double score(const LineSpectrum& spectrum, double fundamental)
{
    const Lines lines = linesOn(spectrum, fundamental);
    const uint64_t note = notePartialsOf(lines);
    double total = 0.0;
    for (int k = 1; k <= lines.count; ++k)
        if (lines.at[k] && !(note >> k & 1))
            total += std::min<double>(lines.at[k]->prominenceDb - countedFromDb, cappedDb);
    return total;
}

uint64_t notePartials(const LineSpectrum& spectrum, double fundamental)
{
    return notePartialsOf(linesOn(spectrum, fundamental));
}

std::vector<Match> matches(const LineSpectrum& spectrum, double fundamental, double minimumDb)
{
    const Lines lines = linesOn(spectrum, fundamental);
    const uint64_t note = notePartialsOf(lines);
    std::vector<Match> found;
    for (int k = 1; k <= lines.count; ++k)
        if (lines.at[k] && !(note >> k & 1) && lines.at[k]->prominenceDb >= minimumDb)
            found.push_back({k, *lines.at[k]});
    return found;
}

bool looksLikeHum(const std::vector<Match>& clear, double fundamentalAloneDb)
{
    const auto low = std::count_if(clear.begin(), clear.end(),
                                   [](const Match& m) { return m.number <= lowHarmonics; });
    const bool fundamental = !clear.empty() && clear.front().number == 1 &&
                             clear.front().line.prominenceDb >= fundamentalAloneDb;
    return fundamental || low >= 2;
}

Refined refine(const std::vector<Match>& clear)
{
    // A line's frequency error falls with its level above the floor; over its number it pins
    // the fundamental down k times more finely.
    const auto weightOf = [](const Match& m)
    {
        const double snr = std::pow(10.0, std::min<double>(m.line.prominenceDb, 40.0) / 10.0);
        return static_cast<double>(m.number) * m.number * snr;
    };
    // The weighted median first: a note's partial that happens to lie near a multiple is off
    // the others' fundamental, and is left out of the mean. The low harmonics decide it where
    // there are any: one high line outweighs them all, and a noise peak within a high
    // harmonic's tolerance would then place the fundamental.
    const bool lowOnes = std::any_of(clear.begin(), clear.end(),
                                     [](const Match& m) { return m.number <= lowHarmonics; });
    std::vector<std::pair<double, double>> estimates; // fundamental, weight
    double total = 0.0;
    for (const Match& m : clear)
    {
        if (lowOnes && m.number > lowHarmonics)
            continue;
        estimates.emplace_back(static_cast<double>(m.line.frequency) / m.number, weightOf(m));
        total += estimates.back().second;
    }
    std::sort(estimates.begin(), estimates.end());
    double median = 0.0;
    for (double seen = 0.0; const auto& [fundamental, weight] : estimates)
        if ((seen += weight) >= 0.5 * total)
        {
            median = fundamental;
            break;
        }
    Refined refined;
    double sum = 0.0;
    for (const Match& m : clear)
    {
        if (std::fabs(m.line.frequency - m.number * median) >
            agreement + agreementPerHarmonic * m.number)
            continue;
        const double weight = weightOf(m);
        sum += weight * m.line.frequency / m.number;
        refined.weight += weight;
    }
    if (refined.weight > 0.0)
        refined.fundamental = sum / refined.weight;
    return refined;
}
} // namespace CombScore
