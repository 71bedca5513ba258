#include "tools/tarvello/commands/AnalysisOptions.h"

#include "tools/tarvello/analysis/TarvelloParameters.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"

#include <cmath>
#include <cstdio>

SearchRange parseSearchRange(const std::string& option, const std::string& text)
{
    using namespace TarvelloParameter;
    const std::size_t dash = text.find('-', 1);
    SearchRange range;
    if (dash != std::string::npos)
    {
        range.low = parseNumber(option, text.substr(0, dash));
        range.high = parseNumber(option, text.substr(dash + 1));
    }
    if (dash == std::string::npos || range.low < frequencyMin || range.high > frequencyMax ||
        range.high - range.low < 1.0)
        throw UsageError("--" + option + " " + text +
                         " is not a search range; give LOW-HIGH in Hz, at least 1 Hz apart, "
                         "within 40-70 (such as 55-65)");
    return range;
}

RunError noHumFound(const std::string& file, const SearchRange& range, const std::string& remedy)
{
    char between[64];
    std::snprintf(between, sizeof(between), "between %g and %g Hz", range.low, range.high);
    return RunError("no mains hum found in " + file + " " + between + remedy);
}

Sensitivity parseSensitivity(const std::string& option, const std::string& text)
{
    const double db = parseNumber(option, text);
    const double steps = std::round(db / Sensitivity::stepDb);
    if (steps < 0 || steps > Sensitivity::maxSteps)
        throw UsageError(
            "--" + option + " " + text + " is outside the range 0 to " +
            std::to_string(static_cast<int>(Sensitivity::maxSteps * Sensitivity::stepDb)) +
            " dB (or use auto)");
    return Sensitivity{static_cast<int>(steps)};
}
