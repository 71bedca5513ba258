#pragma once
// The Kaiser window, shared by the spectra, the decimator and the subtraction engine's fits.

#include <algorithm>
#include <cmath>

namespace KaiserWindow
{
// The modified Bessel function I0 by its power series. std::cyl_bessel_i calls lgamma, which
// writes the global signgam: a data race when a batch measures files in parallel.
inline double besselI0(double x)
{
    const double quarterSquare = x * x / 4.0;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; term > sum * 1e-17; ++k)
    {
        term *= quarterSquare / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

// The window's value at `x` in [-1, 1] (its centre at 0), 1 at the centre.
inline double at(double x, double beta)
{
    return besselI0(beta * std::sqrt(std::max(0.0, 1.0 - x * x))) / besselI0(beta);
}
} // namespace KaiserWindow
