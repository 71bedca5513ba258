/*
 * Turns one power spectrum into a list of spectral lines and a noise floor that can be read at a
 * chosen frequency. fromPower first builds the floor from a running sum of log powers, then keeps
 * the local maxima that stand clear of it, with their frequency and level refined between bins.
 * Two passes over that list follow in a fixed order: side lobes are dropped, then rows of closely
 * and evenly spaced lines are flagged. The lines stay in ascending frequency throughout, which
 * both passes and the binary search in lineNear rely on.
 */
#include "tools/tarvello/analysis/LineSpectrum.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double floorInner = 1.5; // Hz: the line's own main lobe is not its floor
constexpr double floorOuter = 10.0;
constexpr double eulerGamma = 0.5772156649015329;
constexpr double tiny = 1e-30;

// The cut-off meets the formula at -200 dB, so silence gives a finite level instead of minus
// infinity.
double toDb(double power)
{
    return power > 1e-20 ? 10.0 * std::log10(power) : -200.0;
}
} // namespace

LineSpectrum LineSpectrum::fromPower(const std::vector<float>& power, double binWidth, double top)
{
    LineSpectrum spectrum;
    spectrum.top_ = top;
    // The extra bin makes the range include `top` itself: 1000 Hz at 0.25 Hz a bin gives bins 0 to
    // 4000, if the input has that many.
    const std::size_t bins = std::min(power.size(), static_cast<std::size_t>(top / binWidth) + 1);
    // The floor is the geometric mean of the bins beside a frequency, scaled to the mean of
    // noise: robust against the other lines nearby, cheap from a running sum of logs.
    std::vector<double> logSum(bins + 1, 0.0);
    for (std::size_t b = 0; b < bins; ++b)
        logSum[b + 1] = logSum[b] + std::log(static_cast<double>(power[b]) + tiny);
    const auto binAt = [&](double frequency)
    {
        // The result may equal `bins`, one past the last bin, because it indexes logSum, which has
        // bins + 1 entries. Near either end of the spectrum a side shrinks or vanishes and the
        // other carries the floor.
        return static_cast<std::size_t>(
            std::clamp(std::lround(frequency / binWidth), 0L, static_cast<long>(bins)));
    };
    const auto floorPower = [&](double frequency)
    {
        const std::size_t a = binAt(frequency - floorOuter);
        const std::size_t b = binAt(frequency - floorInner);
        const std::size_t c = binAt(frequency + floorInner);
        const std::size_t d = binAt(frequency + floorOuter);
        const double count = static_cast<double>((b - a) + (d - c));
        if (count <= 0.0)
            return tiny;
        const double meanLog = ((logSum[b] - logSum[a]) + (logSum[d] - logSum[c])) / count;
        // For noise whose bin powers are exponentially distributed, the mean of the logs lies
        // Euler's constant below the log of the mean. Adding it back raises the floor by about 2.5
        // dB.
        return std::exp(meanLog + eulerGamma);
    };

    for (double f = 0.0; f <= top + floorStep; f += floorStep)
        spectrum.floorDb_.push_back(static_cast<float>(toDb(floorPower(f))));

    for (std::size_t b = 1; b + 1 < bins; ++b)
    {
        const double here = power[b];
        // Strict on the left and loose on the right, so two equal bins at a peak give one line, at
        // the first of them.
        if (here <= power[b - 1] || here < power[b + 1])
            continue;
        const double floor = floorPower(static_cast<double>(b) * binWidth);
        if (toDb(here) - toDb(floor) < keptProminenceDb)
            continue;
        // A parabola through the log powers finds the top between bins.
        const double left = std::log(power[b - 1] + tiny);
        const double middle = std::log(here + tiny);
        const double right = std::log(power[b + 1] + tiny);
        const double curvature = left - 2.0 * middle + right;
        // With log powers -2, 0 and -1 the curvature is -3 and the offset 0.17 bins, towards the
        // stronger neighbour. The clamp to half a bin also keeps the lines in order.
        const double offset =
            curvature < 0.0 ? std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5) : 0.0;
        const double topLog = middle - 0.25 * (left - right) * offset;
        const double levelDb = 10.0 * topLog / std::log(10.0);
        spectrum.lines_.push_back({static_cast<float>((static_cast<double>(b) + offset) * binWidth),
                                   static_cast<float>(levelDb),
                                   static_cast<float>(levelDb - toDb(floor)), false});
    }
    // Side lobes must go first: left in, they would come between the lines of a row and upset the
    // spacings markFineGrids measures.
    spectrum.dropSideLobes();
    spectrum.markFineGrids();
    return spectrum;
}

void LineSpectrum::dropSideLobes()
{
    // The window's side lobes beside a strong line are maxima too; they lie within a few
    // bins and 30 dB or more below it.
    constexpr double reach = 2.0; // Hz
    constexpr double belowDb = 20.0;
    std::vector<SpectralLine> kept;
    for (std::size_t i = 0; i < lines_.size(); ++i)
    {
        bool sideLobe = false;
        for (std::size_t j = i; j-- > 0 && lines_[i].frequency - lines_[j].frequency <= reach;)
            sideLobe = sideLobe || lines_[j].levelDb - lines_[i].levelDb >= belowDb;
        // Both scans compare with the full list, not with `kept`, so the outcome doesn't depend on
        // which lines were dropped earlier.
        for (std::size_t j = i + 1;
             j < lines_.size() && lines_[j].frequency - lines_[i].frequency <= reach; ++j)
            sideLobe = sideLobe || lines_[j].levelDb - lines_[i].levelDb >= belowDb;
        if (!sideLobe)
            kept.push_back(lines_[i]);
    }
    lines_ = std::move(kept);
}

void LineSpectrum::markFineGrids()
{
    constexpr double closest = 0.3;
    constexpr double widest = 12.0;
    constexpr std::size_t run = 5;
    constexpr double clearDb = 9.0;
    constexpr float sidebandDb = 10.0f;
    constexpr float shortestRow = 24.0f; // Hz
    std::vector<std::size_t> clear;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].prominenceDb >= clearDb)
            clear.push_back(i);
    for (std::size_t start = 0; start + 1 < clear.size(); ++start)
    {
        // Each neighbouring pair of clear lines proposes a spacing. The upper limit of 12 Hz
        // leaves out the harmonics of 50 or 60 Hz mains, which lie much further apart.
        const double spacing = lines_[clear[start + 1]].frequency - lines_[clear[start]].frequency;
        if (spacing < closest || spacing > widest)
            continue;
        const double tolerance = std::max(0.08, 0.08 * spacing);
        std::vector<std::size_t> members = {clear[start], clear[start + 1]};
        double next = lines_[clear[start + 1]].frequency + spacing;
        for (std::size_t j = start + 2; j < clear.size(); ++j)
        {
            const double f = lines_[clear[j]].frequency;
            // A line short of the expected place is passed over, but a gap at that place ends the
            // row.
            if (f < next - tolerance)
                continue;
            if (f > next + tolerance)
                break;
            members.push_back(clear[j]);
            // The next place is counted from the line found, not from the start, so small
            // frequency errors don't add up along the row.
            next = f + spacing;
        }
        // Sidebands that a gated window puts beside a line are a short row; a repetition's
        // lines fill the space between a hum series' lines.
        if (members.size() < run ||
            lines_[members.back()].frequency - lines_[members.front()].frequency < shortestRow)
            continue;
        // A line far above the rest of its row is a tone with sidebands, not a repetition's.
        std::vector<float> levels;
        for (const std::size_t m : members)
            levels.push_back(lines_[m].prominenceDb);
        std::nth_element(levels.begin(),
                         levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2),
                         levels.end());
        const float typical = levels[levels.size() / 2];
        for (const std::size_t m : members)
            if (lines_[m].prominenceDb <= typical + sidebandDb)
                lines_[m].onFineGrid = true;
    }
}

const SpectralLine* LineSpectrum::lineNear(double frequency, double tolerance) const
{
    const auto above =
        std::lower_bound(lines_.begin(), lines_.end(), frequency,
                         [](const SpectralLine& line, double f) { return line.frequency < f; });
    const SpectralLine* best = nullptr;
    double distance = tolerance;
    // Starts one line below the target, since the nearest line may lie on either side. A line
    // exactly at the tolerance counts, a tie goes to the higher line, and null means none was in
    // reach.
    for (auto it = above == lines_.begin() ? above : above - 1; it != lines_.end(); ++it)
    {
        const double d = std::fabs(it->frequency - frequency);
        if (it->frequency > frequency + tolerance)
            break;
        if (d <= distance)
        {
            distance = d;
            best = &*it;
        }
    }
    return best;
}

double LineSpectrum::floorDb(double frequency) const
{
    if (floorDb_.empty())
        return -200.0;
    // Frequencies outside the table take the value at its nearer end. Between entries the floor is
    // interpolated in dB: position 3.25 takes three quarters of entry 3 and one quarter of entry
    // 4.
    const double position =
        std::clamp(frequency / floorStep, 0.0, static_cast<double>(floorDb_.size() - 1));
    const auto below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, floorDb_.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return floorDb_[below] + fraction * (floorDb_[above] - floorDb_[below]);
}
