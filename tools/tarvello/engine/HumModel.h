#pragma once
// The hum as the subtraction plays it: for every channel, knots along the file where each
// harmonic's complex amplitude is known, linear between knots. A step in the hum's level is
// two knots on one frame, the amplitude before and after it.
//
// Built from the window fits by rules that keep the programme out of the model, each a
// decision that the programme moves little, so that the model is a linear function of the
// fits wherever no decision is taken:
// - every harmonic has its frequency refined beside the track (FrequencyRefinement), and its
//   fits corrected for the window's response there;
// - steps (the whole comb changing and staying changed) and the track's gaps split the file
//   into segments, placed where the short windows' fits agree best; windows never reach
//   across one, and the longest window that fits is used, so the model settles within a
//   short window's length of a step or of the file's start;
// - a fade of the whole comb that keeps its phase makes shorter windows take over;
// - each knot of a longer window is its own fit unless the short windows within it show that
//   fit pulled (QuietFit: a line through them, those where the programme is quiet weighing
//   most and those far from the rest least, differing from the long fit by several times its
//   own uncertainty), so that speech's partials are not carried into its pauses and a note
//   passing through a harmonic does not pull the model, while the long fit's finer
//   resolution keeps steady programme out;
// - each harmonic's knots are averaged over their neighbours, leaving out the fits far from
//   the neighbours' median;
// - a harmonic 12 dB above its usual level in its segment for 2 s or more carries a note,
//   not hum: the hum under it is taken from the knots around it;
// - a step or fade of the comb's level is the hum's only where the harmonics that held still
//   do not outweigh those that moved (a note exactly on a harmonic moves that one alone);
// - no knot holds more of a harmonic than the input's own short fits around it, with a
//   margin (ModelBound).

#include "tools/tarvello/engine/FitGeometry.h"
#include "tools/tarvello/engine/WindowFits.h"

#include <complex>
#include <cstdint>
#include <vector>

struct ChannelModel
{
    std::vector<int64_t> frames; // ascending; one frame twice is a jump
    // [knot * harmonics + h]: Re(amplitude x phasor) is the hum, the phasor turning at the
    // harmonic's frequency plus its offset; a full-scale sine has magnitude 1.
    std::vector<std::complex<double>> amplitude;
    std::vector<double> steps; // seconds where the hum's level steps
};

// A stretch of the file without hum, as the track gives it; its ends are known to within
// `uncertainty` seconds and placed exactly on the fits.
struct HumGap
{
    double from;
    double to;
    double uncertainty;
};

struct HumModel
{
    int harmonics = 0;
    std::vector<double> frequencyOffsets; // Hz per harmonic, beside ratio x fundamental
    std::vector<ChannelModel> channels;

    // `ratios`: each harmonic's ratio to the fundamental, as the fits were made with;
    // `tracked`: whether the track found it.
    static HumModel build(const std::vector<FitSeries>& series, const FitGeometry& geometry,
                          const std::vector<double>& ratios, const std::vector<bool>& tracked,
                          int64_t frames, const std::vector<HumGap>& gaps = {});
};
