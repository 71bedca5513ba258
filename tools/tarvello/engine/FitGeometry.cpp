/*
 * Builds the block and window grid for a sample rate and supplies the Kaiser window's weights in
 * time and its response in frequency. forRate settles the block size first, since window lengths
 * and hops are counted in those blocks; weights and response share kaiserBeta, so they describe
 * the same shape.
 */
#include "tools/tarvello/engine/FitGeometry.h"

#include "tools/tarvello/analysis/KaiserWindow.h"
#include "tools/tarvello/engine/OscillatorKernels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double blocksPerSecond = 400.0;
struct LengthSeconds
{
    double length;
    double hop;
};
constexpr LengthSeconds lengthSeconds[] = {{0.4, 0.05}, {1.2, 0.1}, {4.0, 0.2}};
} // namespace

FitGeometry FitGeometry::forRate(int sampleRate)
{
    FitGeometry geometry;
    geometry.sampleRate = sampleRate;
    const double frames = sampleRate / blocksPerSecond;
    geometry.blockFrames =
        std::max(1, static_cast<int>(std::lround(frames / oscillatorLanes))) * oscillatorLanes;
    const double perSecond = static_cast<double>(sampleRate) / geometry.blockFrames;
    for (const LengthSeconds& l : lengthSeconds)
    {
        // At 400 blocks a second, the 0.4 s window with its 0.05 s hop gets a hop of 20 blocks and
        // a length of lround(160 / 40) * 40 = 160.
        const int hop = std::max(1, static_cast<int>(std::lround(l.hop * perSecond)));
        // A whole number of hops, so that windows of every length share centres.
        const int blocks =
            std::max(2, static_cast<int>(std::lround(l.length * perSecond / (2 * hop)))) * 2 * hop;
        geometry.lengths.push_back({blocks, hop});
    }
    return geometry;
}

std::vector<double> FitGeometry::weights(int blocks)
{
    std::vector<double> w(static_cast<std::size_t>(blocks) + 1);
    for (int j = 0; j <= blocks; ++j)
        w[j] = KaiserWindow::at(2.0 * j / blocks - 1.0, kaiserBeta);
    return w;
}

double FitGeometry::response(double seconds, double offsetHz)
{
    // The continuous Kaiser window's transform, sinh(sqrt(b^2 - (pi T f)^2)) / sqrt(...).
    const double a = std::numbers::pi * seconds * offsetHz;
    const double b = kaiserBeta;
    const double atZero = std::sinh(b) / b;
    // Past the main lobe d is negative and sinh becomes sin, whose sign is dropped; near zero both
    // quotients tend to 1, returned directly to avoid 0 / 0.
    const double d = b * b - a * a;
    if (d > 1e-12)
        return std::sinh(std::sqrt(d)) / std::sqrt(d) / atZero;
    if (d < -1e-12)
        return std::fabs(std::sin(std::sqrt(-d)) / std::sqrt(-d)) / atZero;
    return 1.0 / atZero;
}
