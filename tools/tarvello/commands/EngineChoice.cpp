/*
 * Chooses between the two engines from the command line and reads the settings of the subtraction
 * engine. engineFrom() refuses plug-in options when subtraction is chosen, and
 * subtractSettingsFrom() then turns "auto" or a missing option into the defaults of
 * SubtractSettings. Both report bad input as UsageError.
 */
#include "tools/tarvello/commands/EngineChoice.h"

#include "tools/tarvello/analysis/TarvelloParameters.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/engine/HumSubtractor.h"

#include <cmath>

namespace
{
struct NotchOnly
{
    const char* option;
    // Continues the message after the option's name: "--program loads a preset into the plug-in;
    // it is not for --engine subtract".
    const char* reason;
};

// The options that set the plug-in or the way it is hosted.
constexpr NotchOnly notchOnly[] = {
    {"gain", "sets the plug-in's hum cut; the subtraction takes out all the hum it measures"},
    {"depth", "sets the plug-in's hum cut; the subtraction takes out all the hum it measures"},
    {"sensitivity", "trims the level into the plug-in's notches"},
    {"preset", "is the plug-in's mains preset; give --frequency 50 or 60"},
    {"program", "loads a preset into the plug-in"},
    {"plugin", "chooses the plug-in to host"},
    {"block", "is the block size handed to the plug-in"},
};
} // namespace

OptionSpec engineOption()
{
    return {"engine", 0, "notch|subtract",
            "notch: the plug-in as a DAW plays it (the default); subtract: measure the hum "
            "over the whole file and subtract it, deeper and without touching the programme"};
}

Engine engineFrom(const CommandLine& line)
{
    const auto text = line.value("engine");
    // The notch engine returns before the table is looked at, so the plug-in's options pass.
    if (!text || *text == "notch")
        return Engine::notch;
    if (*text != "subtract")
        throw UsageError("--engine " + *text + " is not an engine; use notch or subtract");
    // A new option that concerns just the plug-in needs a row in the table, or it would be
    // accepted here and have no effect on the subtraction.
    for (const NotchOnly& option : notchOnly)
        if (line.has(option.option))
            throw UsageError(std::string("--") + option.option + " " + option.reason +
                             "; it is not for --engine subtract");
    return Engine::subtract;
}

SubtractSettings subtractSettingsFrom(const CommandLine& line)
{
    SubtractSettings settings;
    if (const auto frequency = line.value("frequency"); frequency && *frequency != "auto")
    {
        const double hz = parseNumber("frequency", *frequency);
        // The limits themselves are accepted.
        if (hz < TarvelloParameter::frequencyMin || hz > TarvelloParameter::frequencyMax)
            throw UsageError("--frequency " + *frequency + " is outside the range 40.00 to " +
                             "70.00 Hz");
        settings.frequency = hz;
    }
    if (const auto harmonics = line.value("harmonics"); harmonics && *harmonics != "auto")
    {
        const double count = parseNumber("harmonics", *harmonics);
        // floor() refuses a fraction such as 2.5. The range test has to come before the cast,
        // since converting a double that does not fit an int is undefined.
        if (count != std::floor(count) || count < 1 || count > HumSubtractor::maxHarmonics)
            throw UsageError("--harmonics " + *harmonics +
                             " is not a choice for --engine subtract; use 1 to 40 or auto");
        settings.harmonics = static_cast<int>(count);
    }
    return settings;
}
