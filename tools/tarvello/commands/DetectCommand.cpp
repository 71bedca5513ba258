/*
 * Finds the hum in one or more files and prints an estimate for each. The options are checked
 * first, then Batch::run calls detectOne for every path, which tracks the hum, derives the notch
 * settings from it and measures those notch bands to choose the sensitivity. Each job returns
 * finished text, and the writer joins the texts once all jobs have ended. A file without hum
 * counts as a failed job, which is how it reaches the exit status.
 */
#include "tools/tarvello/analysis/HumRecommendation.h"
#include "tools/tarvello/analysis/HumTracker.h"
#include "tools/tarvello/analysis/NotchBandLevels.h"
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
    CommandLine line(
        "detect IN... [options]",
        "Follows the mains hum through each IN: its fundamental within 1 % of 50 or 60 Hz\n"
        "(to 0.01 Hz) as it moves, where in the file it is, which harmonics (up to 40)\n"
        "stand above the noise floor, and the settings that remove it with either engine.\n"
        "Hum is a series of harmonics that stays at its frequency while notes and voices\n"
        "come and go. Exits with 1 when no hum is found (in any of the files).",
        {{"range", 0, "LOW-HIGH",
          "search the fundamental there instead (within 40-70 Hz, such as 40-45 for a slow tape)"},
         {"json", 0, "",
          "machine-readable results with the whole track (an array for several files)"},
         Batch::jobsOption(),
         {"quiet", 'q', "", "no progress display"}},
        1, SIZE_MAX);
    line.parse(args);
    if (line.answerHelpOrVersion())
        return ExitStatus::success;
    const std::vector<std::string>& paths = line.positional();
    // This comes before the jobs start, because two of them cannot both read the one stream.
    Batch::checkStandardInputOnce(paths);
    const auto rangeText = line.value("range");
    const SearchRange range = rangeText ? parseSearchRange("range", *rangeText) : SearchRange{};
    const auto writer = ResultWriter::chosenBy(line);
    const bool several = paths.size() > 1;
    const Progress::Style style = Progress::styleFor(line.has("quiet"));
    // One of the two displays is quiet: a single file shows its own analysis steps, several files
    // share the batch display.
    Progress display = Progress::forBatch("analysing " + std::to_string(paths.size()) + " files",
                                          paths.size(), several ? style : Progress::Style::quiet);
    // Jobs may run at the same time and share the captured objects, so each opens a reader of its
    // own.
    const auto detectOne = [&](std::size_t i, Progress&)
    {
        AudioReader reader(paths[i]);
        const Progress::Style fileStyle = several ? Progress::Style::quiet : style;
        const HumAnalysis analysis = trackHum(reader, range, fileStyle);
        // Throwing ends this job alone; the batch records the message and the other files go on.
        if (!analysis.track.found)
            throw noHumFound(reader.path(), range, analysis);
        const NotchSettings notch = notchSettingsFor(analysis);
        // The bands lie where the recommended notches would be, so this measurement has to follow
        // the tracking.
        const Sensitivity sensitivity = Sensitivity::choose(
            measureNotchBands(reader, notch.frequency, notch.harmonics, fileStyle));
        return writer->estimate(reader.path(), analysis, sensitivity,
                                several ? reader.path() : std::string());
    };
    const std::vector<Batch::Result> results =
        Batch::run(paths, Batch::jobsFrom(line), detectOne, display);
    // The progress display ends before the results go to standard output.
    display.finish();
    std::cout << writer->batch(results, paths);
    return Batch::exitStatus(results, display);
}
