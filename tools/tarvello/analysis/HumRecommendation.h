#pragma once
// The settings that cover the hum found, for each engine: the plug-in's notch bank (one
// frequency, 4, 8 or 16 notches, a cut deep enough to reach the floor) and a subtraction of
// the hum model (every harmonic found, the fundamental followed as it moves).

struct HumAnalysis;

struct NotchSettings
{
    double frequency = 0.0; // Hz, to 0.01
    int harmonics = 4;      // 4, 8 or 16
    double gainDb = 0.0;
};

NotchSettings notchSettingsFor(const HumAnalysis& analysis);
// The harmonics a subtraction takes: up to the highest one present.
int subtractHarmonicsFor(const HumAnalysis& analysis);
