/*
 * Picks the gain step from the measured notch envelopes and turns it into a pair of scale factors
 * that cancel exactly.
 */
#include "tools/tarvello/analysis/Sensitivity.h"

#include "tools/tarvello/analysis/NotchBandLevels.h"

#include <algorithm>
#include <cmath>

float Sensitivity::inputScale() const
{
    return std::ldexp(1.0f, -steps);
}

float Sensitivity::outputScale() const
{
    return std::ldexp(1.0f, steps);
}

Sensitivity Sensitivity::choose(const NotchBandLevels& levels)
{
    int steps = 0;
    for (int number = 1; number <= levels.harmonics(); ++number)
    {
        const double ratio =
            levels.envelopeAt(number, fullDepthShare) / NotchBandLevels::fullDepthEnvelope;
        // A ratio of 3 has log2 1.58 and rounds up to 2 steps; ratios up to 1 need none.
        if (ratio > 1.0)
            steps = std::max(steps, static_cast<int>(std::ceil(std::log2(ratio))));
    }
    return Sensitivity{std::min(steps, maxSteps)};
}
