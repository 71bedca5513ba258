#pragma once
// The hum as the subtraction plays it: for every channel, knots along the file where each
// harmonic's amplitude and phase offset are known, linear between knots. A step in the hum's
// level is two knots on one frame, the level before and after it.
//
// Built from the window fits by rules that keep the programme out of the model:
// - each harmonic's frequency is refined from the phase its fits advance between windows,
//   and the fits are corrected for the window's response at that offset;
// - steps (the whole comb changing together and staying changed) split the file into
//   segments; windows never reach across one, and the longest window that fits is used, so
//   the model settles within a short window's length of a step or of the file's start;
// - a fade of the whole comb makes shorter windows take over where it runs;
// - each harmonic's knots are averaged over their neighbours, leaving out the fits far from
//   the neighbours' median, so a note passing through a harmonic does not pull the model;
// - no harmonic rises more than 1.5 dB above its usual level (its median over 20 s, the
//   comb's fades followed), so a note that sits on a harmonic for seconds is barely taken
//   for hum.

#include "tools/tarvello/engine/FitGeometry.h"
#include "tools/tarvello/engine/HarmonicFits.h"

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

    static HumModel build(const std::vector<FitSeries>& series, const FitGeometry& geometry,
                          int64_t frames, const std::vector<HumGap>& gaps = {});
};
