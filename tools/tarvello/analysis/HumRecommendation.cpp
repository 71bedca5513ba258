#include "tools/tarvello/analysis/HumRecommendation.h"

#include "tools/tarvello/analysis/HumTracker.h"
#include "tools/tarvello/analysis/TarvelloParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double gainMarginDb = 6.0; // cut this far below the noise floor
} // namespace

NotchSettings notchSettingsFor(const HumAnalysis& analysis)
{
    using namespace TarvelloParameter;
    NotchSettings settings;
    settings.frequency = std::clamp(std::round(analysis.meanFundamental * 100.0) / 100.0,
                                    frequencyMin, frequencyMax);
    settings.harmonics = analysis.notchHarmonics();
    // The cut is linear in the position on the parameter's range: position p leaves 1 - p of
    // a quiet hum component. Take the hum gainMarginDb under the floor.
    const double position =
        1.0 - std::pow(10.0, -(analysis.strongestAboveFloorDb() + gainMarginDb) / 20.0);
    const double gainDb = gainMin + position * (gainMax - gainMin);
    settings.gainDb = std::clamp(std::ceil(gainDb * 10.0) / 10.0, gainMin, gainMax);
    return settings;
}

int subtractHarmonicsFor(const HumAnalysis& analysis)
{
    return analysis.highestHarmonic();
}
