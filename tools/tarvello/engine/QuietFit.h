#pragma once
// One harmonic's hum over a long window, from the short windows inside it: a line a + b t
// fitted to their fits, each weighed by the window's place in the long one, by how quiet the
// programme is in it, and by how well it agrees with the line. Speech fills the fits of its
// syllables, a note passing through a harmonic those of its moment; the pauses and the
// stretches beside the note hold the hum alone, and these carry the estimate. Adding a line
// to every fit adds it to the result, so hum of either polarity comes out alike.

#include <complex>
#include <vector>

struct ShortFit
{
    double offset;              // seconds from the long window's centre
    std::complex<double> value; // the harmonic's fit
    double programme;           // the programme's power there, a floor included
    double weight;              // quietWeight() of the above
};

// A short window's weight by its place in the long window (`half`: how far from the centre
// the short windows' centres reach) and the programme's power there, the same for every
// harmonic.
double quietWeight(double offset, double programme, double half);

struct QuietEstimate
{
    std::complex<double> level; // the line's value at the centre
    double variance = 0.0;      // of the level, from the fits' scatter about the line
};

// `overlap`: how many short windows share any one moment (their length over their hop).
QuietEstimate quietFit(const std::vector<ShortFit>& fits, double half, double overlap);
