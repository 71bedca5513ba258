#pragma once
// Which engine `process` runs, and the subtraction engine's settings as the command line gives
// them. The notch engine is the plug-in as a DAW plays it; the subtraction engine measures the
// hum over the whole file and subtracts it. Options that only one engine has are refused with
// the other, and choose the notch engine when --engine is not given.

#include <optional>
#include <string>
#include <vector>

class CommandLine;
struct OptionSpec;

enum class Engine
{
    notch,
    subtract
};

struct SubtractSettings
{
    std::optional<double> frequency; // none: found in the file
    int harmonics = 0;               // 0: every one found, up to 40
};

OptionSpec engineOption();
// Throws UsageError for an unknown engine and for an option the chosen engine does not take.
Engine engineFrom(const CommandLine& line);
// Throws UsageError for malformed or out-of-range values.
SubtractSettings subtractSettingsFrom(const CommandLine& line);
