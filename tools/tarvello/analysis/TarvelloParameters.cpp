/*
 * Converts a gain setting to its cut by formula, and a cut back to a setting by trying all 741
 * steps.
 */
#include "tools/tarvello/analysis/TarvelloParameters.h"

#include <algorithm>
#include <cmath>

double TarvelloParameter::cutForGain(double gainDb)
{
    // At gain 74 the logarithm would otherwise take 0.
    constexpr double deepestKept = 0.0002;
    return -20.0 * std::log10(std::max(1.0 - gainDb / gainMax, deepestKept));
}

double TarvelloParameter::gainForCut(double cutDb)
{
    double best = gainMin;
    const int steps = static_cast<int>(std::lround((gainMax - gainMin) / gainStep));
    for (int step = 0; step <= steps; ++step)
    {
        const double gainDb = gainMin + step * gainStep;
        // Only a strictly nearer cut replaces the best, so a tie keeps the lower setting.
        if (std::fabs(cutForGain(gainDb) - cutDb) < std::fabs(cutForGain(best) - cutDb))
            best = gainDb;
    }
    return best;
}
