#pragma once
// One analysis window's spectrum, kept as what the hum search needs of it: the lines (local
// maxima standing clear of the floor beside them, their frequency refined between bins) and
// the local floor on a coarse grid. A window of a few seconds has thousands of bins; this
// keeps a few hundred numbers, so that hours of points fit in memory.
//
// Lines that lie on a fine regular grid (a sample repeated on a tempo grid, an exact loop:
// lines every 0.3 to 12 Hz, five or more in a row over 24 Hz or more) are marked: they are the
// repetition's, not a hum series', whose lines lie a whole fundamental apart. (A window
// weighted by a beat puts sidebands beside a hum line, but only a short row of them.)

#include <cstddef>
#include <vector>

struct SpectralLine
{
    float frequency;    // Hz
    float levelDb;      // dBFS: a sine of that level centred here reads it
    float prominenceDb; // above the local floor
    bool onFineGrid;
};

class LineSpectrum
{
public:
    static constexpr double keptProminenceDb = 6.0;
    static constexpr double floorStep = 5.0; // Hz between floor values

    // `power` holds A^2 for a sine of amplitude A at bin b x binWidth; bins above `top` Hz are
    // left out.
    static LineSpectrum fromPower(const std::vector<float>& power, double binWidth, double top);

    const std::vector<SpectralLine>& lines() const { return lines_; }
    // The line nearest `frequency` within +-tolerance, or nullptr.
    const SpectralLine* lineNear(double frequency, double tolerance) const;
    // dBFS of the floor at `frequency` (per bin, what a line as high as the floor would read).
    double floorDb(double frequency) const;
    double top() const { return top_; }

private:
    void dropSideLobes();
    void markFineGrids();

    std::vector<SpectralLine> lines_; // ascending by frequency
    std::vector<float> floorDb_;
    double top_ = 0.0;
};
