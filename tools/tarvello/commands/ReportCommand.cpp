/*
 * Compares recordings before and after hum removal, pair by pair, and gives the figures as text
 * and a picture for each pair. runReport() turns the command line into one ReportJob per pair,
 * collects the refusals before the run, and hands Batch::run() a function that calls reportOn();
 * the texts go to standard output together, once the display has finished. reportOn() keeps a
 * fixed order because later steps need earlier results: spectra, hum track, list of harmonics,
 * fits, numbers, picture.
 */
#include "tools/tarvello/analysis/CombScore.h"
#include "tools/tarvello/analysis/Decimator.h"
#include "tools/tarvello/analysis/HumRecommendation.h"
#include "tools/tarvello/analysis/HumTracker.h"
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

#include <algorithm>
#include <iostream>
#include <vector>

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
    // The second spectrum is measured with the first one's plan, so the two are made alike and can
    // be set against each other.
    const PowerSpectrum after = measureSpectrum(afterFile, style, before.plan());
    // The hum's track in the file before, or the frequency given held through it.
    HumTrack track;
    // compared lists the harmonics measured in both files; notchHarmonics is how many the
    // automatic sensitivity is worked out for. They can differ: without --harmonics or --frequency
    // the first holds what the track found, perhaps 1, 2 and 5, while the second comes from
    // notchSettingsFor().
    std::vector<int> compared;
    int notchHarmonics = settings.harmonics.value_or(16);
    if (settings.frequency)
    {
        // A given frequency skips the search: a single value stands for the whole file, marked
        // present, and harmonics 1 to 16 are listed unless --harmonics says otherwise.
        track.fundamental = {*settings.frequency};
        track.present = {1};
        for (int k = 1; k <= notchHarmonics; ++k)
            compared.push_back(k);
    }
    else
    {
        const HumAnalysis analysis = trackHum(beforeFile, SearchRange{}, style);
        if (!analysis.track.found)
            throw noHumFound(job.beforePath, SearchRange{}, analysis,
                             "; give --frequency and --harmonics");
        track = analysis.track;
        if (settings.harmonics)
            for (int k = 1; k <= *settings.harmonics; ++k)
                compared.push_back(k);
        else
            for (const HumTrack::Harmonic& harmonic : track.harmonics)
                compared.push_back(harmonic.number);
        notchHarmonics = settings.harmonics.value_or(notchSettingsFor(analysis).harmonics);
    }
    // The fits see the band the analysis keeps.
    const double top = std::min(Decimator::bandTop, 0.45 * beforeFile.sampleRate());
    // The limit is taken at the track's highest fundamental, so a harmonic that would pass the top
    // at one moment only is dropped for the whole file. On an empty list max_element returns the
    // end, which must not be dereferenced, hence the 0.
    const double highest = track.fundamental.empty() ? 0.0
                                                     : *std::max_element(track.fundamental.begin(),
                                                                         track.fundamental.end());
    std::erase_if(compared, [&](int k) { return k > CombScore::harmonicsBelow(highest, top); });
    const std::vector<HarmonicFit> fits =
        fitHarmonics(beforeFile, afterFile, track, compared, style);
    ReportNumbers numbers = ReportNumbers::compare(before, after, track, fits);
    // This has to follow compare(), because the notch bands are measured at the fundamental held
    // in its result.
    numbers.autoSensitivityDb =
        Sensitivity::choose(
            measureNotchBands(beforeFile, numbers.fundamental, notchHarmonics, style))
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
        "Compares IN (before) with OUT (after processing). Follows the hum through IN and\n"
        "measures each harmonic in both files along that track, coherently (the part of the\n"
        "signal that follows its phase): prints the hum removed per harmonic and in total,\n"
        "the change of the programme inside the notch widths, within 15 Hz of them and\n"
        "everywhere else, and the sensitivity that --sensitivity auto takes for IN; writes a\n"
        "picture of both spectra with the notch positions. With several pairs, -o names a\n"
        "folder and each picture is named after its OUT.",
        {{"output", 'o', "PICTURE.png", "where to write the picture (required)"},
         {"frequency", 0, "HZ|auto", "hum fundamental (default: found in IN)"},
         {"harmonics", 0, "4|8|16|auto",
          "harmonics compared (default and auto: every one found in IN; with --frequency, 16)"},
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
    // The loop below reads files[i + 1], so an odd count has to stop here.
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
        // With one pair, -o is the picture itself. With several, each pair takes the path made
        // from its OUT; afters was filled in the order of pairs, so index i fits both.
        const std::vector<std::string> pictures = Batch::outputPaths(afters, *picture, "png");
        for (std::size_t i = 0; i < pairs.size(); ++i)
            pairs[i].picture = pictures[i];
    }
    std::vector<Batch::JobFiles> jobFiles;
    for (const ReportJob& pair : pairs)
        jobFiles.push_back({{pair.beforePath, pair.afterPath}, {pair.picture}});
    // This list runs parallel to pairs; an empty string means that the pair may go ahead.
    const std::vector<std::string> refused =
        Batch::refusals(jobFiles, several ? "give another folder" : "give another picture name");
    // Only one level shows progress: with a single pair the steps in reportOn() draw their own and
    // the batch display is quiet; with several it is the other way round, because pairs running at
    // once would write over each other's line.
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
    // The bar's line is ended first, so on a terminal the results start on a line of their own.
    display.finish();
    std::cout << writer->batch(results, names);
    return Batch::exitStatus(results, display);
}
