#pragma once
// Gain staging around the plug-in: the host lowers the level by 2^-k before the effect and
// raises it by 2^k after. Scaling by a power of two is exact in floating point, so this is
// the same adaptive notch with the level at which its notches open raised by k 6 dB steps:
// hum too loud to be cut at k = 0 lands in the deep-cut range, while material louder still
// opens the notches as before.

class NotchBandLevels;

struct Sensitivity
{
    static constexpr int maxSteps = 8; // 48 dB
    static constexpr double stepDb = 6.0;
    // `auto` keeps every notch band at full depth for this share of the time.
    static constexpr double fullDepthShare = 0.95;

    int steps = 0; // k: 0 is the plug-in as it is

    double db() const { return steps * stepDb; }
    float inputScale() const;  // 2^-k
    float outputScale() const; // 2^k

    // The smallest step at which every band's envelope stays at the full-depth level for
    // `fullDepthShare` of the time.
    static Sensitivity choose(const NotchBandLevels& levels);
};
