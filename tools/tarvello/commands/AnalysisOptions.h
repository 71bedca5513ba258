#pragma once
// The analysis' settings as the command line gives them.

#include "tools/tarvello/analysis/HumDetector.h"
#include "tools/tarvello/analysis/Sensitivity.h"
#include "tools/tarvello/commands/CliError.h"

#include <string>

// "--range LOW-HIGH" within the plug-in's 40 to 70 Hz; throws UsageError.
SearchRange parseSearchRange(const std::string& option, const std::string& text);
// The error for a file in which no hum stands out in `range`; `remedy` ends the message.
RunError noHumFound(const std::string& file, const SearchRange& range,
                    const std::string& remedy = "");
// "--sensitivity DB", rounded to the nearest 6 dB step, from 0 to 48; throws UsageError.
Sensitivity parseSensitivity(const std::string& option, const std::string& text);
