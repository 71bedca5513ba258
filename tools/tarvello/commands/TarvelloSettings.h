#pragma once
// Tarvello's three parameters as the command line sets them (--gain or --depth, --frequency,
// --harmonics, --preset, --program), checked against the product's ranges and applied the
// way a host applies them: the preset file through setChunk, typed values through the
// effect's text entry, the 50/60 Hz presets as the normalised values the editor's buttons
// send. Every value set is read back through the display text.

#include "tools/tarvello/analysis/TarvelloParameters.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class CommandLine;
class PluginSession;
struct OptionSpec;
struct NotchSettings;

// The tuning the plug-in has now, read back from its display texts.
struct TarvelloTuning
{
    double frequency = 0.0;
    int harmonics = 0;

    static TarvelloTuning of(const PluginSession& session); // throws RunError
};

struct TarvelloSettings
{
    std::optional<std::string> programFile;
    std::optional<int> preset; // 50 or 60
    std::optional<double> frequency;
    std::optional<int> harmonics; // 4, 8 or 16
    std::optional<double> gain;
    bool autoFrequency = false;
    bool autoHarmonics = false;
    bool autoGain = false;

    bool needsDetection() const { return autoFrequency || autoHarmonics || autoGain; }
    bool setsParameters() const
    {
        return preset || frequency || harmonics || gain || needsDetection();
    }

    // Options shared by the commands that set parameters; `withAuto` adds "auto" values.
    static std::vector<OptionSpec> options(bool withAuto);
    // Throws UsageError for malformed or out-of-range values.
    static TarvelloSettings fromCommandLine(const CommandLine& line);

    // Fills the "auto" values from what covers the hum found.
    void resolveAuto(const NotchSettings& recommended);

    // Throws UsageError when Tarvello's parameters are given for another plug-in.
    void requirePlugin(const PluginSession& session) const;
    // Throws RunError when a value does not take (the plug-in shows something else).
    void apply(PluginSession& session) const;
};

// Loads a .fxp/.fxb file into the effect; throws RunError when the file is damaged, holds
// values no host would send or belongs to another plug-in, before anything reaches the
// effect, and when the effect reads back a value that is not a number after it.
void loadPresetFile(PluginSession& session, const std::string& path);
