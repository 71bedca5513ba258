#pragma once
// The analyses of a file as the commands run them: with a progress display that names the
// file, and the analysis' refusals as the command's errors, with the file's name in front.

#include "tools/tarvello/analysis/HarmonicFits.h"
#include "tools/tarvello/analysis/HumTracker.h"
#include "tools/tarvello/analysis/NotchBandLevels.h"
#include "tools/tarvello/analysis/PowerSpectrum.h"
#include "tools/tarvello/commands/Progress.h"

#include <vector>

class AudioReader;

PowerSpectrum measureSpectrum(AudioReader& reader, Progress::Style style);
// On the segments of another file's spectrum, for a comparison.
PowerSpectrum measureSpectrum(AudioReader& reader, Progress::Style style, const SegmentPlan& plan);
HumAnalysis trackHum(AudioReader& reader, const SearchRange& range, Progress::Style style);
// Each harmonic of `track` in both files, coherently (see HarmonicFits).
std::vector<HarmonicFit> fitHarmonics(AudioReader& before, AudioReader& after,
                                      const HumTrack& track, const std::vector<int>& numbers,
                                      Progress::Style style);
NotchBandLevels measureNotchBands(AudioReader& reader, double fundamental, int harmonics,
                                  Progress::Style style);
