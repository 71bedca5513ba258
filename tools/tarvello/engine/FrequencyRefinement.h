#pragma once
// Each harmonic's frequency, refined beside the track from the fits of the long windows: a
// line whose frequency differs from the track's by e turns their fits by e cycles a second,
// so the e at which the fits, turned back, add up the most is the harmonic's own. The
// search spans the whole file, so its precision grows with the file's length. The harmonics
// measure one correction of the fundamental together (the weak ones, which cannot measure
// their own, follow it), and the strong ones keep their own offset beside it (transformers,
// tape). Every weight is a smooth function of the fits, so a little more programme moves the
// result a little, never from one choice to another.

#include "tools/tarvello/engine/FitGeometry.h"
#include "tools/tarvello/engine/WindowFits.h"

#include <vector>

// Hz per harmonic beside ratio x fundamental; `ratios` as the fits were made with, `tracked`
// the harmonics the track found.
std::vector<double> refineFrequencies(const std::vector<FitSeries>& series,
                                      const FitGeometry& geometry,
                                      const std::vector<double>& ratios,
                                      const std::vector<bool>& tracked);
