/*
 * Turns the texts of the range and sensitivity options into checked settings, and words the
 * message for a file without hum. Both parsers leave the digits to parseNumber and throw
 * UsageError for values out of bounds. noHumFound returns its error for the caller to throw, and
 * adds the text of steadyToneNote when there is one.
 */
#include "tools/tarvello/commands/AnalysisOptions.h"

#include "tools/tarvello/analysis/HumTracker.h"

#include "tools/tarvello/analysis/TarvelloParameters.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"

#include <cmath>
#include <cstdio>

SearchRange parseSearchRange(const std::string& option, const std::string& text)
{
    using namespace TarvelloParameter;
    // The search starts at the second character, so a leading minus sign stays with the number:
    // 55-65 splits at index 2, while -55 has no separator and is refused.
    const std::size_t dash = text.find('-', 1);
    double low = 0.0;
    double high = 0.0;
    if (dash != std::string::npos)
    {
        low = parseNumber(option, text.substr(0, dash));
        high = parseNumber(option, text.substr(dash + 1));
    }
    // The difference test also refuses a reversed pair: 65-55 gives -10.
    if (dash == std::string::npos || low < frequencyMin || high > frequencyMax || high - low < 1.0)
        throw UsageError("--" + option + " " + text +
                         " is not a search range; give LOW-HIGH in Hz, at least 1 Hz apart, "
                         "within 40-70 (such as 55-65)");
    return SearchRange::between(low, high);
}

RunError noHumFound(const std::string& file, const SearchRange& range, const HumAnalysis& analysis,
                    const std::string& remedy)
{
    char where[64];
    // Outside the mains case only the first window is named, so `windows` must not be empty.
    if (range.mains)
        std::snprintf(where, sizeof(where), "within 1 %% of 50 or 60 Hz");
    else
        std::snprintf(where, sizeof(where), "between %g and %g Hz", range.windows.front().low,
                      range.windows.front().high);
    const std::string tone = steadyToneNote(analysis);
    return RunError("no mains hum found in " + file + " " + where +
                    (tone.empty() ? "" : "; " + tone) + remedy);
}

std::string steadyToneNote(const HumAnalysis& analysis)
{
    // Zero or less stands for no steady tone.
    if (analysis.steadyTone <= 0.0)
        return {};
    char text[96];
    std::snprintf(text, sizeof(text),
                  "a steady tone at %.1f Hz, not mains hum; use --range to treat it",
                  analysis.steadyTone);
    return text;
}

Sensitivity parseSensitivity(const std::string& option, const std::string& text)
{
    const double db = parseNumber(option, text);
    // Rounds to whole steps before the range check: with steps of 6 dB, 20 / 6 = 3.33 becomes 3
    // steps, or 18 dB.
    const double steps = std::round(db / Sensitivity::stepDb);
    if (steps < 0 || steps > Sensitivity::maxSteps)
        throw UsageError(
            "--" + option + " " + text + " is outside the range 0 to " +
            std::to_string(static_cast<int>(Sensitivity::maxSteps * Sensitivity::stepDb)) +
            " dB (or use auto)");
    return Sensitivity{static_cast<int>(steps)};
}
