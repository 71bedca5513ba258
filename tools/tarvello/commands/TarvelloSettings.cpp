/*
 * Turns the tuning options of the command line into optional values, then drives them into a
 * loaded plug-in and compares what it displays afterwards. fromCommandLine parses and
 * range-checks; a value given as auto becomes a flag, which resolveAuto replaces with the
 * recommended number. apply looks at the optional values alone, so resolveAuto has to run before
 * it whenever needsDetection is true. An option not given leaves its parameter to the preset file
 * or to the plug-in's present state. Bad input ends in UsageError, a plug-in that does not follow
 * in RunError.
 */
#include "tools/tarvello/commands/TarvelloSettings.h"

#include "dsp/HarmonicCount.h"
#include "editor/MainsPresets.h"
#include "tools/tarvello/analysis/HumRecommendation.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/hosting/PluginSession.h"
#include "tools/tarvello/hosting/PresetFile.h"
#include "tools/tarvello/hosting/PresetTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace
{
// Two decimals are the precision of everything typed into the plug-in, and the read-back tolerance
// of 0.005 in apply is half of the last digit.
std::string formatNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", value);
    return text;
}

// Both ends of the range are allowed. The message quotes the text as typed but formats the limits,
// so 80 for the frequency reads "--frequency 80 is outside the range 40.00 to 70.00 Hz".
double checkedRange(const std::string& option, const std::string& text, double low, double high,
                    const std::string& unit)
{
    const double value = parseNumber(option, text);
    if (value < low || value > high)
        throw UsageError("--" + option + " " + text + " is outside the range " + formatNumber(low) +
                         " to " + formatNumber(high) + " " + unit);
    return value;
}

// The display text parsed back; false when it is not a number.
bool displayedNumber(const std::string& display, double& value)
{
    // strtod leaves end at the start when it could read no number. Text after a number is ignored,
    // so a display such as "50.00 Hz" still gives 50.
    char* end = nullptr;
    value = std::strtod(display.c_str(), &end);
    return end != display.c_str();
}

// Reads a parameter back after it was set and throws when the display is not a number or is
// further than the tolerance from the expected value. This is how apply notices that a plug-in
// ignored, clamped or changed what it was sent.
void requireDisplay(const PluginSession& session, int index, double expected, double tolerance,
                    const std::string& what)
{
    const std::string shown = session.parameterDisplay(index);
    double value = 0.0;
    if (!displayedNumber(shown, value) || std::fabs(value - expected) > tolerance)
    {
        // A plug-in may give no name for a parameter, so the message falls back to its index.
        std::string name = session.parameterName(index);
        if (name.empty())
            name = "parameter " + std::to_string(index);
        throw RunError(session.path() + " did not take " + what + " (its " + name + " shows '" +
                       shown + "')");
    }
}

// Unlike requireDisplay this expects no particular value, only a number, because it reads the
// tuning the plug-in already has.
double displayedParameter(const PluginSession& session, int index)
{
    double value = 0.0;
    if (!displayedNumber(session.parameterDisplay(index), value))
        throw RunError(session.path() + " shows '" + session.parameterDisplay(index) +
                       "' for its " + session.parameterName(index) + "; expected a number");
    return value;
}

// The counts the harmonics selector offers, as "4, 8 or 16" (or "4|8|16").
std::string harmonicCounts(const std::string& between, const std::string& beforeLast)
{
    std::string text;
    const std::size_t count = std::size(harmonicSelectors);
    // The first count gets no separator and the last one gets its own, so the list follows
    // harmonicSelectors if counts are added there.
    for (std::size_t i = 0; i < count; ++i)
        text += (i == 0 ? "" : (i + 1 == count ? beforeLast : between)) +
                std::to_string(harmonicCountOf(harmonicSelectors[i]));
    return text;
}

// "--harmonics N" as a count the selector offers, written the way the plug-in shows it.
std::optional<int> harmonicCountIn(const std::string& text)
{
    // Compares text, not numbers, so only the plain spelling matches: "8" is found, while "08" and
    // "8.0" are refused.
    for (const float selector : harmonicSelectors)
        if (text == std::to_string(harmonicCountOf(selector)))
            return harmonicCountOf(selector);
    return std::nullopt;
}
} // namespace

TarvelloTuning TarvelloTuning::of(const PluginSession& session)
{
    // The harmonics display is read as a floating-point number and cut to a whole one, so "8" and
    // "8.0" both give 8.
    return {displayedParameter(session, TarvelloParameter::frequency),
            static_cast<int>(displayedParameter(session, TarvelloParameter::harmonics))};
}

std::vector<OptionSpec> TarvelloSettings::options(bool withAuto)
{
    const std::string orAuto = withAuto ? "|auto" : "";
    const std::string autoHelp = withAuto ? "; auto: from the hum found in the input" : "";
    return {
        {"frequency", 0, "HZ" + orAuto, "hum fundamental, 40 to 70 Hz" + autoHelp},
        {"harmonics", 0, harmonicCounts("|", "|") + orAuto,
         "number of harmonics to remove" + autoHelp},
        {"gain", 0, "DB" + orAuto,
         "hum cut control, 0 (none) to 74 (deepest); a position, not the cut: a quiet hum "
         "component keeps 1 - DB/74 of its level (37: -6 dB, 66.6: -20 dB, 73.3: -40 dB)" +
             autoHelp},
        {"depth", 0, "DB",
         "the cut itself: sets the hum cut control that takes a quiet hum component DB down "
         "(at most 74; what the notches reach is in the README)"},
        {"preset", 0, "50|60", "the 50 Hz or 60 Hz mains preset"},
        {"program", 0, "FILE.fxp", "start from a preset file (.fxp or .fxb)"},
    };
}

TarvelloSettings TarvelloSettings::fromCommandLine(const CommandLine& line)
{
    using namespace TarvelloParameter;
    TarvelloSettings settings;
    settings.programFile = line.value("program");
    if (const auto preset = line.value("preset"))
    {
        if (*preset != "50" && *preset != "60")
            throw UsageError("--preset " + *preset + " is not a mains preset; use 50 or 60");
        // Only "50" and "60" get this far, so atoi has no failure to report.
        settings.preset = std::atoi(preset->c_str());
    }
    if (const auto frequency = line.value("frequency"))
    {
        if (*frequency == "auto")
            settings.autoFrequency = true;
        else
            settings.frequency =
                checkedRange("frequency", *frequency, frequencyMin, frequencyMax, "Hz");
    }
    // Tested after --frequency is parsed so that the auto form counts as a conflict too.
    if (settings.preset && (settings.frequency || settings.autoFrequency))
        throw UsageError("--preset and --frequency both set the frequency; give one of them");
    if (const auto harmonics = line.value("harmonics"))
    {
        // The assignment inside the condition stores the count and tests it at once; an empty
        // optional means the text matched no selector.
        if (*harmonics == "auto")
            settings.autoHarmonics = true;
        else if (!(settings.harmonics = harmonicCountIn(*harmonics)))
            throw UsageError("--harmonics " + *harmonics + " is not a choice; use " +
                             harmonicCounts(", ", " or "));
    }
    if (const auto gain = line.value("gain"))
    {
        if (*gain == "auto")
            settings.autoGain = true;
        else
            settings.gain = checkedRange("gain", *gain, gainMin, gainMax, "dB");
    }
    if (const auto depth = line.value("depth"))
    {
        // Both options end up in the same gain field, so without this test --depth would silently
        // replace a --gain value.
        if (settings.gain || settings.autoGain)
            throw UsageError("--gain and --depth both set the hum cut; give one of them");
        // The depth is a real cut and has to be converted to a control position. By the relation
        // given in the --gain help, 20 dB down keeps a tenth of the level, which is position 74 *
        // 0.9 = 66.6.
        settings.gain = gainForCut(checkedRange("depth", *depth, 0.0, gainMax, "dB"));
    }
    return settings;
}

// Only the values asked for as auto are replaced; a number typed by the user stays.
void TarvelloSettings::resolveAuto(const NotchSettings& recommended)
{
    if (autoFrequency)
        frequency = recommended.frequency;
    if (autoHarmonics)
        harmonics = recommended.harmonics;
    if (autoGain)
        gain = recommended.gainDb;
    // With the flags cleared needsDetection turns false, and a second call changes nothing.
    autoFrequency = autoHarmonics = autoGain = false;
}

void TarvelloSettings::requirePlugin(const PluginSession& session) const
{
    // The preset file does not count in setsParameters, so --program alone may go to another
    // plug-in. Unresolved auto values do count, so they are refused as early as typed ones.
    if (setsParameters() && !session.isTarvello())
        throw UsageError("--frequency, --harmonics, --gain and --preset set Tarvello's "
                         "parameters; " +
                         session.path() + " is '" + session.effectName() + "'");
}

void TarvelloSettings::apply(PluginSession& session) const
{
    // Runs before the preset file is loaded, so a refused plug-in has not been altered.
    requirePlugin(session);
    // The file comes first because it can carry values for the same parameters; the options given
    // beside it then override them.
    if (programFile)
        loadPresetFile(session, *programFile);
    if (preset)
    {
        session.setParameter(TarvelloParameter::frequency,
                             *preset == 50 ? kPreset50Hz : kPreset60Hz);
        requireDisplay(session, TarvelloParameter::frequency, *preset, 0.005,
                       "the " + std::to_string(*preset) + " Hz preset");
    }
    if (frequency)
    {
        // The rounded text is both what is sent and what is expected back. For 50.126 the plug-in
        // gets "50.13" and is compared with 50.13, so the rounding done here cannot count as a
        // failure.
        const std::string text = formatNumber(*frequency);
        session.setParameterText(TarvelloParameter::frequency, text);
        requireDisplay(session, TarvelloParameter::frequency, std::stod(text), 0.005,
                       "frequency " + text + " Hz");
    }
    if (harmonics)
    {
        session.setParameterText(TarvelloParameter::harmonics, std::to_string(*harmonics));
        // Harmonic counts are whole numbers, so the display has to match exactly.
        requireDisplay(session, TarvelloParameter::harmonics, *harmonics, 0.0,
                       std::to_string(*harmonics) + " harmonics");
    }
    if (gain)
    {
        const std::string text = formatNumber(*gain);
        session.setParameterText(TarvelloParameter::gain, text);
        requireDisplay(session, TarvelloParameter::gain, std::stod(text), 0.005,
                       "hum cut " + text + " dB");
    }
}

// The file is read completely before the session is touched; the path is passed on as well as the
// contents.
void loadPresetFile(PluginSession& session, const std::string& path)
{
    PresetTransfer::loadInto(PresetFile::load(path), session, path);
}
