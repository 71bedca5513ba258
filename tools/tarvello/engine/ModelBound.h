#pragma once
// The last guard on the model, whatever the rules before it decided: a harmonic's amplitude at
// a knot never exceeds what the input itself holds at that harmonic's frequency around the
// knot (the largest of its short windows' fits within the knot's window) by more than a
// margin, so that the subtraction never puts into a harmonic's band much more than the band
// held. Steady hum lies well inside the bound, so it leaves the model linear in the fits there.

#include <complex>
#include <cstddef>
#include <vector>

// The input's own fits at each harmonic, as the short windows read them.
struct InputLevels
{
    int harmonics = 0;
    std::size_t windows = 0;
    double firstCentre = 0.0;                   // seconds: the first short window's centre
    double hop = 0.0;                           // seconds between short windows
    const std::complex<double>* fits = nullptr; // [window * harmonics + h]
};

// A knot's window, in seconds.
struct KnotSpan
{
    double from;
    double to;
};

// `amplitudes`: [knot * harmonics + h], one span per knot; each amplitude above the bound is
// scaled down to it, its phase kept.
void boundByInput(std::vector<std::complex<double>>& amplitudes, const std::vector<KnotSpan>& spans,
                  const InputLevels& input);
