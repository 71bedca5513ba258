#pragma once
// The hum's harmonics measured along a track's phase in short windows: each harmonic of each
// channel is turned down to 0 Hz by the phase k times the track's fundamental turns, so what
// is left of it is the hum's own phase against the track's, and its scatter within a window
// tells how loud the programme is there.
//
// The decimated signal is summed over blocks of two fundamental periods under a triangle
// (a block every period), which puts double zeros on every other harmonic, then the blocks
// under a Hann window of `spanSeconds`, one every `hopSeconds`, each block weighted by the
// inverse of its power so that the programme's pauses carry the window. Only the windows'
// numbers are kept, never the audio nor the blocks of more than one window.

#include <complex>
#include <cstddef>
#include <vector>

class SampleSource;
struct HumTrack;

struct HarmonicWindows
{
    static constexpr double hopSeconds = 0.25;
    static constexpr double spanSeconds = 0.5;

    int channels = 0;
    std::vector<int> harmonics; // the numbers k measured
    // For window w (centred at w x hopSeconds), harmonic h, channel c, at
    // [(w x harmonics.size() + h) x channels + c]: the mean of A e^{i theta} over the window
    // for a harmonic A cos(2 pi k cycles(t) + theta), and the variance of that mean.
    std::vector<std::complex<float>> mean;
    std::vector<float> variance;
    // For window w and channel c, at [w x channels + c]: seconds from the window's centre to
    // the centre of its blocks' weights, where the mean is measured (its pauses may lie to
    // one side).
    std::vector<float> lean;

    std::size_t components() const { return harmonics.size() * static_cast<std::size_t>(channels); }
    std::size_t windows() const { return components() ? mean.size() / components() : 0; }
    static double centreSeconds(std::size_t window)
    {
        return static_cast<double>(window) * hopSeconds;
    }

    // Reads the whole source from its start.
    static HarmonicWindows measure(SampleSource& source, const HumTrack& track,
                                   std::vector<int> harmonics);
};
