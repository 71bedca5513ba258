#pragma once
// The time grid of the analysis: blocks of about 2.5 ms (a whole number of oscillator lanes),
// and windows of several lengths made of whole blocks, each sliding by its own hop. The long
// windows resolve a steady tone 2 Hz beside a harmonic; the short ones follow the hum where
// it steps or fades.

#include <cstdint>
#include <vector>

struct WindowLength
{
    int blocks = 0; // window length
    int hop = 0;    // blocks between window starts
};

struct FitGeometry
{
    int sampleRate = 0;
    int blockFrames = 0;
    std::vector<WindowLength> lengths; // shortest first

    // Kaiser window shape: side lobes below -120 dB.
    static constexpr double kaiserBeta = 13.0;

    static FitGeometry forRate(int sampleRate);

    double blockSeconds() const { return static_cast<double>(blockFrames) / sampleRate; }
    double seconds(int lengthIndex) const { return lengths[lengthIndex].blocks * blockSeconds(); }
    double hopSeconds(int lengthIndex) const { return lengths[lengthIndex].hop * blockSeconds(); }
    // Centre of window `w` of length `lengthIndex`, in seconds from the file's start.
    double centre(int lengthIndex, std::size_t w) const
    {
        const WindowLength& l = lengths[lengthIndex];
        return (static_cast<double>(w) * l.hop + 0.5 * l.blocks) * blockSeconds();
    }
    // The window's knot weights at its block boundaries (blocks + 1 of them).
    static std::vector<double> weights(int blocks);
    // |window transform at `offsetHz`| relative to its value at 0, for a window of `seconds`.
    static double response(double seconds, double offsetHz);
};
