/*
 * Estimates the mains hum of one file and prints the readings with a ready-to-use settings line.
 * The file is measured twice through the same reader: its spectrum gives the fundamental and the
 * harmonic count, and these then select the bands whose levels decide the sensitivity. Both
 * measurements finish before any result is printed, so a failure leaves no partial table.
 */
#include "tools/tarvello/AudioReader.h"
#include "tools/tarvello/CliError.h"
#include "tools/tarvello/CommandLine.h"
#include "tools/tarvello/Commands.h"
#include "tools/tarvello/HumDetector.h"
#include "tools/tarvello/NotchBandLevels.h"
#include "tools/tarvello/PowerSpectrum.h"
#include "tools/tarvello/Sensitivity.h"

#include <cstdio>
#include <iostream>

int runDetect(const Arguments& args)
{
    CommandLine line("detect IN [--quiet]",
                     "Estimates the mains hum in IN: its fundamental between 45 and 65 Hz (to\n"
                     "0.01 Hz), which harmonics stand above the noise floor, and the settings\n"
                     "to remove it. Exits with 1 when no hum is found.",
                     {{"quiet", 'q', "", "no progress display"}}, 1, 1);
    line.parse(args);
    if (line.helpRequested())
    {
        std::cout << line.helpText();
        return ExitStatus::success;
    }
    const std::string& path = line.positional()[0];
    AudioReader reader(path);
    const Progress::Style style = Progress::styleFor(line.has("quiet"));
    const HumEstimate estimate = HumDetector::detect(PowerSpectrum::measure(reader, style));
    // Checked before the second measurement, which needs a valid fundamental.
    if (!estimate.found)
        throw RunError("no mains hum found in " + path + " between 45 and 65 Hz");
    const Sensitivity sensitivity = Sensitivity::choose(NotchBandLevels::measure(
        reader, estimate.fundamental, estimate.recommendedHarmonics, style));

    std::printf("Hum fundamental: %.2f Hz\n", estimate.fundamental);
    // The second number can be below 16, as harmonics near the Nyquist frequency are not examined:
    // at 1600 Hz the limit is 0.45 x 1600 - 10 = 710 Hz, which is 14 multiples of 50 Hz.
    std::printf("Harmonics above the noise floor: %d of %zu\n", estimate.harmonicsAboveFloor,
                estimate.harmonics.size());
    std::printf(" harmonic   frequency   level (dBFS)   above floor\n");
    for (const HarmonicReading& reading : estimate.harmonics)
        std::printf("   %6d  %7.2f Hz   %12.1f   %8.1f dB%s\n", reading.number, reading.frequency,
                    reading.levelDb, reading.prominenceDb, reading.aboveFloor ? "  hum" : "");
    // The harmonic count is rounded up to 4, 8 or 16: if the highest clear harmonic is number 5,
    // this prints 8.
    std::printf("Recommended settings: --frequency %.2f --harmonics %d --gain %.1f "
                "--sensitivity %.0f\n",
                estimate.fundamental, estimate.recommendedHarmonics, estimate.recommendedGainDb,
                sensitivity.db());
    return ExitStatus::success;
}
