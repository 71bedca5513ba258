#include "tools/tarvello/engine/QuietFit.h"

#include "tools/tarvello/analysis/KaiserWindow.h"
#include "tools/tarvello/engine/FitGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
// A fit this many times its window's programme (and the harmonic's usual scatter) from the
// line counts half as much; further out, ever less.
constexpr double agreement = 2.0;
// First the line that lies least far from the fits in all (one for any start, so that the
// same fits give it however little their weights differ), then the fits far from it weigh
// less. Every step is a smooth function of the fits: hum of either polarity gives the same
// weights, and a little more programme moves the result a little.
constexpr int nearestRounds = 4;
constexpr int agreeingRounds = 3;
// Residuals below this share of the window's programme count alike in the first rounds.
constexpr double smoothing = 1e-2;
// The slope is held towards none as if the weight lay this spread (a share of the half span
// squared) beside the centre, so that weight on one pause alone does not tilt the line.
constexpr double slopeHold = 0.003;

struct Line
{
    std::complex<double> level; // at the centre
    std::complex<double> slope; // per second
};

Line weightedLine(const std::vector<ShortFit>& fits, const std::vector<double>& weight, double half)
{
    double sw = 0.0, st = 0.0, stt = 0.0;
    std::complex<double> sf, stf;
    for (std::size_t i = 0; i < fits.size(); ++i)
    {
        const double w = weight[i];
        const double t = fits[i].offset;
        sw += w;
        st += w * t;
        stt += w * t * t;
        sf += w * fits[i].value;
        stf += w * t * fits[i].value;
    }
    if (!(sw > 0.0))
        return {};
    const double mean = st / sw;
    const double spread = stt / sw - mean * mean + slopeHold * half * half;
    const std::complex<double> level = sf / sw;
    const std::complex<double> slope = (stf / sw - mean * level) / spread;
    return {level - slope * mean, slope};
}
} // namespace

double quietWeight(double offset, double programme, double half)
{
    return KaiserWindow::at(std::clamp(offset / half, -1.0, 1.0), FitGeometry::kaiserBeta) /
           programme;
}

QuietEstimate quietFit(const std::vector<ShortFit>& fits, double half, double overlap)
{
    const std::size_t count = fits.size();
    if (count == 0)
        return {};
    std::vector<double> base(count), residual(count), weight(count);
    for (std::size_t i = 0; i < count; ++i)
        base[i] = fits[i].weight;
    Line line = weightedLine(fits, base, half);
    const auto measure = [&]
    {
        for (std::size_t i = 0; i < count; ++i)
            residual[i] = std::norm(fits[i].value - line.level - line.slope * fits[i].offset);
    };
    for (int round = 0; round < nearestRounds; ++round)
    {
        measure();
        for (std::size_t i = 0; i < count; ++i)
            weight[i] = base[i] / std::sqrt(residual[i] + smoothing * fits[i].programme);
        line = weightedLine(fits, weight, half);
    }
    double usual = 0.0;
    for (int round = 0; round < agreeingRounds; ++round)
    {
        measure();
        // The harmonic's usual scatter about the nearest line: a geometric mean, which a few
        // fits far out raise little.
        if (round == 0)
        {
            double logs = 0.0, weights = 0.0;
            for (std::size_t i = 0; i < count; ++i)
            {
                logs += base[i] * std::log(residual[i] + smoothing * fits[i].programme);
                weights += base[i];
            }
            usual = std::exp(logs / weights);
        }
        for (std::size_t i = 0; i < count; ++i)
            weight[i] = base[i] /
                        (1.0 + residual[i] / (agreement * agreement * (fits[i].programme + usual)));
        line = weightedLine(fits, weight, half);
    }
    // The level's variance from the fits' scatter about the final line, as if each fit's
    // residual were its own variance; overlapping windows share programme, which `overlap`
    // counts.
    measure();
    double sw = 0.0, swwr = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        sw += weight[i];
        swwr += weight[i] * weight[i] * residual[i];
    }
    const double variance = sw > 0.0 ? overlap * swwr / (sw * sw) : 0.0;
    return {line.level, variance};
}
