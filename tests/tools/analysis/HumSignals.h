#pragma once
// Generated recordings for the hum analysis: hum that drifts, steps, comes and goes, and the
// programme that hides it or imitates it. All seeded, so every run is the same.

#include <vector>

struct HumShape
{
    double fundamental = 50.0;
    int harmonics = 8;
    double levelDb = -40.0;   // all harmonics together, as the level of one sine of that power
    bool oddOnly = false;     // buzz: odd harmonics, falling slowly
    double sineDriftHz = 0.0; // +- this much, over a period of `driftPeriod` s
    double driftPeriod = 30.0;
    double walkHz = 0.0;   // a random walk kept within +- this much
    double stepDb = 0.0;   // the level changes by this much ...
    double stepFrom = 0.0; // ... between these times (s)
    double stepTo = 0.0;
    double from = 0.0;         // present from ... (s)
    double to = 1e9;           // ... to, with 50 ms fades
    double channelPhase = 0.0; // radians added per channel and harmonic
    unsigned seed = 1;
};

// One channel of hum; `channel` shifts its phases by channelPhase x channel.
std::vector<double> humSignal(int rate, double seconds, const HumShape& shape, int channel = 0);
// The fundamental the hum has at `seconds` (what humSignal follows).
double humFundamentalAt(const HumShape& shape, double seconds);
// Amplitude of harmonic `number` at the shape's level (before a step).
double humHarmonicAmplitude(const HumShape& shape, int number);

// Noise falling at 3 dB an octave, as a quiet room sounds, at `levelDb` dBFS RMS.
std::vector<double> roomTone(int rate, double seconds, double levelDb, unsigned seed);
// A drum kit on a tempo grid, every bar the same: kick, snare and hi-hats.
std::vector<double> drums(int rate, double seconds, double bpm, double rmsDb);
// A bass line that walks between G1 and the notes around it, plucked, with glides.
std::vector<double> bassLine(int rate, double seconds, double rmsDb, unsigned seed);
// A sustained organ note with many partials (a pedal note), swelling in and out.
std::vector<double> organNote(int rate, double seconds, double frequency, double rmsDb);
// A sung or bowed note with vibrato from `from` for `length` seconds; `rmsDb` over the file.
std::vector<double> vibratoNote(int rate, double seconds, double frequency, double from,
                                double length, double rmsDb);
// A steady synthesiser drone: a sawtooth-like series on `frequency`.
std::vector<double> drone(int rate, double seconds, double frequency, double rmsDb);
// `loopSeconds` of music-like programme repeated sample for sample.
std::vector<double> exactLoop(int rate, double seconds, double loopSeconds, double rmsDb,
                              unsigned seed);

// a + b (the shorter one padded with silence).
std::vector<double> mixed(std::vector<double> a, const std::vector<double>& b);
// Interleaved float samples of the channels given.
std::vector<float> interleaved(const std::vector<std::vector<double>>& channels);
