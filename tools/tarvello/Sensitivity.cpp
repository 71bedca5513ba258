/*
 * Holds a level reduction as a number of halvings before the plug-in, undone by as many doublings
 * after it, and gets that number from an option or from measured levels.
 */
#include "tools/tarvello/Sensitivity.h"

#include "tools/tarvello/CliError.h"
#include "tools/tarvello/CommandLine.h"
#include "tools/tarvello/NotchBandLevels.h"

#include <algorithm>
#include <cmath>

float Sensitivity::inputScale() const
{
    // Powers of two: 2 steps give 0.25 here and 4 in outputScale, whose product is exactly 1.
    return std::ldexp(1.0f, -steps);
}

float Sensitivity::outputScale() const
{
    return std::ldexp(1.0f, steps);
}

Sensitivity Sensitivity::parse(const std::string& option, const std::string& text)
{
    const double db = parseNumber(option, text);
    const double steps = std::round(db / stepDb);
    if (steps < 0 || steps > maxSteps)
        throw UsageError("--" + option + " " + text + " is outside the range 0 to " +
                         std::to_string(static_cast<int>(maxSteps * stepDb)) + " dB (or use auto)");
    return Sensitivity{static_cast<int>(steps)};
}

Sensitivity Sensitivity::choose(const NotchBandLevels& levels)
{
    int steps = 0;
    for (int number = 1; number <= levels.harmonics(); ++number)
    {
        const double ratio =
            levels.envelopeAt(number, fullDepthShare) / NotchBandLevels::fullDepthEnvelope;
        // Rounded up so the envelope fits: a ratio of 3 needs 2 steps, since one halving leaves
        // 1.5. The loudest band decides.
        if (ratio > 1.0)
            steps = std::max(steps, static_cast<int>(std::ceil(std::log2(ratio))));
    }
    return Sensitivity{std::min(steps, maxSteps)};
}
