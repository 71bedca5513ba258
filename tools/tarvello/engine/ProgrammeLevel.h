#pragma once
// How loud the programme is at the hum's lines in each short window: how far its fits lie
// from the median of their neighbours over a few seconds (the hum, which changes slowly and
// holds through the pauses), a median over the harmonics, so that a note on a few of them
// does not raise it. Hum added to every fit, of either sign, leaves it as it is.

#include "tools/tarvello/engine/FitGeometry.h"

#include <complex>
#include <cstddef>
#include <vector>

// `fits`: one channel's short fits, [w * harmonics + h]; returns the power, in the fits'
// units squared, of short windows [first, last), measured among these alone (the windows of
// one stretch between steps of the hum). A share of the stretch's median is added, so that a
// pause without any programme counts as one with a little and its fits do not stand alone
// against every other.
std::vector<double> programmePower(const std::vector<std::complex<double>>& fits, int harmonics,
                                   const FitGeometry& geometry, std::size_t first,
                                   std::size_t last);
