#pragma once
// A phase through time (cycles) as a quadratic spline with its knots on a track's points: its
// slope, the frequency, is then linear between the points and continuous, which is what the
// points of a track give when their frequency is integrated. Fitted by weighted least squares
// to measured phases, with penalties on the slope and on its change from one point to the
// next, so that where the measurements are poor the slope stays small and keeps its course.

#include <cstddef>
#include <vector>

class PhaseSpline
{
public:
    struct Measurement
    {
        double seconds;
        double cycles;
        double weight; // 1 / variance, in cycles^-2
    };

    // `points` >= 2 knots `hopSeconds` apart, from 0 s; the phase is 0 until fitted.
    PhaseSpline(std::size_t points, double hopSeconds);

    // Measurements within the knots' span. The penalties are the inverse squares of how far,
    // about, the slope may lie from 0 (`slopeSpread`, Hz) and change between neighbouring
    // points (`slopeChangeSpread`, Hz).
    void fit(const std::vector<Measurement>& measurements, double slopeSpread,
             double slopeChangeSpread);

    double at(double seconds) const;
    // The slope at a knot: Hz.
    double slopeAt(std::size_t point) const
    {
        return (coefficients_[point + 1] - coefficients_[point]) / hop_;
    }

private:
    struct Basis
    {
        std::size_t first; // the coefficient of weights[0]
        double weights[3];
    };
    Basis basis(double seconds) const;

    std::vector<double> coefficients_; // one more than the knots
    double hop_;
};
