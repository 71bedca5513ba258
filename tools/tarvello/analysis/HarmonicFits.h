#pragma once
// Each harmonic's hum measured coherently, before and after processing: in windows of four
// seconds, the least-squares fit of a sinusoid that follows k times the tracked fundamental
// (its phase carried through the file), in both files alike and at the same frequency. What
// is not hum does not follow that phase, so it adds to a fit only what it adds just beside
// the line: fits 0.75 to 1.5 Hz to either side measure that (the quieter side where a note
// lifts one), and it is taken off. The windows overlap by half, so every moment of the file
// counts, its start and end too. Where what is left after processing is below what those
// neighbours let one measure, the figure is a bound.
//
// A window's fit sees only the hum that stays through it. Hum after that comes and goes
// (the notches pass it for their first tens of milliseconds, and as hum starts; a cut that
// follows the programme leaves it modulated) is measured block by block, two periods of the
// fundamental long: how far the file after strays from its fitted line beyond what the file
// before strays by, or (where what was removed holds still through the window) how far what
// was removed strays beyond its typical stray, counts as hum left too.
//
// The difference of the files (what was removed) is fitted the same way: the programme they
// share cancels there, so it shows what the processing took from the line, or added to it.
//
// A second pass fits stretches of up to a minute whole, at the offsets the windows found: the
// line adds coherently over the stretch and the programme only in power, so where the hum
// holds still it is measured far below what four seconds reach.

#include "tools/tarvello/analysis/HumTrack.h"

#include <vector>

class ProgressReport;
class SampleSource;

// One way of weighing the moments of the files.
struct FitEstimate
{
    double before = 0.0;       // mean-square hum power, the floor beside it taken off
    double beforeFloor = 0.0;  // what the neighbours add to a fit, before
    double beforeSpread = 0.0; // the standard deviation of `before`
    double after = 0.0;        // the same after (may be below zero by chance)
    double afterSpread = 0.0;  // the standard deviation of `after`
    // Hum after that comes and goes, beyond what the fits see (with every moment alike only).
    double afterUnsteady = 0.0;
    // What was removed: the fit of the file before less the file after, the floor beside it
    // taken off. The programme both files share cancels there.
    double removed = 0.0;
    double removedSpread = 0.0; // the standard deviation of `removed`
    // What the fits a few hertz beside the line hold, before and in what was removed: the
    // programme there, and what the processing took of it (none where it takes the hum alone).
    double beforeAway = 0.0;
    double removedAway = 0.0;

    // `after` stands clear of its uncertainty.
    bool afterMeasurable() const;
    // The most hum that can be left after, with 95 % confidence.
    double afterBound() const;
};

struct HarmonicFit
{
    int number = 0;
    // Every moment alike: the hum's power over the whole file, whatever the programme does.
    FitEstimate even;
    // The programme's loud moments counting less (by the inverse of the level of the file
    // before, alike in both files): less of the programme in the fits, but a cut that varies
    // with the programme (a notch that opens under loud notes) looks deeper than it is.
    FitEstimate weighted;
    // Every moment alike, over stretches of up to a minute fitted whole: the steady hum alone,
    // measured far deeper than in windows where it holds still (the floor falls with the
    // length, the line does not), and short of it where it does not.
    FitEstimate steady;
};

class HarmonicFits
{
public:
    static constexpr double windowSeconds = 4.0;

    // Reads both sources from their start, over the shorter length; they have one rate.
    static std::vector<HarmonicFit> measure(SampleSource& before, SampleSource& after,
                                            const HumTrack& track, const std::vector<int>& numbers,
                                            ProgressReport& progress);
};
