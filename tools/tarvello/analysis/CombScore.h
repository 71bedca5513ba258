#pragma once
// How well the lines of one window's spectrum make a hum series on a fundamental. A hum line
// lies right on its multiple (within what the fundamental's grid step and a slow drift move
// it); a harmonic counts by how far its line stands above the floor, capped, so that one loud
// line cannot outweigh a series. Lines on a fine regular grid (a tempo grid, a loop) count
// for nothing.

#include "tools/tarvello/analysis/LineSpectrum.h"

#include <cstdint>
#include <vector>

namespace CombScore
{
constexpr int mostHarmonics = 40;
constexpr double clearDb = 10.0; // a line this far above its floor is a hum line

// How far off k x fundamental harmonic k's line may lie, Hz.
double tolerance(int number);
// The harmonics below the analysed band's top (at most mostHarmonics).
int harmonicsBelow(double fundamental, double top);

double score(const LineSpectrum& spectrum, double fundamental);

// The harmonics whose lines are one note's partials rather than the hum's (a bit per
// harmonic number): a note on m x fundamental (m >= 3) puts lines on three or more
// consecutive multiples of m with the harmonics between them empty, where a hum series fills
// them. The first harmonics are the hum's own and are never a note's.
uint64_t notePartials(const LineSpectrum& spectrum, double fundamental);

struct Match
{
    int number;
    SpectralLine line;
};
// The harmonics with a line at least `minimumDb` above its floor, but for a note's partials.
std::vector<Match> matches(const LineSpectrum& spectrum, double fundamental, double minimumDb);

// Whether clear lines look like a hum series rather than the partials of notes: two or more
// of the first six harmonics, or the fundamental's own line standing `fundamentalAloneDb`
// above its floor (a line near 50 Hz in music is seldom that clear, hum often is).
bool looksLikeHum(const std::vector<Match>& clear, double fundamentalAloneDb);

// The fundamental the matched lines give (each line's frequency over its number, weighted by
// how precisely it pins the fundamental down), and that weight's sum.
struct Refined
{
    double fundamental = 0.0;
    double weight = 0.0;
};
Refined refine(const std::vector<Match>& clear);
} // namespace CombScore
