/*
 * Compares a recording before and after processing, as a picture and a printed table. Both files
 * are measured into spectra, and the hum frequency and harmonic count come from the options or,
 * where missing, from the first file's spectrum. ReportNumbers then does the arithmetic once, and
 * the picture and the table share its result.
 */
#include "tools/tarvello/AudioReader.h"
#include "tools/tarvello/CliError.h"
#include "tools/tarvello/CommandLine.h"
#include "tools/tarvello/Commands.h"
#include "tools/tarvello/HumDetector.h"
#include "tools/tarvello/PowerSpectrum.h"
#include "tools/tarvello/ReportNumbers.h"
#include "tools/tarvello/ReportPicture.h"
#include "tools/tarvello/TarvelloSettings.h"

#include <iostream>

int runReport(const Arguments& args)
{
    CommandLine line(
        "report IN OUT -o PICTURE.png [options]",
        "Compares IN (before) with OUT (after processing): writes a picture of both spectra\n"
        "with the notch positions, and prints the level at every hum harmonic before and\n"
        "after and the broadband level change outside the notches.",
        {{"output", 'o', "PICTURE.png", "where to write the picture (required)"},
         {"frequency", 0, "HZ|auto", "hum fundamental (default: found in IN)"},
         {"harmonics", 0, "4|8|16|auto", "harmonics compared (default: as found in IN)"},
         {"quiet", 'q', "", "no progress display"}},
        2, 2);
    line.parse(args);
    if (line.helpRequested())
    {
        std::cout << line.helpText();
        return ExitStatus::success;
    }
    const auto picture = line.value("output");
    if (!picture)
        throw UsageError("report needs -o PICTURE.png");
    TarvelloSettings settings = TarvelloSettings::fromCommandLine(line);
    const Progress::Style style = Progress::styleFor(line.has("quiet"));
    const std::string& beforePath = line.positional()[0];
    const std::string& afterPath = line.positional()[1];

    AudioReader beforeFile(beforePath);
    AudioReader afterFile(afterPath);
    // Checked before the long measurements. The comparison takes its upper frequency limit for the
    // harmonics from the first file's rate and applies it to both.
    if (beforeFile.sampleRate() != afterFile.sampleRate())
        throw RunError(beforePath + " and " + afterPath + " have different sample rates (" +
                       std::to_string(beforeFile.sampleRate()) + " and " +
                       std::to_string(afterFile.sampleRate()) + " Hz); compare files of one rate");
    const PowerSpectrum before = PowerSpectrum::measure(beforeFile, style);
    const PowerSpectrum after = PowerSpectrum::measure(afterFile, style);
    if (!settings.frequency || !settings.harmonics)
    {
        const HumEstimate estimate = HumDetector::detect(before);
        // A frequency given by hand lets the report go on without a detected hum; the harmonic
        // count is then still resolved from that estimate.
        if (!estimate.found && !settings.frequency)
            throw RunError("no mains hum found in " + beforePath +
                           " between 45 and 65 Hz; give --frequency");
        // Just the missing values are marked for resolveAuto, so an option that was given stands.
        // Both optionals are dereferenced below and must hold a value by then.
        settings.autoFrequency = !settings.frequency;
        settings.autoHarmonics = !settings.harmonics;
        settings.resolveAuto(estimate);
    }
    const ReportNumbers numbers =
        ReportNumbers::compare(before, after, *settings.frequency, *settings.harmonics);
    // The picture is written before anything is printed, so an exception here leaves no table
    // naming a picture that was not made.
    ReportPicture::write(*picture, before, after, numbers, {beforePath, afterPath});
    std::cout << numbers.table() << "Picture: " << *picture << "\n";
    return ExitStatus::success;
}
