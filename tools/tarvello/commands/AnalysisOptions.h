#pragma once
// The analysis' settings as the command line gives them.

#include "tools/tarvello/analysis/SearchRange.h"
#include "tools/tarvello/analysis/Sensitivity.h"
#include "tools/tarvello/commands/CliError.h"

#include <string>

struct HumAnalysis;

// "--range LOW-HIGH" within the plug-in's 40 to 70 Hz, searched instead of the mains windows;
// throws UsageError.
SearchRange parseSearchRange(const std::string& option, const std::string& text);
// The error for a file in which no hum stands out in `range` (naming a steady tone the
// analysis found outside it); `remedy` ends the message.
RunError noHumFound(const std::string& file, const SearchRange& range, const HumAnalysis& analysis,
                    const std::string& remedy = "");
// "a steady tone at 61.2 Hz, not mains hum; use --range to treat it", or nothing.
std::string steadyToneNote(const HumAnalysis& analysis);
// "--sensitivity DB", rounded to the nearest 6 dB step, from 0 to 48; throws UsageError.
Sensitivity parseSensitivity(const std::string& option, const std::string& text);
