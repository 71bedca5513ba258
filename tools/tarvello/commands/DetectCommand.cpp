#include "tools/tarvello/analysis/HumDetector.h"
#include "tools/tarvello/analysis/NotchBandLevels.h"
#include "tools/tarvello/analysis/PowerSpectrum.h"
#include "tools/tarvello/analysis/Sensitivity.h"
#include "tools/tarvello/audio/AudioReader.h"
#include "tools/tarvello/commands/AnalysisOptions.h"
#include "tools/tarvello/commands/Batch.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/commands/Commands.h"
#include "tools/tarvello/commands/FileAnalysis.h"
#include "tools/tarvello/commands/ResultWriter.h"

#include <iostream>

int runDetect(const Arguments& args)
{
    CommandLine line("detect IN... [options]",
                     "Estimates the mains hum in each IN: its fundamental between 45 and 65 Hz\n"
                     "(to 0.01 Hz), which harmonics stand above the noise floor, and the settings\n"
                     "to remove it. Hum is what stays through the whole file at one frequency and\n"
                     "level; notes and voices do not. Exits with 1 when no hum is found (in any\n"
                     "of the files).",
                     {{"range", 0, "LOW-HIGH", "search the fundamental there (default 45-65 Hz)"},
                      {"json", 0, "", "machine-readable results (an array for several files)"},
                      Batch::jobsOption(),
                      {"quiet", 'q', "", "no progress display"}},
                     1, SIZE_MAX);
    line.parse(args);
    if (line.answerHelpOrVersion())
        return ExitStatus::success;
    const std::vector<std::string>& paths = line.positional();
    Batch::checkStandardInputOnce(paths);
    const auto rangeText = line.value("range");
    const SearchRange range = rangeText ? parseSearchRange("range", *rangeText) : SearchRange{};
    const auto writer = ResultWriter::chosenBy(line);
    const bool several = paths.size() > 1;
    const Progress::Style style = Progress::styleFor(line.has("quiet"));
    Progress display = Progress::forBatch("analysing " + std::to_string(paths.size()) + " files",
                                          paths.size(), several ? style : Progress::Style::quiet);
    const auto detectOne = [&](std::size_t i, Progress&)
    {
        AudioReader reader(paths[i]);
        const Progress::Style fileStyle = several ? Progress::Style::quiet : style;
        const HumEstimate estimate = HumDetector::detect(measureSpectrum(reader, fileStyle), range);
        if (!estimate.found)
            throw noHumFound(reader.path(), range);
        const Sensitivity sensitivity = Sensitivity::choose(measureNotchBands(
            reader, estimate.fundamental, estimate.recommendedHarmonics, fileStyle));
        return writer->estimate(reader.path(), estimate, sensitivity,
                                several ? reader.path() : std::string());
    };
    const std::vector<Batch::Result> results =
        Batch::run(paths, Batch::jobsFrom(line), detectOne, display);
    display.finish();
    std::cout << writer->batch(results, paths);
    return Batch::exitStatus(results, display);
}
