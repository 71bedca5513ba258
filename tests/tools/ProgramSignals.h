#pragma once
// Generated programme material for the hum tests: speech-like (voiced syllables with a
// moving pitch and formants, fricatives, pauses) and music-like (a plucked bass line, chords,
// hi-hats), drum hits, and hum series to put under them. All seeded, so every run is the same.

#include <vector>

// Mono samples at `sampleRate`, scaled to `rmsDb` dBFS RMS.
std::vector<double> speechLike(int sampleRate, double seconds, double rmsDb, unsigned seed);
// `bassNotes` Hz: the notes the bass line walks through, in a loose, unrepeating rhythm.
std::vector<double> musicLike(int sampleRate, double seconds, double rmsDb,
                              const std::vector<double>& bassNotes, unsigned seed);
// Kick drum hits, their pitch sweeping down through 50 and 60 Hz, from 0.1 s to the end.
std::vector<double> drumHits(int sampleRate, double seconds, double rmsDb, unsigned seed);

// A steady hum series: `count` harmonics of `fundamental`, odd harmonics stronger than even
// ones, all together at `levelDb` (the level a single sine of the same power reads: a
// full-scale sine is 0 dBFS). Only harmonics `from` to `to` of the series are generated.
std::vector<double> humSeries(int sampleRate, double seconds, double fundamental, int count,
                              double levelDb, int from = 1, int to = 1000);
// Amplitude of harmonic `number` within such a series at `levelDb`.
double humAmplitude(int number, int count, double levelDb);
