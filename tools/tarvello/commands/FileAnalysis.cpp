/*
 * Runs the analyses behind one shared wrapper, so that they show progress and report refusals in
 * the same way. Each function passes its label and a lambda to analyse(), which owns the Progress
 * for the length of the call and hands it to the measurement. The result comes back unchanged.
 */
#include "tools/tarvello/commands/FileAnalysis.h"

#include "tools/tarvello/analysis/AnalysisError.h"
#include "tools/tarvello/audio/AudioReader.h"
#include "tools/tarvello/commands/CliError.h"

namespace
{
template <typename Analysis>
auto analyse(AudioReader& reader, const std::string& label, Progress::Style style,
             Analysis analysis)
{
    // The label ends in a space because the path follows directly: "analysing take.wav".
    Progress progress(label + reader.path(), 0, style);
    try
    {
        return analysis(progress);
    }
    catch (const AnalysisError& error)
    {
        // The analysis' message reads on after the path. Other exceptions, such as an AudioError,
        // pass through as they are and get their line in failureOf().
        throw RunError(reader.path() + " " + error.what());
    }
}
} // namespace

PowerSpectrum measureSpectrum(AudioReader& reader, Progress::Style style)
{
    return analyse(reader, "analysing ", style,
                   [&](Progress& progress) { return PowerSpectrum::measure(reader, progress); });
}

PowerSpectrum measureSpectrum(AudioReader& reader, Progress::Style style, const SegmentPlan& plan)
{
    return analyse(reader, "analysing ", style,
                   [&](Progress& progress)
                   { return PowerSpectrum::measure(reader, progress, plan); });
}

HumAnalysis trackHum(AudioReader& reader, const SearchRange& range, Progress::Style style)
{
    return analyse(reader, "following the hum in ", style,
                   [&](Progress& progress)
                   { return HumTracker::analyse(reader, range, progress); });
}

std::vector<HarmonicFit> fitHarmonics(AudioReader& before, AudioReader& after,
                                      const HumTrack& track, const std::vector<int>& numbers,
                                      Progress::Style style)
{
    // Two files are read here, but the display and any refusal name `before` alone.
    return analyse(before, "measuring the hum in ", style,
                   [&](Progress& progress)
                   { return HarmonicFits::measure(before, after, track, numbers, progress); });
}

NotchBandLevels measureNotchBands(AudioReader& reader, double fundamental, int harmonics,
                                  Progress::Style style)
{
    return analyse(reader, "measuring the notch bands of ", style,
                   [&](Progress& progress)
                   { return NotchBandLevels::measure(reader, fundamental, harmonics, progress); });
}
