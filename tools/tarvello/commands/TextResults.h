/*
 * Turns analysis figures, plug-in facts and batch outcomes into readable text behind the
 * ResultWriter interface. The overrides are const and return strings, so code holding a
 * ResultWriter gets text back for failures as well as for results.
 */
#pragma once
// The results as people read them: aligned tables and one line per figure.

#include "tools/tarvello/commands/ResultWriter.h"

class TextResults : public ResultWriter
{
public:
    std::string estimate(const std::string& file, const HumAnalysis& analysis,
                         const Sensitivity& sensitivity, const std::string& heading) const override;
    std::string report(const ReportFiles& files, const ReportNumbers& numbers,
                       const std::string& heading) const override;
    std::string plugin(const PluginFacts& facts) const override;
    std::string pluginFailure(const std::string& path, const std::string& message) const override;
    std::string batch(const std::vector<Batch::Result>& results,
                      const std::vector<std::string>& names) const override;
};
