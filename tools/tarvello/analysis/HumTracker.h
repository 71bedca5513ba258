#pragma once
// Finds mains hum in a recording and follows it through time. Hum is a series of harmonics
// of one fundamental that keeps its frequency for seconds and moves slowly (no faster than
// about 0.05 Hz a second), and that stays while notes and voices come and go:
// - every second, a window of a few seconds is measured with the programme's pauses weighted
//   most (PauseWeightedWindows), and its lines kept (LineSpectrum);
// - each candidate fundamental in the search windows is scored by the lines on its multiples
//   (CombScore), and the best path through the candidates that moves no faster than mains
//   does is taken (TrackPath);
// - a point has hum where that path's lines look like a hum series; a stretch counts only
//   when it lasts several seconds with the same harmonics, so a chord or a held note that
//   happens to sit on a few multiples is no hum;
// - the fundamental at each point is refined from the lines themselves, and each harmonic's
//   level is read at each point;
// - where the fundamental moves, the source is read once more and the points are set from
//   the hum's own phase (HumPhaseFollower), which windows of seconds cannot follow.
// A steady line outside the search windows is reported as a tone, not as hum.

#include "tools/tarvello/analysis/HumTrack.h"
#include "tools/tarvello/analysis/SearchRange.h"

#include <cstdint>
#include <vector>

class ProgressReport;
class SampleSource;

struct HumAnalysis
{
    struct Span
    {
        double start; // seconds
        double end;
    };

    HumTrack track;
    double seconds = 0.0;         // the file's length
    double meanFundamental = 0.0; // over the points with hum
    double lowestFundamental = 0.0;
    double highestFundamental = 0.0;
    std::vector<Span> spans; // where the hum is
    double steadyTone = 0.0; // Hz of a steady line outside the search, 0 when none

    // The plug-in's notch count (4, 8 or 16) that covers the harmonics present, up to 16.
    int notchHarmonics() const;
    // The highest harmonic present: what a subtraction covers.
    int highestHarmonic() const;
    // The strongest harmonic's line above its floor.
    double strongestAboveFloorDb() const;
    // A harmonic's level where the hum is present (its power averaged there), dBFS.
    double levelDb(const HumTrack::Harmonic& harmonic) const;
};

class HumTracker
{
public:
    static constexpr double hopSeconds = 1.0;
    // Where hum is present this long (in points), it is hum; shorter runs are not.
    static constexpr int shortestRun = 6;

    // Reads the whole source from its start, twice where the hum drifts (the position is left
    // at the end); throws AnalysisError for a source without channels or rate.
    static HumAnalysis analyse(SampleSource& source, const SearchRange& range,
                               ProgressReport& progress);
};
