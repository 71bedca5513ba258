#include "tools/tarvello/analysis/HumDetector.h"
#include "tools/tarvello/analysis/NotchBandLevels.h"
#include "tools/tarvello/analysis/PowerSpectrum.h"
#include "tools/tarvello/analysis/ReportNumbers.h"
#include "tools/tarvello/analysis/Sensitivity.h"
#include "tools/tarvello/audio/AudioReader.h"
#include "tools/tarvello/commands/AnalysisOptions.h"
#include "tools/tarvello/commands/Batch.h"
#include "tools/tarvello/commands/CliError.h"
#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/commands/Commands.h"
#include "tools/tarvello/commands/FileAnalysis.h"
#include "tools/tarvello/commands/ReportPicture.h"
#include "tools/tarvello/commands/ResultWriter.h"
#include "tools/tarvello/commands/TarvelloSettings.h"

#include <iostream>

namespace
{
struct ReportJob
{
    std::string beforePath;
    std::string afterPath;
    std::string picture;
};

// Compares one pair of files and draws its picture; returns the text to print.
std::string reportOn(const ReportJob& job, TarvelloSettings settings, Progress::Style style,
                     const ResultWriter& writer, const std::string& heading)
{
    AudioReader beforeFile(job.beforePath);
    AudioReader afterFile(job.afterPath);
    if (beforeFile.sampleRate() != afterFile.sampleRate())
        throw RunError(job.beforePath + " and " + job.afterPath + " have different sample rates (" +
                       std::to_string(beforeFile.sampleRate()) + " and " +
                       std::to_string(afterFile.sampleRate()) + " Hz); compare files of one rate");
    const PowerSpectrum before = measureSpectrum(beforeFile, style);
    const PowerSpectrum after = measureSpectrum(afterFile, style, before.plan());
    // Every harmonic the plug-in can process, unless told otherwise.
    if (!settings.harmonics && !settings.autoHarmonics)
        settings.harmonics = HumDetector::harmonicsExamined;
    if (!settings.frequency || settings.autoHarmonics)
    {
        const HumEstimate estimate = HumDetector::detect(before);
        if (!estimate.found)
            throw noHumFound(job.beforePath, SearchRange{}, "; give --frequency and --harmonics");
        settings.autoFrequency = !settings.frequency;
        settings.resolveAuto(estimate);
    }
    ReportNumbers numbers =
        ReportNumbers::compare(before, after, *settings.frequency, *settings.harmonics);
    numbers.autoSensitivityDb =
        Sensitivity::choose(
            measureNotchBands(beforeFile, *settings.frequency, *settings.harmonics, style))
            .db();
    ReportPicture::write(job.picture, before, after, numbers,
                         {beforeFile.path(), afterFile.path()});
    return writer.report({beforeFile.path(), afterFile.path(), job.picture}, numbers, heading);
}
} // namespace

int runReport(const Arguments& args)
{
    CommandLine line(
        "report IN OUT [IN OUT]... -o PICTURE.png|FOLDER [options]",
        "Compares IN (before) with OUT (after processing) over the same stretches of both:\n"
        "writes a picture of both spectra with the notch positions, and prints the hum line\n"
        "at every harmonic before and after (the noise floor taken off), what else lies in\n"
        "the notch bands, the broadband level change outside them, and the sensitivity that\n"
        "--sensitivity auto takes for IN. With several pairs, -o names a folder and each\n"
        "picture is named after its OUT.",
        {{"output", 'o', "PICTURE.png", "where to write the picture (required)"},
         {"frequency", 0, "HZ|auto", "hum fundamental (default: found in IN)"},
         {"harmonics", 0, "4|8|16|auto",
          "harmonics compared (default 16, all the plug-in processes; auto: as found in IN)"},
         {"json", 0, "", "machine-readable results (an array for several pairs)"},
         Batch::jobsOption(),
         {"quiet", 'q', "", "no progress display"}},
        2, SIZE_MAX);
    line.parse(args);
    if (line.answerHelpOrVersion())
        return ExitStatus::success;
    const auto picture = line.value("output");
    if (!picture)
        throw UsageError("report needs -o PICTURE.png");
    const std::vector<std::string>& files = line.positional();
    if (files.size() % 2 != 0)
        throw UsageError("report compares pairs of files (IN OUT); " +
                         std::to_string(files.size()) + " files given");
    Batch::checkStandardInputOnce(files);
    const TarvelloSettings settings = TarvelloSettings::fromCommandLine(line);
    const unsigned jobs = Batch::jobsFrom(line);
    const auto writer = ResultWriter::chosenBy(line);
    const Progress::Style style = Progress::styleFor(line.has("quiet"));

    std::vector<ReportJob> pairs;
    std::vector<std::string> names;
    std::vector<std::string> afters;
    for (std::size_t i = 0; i < files.size(); i += 2)
    {
        pairs.push_back({files[i], files[i + 1], *picture});
        names.push_back(files[i]);
        afters.push_back(files[i + 1]);
    }
    const bool several = pairs.size() > 1;
    if (several)
    {
        const std::vector<std::string> pictures = Batch::outputPaths(afters, *picture, "png");
        for (std::size_t i = 0; i < pairs.size(); ++i)
            pairs[i].picture = pictures[i];
    }
    std::vector<Batch::JobFiles> jobFiles;
    for (const ReportJob& pair : pairs)
        jobFiles.push_back({{pair.beforePath, pair.afterPath}, {pair.picture}});
    const std::vector<std::string> refused =
        Batch::refusals(jobFiles, several ? "give another folder" : "give another picture name");
    Progress display = Progress::forBatch("comparing " + std::to_string(pairs.size()) + " pairs",
                                          pairs.size(), several ? style : Progress::Style::quiet);
    const auto reportOne = [&](std::size_t i, Progress&)
    {
        if (!refused[i].empty())
            throw UsageError(refused[i]);
        if (!several)
            return reportOn(pairs[i], settings, style, *writer, "");
        return reportOn(pairs[i], settings, Progress::Style::quiet, *writer,
                        pairs[i].beforePath + " -> " + pairs[i].afterPath);
    };
    const std::vector<Batch::Result> results = Batch::run(names, jobs, reportOne, display);
    display.finish();
    std::cout << writer->batch(results, names);
    return Batch::exitStatus(results, display);
}
